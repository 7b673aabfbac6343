/*
 * Shows the birthdays of one tenant as a small grid, or a message if there are none. The holder's
 * change signal and the UI binding both lead to rebuild(), which asks the view to settle the state
 * and goes on only when that yields data. The old page is then dropped and a new one built whole,
 * since texts and dates are worked out in the language of that moment.
 */
#include "modules/member/presentation/dashboard/members_bithday.h"

#include <QVBoxLayout>

#include "core/components/widgets/load_state_view.h"
#include "core/l10n/app_localizations.h"
#include "core/scope/app_scope.h"
#include "core/theme/ui/build_context.h"
#include "features/dashboard/presentation/card_texts.h"
#include "features/dashboard/services/dashboard_date_text.h"
#include "modules/member/state/members_birthday_notifier.h"
#include "shared/controls/data_grid/widgets/super_data_grid.h"

namespace orv {

namespace {

QString birthdaysLoadFailed(const AppLocalizations& l10n) {
    return l10n.pick(u"Geburtstage konnten nicht geladen werden.", u"Birthdays could not be loaded.",
                     u"Les anniversaires n’ont pas pu être chargés.",
                     u"Non è stato possibile caricare i compleanni.");
}

} // namespace

// The holder is kept by reference, so it must outlive the card. The tenant is chosen here once;
// another tenant needs another card.
MembersBithday::MembersBithday(AppScope& scope, int tenantId, QWidget* parent)
    : QWidget(parent), m_holder(scope.read(membersBirthdayNotifierProvider, tenantId)),
      m_view(new LoadStateView(scope, &birthdaysLoadFailed, this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_view);
    setFixedHeight(kHeight);
    m_view->setProgressPage(cardBusyBox(kHeight));
    connect(&m_holder, &StateHolder::changed, this, &MembersBithday::rebuild);
    bindUi(this, [this] { rebuild(); });
}

void MembersBithday::rebuild() {
    const MembersBirthdayState* state = m_view->settle(m_holder.state());
    if (!state)
        return;
    // The grid is part of the page about to be dropped, so the pointer is cleared first. It stays
    // null when the message is shown, and list() then tells that there is no grid.
    m_list = nullptr;
    m_view->dropPage(m_content);
    const AppLocalizations& l10n = BuildContextX::l10n(this);
    if (state->birthdays.isEmpty()) {
        m_content = cardMessageBox(l10n.pick(u"Keine anstehenden Geburtstage gefunden.",
                                             u"No upcoming birthdays found.", u"Aucun anniversaire à venir.",
                                             u"Nessun compleanno in arrivo."),
                                   kHeight);
    } else {
        m_list = new SuperDataGrid;
        styleCardGrid(m_list);
        // Rows of 32 pixels under a header of 34: ten entries need 354, more than the 260 of the
        // box.
        m_list->setOptions(cardGridOptions(32, 34));
        m_list->setColumns({
            {.name = QStringLiteral("name"), .header = l10n.pick(u"Name", u"Name", u"Nom", u"Nome")},
            {.name = QStringLiteral("age"), .header = l10n.pick(u"Wird", u"Turns", u"Aura", u"Compie")},
            {.name = QStringLiteral("birthday"), .header = l10n.pick(u"Am", u"On", u"Le", u"Il")},
        });
        const QString turns = l10n.pick(u"wird ", u"turns ", u"aura ", u"compie ");
        std::vector<GridRow> rows;
        for (const UpcomingBirthdayModel& b : state->birthdays) {
            // An age of 40 gives "turns 40" in English; a missing age or date gives a dash, so
            // that the row still has all its cells.
            const QString age = b.turningAge ? turns + QString::number(*b.turningAge) : QStringLiteral("-");
            const QString day =
                b.nextBirthday ? dashboardDateText(*b.nextBirthday, l10n) : QStringLiteral("-");
            rows.push_back({.cells = {{.column = QStringLiteral("name"), .value = b.fullName},
                                      {.column = QStringLiteral("age"), .value = age},
                                      {.column = QStringLiteral("birthday"), .value = day}}});
        }
        m_list->setRows(std::move(rows));
        m_content = m_list;
    }
    m_view->showPage(m_content);
}

} // namespace orv

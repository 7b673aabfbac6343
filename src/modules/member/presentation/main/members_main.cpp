/*
 * Builds a person's page once, then switches a LoadStateView between progress, failure and that
 * page. followTenant compares the active tenant with the page's and, unless they differ, attaches
 * to the notifier for the page's key; its changes reach showState, which fills the household
 * fields and the first tab. A new person key or a foreign tenant goes through release first, so
 * that followTenant attaches afresh. Compact or desktop is decided once, in the constructor.
 */
#include "modules/member/presentation/main/members_main.h"

#include <QBoxLayout>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include "core/components/widgets/load_state_view.h"
#include "core/navigation/route_links.h"
#include "core/scope/app_scope.h"
#include "core/session/session_manager.h"
#include "core/theme/device_type.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "modules/member/member_routes.h"
#include "modules/member/presentation/common/member_page_texts.h"
#include "modules/member/presentation/fields/family_fields_widget.h"
#include "modules/member/presentation/main/tabs/person_data_tab.h"
#include "modules/member/state/members_main_notifier.h"

namespace orv {

namespace {

constexpr int kFamilyMargin = 16;
constexpr int kTabIconSize = 18;
constexpr int kCompactTabIconSize = 20;
constexpr int kAppBarHeight = 56;

// One text in the four languages.
struct Texts {
    const char16_t* de;
    const char16_t* en;
    const char16_t* fr;
    const char16_t* it;

    QString in(const AppLocalizations& l10n) const { return l10n.pick(de, en, fr, it); }
};

struct PageTab {
    const char* icon;
    Texts label;
    Texts notice; // empty: the persons tab
};

// The position in this table is the tab index: buildPage adds the tabs in this order and later
// looks up label and icon by the same index. The entry without a notice gets the person tab and
// must stay first, because setPersonKey returns to index 0.
const PageTab kTabs[] = {
    {"person_outline", {u"Personen", u"People", u"Personnes", u"Persone"}, {}},
    {"groups_outlined",
     {u"Gruppe", u"Group", u"Groupe", u"Gruppo"},
     {u"Der Gruppenbereich ist noch nicht verfügbar.", u"The group section is not available yet.",
      u"La section des groupes n’est pas encore disponible.",
      u"La sezione dei gruppi non è ancora disponibile."}},
    {"menu_book_outlined",
     {u"Journal", u"Journal", u"Journal", u"Diario"},
     {u"Der Journalbereich ist noch nicht verfügbar.", u"The journal section is not available yet.",
      u"La section du journal n’est pas encore disponible.",
      u"La sezione del diario non è ancora disponibile."}},
    {"description_outlined",
     {u"Dokumente", u"Documents", u"Documents", u"Documenti"},
     {u"Der Dokumentenbereich ist noch nicht verfügbar.", u"The documents section is not available yet.",
      u"La section des documents n’est pas encore disponible.",
      u"La sezione dei documenti non è ancora disponibile."}},
    {"history",
     {u"Historie", u"History", u"Historique", u"Cronologia"},
     {u"Der Historienbereich ist noch nicht verfügbar.", u"The history section is not available yet.",
      u"La section de l’historique n’est pas encore disponible.",
      u"La sezione della cronologia non è ancora disponibile."}},
    {"sync_alt",
     {u"Mutationen", u"Changes", u"Modifications", u"Modifiche"},
     {u"Der Mutationsbereich ist noch nicht verfügbar.", u"The changes section is not available yet.",
      u"La section des modifications n’est pas encore disponible.",
      u"La sezione delle modifiche non è ancora disponibile."}},
};

// The compact page's title without a display name.
QString personTitle(const AppLocalizations& l10n, int personKey) {
    // Key 42 gives "Person #42" in German and English; the French and Italian prefixes bring their
    // own space before the number.
    return l10n.pick(u"Person #", u"Person #", u"Personne n° ", u"Persona n. ") + QString::number(personKey);
}

} // namespace

MembersMain::MembersMain(AppScope& scope, int personKey, int tenantId, QString displayName, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_key{personKey, tenantId}, m_displayName(std::move(displayName)),
      m_compact(!isDesktopLayout(scope.read(deviceTypeProvider))) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The app bar stays while the page loads or failed: the way back.
    if (m_compact)
        column->addWidget(buildAppBar(this));
    m_stack = new LoadStateView(scope, &MemberPageTexts::loadFailed, this);
    column->addWidget(m_stack, 1);
    m_page = buildPage();
    m_stack->addPage(m_page);

    // Held in a QPointer, so if the holder is destroyed followTenant reads null and treats it as
    // no known tenant.
    m_tenant = &scope.read(activeTenantIdProvider);
    connect(m_tenant, &StateHolder::changed, this, &MembersMain::followTenant);
    // Must come last: it can reach showState at once, which needs the stack, the page, the family
    // fields and the person tab. The direct call is needed because the connection reports only
    // later changes.
    followTenant();
}

QWidget* MembersMain::buildPage() {
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The family widget has to exist before the person tab is created, as the compact tab takes it
    // in its constructor. It starts without a parent there and gets one when that tab puts it into
    // a scroll area.
    if (m_compact) {
        // In sections inside the first tab.
        m_family = new FamilyFieldsWidget(nullptr, FamilyFieldsWidget::Arrangement::sections);
    } else {
        m_family = new FamilyFieldsWidget(page);
        auto* familyBox = new QVBoxLayout;
        familyBox->setContentsMargins(kFamilyMargin, kFamilyMargin, kFamilyMargin, kFamilyMargin);
        familyBox->addWidget(m_family);
        column->addLayout(familyBox);
    }

    m_tabs = new QTabWidget(page);
    m_tabs->setDocumentMode(true);
    // Whole titles, never cut to a few letters: tabs that do not fit
    // scroll.
    m_tabs->tabBar()->setElideMode(Qt::ElideNone);
    m_tabs->tabBar()->setUsesScrollButtons(true);
    // On the compact page the icon tabs stretch over the whole width; on the desktop they keep the
    // width of their titles.
    m_tabs->tabBar()->setExpanding(m_compact);
    m_personTab = m_compact ? new PersonDataTab(m_tabs, m_family) : new PersonDataTab(m_scope, m_tabs);
    for (const PageTab& t : kTabs) {
        QWidget* content = m_personTab;
        if (t.notice.de)
            content = MemberPageTexts::noticeLabel(
                m_tabs, [notice = t.notice](const AppLocalizations& l10n) { return notice.in(l10n); });
        // Added without a title; the binding below sets text, tooltip and icon by index.
        m_tabs->addTab(content, QString());
    }
    bindUi(m_tabs, [tabs = m_tabs, compact = m_compact] {
        const AppLocalizations& l10n = BuildContextX::l10n(tabs);
        applyTextStyle(tabs->tabBar(), BuildContextX::textStyle(tabs, UITextRole::body, UIRegion::tab));
        const QColor iconColor = toQColor(BuildContextX::colors(tabs).onSurfaceVariant);
        const int iconSize = compact ? kCompactTabIconSize : kTabIconSize;
        tabs->setIconSize(QSize(iconSize, iconSize));
        for (int i = 0; i < tabs->count(); ++i) {
            // Icons only on the compact page; the label stays as the tooltip.
            tabs->setTabText(i, compact ? QString() : kTabs[i].label.in(l10n));
            tabs->setTabToolTip(i, compact ? kTabs[i].label.in(l10n) : QString());
            tabs->setTabIcon(i, materialIcon(QString::fromLatin1(kTabs[i].icon), iconSize, iconColor));
        }
    });
    column->addWidget(m_tabs, 1);
    return page;
}

QWidget* MembersMain::buildAppBar(QWidget* parent) {
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("memberAppBar"));
    bar->setFixedHeight(kAppBarHeight);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 0, 16, 0);
    m_back = new QToolButton(bar);
    m_back->setObjectName(QStringLiteral("memberBackButton"));
    m_back->setAutoRaise(true);
    connect(m_back, &QToolButton::clicked, this, &MembersMain::goBack);
    m_title = new QLabel(bar);
    m_title->setObjectName(QStringLiteral("memberTitle"));
    m_title->setTextFormat(Qt::PlainText);
    row->addWidget(m_back);
    row->addWidget(m_title, 1);
    bindUi(bar, [this] {
        const AppLocalizations& l10n = BuildContextX::l10n(this);
        const int size = BuildContextX::iconButtonSize(this);
        m_back->setIcon(materialIcon(QStringLiteral("arrow_back"), size,
                                     toQColor(BuildContextX::colors(this).onSurface)));
        m_back->setIconSize(QSize(size, size));
        m_back->setToolTip(l10n.pick(u"Zurück", u"Back", u"Retour", u"Indietro"));
        applyTextStyle(m_title, BuildContextX::textStyle(this, UITextRole::title, UIRegion::titleBar));
        // Reads m_key when the binding runs, not when it is made, so a later run uses the current
        // person's key.
        m_title->setText(m_displayName.isEmpty() ? personTitle(l10n, m_key.bwKeyId) : m_displayName);
    });
    return bar;
}

void MembersMain::goBack() {
    // Without a navigator for this scope a click on the back button does nothing.
    Navigator* navigator = navigatorOf(m_scope);
    if (!navigator)
        return;
    // Opened in place rather than pushed: back to the list.
    if (!navigator->pop())
        navigator->go(membersResultPath());
}

// Translates the stack's state into the page's own enum, so callers need not know LoadStateView.
// Progress leaves the switch and ends in the final return as waiting.
MembersMain::Showing MembersMain::showing() const {
    switch (m_stack->showing()) {
    case LoadStateView::Showing::page:
        return Showing::page;
    case LoadStateView::Showing::failure:
        return Showing::failure;
    case LoadStateView::Showing::progress:
        break;
    }
    return Showing::waiting;
}

QLabel* MembersMain::failureLabel() const {
    return m_stack->failure()->label();
}

// The order matters. release comes first, so no change of the previous person's notifier can reach
// showState, and because it clears m_notifier, followTenant reads a new one. m_key must be set
// before followTenant, which looks the notifier up by it. The same key again returns early and
// keeps the open tab.
void MembersMain::setPersonKey(int personKey) {
    if (personKey == m_key.bwKeyId)
        return;
    release();
    // Another person: the page of the one before is not this one's.
    m_stack->showProgress();
    m_key.bwKeyId = personKey;
    m_tabs->setCurrentIndex(0);
    if (m_title && m_displayName.isEmpty())
        m_title->setText(personTitle(BuildContextX::l10n(this), personKey));
    followTenant();
}

// Can be called before anything is attached or twice in a row: disconnecting an empty or already
// cut connection has no effect. Clearing m_notifier is what makes followTenant attach again.
void MembersMain::release() {
    disconnect(m_watch);
    m_notifier = nullptr;
}

// With a page of tenant 7, an active tenant 9 detaches the notifier and shows progress. When 7
// becomes active again, m_notifier is null, so the notifier is read anew and its state shown. No
// active tenant skips the first branch and attaches as well.
void MembersMain::followTenant() {
    const std::optional<int> active = m_tenant ? m_tenant->state() : std::nullopt;
    if (active && *active != m_key.tenantId) {
        // Another tenant's lists would be read for this page: wait.
        release();
        m_stack->showProgress();
        return;
    }
    // An attached notifier is kept, so a repeated call does not connect showState twice. The
    // person tab is bound to the same notifier, since it sends the selection of a person there.
    if (!m_notifier) {
        m_notifier = &m_scope.read(membersMainProvider, m_key);
        m_watch = connect(m_notifier, &StateHolder::changed, this, &MembersMain::showState);
        m_personTab->bind(m_notifier);
    }
    // The notifier may already hold a state, for which no change signal would come.
    showState();
}

void MembersMain::showState() {
    if (!m_notifier)
        return;
    const AsyncValue<MembersMainState>& state = m_notifier->state();
    // Must stay ahead of state.value(): the code below takes a loaded value for granted.
    if (!m_stack->settle(state))
        return;
    const MembersMainState& s = state.value();
    m_family->setFields(s.family.datas, s.selectedHouseholdMember.keyIdHh, s.resolvedViewFields, s.txtMap);
    m_personTab->showState(state);
    // Shown after both parts are filled, so the page does not appear with the previous content.
    m_stack->showPage(m_page);
}

} // namespace orv

/*
 * Keeps the command bars above the drawer and the page in step with the active tenant, and opens
 * the entry dialog their add actions lead to. The base view does the following: a tenant change
 * makes bindTenant swap the holder, and each change of the holder makes rebuild put a new bar in
 * the row. The derived bars supply the holder, own the watch that keeps it, and wire the actions
 * of their own controller type. Binding begins with start(), which the derived constructors call.
 */
#include "modules/worktime/presentation/shell/worktime_command_bar_views.h"

#include <QHBoxLayout>

#include "core/l10n/app_localizations.h"
#include "core/session/session_manager.h"
#include "core/theme/ui/build_context.h"
#include "modules/worktime/presentation/widgets/overview_widgets.h"
#include "modules/worktime/presentation/work_input/worktime_input_content.h"
#include "modules/worktime/state/navigation/selected_worktime_entry_date.h"
#include "modules/worktime/state/shell/worktime_command_bars.h"
#include "modules/worktime/state/worktime_state_providers.h"
#include "shared/controls/command_bar/widgets/super_commandbar.h"
#include "shared/dialogs/widgets/app_dialog.h"

namespace orv {

void openNewWorktimeEntryDialog(AppScope& scope, int tenantId, QWidget* context, const QString& title,
                                HourEntryType type) {
    // The date is read once, so a later change of the selection does not move a dialog that is
    // already open.
    QDateTime date = scope.watch(selectedWorktimeEntryDateProvider, tenantId)->state();
    if (const std::optional<RequiredHoursModel> record =
            scope.read(requiredHoursProvider, tenantId).getByDate(date))
        date = record->date.dateTime();
    // A widget also counts as not visible while an ancestor is hidden, so an action fired from a
    // bar that is off screen opens nothing.
    if (!context || !context->isVisible())
        return;
    auto* dialog = new AppDialog(context, AppDialog::Params{.title = title});
    // Made before the body because the body's callback needs it. It turns null when the dialog is
    // destroyed, so an answer that comes later is dropped instead of reaching a dead dialog.
    QPointer<AppDialog> guard(dialog);
    dialog->setBody(new WorktimeInputContent(scope, tenantId, 0, date, type, [guard](bool saved) {
        if (guard)
            guard->done(saved ? AppDialog::Accepted : AppDialog::Rejected);
    }));
    dialog->open();
}

// Binds nothing yet: watchHolder, releaseHolder and wire are pure virtual here and cannot reach
// the derived class while this constructor runs.
WorktimeCommandBarView::WorktimeCommandBarView(AppScope& scope, bool progressWithoutTenant, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_progressWithoutTenant(progressWithoutTenant),
      m_tenant(scope.read(activeTenantIdProvider)), m_row(new QHBoxLayout(this)) {
    m_row->setContentsMargins(0, 0, 0, 0);
}

// The direct call picks up the tenant that is already set, for which no change signal will come.
void WorktimeCommandBarView::start() {
    connect(&m_tenant, &StateHolder::changed, this, [this] { bindTenant(); });
    bindTenant();
}

void WorktimeCommandBarView::bindTenant() {
    const std::optional<int> tenant = m_tenant.state();
    // m_bound tells "never bound" from "bound to no tenant". At the first call without a tenant
    // both optionals are empty and equal; without the flag the method would return here and the
    // row would never get a body.
    if (m_bound && tenant == m_boundTenant)
        return;
    m_bound = true;
    m_boundTenant = tenant;
    // Comes before releaseHolder, since the holder need not outlive the watch, and one kept alive
    // elsewhere must not trigger rebuilds for the former tenant.
    if (m_holder)
        disconnect(m_holder, nullptr, this, nullptr);
    m_holder = nullptr;
    releaseHolder();
    if (tenant) {
        // A plain reference without ownership; the derived class's watch keeps the holder alive
        // until releaseHolder.
        m_holder = watchHolder(*tenant);
        connect(m_holder, &StateHolder::changed, this, [this] { rebuild(); });
    }
    rebuild();
}

void WorktimeCommandBarView::rebuild() {
    QWidget* next = nullptr;
    // bar() stays null for as long as there is no holder or the holder has no controller.
    m_bar = nullptr;
    if (!m_holder || !m_holder->controllerBase()) {
        // Even the blank case gets a widget, so the swap below works the same way each time. The
        // main bar shows progress here, the drawer's bar an empty space.
        next = m_progressWithoutTenant ? OverviewLook::progress() : new QWidget;
    } else {
        SuperCommandBarControllerBase* controller = m_holder->controllerBase();
        // Each new controller gets the add actions once.
        if (controller != m_wired) {
            // m_wired clears itself when its controller is destroyed, so a new controller that
            // happens to get the same address is still wired.
            m_wired = controller;
            wire(controller, m_holder->tenantId());
        }
        m_bar = new SuperCommandbar(controller);
        next = new ContentCommandBarTemplate(m_bar);
    }
    // The new body takes the old one's place in this same event, shown and
    // laid out now: a layout shows an added widget only after the event,
    // and no frame may show the row without either.
    m_row->addWidget(next);
    next->show();
    // Deletion is left to the event loop, as the old bar may itself have set off the change that
    // led here and still be on the call stack.
    if (m_body) {
        m_row->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = next;
    m_row->activate();
}

WorktimeDrawerCommandBar::WorktimeDrawerCommandBar(AppScope& scope, QWidget* parent)
    : WorktimeCommandBarView(scope, false, parent) {
    start();
}

// Defined here, where the holder type is complete; the header merely declares it.
WorktimeDrawerCommandBar::~WorktimeDrawerCommandBar() = default;

// The watch is stored before the bare pointer is handed out. The base releases the former watch
// first, so one holder is held at a time.
WorktimeCommandBarHolder* WorktimeDrawerCommandBar::watchHolder(int tenantId) {
    m_watch = m_scope.watch(worktimeDrawerCommandBarControllerProvider, tenantId);
    return m_watch.get();
}

void WorktimeDrawerCommandBar::releaseHolder() {
    m_watch.reset();
}

// The cast is unchecked: the controller must come from the holder that watchHolder returned. The
// tenant is captured by value, so the action books for the tenant it was wired for.
void WorktimeDrawerCommandBar::wire(SuperCommandBarControllerBase* controller, int tenantId) {
    static_cast<WorktimeDrawerCommandBarController*>(controller)
        ->setCallbackOnAction(WorktimeDrawerCommandKey::addHour, [this, tenantId] {
            // Looked up when the action fires, so the title is in the language in use at that
            // moment.
            const AppLocalizations& l = BuildContextX::l10n(this);
            openNewWorktimeEntryDialog(m_scope, tenantId, this,
                                       l.pick(u"Stundeneintrag hinzufügen", u"Add hour entry",
                                              u"Ajouter une saisie d'heures", u"Aggiungi registrazione ore"),
                                       HourEntryType::work);
        });
}

WorktimeMainCommandBar::WorktimeMainCommandBar(AppScope& scope, QWidget* parent)
    : WorktimeCommandBarView(scope, true, parent) {
    start();
}

WorktimeMainCommandBar::~WorktimeMainCommandBar() = default;

WorktimeCommandBarHolder* WorktimeMainCommandBar::watchHolder(int tenantId) {
    m_watch = m_scope.watch(worktimeMainCommandBarControllerProvider, tenantId);
    return m_watch.get();
}

void WorktimeMainCommandBar::releaseHolder() {
    m_watch.reset();
}

// Both actions take the same way to the dialog and differ in title and entry type. As in the
// drawer's bar, the cast relies on watchHolder's provider.
void WorktimeMainCommandBar::wire(SuperCommandBarControllerBase* controller, int tenantId) {
    auto* main = static_cast<WorktimeMainCommandBarController*>(controller);
    main->setCallbackOnAction(WorktimeMainCommandKey::addHoliday, [this, tenantId] {
        const AppLocalizations& l = BuildContextX::l10n(this);
        openNewWorktimeEntryDialog(m_scope, tenantId, this,
                                   l.pick(u"Ferieneintrag hinzufügen", u"Add holiday entry",
                                          u"Ajouter une saisie de vacances", u"Aggiungi registrazione ferie"),
                                   HourEntryType::holiday);
    });
    main->setCallbackOnAction(WorktimeMainCommandKey::addAbsence, [this, tenantId] {
        const AppLocalizations& l = BuildContextX::l10n(this);
        openNewWorktimeEntryDialog(m_scope, tenantId, this,
                                   l.pick(u"Absenzeneintrag hinzufügen", u"Add absence entry",
                                          u"Ajouter une saisie d'absence", u"Aggiungi registrazione assenza"),
                                   HourEntryType::absence);
    });
}

} // namespace orv

/*
 * Shows the active tenant's tree and turns taps on it into filters of the calendar. followTenant
 * finds the drawer holder of the tenant, or waits for the start-up if that has to come first.
 * Changes of the holder lead to rebuild, which lets m_state settle the loaded, loading or failed
 * state and has buildTree make a new page only when the tenant or the check box mode differs. The
 * flags in the holder's state decide whether a tap counts and whether eventFilter swallows pointer
 * input.
 */
#include "modules/event/presentation/drawer/events_drawer.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "core/components/widgets/load_state_view.h"
#include "core/l10n/app_localizations.h"
#include "core/permissions/module_keys.h"
#include "core/scope/app_scope.h"
#include "core/session/module_tenant.h"
#include "core/session/session_manager.h"
#include "core/startup/module_bootstrap.h"
#include "core/theme/device_type.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "modules/event/presentation/drawer/events_drawer_commandbar.h"
#include "modules/event/state/event_lists.h"
#include "modules/event/state/events_drawer_notifier.h"
#include "modules/event/state/events_main_notifier.h"

namespace orv {

EventsDrawer::EventsDrawer(AppScope& scope, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_tenant(scope.read(moduleTenantProvider, ModuleKeys::events)) {
    setObjectName(QStringLiteral("eventsDrawer"));
    m_state = new LoadStateView(
        scope, [](const AppLocalizations& l) { return l.eventsLoadFailed(); }, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_state);
    // The active tenant's holder lives in the scope, which outlives this view.
    connect(&m_tenant, &StateHolder::changed, this, &EventsDrawer::followTenant);
    // Last, because it ends in rebuild, which uses m_state. The signal tells only of later
    // changes, so the tenant that is active already is taken up by this call.
    followTenant();
}

EventsDrawer::Showing EventsDrawer::showing() const {
    return m_state->showingAs(Showing::waiting, Showing::failure, Showing::tree);
}

QLabel* EventsDrawer::failureLabel() const {
    return m_state->failure()->label();
}

// Runs on a change of tenant and on a change of the start-up. The old holder is disconnected
// first, so that it can no longer rebuild this view for a tenant that was left.
void EventsDrawer::followTenant() {
    if (m_drawer)
        m_drawer->disconnect(this);
    m_drawer = nullptr;
    const std::optional<int> tenantId = m_tenant.state();
    if (ModuleBootstrapNotifier* startup =
            tenantId ? eventsStartupBeforeDrawer(m_scope, *tenantId) : nullptr) {
        // This method is its own slot here and may come by again while the start-up is still
        // ahead; without the unique connection each pass would add one more call per signal.
        connect(startup, &StateHolder::changed, this, &EventsDrawer::followTenant, Qt::UniqueConnection);
    } else if (tenantId) {
        m_drawer = &m_scope.read(eventsDrawerProvider, *tenantId);
        connect(m_drawer, &StateHolder::changed, this, &EventsDrawer::rebuild);
    }
    rebuild();
}

void EventsDrawer::rebuild() {
    // With tenant 3's tree on show and a holder for tenant 5, progress replaces the tree and the
    // code goes on to settle the state of 5. With no holder there is nothing to settle.
    if (!m_drawer || (m_page && m_treeTenant != m_drawer->tenantId())) {
        // Another tenant's tree is no longer this drawer's page.
        m_state->showProgress();
        if (!m_drawer)
            return;
    }
    const EventsDrawerState* flags = m_state->settle(m_drawer->state());
    // Without a value the tree and m_inputBlocked stay as they were.
    if (!flags)
        return;
    // Other changes of the state, such as the start of a save, keep the tree widget as it is.
    if (!m_tree || m_treeTenant != m_drawer->tenantId() || m_tree->showCheckboxes() != flags->showRoomOverlay)
        buildTree(m_drawer->tenantId(), flags->showRoomOverlay);
    m_inputBlocked = flags->isSavingOverlay;
    m_state->showPage(m_page);
}

void EventsDrawer::buildTree(int tenantId, bool checkboxes) {
    // Later: a tap on the old tree may be what led here.
    m_state->dropPage(m_page);
    m_page = new QWidget(m_state);
    m_page->setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(m_page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!isDesktopLayout(m_scope.read(deviceTypeProvider)))
        column->addWidget(new EventsDrawerCommandBar(m_scope, m_page));
    // The callback keeps its own guarded pointer instead of reading m_drawer: a check in this tree
    // goes to the holder it was built with, also after m_drawer has moved on, and to none once
    // that holder is destroyed.
    const QPointer<EventsDrawerNotifier> drawer = m_drawer;
    m_tree =
        new EventsTreeView({.controller = &m_scope.read(eventsDrawerTreeViewControllerProvider, tenantId),
                            .showCheckboxes = checkboxes,
                            .onNodeTap = [this](const EventTreeNode& node) { onTap(node); },
                            .onCheckedChanged =
                                [drawer](const QList<EventTreeNode>&) {
                                    if (drawer)
                                        drawer->syncCheckedRoomParents();
                                },
                            .checkedNodeType = EventTreeNodeTypes::room},
                           m_page);
    // Qt delivers the pointer events of a scrolling view to its viewport, so a filter on the tree
    // itself would miss them.
    m_tree->viewport()->installEventFilter(this);
    column->addWidget(m_tree, 1);
    m_treeTenant = tenantId;
    m_state->addPage(m_page);
}

bool EventsDrawer::eventFilter(QObject* watched, QEvent* event) {
    if (m_inputBlocked && m_tree && watched == m_tree->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            // True ends the event here. Other types, painting among them, pass through, so the
            // tree still draws while it is blocked.
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void EventsDrawer::onTap(const EventTreeNode& node) {
    if (!m_drawer || !m_drawer->state().hasValue())
        return;
    const EventsDrawerState& flags = m_drawer->state().value();
    if (flags.showRoomOverlay || flags.isSavingOverlay)
        return;
    // Read for the drawer's tenant, which is why the tenant node below needs no id of its own.
    EventsMainNotifier& main = m_scope.read(eventsMainProvider, m_drawer->tenantId());
    switch (node.type()) {
    case EventTreeNodeTypes::tenant:
        main.loadAppointmentsFromSelectedTenant();
        break;
    case EventTreeNodeTypes::address:
        main.loadAppointmentsFromSelectedAddress(int(node.id()));
        break;
    case EventTreeNodeTypes::room:
        main.loadAppointmentsFromSelectedRoom(int(node.id()));
        break;
    }
}

} // namespace orv

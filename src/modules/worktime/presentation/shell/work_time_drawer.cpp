#include "modules/worktime/presentation/shell/work_time_drawer.h"

#include <QVBoxLayout>

#include "core/navigation/route_links.h"
#include "core/session/session_manager.h"
#include "modules/worktime/presentation/widgets/overview_widgets.h"
#include "modules/worktime/state/shell/worktime_tree_ui.h"
#include "modules/worktime/worktime_routes.h"

namespace orv {

namespace {

constexpr WorktimeTreeNodeType kSections[] = {WorktimeTreeNodeType::input, WorktimeTreeNodeType::work,
                                              WorktimeTreeNodeType::holiday, WorktimeTreeNodeType::absence};

// The section whose page is on screen, with the route it is on; none
// while no section page of the module is (another tab, a page over the
// module). The drawer moves between those only: its tree reports its
// selection again after every change of language or tenant, while the user
// may be elsewhere, where they must stay.
std::optional<std::pair<WorktimeTreeNodeType, QString>> sectionOnScreen(AppScope& scope) {
    const Navigator* navigator = navigatorOf(scope);
    if (!navigator || !navigator->current())
        return std::nullopt;
    const QString& route = navigator->current()->route.name;
    if (route == QLatin1String(kWorktimeRoute))
        return std::pair(WorktimeTreeNodeType::input, route);
    for (WorktimeTreeNodeType type : kSections) {
        if (route == worktimeSectionRoute(type))
            return std::pair(type, route);
    }
    return std::nullopt;
}

} // namespace

QString worktimeSectionRoute(WorktimeTreeNodeType type) {
    switch (type) {
    case WorktimeTreeNodeType::input:
        return QString::fromLatin1(kWorktimeActionsRoute);
    case WorktimeTreeNodeType::work:
        return QString::fromLatin1(kWorktimeWorkRoute);
    case WorktimeTreeNodeType::holiday:
        return QString::fromLatin1(kWorktimeHolidayRoute);
    case WorktimeTreeNodeType::absence:
        break;
    }
    return QString::fromLatin1(kWorktimeAbsenceRoute);
}

WorkTimeDrawer::WorkTimeDrawer(AppScope& scope, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_tenant(scope.read(activeTenantIdProvider)),
      m_column(new QVBoxLayout(this)) {
    m_column->setContentsMargins(0, 0, 0, 0);
    connect(&m_tenant, &StateHolder::changed, this, [this] { bindTenant(); });
    bindTenant();
}

WorkTimeDrawer::~WorkTimeDrawer() = default;

void WorkTimeDrawer::clearBody() {
    if (m_body) {
        m_column->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    m_tree = nullptr;
}

void WorkTimeDrawer::bindTenant() {
    const std::optional<int> tenant = m_tenant.state();
    if (m_bound && tenant == m_boundTenant)
        return;
    m_bound = true;
    m_boundTenant = tenant;
    if (m_state)
        disconnect(m_state.get(), nullptr, this, nullptr);
    m_state.reset();
    clearBody();
    if (!tenant) {
        m_body = OverviewLook::progress();
        m_column->addWidget(m_body);
        return;
    }
    m_state = m_scope.watch(worktimeTreeUiProvider, *tenant);
    WorktimeTreeUi* state = m_state.get();
    using View = SuperTreeView<WorktimeTreeNodeType>;
    View::Config config;
    config.controller = state->state().controller;
    config.onNodeSelected = [this, state](const View::Node& node) {
        state->setSelectedNode(node.type());
        const QString route = worktimeSectionRoute(node.type());
        if (const auto shown = sectionOnScreen(m_scope); shown && shown->second != route)
            m_scope.read(routeLinksProvider).go(route);
    };
    m_tree = new View(std::move(config));
    m_tree->setFrameShape(QFrame::NoFrame);
    m_body = m_tree;
    m_column->addWidget(m_tree);
    connect(state, &StateHolder::changed, this, [this] { refresh(); });
}

void WorkTimeDrawer::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Back on screen after its tree was made anew elsewhere (another
    // tenant, another language) at its first section, whose report could
    // not move the page: the tree takes the section of the page the user
    // left, so drawer, bar and page show the same one.
    if (const auto shown = sectionOnScreen(m_scope); m_tree && m_state && shown)
        m_state->selectSection(shown->first);
}

void WorkTimeDrawer::refresh() {
    // A new language brings a new tree, whose selection the view reports.
    if (m_tree && m_state && m_tree->controller() != m_state->state().controller)
        m_tree->setController(m_state->state().controller);
}

} // namespace orv

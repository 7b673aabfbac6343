/*
 * Holds the module's pages back until the active tenant's bootstrap has loaded, with a progress or
 * error page until then. bindTenant watches the bootstrap of the current tenant, and refresh turns
 * each of its states into what is shown. The first success builds the content: on desktop the
 * route's page with drawer and command bars, on mobile four tabs of its own. That content is kept
 * and shown again after later loads, also for another tenant.
 */
#include "modules/worktime/presentation/shell/worktime_shell.h"

#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/components/widgets/load_state_view.h"
#include "core/l10n/app_localizations.h"
#include "core/permissions/module_keys.h"
#include "core/session/session_manager.h"
#include "core/shell/views/shell_views.h"
#include "core/startup/module_bootstrap.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "modules/worktime/presentation/shell/worktime_command_bar_views.h"
#include "modules/worktime/presentation/tabs/worktime_absence_tab.h"
#include "modules/worktime/presentation/tabs/worktime_entries_tab.h"
#include "modules/worktime/presentation/tabs/worktime_holiday_tab.h"
#include "modules/worktime/presentation/tabs/worktime_work_tab.h"
#include "modules/worktime/presentation/widgets/overview_widgets.h"
#include "modules/worktime/state/shell/worktime_tree_ui.h"
#include "shared/layout/widgets/base_feature_shell_layout.h"

namespace orv {

namespace {

// Gives the tab titles by index, so its order and length must match the addTab calls in
// buildMobileTabs.
constexpr WorktimeTreeNodeType kMobileTabs[] = {WorktimeTreeNodeType::input, WorktimeTreeNodeType::work,
                                                WorktimeTreeNodeType::holiday, WorktimeTreeNodeType::absence};

} // namespace

WorktimeShellFrame::WorktimeShellFrame(AppScope& scope, const AppTabItem& tab, QWidget* child,
                                       QWidget* parent, Arrangement arrangement)
    : QWidget(parent), m_scope(scope), m_tab(tab), m_arrangement(arrangement), m_child(child),
      m_tenant(scope.read(activeTenantIdProvider)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Has to exist before bindTenant runs at the end of this constructor, as that call already
    // switches its pages.
    m_view = new LoadStateView(scope, &OverviewLook::loadFailed, this);
    m_view->setProgressPage(buildBusyPage());
    column->addWidget(m_view);
    // The mobile tabs make their own views; the route's page stays with the
    // guard.
    if (m_child && arrangement == Arrangement::desktop) {
        // Parented and hidden at once, so that the page does not appear loose in the frame before
        // refresh places it in the workspace.
        m_child->setParent(this);
        m_child->hide();
    }
    connect(&m_tenant, &StateHolder::changed, this, [this] { bindTenant(); });
    bindTenant();
}

WorktimeShellFrame::~WorktimeShellFrame() = default;

WorktimeShellFrame::Showing WorktimeShellFrame::showing() const {
    // Checked first because the view still stands on its progress page without a tenant, though it
    // is hidden.
    if (!m_bootstrap)
        return Showing::nothing;
    return m_view->showingAs(Showing::loading, Showing::error, Showing::workspace);
}

QWidget* WorktimeShellFrame::buildBusyPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    layout->addWidget(OverviewLook::progress(), 0, Qt::AlignHCenter);
    // The desktop adds a line of text under the indicator; on mobile the indicator stands alone.
    if (m_arrangement == Arrangement::desktop) {
        layout->addSpacing(12);
        auto* label = new QLabel;
        label->setObjectName(QStringLiteral("worktimeShellLoading"));
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
        bindUi(label, [this, label] {
            label->setText(BuildContextX::l10n(this).pick(
                u"Arbeitszeit wird geladen...", u"Loading worktime...", u"Chargement du temps de travail...",
                u"Caricamento orario di lavoro..."));
            applyTextStyle(label, BuildContextX::textStyle(this, UITextRole::body, UIRegion::content));
        });
    }
    layout->addStretch(1);
    return page;
}

void WorktimeShellFrame::bindTenant() {
    const std::optional<int> tenant = m_tenant.state();
    // Without m_bound a first call with no tenant would compare empty with empty and return,
    // leaving the view on its progress page instead of hiding it.
    if (m_bound && tenant == m_boundTenant)
        return;
    m_bound = true;
    m_boundTenant = tenant;
    // The bootstrap may live on through another watcher; its changes must no longer refresh this
    // frame.
    if (m_bootstrap)
        disconnect(m_bootstrap.get(), nullptr, this, nullptr);
    m_bootstrap.reset();
    // Another tenant's start-up: a failure of it is not said above the
    // workspace the tenant before had loaded.
    m_view->showProgress();
    if (tenant) {
        m_bootstrap = m_scope.watch(moduleBootstrapProvider, {ModuleKeys::worktime, *tenant});
        connect(m_bootstrap.get(), &StateHolder::changed, this, [this] { refresh(); });
    }
    // Needed besides the signal: a bootstrap that has already loaded may send no further change,
    // and without a tenant this call hides the view.
    refresh();
}

void WorktimeShellFrame::refresh() {
    m_view->setVisible(bool(m_bootstrap));
    if (!m_bootstrap || !m_view->settle(m_bootstrap->state()))
        return;
    // At most one of the two is set, depending on the arrangement. After a change of tenant the
    // existing content returns without being rebuilt; the command bars in it follow the tenant
    // themselves.
    if (m_workspace || m_tabs)
        return m_view->showPage(m_workspace ? static_cast<QWidget*>(m_workspace) : m_tabs);
    if (m_arrangement == Arrangement::mobile) {
        m_tabs = static_cast<QTabWidget*>(buildMobileTabs());
        m_view->showPage(m_tabs);
        return;
    }
    const ShellViews& views = m_scope.read(shellViewsProvider);
    // Undoes the constructor's hide(): a widget hidden explicitly stays hidden even when its
    // parent is shown.
    if (m_child)
        m_child->show();
    // A tab without a drawer view passes null for it, while both command bars are made in either
    // case.
    m_workspace = new BaseFeatureShellLayout(
        m_scope, {.permissionKey = m_tab.permissionKey,
                  .mainView = m_child,
                  .drawer = m_tab.drawer ? views.createModuleView(*m_tab.drawer, nullptr) : nullptr,
                  .drawerCommandBar = new WorktimeDrawerCommandBar(m_scope),
                  .mainCommandBar = new WorktimeMainCommandBar(m_scope)});
    m_view->showPage(m_workspace);
}

QWidget* WorktimeShellFrame::buildMobileTabs() {
    auto* tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("worktimeMobileTabs"));
    tabs->setDocumentMode(true);
    tabs->tabBar()->setExpanding(true);
    // In the order of kMobileTabs.
    tabs->addTab(new WorktimeEntriesTab(m_scope), QString());
    tabs->addTab(new WorkTimeWorkTab(m_scope), QString());
    tabs->addTab(new WorktimeHolidayTab(m_scope), QString());
    tabs->addTab(new WorktimeAbsenceTab(m_scope), QString());
    bindUi(tabs, [tabs] {
        const AppLocalizations& l = BuildContextX::l10n(tabs);
        // Titles are set here, as the tabs are added with empty ones. The index runs from 0 to 3
        // over the four entries of kMobileTabs; a fifth tab without an entry there would read past
        // its end.
        for (int i = 0; i < tabs->count(); ++i)
            tabs->setTabText(i, worktimeSectionTitle(kMobileTabs[i], l));
    });
    tabs->setCurrentIndex(0);
    return tabs;
}

} // namespace orv

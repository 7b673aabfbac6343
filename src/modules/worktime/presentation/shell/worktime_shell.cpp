#include "modules/worktime/presentation/shell/worktime_shell.h"

#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/components/widgets/failed_load_view.h"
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

constexpr WorktimeTreeNodeType kMobileTabs[] = {WorktimeTreeNodeType::input, WorktimeTreeNodeType::work,
                                                WorktimeTreeNodeType::holiday, WorktimeTreeNodeType::absence};

} // namespace

WorktimeShellFrame::WorktimeShellFrame(AppScope& scope, const AppTabItem& tab, QWidget* child,
                                       QWidget* parent, Arrangement arrangement)
    : QWidget(parent), m_scope(scope), m_tab(tab), m_arrangement(arrangement), m_child(child),
      m_tenant(scope.read(activeTenantIdProvider)), m_column(new QVBoxLayout(this)) {
    m_column->setContentsMargins(0, 0, 0, 0);
    // The mobile tabs make their own views; the route's page stays with the
    // guard.
    if (m_child && arrangement == Arrangement::desktop) {
        m_child->setParent(this);
        m_child->hide();
    }
    connect(&m_tenant, &StateHolder::changed, this, [this] { bindTenant(); });
    bindUi(this, [this] {
        // The texts follow the language; the workspace follows it itself.
        if (m_showing == Showing::loading || m_showing == Showing::error)
            refresh();
    });
    bindTenant();
}

WorktimeShellFrame::~WorktimeShellFrame() = default;

void WorktimeShellFrame::bindTenant() {
    const std::optional<int> tenant = m_tenant.state();
    if (m_bound && tenant == m_boundTenant)
        return;
    m_bound = true;
    m_boundTenant = tenant;
    if (m_bootstrap)
        disconnect(m_bootstrap.get(), nullptr, this, nullptr);
    m_bootstrap.reset();
    if (tenant) {
        m_bootstrap = m_scope.watch(moduleBootstrapProvider, {ModuleKeys::worktime, *tenant});
        connect(m_bootstrap.get(), &StateHolder::changed, this, [this] { refresh(); });
    }
    refresh();
}

void WorktimeShellFrame::refresh() {
    if (!m_bootstrap)
        return replaceBody(nullptr, Showing::nothing, {});
    const AsyncValue<Unit>& state = m_bootstrap->state();
    const AppLocalizations& l = BuildContextX::l10n(this);
    if (state.isLoading()) {
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        layout->addStretch(1);
        layout->addWidget(OverviewLook::progress(), 0, Qt::AlignHCenter);
        QString text;
        if (m_arrangement == Arrangement::desktop) {
            layout->addSpacing(12);
            text = l.pick(u"Arbeitszeit wird geladen...", u"Loading worktime...",
                          u"Chargement du temps de travail...", u"Caricamento orario di lavoro...");
            auto* label = new QLabel(text);
            label->setAlignment(Qt::AlignCenter);
            applyTextStyle(label, BuildContextX::textStyle(this, UITextRole::body, UIRegion::content));
            layout->addWidget(label);
        }
        layout->addStretch(1);
        return replaceBody(column, Showing::loading, text);
    }
    if (state.hasError()) {
        auto* failure = new FailedLoadView(m_scope);
        failure->setFailure(&OverviewLook::loadFailed, state.failure());
        return replaceBody(failure, Showing::error, failure->text());
    }
    if (m_showing == Showing::workspace)
        return;
    if (m_arrangement == Arrangement::mobile) {
        QWidget* tabs = buildMobileTabs();
        replaceBody(tabs, Showing::workspace, {});
        m_tabs = static_cast<QTabWidget*>(tabs);
        return;
    }
    const ShellViews& views = m_scope.read(shellViewsProvider);
    if (m_child)
        m_child->show();
    auto* workspace = new BaseFeatureShellLayout(
        m_scope, {.permissionKey = m_tab.permissionKey,
                  .mainView = m_child,
                  .drawer = m_tab.drawer ? views.createModuleView(*m_tab.drawer, nullptr) : nullptr,
                  .drawerCommandBar = new WorktimeDrawerCommandBar(m_scope),
                  .mainCommandBar = new WorktimeMainCommandBar(m_scope)});
    replaceBody(workspace, Showing::workspace, {});
    m_workspace = workspace;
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
        for (int i = 0; i < tabs->count(); ++i)
            tabs->setTabText(i, worktimeSectionTitle(kMobileTabs[i], l));
    });
    tabs->setCurrentIndex(0);
    return tabs;
}

void WorktimeShellFrame::replaceBody(QWidget* body, Showing showing, const QString& text) {
    if (m_body) {
        // The page is the frame's: take it back before its workspace goes.
        // Only from the old body: the new workspace already holds it.
        if (m_child && m_body->isAncestorOf(m_child)) {
            m_child->hide();
            m_child->setParent(this);
        }
        m_column->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    m_workspace = nullptr;
    m_tabs = nullptr;
    m_body = body;
    m_showing = showing;
    m_statusText = text;
    if (body) {
        m_column->addWidget(body);
        body->show();
    }
}

} // namespace orv

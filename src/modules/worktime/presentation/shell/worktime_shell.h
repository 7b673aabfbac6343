#pragma once

#include <optional>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "core/navigation/app_tab.h"
#include "core/scope/app_scope.h"

class QTabWidget;

namespace orv {

class ActiveTenantIdNotifier;
class BaseFeatureShellLayout;
class LoadStateView;
class ModuleBootstrapNotifier;

// The working-time module on the desktop: while the tenant's working-time
// data load, a progress indicator with "Arbeitszeit wird geladen..."; when
// they failed, the failed load (the module's sentence, why, and "Erneut
// versuchen"); else the module workspace with the drawer, the two
// working-time bars and the page. The workspace, once built, stays across
// tenants and loads: a failed load again says so above it.
//
// The mobile arrangement shows the progress indicator without text, the
// same failure, and then one page with the four sections as tabs over
// their views, starting on "Erfassen" whatever the route; it has no
// command bars and leaves the route's page aside.
class WorktimeShellFrame : public QWidget {
    Q_OBJECT

public:
    enum class Showing { nothing, loading, error, workspace };
    enum class Arrangement { desktop, mobile };

    WorktimeShellFrame(AppScope& scope, const AppTabItem& tab, QWidget* child, QWidget* parent = nullptr,
                       Arrangement arrangement = Arrangement::desktop);
    ~WorktimeShellFrame() override;

    Showing showing() const;
    // The busy, failure and workspace stack; null while no tenant is active.
    LoadStateView* loadState() const { return m_view; }
    BaseFeatureShellLayout* workspace() const { return m_workspace; }
    // The mobile arrangement's tabs while they show.
    QTabWidget* tabs() const { return m_tabs; }

private:
    void bindTenant();
    void refresh();
    QWidget* buildBusyPage();
    QWidget* buildMobileTabs();

    AppScope& m_scope;
    AppTabItem m_tab;
    Arrangement m_arrangement;
    QPointer<QWidget> m_child;
    ActiveTenantIdNotifier& m_tenant;
    std::optional<int> m_boundTenant;
    bool m_bound = false;
    Watch<ModuleBootstrapNotifier> m_bootstrap;
    LoadStateView* m_view = nullptr;
    BaseFeatureShellLayout* m_workspace = nullptr;
    QTabWidget* m_tabs = nullptr;
};

} // namespace orv

#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QObject>
#include <QPointer>

#include "core/navigation/app_tab.h"
#include "core/navigation/shell_hooks.h"

namespace orv {

class AppScope;
class NavigationShell;
class TenantNavStore;

// The main shell's moves between tabs and tenants, without widgets: per
// tenant it remembers the tab and location the user left, brings them back
// when the tenant is active again, says which tab is selected, and turns a
// tab click into a drawer toggle or a switch to that tab.
//
// Work that needs the finished frame (recording the place, restoring,
// moving to a visible tab) runs from the event loop after the current
// event, in the order asked.
class ShellNavigator : public QObject {
    Q_OBJECT

public:
    // The tabs a tenant shows, in table order (never empty).
    using VisibleTabs = std::function<QList<AppTabItem>(int tenantId)>;

    ShellNavigator(AppScope& scope, NavigationShell& navigation, VisibleTabs visibleTabs, ShellHooks hooks,
                   QObject* parent = nullptr);

    // From the moment a place is to be restored until the event after the
    // move; nothing is recorded meanwhile.
    bool isRestoring() const { return m_restoring; }

    // At every layout of tenant t: the place on screen is recorded for t
    // after the current event, unless a restore runs by then. The search
    // branch is never recorded.
    void recordLater(int tenantId);
    // The place on screen recorded for tenant t now.
    void recordNow(int tenantId);
    // Brings the tab and location last used in tenant t back (or the tab
    // the memory chooses among the visible ones); restored() follows.
    void restore(int tenantId);

    // The index of the selected visible tab: none on the full search page,
    // on a page of no branch and during a restore. A branch on screen
    // without a visible tab gives way to the first visible tab (after the
    // current event).
    std::optional<int> selectedItem(const QList<AppTabItem>& visible);

    // A click on visible tab i in tenant t: the tab on screen toggles its
    // drawer; another one is gone to (its stored location or its start),
    // the search category set for it, and then its module marked activated.
    void openTab(int tenantId, int visibleIndex);

signals:
    // A restore ended: the shell lays out again.
    void restored();

private:
    void afterFrame(std::function<void()> fn);
    void goToTab(int tenantId, AppTabId id, std::function<void()> done);
    void goToLocation(const AppTabItem& tab, const QString& location);

    QPointer<AppScope> m_scope;
    NavigationShell& m_nav;
    VisibleTabs m_visibleTabs;
    ShellHooks m_hooks;
    bool m_restoring = false;
};

} // namespace orv

/*
 * Moves the main shell between tabs and tenants by driving the navigation shell and keeping each
 * tenant's last tab and locations in the tenant store. A click on another tab first records the
 * place being left, then goes to the target's stored location, then marks its module activated.
 * Restoring a tenant runs as posted steps, and one flag, raised until the step after the move,
 * keeps posted recordings from writing meanwhile.
 */
#include "core/navigation/shell_navigator.h"

#include <algorithm>
#include <set>

#include "core/navigation/navigation_shell.h"
#include "core/navigation/shell_controller.h"
#include "core/navigation/tenant_nav_store.h"
#include "core/scope/app_scope.h"
#include "core/utils/callback.h"

namespace orv {

namespace {

// Cuts the query off: "/members?sort=name" has its question mark at index 8 and gives "/members".
QString pathOf(const QString& location) {
    const int q = location.indexOf(QLatin1Char('?'));
    return q < 0 ? location : location.left(q);
}

} // namespace

ShellNavigator::ShellNavigator(AppScope& scope, NavigationShell& navigation, VisibleTabs visibleTabs,
                               ShellHooks hooks, QObject* parent)
    : QObject(parent), m_scope(&scope), m_nav(navigation), m_visibleTabs(std::move(visibleTabs)),
      m_hooks(std::move(hooks)) {}

void ShellNavigator::afterFrame(std::function<void()> fn) {
    postToUi(this, std::move(fn));
}

void ShellNavigator::recordLater(int tenantId) {
    const int branch = m_nav.currentIndex();
    const QList<AppTabItem> visible = m_visibleTabs(tenantId);
    const bool shown = std::any_of(visible.begin(), visible.end(),
                                   [branch](const AppTabItem& t) { return t.branchIndex == branch; });
    const std::optional<AppTabItem> tab = tabByBranchIndex(branch);
    if (!shown || !tab)
        return;
    // Tab and location are captured now, but the flag is read when the step runs, so a restore
    // begun in between still cancels this write.
    afterFrame([this, tenantId, id = tab->id, location = m_nav.currentLocation()] {
        // A restore in progress still shows the tenant left: nothing of it
        // may land in the new tenant's memory.
        if (m_restoring || !m_scope)
            return;
        TenantNavStore& places = m_scope->read(tenantNavStoreProvider);
        places.setActiveTab(tenantId, id);
        places.setLocation(tenantId, id, location);
    });
}

// Unlike recordLater, this checks neither the visible tabs nor the restoring flag.
void ShellNavigator::recordNow(int tenantId) {
    const std::optional<AppTabItem> tab = tabByBranchIndex(m_nav.currentIndex());
    if (!tab || !m_scope)
        return;
    TenantNavStore& places = m_scope->read(tenantNavStoreProvider);
    places.setActiveTab(tenantId, tab->id);
    places.setLocation(tenantId, tab->id, m_nav.currentLocation());
}

void ShellNavigator::restore(int tenantId) {
    // Raised before anything is posted, so recordings already queued ahead of the move are dropped
    // too.
    m_restoring = true;
    afterFrame([this, tenantId] {
        if (m_scope) {
            std::set<AppTabId> ids;
            for (const AppTabItem& t : m_visibleTabs(tenantId))
                ids.insert(t.id);
            const TenantNavSnapshot snap =
                m_scope->read(tenantNavStoreProvider).resolveForTenant(ids, tenantId);
            const AppTabItem& tab = tabById(snap.activeTab);
            goToLocation(tab, snap.tabLocations.value(tab.id, tab.path));
        }
        // The flag falls one posted step after the move, so recordings queued while the move ran
        // still find it set.
        afterFrame([this] {
            m_restoring = false;
            emit restored();
        });
    });
}

std::optional<int> ShellNavigator::selectedItem(const QList<AppTabItem>& visible) {
    if (pathOf(m_nav.currentLocation()).startsWith(kSearchPath))
        return std::nullopt;
    const int branch = m_nav.currentIndex();
    // A page over the shell that belongs to no branch (the licences) leaves
    // the tabs as they were: it is no branch that lost its tab.
    if (branch < 0)
        return std::nullopt;
    for (qsizetype i = 0; i < visible.size(); ++i) {
        if (visible[i].branchIndex == branch)
            return int(i);
    }
    // During a restore the branch on screen may still be the old tenant's, so a missing tab is no
    // reason to move.
    if (m_restoring || visible.isEmpty())
        return std::nullopt;
    // The branch on screen has no tab here (a permission went): the first
    // visible tab takes over.
    const int first = visible.first().branchIndex;
    afterFrame([this, first] { m_nav.goBranch(first, true); });
    // Index 0 is returned before the posted move has run, so the selection already names the tab
    // about to show.
    return 0;
}

void ShellNavigator::goToLocation(const AppTabItem& tab, const QString& location) {
    if (!location.isEmpty() && location != tab.path) {
        m_nav.go(location);
        // A location the router no longer knows leaves the tab at its start.
        if (m_nav.currentIndex() == tab.branchIndex)
            return;
    }
    m_nav.goBranch(tab.branchIndex, true);
}

void ShellNavigator::openTab(int tenantId, int visibleIndex) {
    const QList<AppTabItem> visible = m_visibleTabs(tenantId);
    if (visibleIndex < 0 || visibleIndex >= visible.size() || !m_scope)
        return;
    // Must come before the move, which changes the location that would be recorded.
    recordNow(tenantId);
    const AppTabItem tab = visible[visibleIndex];
    if (m_nav.currentIndex() == tab.branchIndex) {
        m_scope->read(shellControllerProvider, tab.permissionKey).toggleDrawer();
        return;
    }
    goToTab(tenantId, tab.id, [this, key = tab.permissionKey] {
        if (m_scope)
            m_scope->read(shellControllerProvider, key).markActivated();
    });
}

void ShellNavigator::goToTab(int tenantId, AppTabId id, std::function<void()> done) {
    const AppTabItem& tab = tabById(id);
    TenantNavStore& places = m_scope->read(tenantNavStoreProvider);
    // A tab without a stored location yields an empty string here, which goToLocation turns into
    // the branch's initial location.
    goToLocation(tab, places.getSnap(tenantId).tabLocations.value(id));
    places.setActiveTab(tenantId, id);
    if (m_hooks.tabOpened) {
        // With a hook, done waits for its answer; without one it is posted instead.
        m_hooks.tabOpened(tenantId, tab.permissionKey, this, [done = std::move(done)](Unit) { done(); });
        return;
    }
    afterFrame(std::move(done));
}

} // namespace orv

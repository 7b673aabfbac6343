/*
 * Remembers per tenant the active tab and each tab's location, as snapshots in one hash. The
 * setters derive a changed snapshot and put it back, skipping the write when nothing differs.
 * Resolving only computes a snapshot that fits the visible tabs and stores nothing.
 */
#include "core/navigation/tenant_nav_store.h"

#include "core/scope/app_scope.h"

namespace orv {

void TenantNavStore::setActiveTab(int tenantId, AppTabId tab) {
    const TenantNavSnapshot snap = getSnap(tenantId);
    if (snap.activeTab == tab)
        return;
    put(tenantId, snap.withActiveTab(tab));
}

void TenantNavStore::setLocation(int tenantId, AppTabId tab, const QString& location) {
    const TenantNavSnapshot snap = getSnap(tenantId);
    const auto stored = snap.tabLocations.constFind(tab);
    // The end check comes first because a tab without an entry has nothing to dereference.
    if (stored != snap.tabLocations.cend() && *stored == location)
        return;
    put(tenantId, snap.withLocation(tab, location));
}

void TenantNavStore::put(int tenantId, TenantNavSnapshot snapshot) {
    QHash<int, TenantNavSnapshot> next = state();
    next.insert(tenantId, std::move(snapshot));
    setState(std::move(next));
}

TenantNavSnapshot TenantNavStore::resolveForTenant(const std::set<AppTabId>& visibleTabs,
                                                   int tenantId) const {
    const TenantNavSnapshot snap = getSnap(tenantId);
    if (visibleTabs.empty())
        return snap.withActiveTab(AppTabId::dashboard);

    // Stands only if neither the remembered tab nor a preferred one is visible. With documents
    // remembered but only members and events visible, the loop skips documents and picks members.
    AppTabId tab = *visibleTabs.begin();
    if (visibleTabs.count(snap.activeTab)) {
        tab = snap.activeTab;
    } else {
        for (AppTabId preferred : {AppTabId::documents, AppTabId::members, AppTabId::worktime,
                                   AppTabId::events, AppTabId::dashboard}) {
            if (visibleTabs.count(preferred)) {
                tab = preferred;
                break;
            }
        }
    }
    QString location = snap.tabLocations.value(tab);
    if (location.isEmpty())
        location = tabById(tab).path;
    return snap.withActiveTab(tab).withLocation(tab, location);
}

const Provider<TenantNavStore> tenantNavStoreProvider{
    QStringLiteral("tenantNavStoreProvider"), [](AppScope&) { return std::make_unique<TenantNavStore>(); }};

} // namespace orv

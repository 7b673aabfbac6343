#pragma once

#include <set>

#include <QHash>
#include <QMap>
#include <QString>

#include "core/navigation/app_tab.h"
#include "core/scope/provider.h"
#include "core/scope/state_holder.h"

namespace orv {

// Where the user was in one tenant: the active tab and the last location
// (path and query) in each tab.
struct TenantNavSnapshot {
    AppTabId activeTab = AppTabId::dashboard;
    QMap<AppTabId, QString> tabLocations;

    TenantNavSnapshot withActiveTab(AppTabId tab) const {
        TenantNavSnapshot s = *this;
        s.activeTab = tab;
        return s;
    }
    TenantNavSnapshot withLocation(AppTabId tab, const QString& location) const {
        TenantNavSnapshot s = *this;
        s.tabLocations.insert(tab, location);
        return s;
    }

    friend bool operator==(const TenantNavSnapshot&, const TenantNavSnapshot&) = default;
};

// The place of every tenant visited in this signed-in life, in memory only,
// so that switching back to a tenant brings the user back where they were.
class TenantNavStore : public Notifier<QHash<int, TenantNavSnapshot>> {
    Q_OBJECT

public:
    using Notifier::Notifier;

    // The tenant's snapshot, or the default one (dashboard, no locations).
    TenantNavSnapshot getSnap(int tenantId) const { return state().value(tenantId); }

    // Each publishes only when the value changes.
    void setActiveTab(int tenantId, AppTabId tab);
    void setLocation(int tenantId, AppTabId tab, const QString& location);

    // The place to restore among the tabs the tenant shows: the stored
    // active tab when visible, else the first visible of documents, members,
    // worktime, events and dashboard, else the first visible; with its
    // stored location or, when none is stored, its route path. Without any
    // visible tab: the dashboard, locations unchanged. Stores nothing.
    TenantNavSnapshot resolveForTenant(const std::set<AppTabId>& visibleTabs, int tenantId) const;

private:
    void put(int tenantId, TenantNavSnapshot snapshot);
};

extern const Provider<TenantNavStore> tenantNavStoreProvider;

} // namespace orv

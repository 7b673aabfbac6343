#pragma once

#include <optional>

#include <QString>

#include "core/scope/provider.h"
#include "core/scope/state_holder.h"

namespace orv {

class ActionPermissionsManager;

// The active tenant while it has the module (a level above none), else
// none. A module's screens live on when their tab is left or hidden; bound
// to this instead of the active tenant, they ask nothing of a tenant that
// lacks the module. A tenant the permissions do not know yet counts as
// having it, so that a screen does not wait for them a second time.
class ModuleTenantNotifier : public Notifier<std::optional<int>> {
public:
    ModuleTenantNotifier(const Notifier<std::optional<int>>& activeTenant,
                         const ActionPermissionsManager& permissions, QString module);

    // The tenant itself when it has the module, as above.
    static std::optional<int> tenantWithModule(const ActionPermissionsManager& permissions,
                                               std::optional<int> tenant, const QString& module);

private:
    void recompute();

    const Notifier<std::optional<int>>& m_activeTenant;
    const ActionPermissionsManager& m_permissions;
    QString m_module;
};

// Keyed by the module's permission key (ModuleKeys).
extern const Family<ModuleTenantNotifier, QString> moduleTenantProvider;

} // namespace orv

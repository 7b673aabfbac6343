#pragma once

#include <optional>

#include <QStringList>

#include "core/permissions/module_keys.h"
#include "core/scope/provider.h"
#include "core/scope/state_holder.h"

namespace orv {

class ActionPermissionsManager;

// The module keys whose level in the tenant is above none, in module
// order; empty without a tenant.
QStringList enabledModules(const ActionPermissionsManager& permissions, std::optional<int> tenantId);

// The enabled modules of one tenant, kept in step with the action
// permissions (they are filled while the session is built).
class EnabledModulesNotifier : public Notifier<QStringList> {
public:
    EnabledModulesNotifier(const ActionPermissionsManager& permissions, int tenantId);

    int tenantId() const { return m_tenantId; }

private:
    void recompute();

    const ActionPermissionsManager& m_permissions;
    int m_tenantId;
};

// Keyed by the active tenant; readers pass the session's active tenant.
extern const Family<EnabledModulesNotifier, int> enabledModulesProvider;

} // namespace orv

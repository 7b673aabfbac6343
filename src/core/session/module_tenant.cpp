/*
 * Derives one module's tenant from the active tenant and the permissions, at construction and
 * again whenever either source changes. Both sources are held by reference and must outlive the
 * notifier.
 */
#include "core/session/module_tenant.h"

#include "core/permissions/action_permissions_manager.h"
#include "core/scope/app_scope.h"
#include "core/session/session_manager.h"

namespace orv {

// The base is initialised first, so module is still intact when tenantWithModule reads it; only
// afterwards is it moved into m_module.
ModuleTenantNotifier::ModuleTenantNotifier(const Notifier<std::optional<int>>& activeTenant,
                                           const ActionPermissionsManager& permissions, QString module)
    : Notifier(tenantWithModule(permissions, activeTenant.state(), module)), m_activeTenant(activeTenant),
      m_permissions(permissions), m_module(std::move(module)) {
    connect(&activeTenant, &StateHolder::changed, this, &ModuleTenantNotifier::recompute);
    connect(&permissions, &StateHolder::changed, this, &ModuleTenantNotifier::recompute);
}

std::optional<int> ModuleTenantNotifier::tenantWithModule(const ActionPermissionsManager& permissions,
                                                          std::optional<int> tenant, const QString& module) {
    // Level 0 gives none and level 1 gives the tenant. hasTenant() is asked first, so an unknown
    // tenant passes through without a level check.
    if (tenant && permissions.hasTenant(*tenant) && permissions.checkPermission(module, *tenant) < 1)
        return std::nullopt;
    return tenant;
}

void ModuleTenantNotifier::recompute() {
    const std::optional<int> next = tenantWithModule(m_permissions, m_activeTenant.state(), m_module);
    // Keeps changed() quiet when a source changed but the result did not.
    if (next != state())
        setState(next);
}

const Family<ModuleTenantNotifier, QString> moduleTenantProvider{
    QStringLiteral("moduleTenantProvider"), [](AppScope& scope, const QString& module) {
        return std::make_unique<ModuleTenantNotifier>(scope.read(activeTenantIdProvider),
                                                      scope.read(actionPermissionsManagerProvider), module);
    }};

} // namespace orv

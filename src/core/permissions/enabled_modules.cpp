/*
 * Derives a tenant's list of usable modules from the action permissions and keeps it current. The
 * notifier computes the list once on construction and again on each changed() of the permissions,
 * which it holds by reference and which must therefore outlive it.
 */
#include "core/permissions/enabled_modules.h"

#include "core/permissions/action_permissions_manager.h"
#include "core/scope/app_scope.h"

namespace orv {

QStringList enabledModules(const ActionPermissionsManager& permissions, std::optional<int> tenantId) {
    QStringList enabled;
    if (!tenantId)
        return enabled;
    // Read access is enough (level 1 or 2); walking the key table gives the result its order.
    for (const QString& key : ModuleKeys::all) {
        if (permissions.checkPermission(key, *tenantId) > 0)
            enabled.append(key);
    }
    return enabled;
}

EnabledModulesNotifier::EnabledModulesNotifier(const ActionPermissionsManager& permissions, int tenantId)
    : Notifier<QStringList>(enabledModules(permissions, tenantId)), m_permissions(permissions),
      m_tenantId(tenantId) {
    connect(&permissions, &StateHolder::changed, this, &EnabledModulesNotifier::recompute);
}

void EnabledModulesNotifier::recompute() {
    QStringList next = enabledModules(m_permissions, m_tenantId);
    // Each permission load emits changed(), often without effect on this tenant, so an equal list
    // is not published again.
    if (next != state())
        setState(std::move(next));
}

const Family<EnabledModulesNotifier, int> enabledModulesProvider{
    QStringLiteral("enabledModulesProvider"), [](AppScope& scope, const int& tenantId) {
        return std::make_unique<EnabledModulesNotifier>(scope.read(actionPermissionsManagerProvider),
                                                        tenantId);
    }};

} // namespace orv

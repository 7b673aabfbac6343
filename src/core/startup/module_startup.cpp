#include "core/startup/module_startup.h"

#include "core/navigation/app_tab.h"
#include "core/permissions/action_permissions_manager.h"
#include "core/startup/module_bootstrap.h"

namespace orv {

ModuleStartup::ModuleStartup(AppScope& scope, const ActionPermissionsManager& permissions)
    : m_scope(&scope), m_permissions(permissions) {}

bool ModuleStartup::permits(const QString& moduleKey, int tenantId) const {
    return m_permissions.checkPermission(moduleKey, tenantId) > 0;
}

void ModuleStartup::start(int tenantId) {
    if (!m_scope)
        return;
    // In the order the modules registered them.
    for (const QString& moduleKey : m_scope->read(moduleBootstrapsProvider).moduleKeys())
        startModule(moduleKey, tenantId);
}

void ModuleStartup::tabShown(int branchIndex, int tenantId) {
    if (const std::optional<AppTabItem> tab = tabByBranchIndex(branchIndex))
        startModule(tab->permissionKey, tenantId);
}

void ModuleStartup::startModule(const QString& moduleKey, int tenantId) {
    if (!m_scope || !permits(moduleKey, tenantId))
        return;
    // Modules without a start-up (the dashboard, key management) load when
    // shown. The first read starts it and it is kept; one that failed runs
    // again when the program runs its failed loads again.
    if (m_scope->read(moduleBootstrapsProvider).routine(moduleKey))
        m_scope->read(moduleBootstrapProvider, ModuleBootstrapKey{moduleKey, tenantId});
}

} // namespace orv

#include "core/startup/module_startup.h"

#include <array>

#include "core/navigation/app_tab.h"
#include "core/permissions/action_permissions_manager.h"
#include "core/permissions/module_keys.h"
#include "core/startup/module_bootstrap.h"

namespace orv {

namespace {

struct StartupEntry {
    const QString& moduleKey;
    const Family<ModuleBootstrapNotifier, int>& startup;
};

// The modules with a start-up step, in the order they start. Key
// management and the dashboard load when shown.
const std::array<StartupEntry, 4>& startups() {
    static const std::array<StartupEntry, 4> table{{{ModuleKeys::members, membersBootstrapProvider},
                                                    {ModuleKeys::events, eventsBootstrapProvider},
                                                    {ModuleKeys::documents, documentBootstrapProvider},
                                                    {ModuleKeys::worktime, worktimeBootstrapProvider}}};
    return table;
}

} // namespace

ModuleStartup::ModuleStartup(AppScope& scope, const ActionPermissionsManager& permissions)
    : m_scope(&scope), m_permissions(permissions) {}

bool ModuleStartup::permits(const QString& moduleKey, int tenantId) const {
    return m_permissions.checkPermission(moduleKey, tenantId) > 0;
}

void ModuleStartup::start(int tenantId) {
    for (const StartupEntry& entry : startups())
        startModule(entry.moduleKey, tenantId);
}

void ModuleStartup::tabShown(int branchIndex, int tenantId) {
    if (const std::optional<AppTabItem> tab = tabByBranchIndex(branchIndex))
        startModule(tab->permissionKey, tenantId);
}

void ModuleStartup::startModule(const QString& moduleKey, int tenantId) {
    if (!m_scope || !permits(moduleKey, tenantId))
        return;
    for (const StartupEntry& entry : startups()) {
        // The first read starts it and it is kept; a read of one that
        // failed starts it again.
        if (entry.moduleKey == moduleKey)
            m_scope->read(entry.startup, tenantId);
    }
}

} // namespace orv

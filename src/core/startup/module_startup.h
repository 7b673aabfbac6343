#pragma once

#include <QPointer>
#include <QString>

namespace orv {

class ActionPermissionsManager;
class AppScope;

// Starts the data loading of the modules a user may use in a tenant: the
// start-up of each module that registered one (ModuleBootstraps) and whose
// permission in the tenant is above none, without waiting for it. Each
// start-up runs once per tenant and scope; one that failed runs again with
// the program's failed loads (FailedLoadRetry, "Erneut versuchen").
class ModuleStartup {
public:
    ModuleStartup(AppScope& scope, const ActionPermissionsManager& permissions);

    // A tenant became active.
    void start(int tenantId);
    // The tab of a navigation branch came on screen in a tenant.
    void tabShown(int branchIndex, int tenantId);

    // The permission level of a module key in a tenant is above none.
    bool permits(const QString& moduleKey, int tenantId) const;

private:
    // Reads the module's start-up when it has one and the tenant permits it.
    void startModule(const QString& moduleKey, int tenantId);

    QPointer<AppScope> m_scope;
    const ActionPermissionsManager& m_permissions;
};

} // namespace orv

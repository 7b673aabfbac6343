#pragma once

#include <functional>
#include <map>

#include <QObject>

#include "core/scope/app_scope.h"
#include "core/scope/async_notifier.h"
#include "core/scope/provider.h"
#include "core/utils/callback.h"
#include "core/utils/result.h"

namespace orv {

// The modules with a start-up step; key management loads on demand.
enum class BootstrapModule { members, events, documents, worktime };

// A module's start-up routine for one tenant. It shows its own messages;
// its outcome is what the shells show as loading or error.
using BootstrapRoutine =
    std::function<void(AppScope& scope, int tenantId, QObject* context, Callback<Status> done)>;

// The routines of the modules, set by each module's registration step; a
// module without one starts up at once.
class ModuleBootstraps {
public:
    void set(BootstrapModule module, BootstrapRoutine routine) { m_routines[module] = std::move(routine); }
    const BootstrapRoutine* routine(BootstrapModule module) const {
        auto it = m_routines.find(module);
        return it == m_routines.end() ? nullptr : &it->second;
    }

private:
    std::map<BootstrapModule, BootstrapRoutine> m_routines;
};

extern const Provider<ModuleBootstraps> moduleBootstrapsProvider;

// One module's start-up in one tenant: runs when first read and then holds
// its outcome for the life of the scope (or until invalidated), so switching
// back to a tenant does not start its modules again. A start-up that failed
// runs again at the next read (the tenant or the module's tab shown again).
class ModuleBootstrapNotifier : public AsyncNotifier<Unit> {
    Q_OBJECT

public:
    ModuleBootstrapNotifier(AppScope& scope, BootstrapModule module, int tenantId);

    BootstrapModule module() const { return m_module; }
    int tenantId() const { return m_tenantId; }

private:
    BootstrapModule m_module;
    int m_tenantId;
};

extern const Family<ModuleBootstrapNotifier, int> membersBootstrapProvider;
extern const Family<ModuleBootstrapNotifier, int> eventsBootstrapProvider;
extern const Family<ModuleBootstrapNotifier, int> documentBootstrapProvider;
extern const Family<ModuleBootstrapNotifier, int> worktimeBootstrapProvider;

} // namespace orv

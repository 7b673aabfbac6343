#pragma once

#include <functional>
#include <utility>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>

#include "core/scope/app_scope.h"
#include "core/scope/async_notifier.h"
#include "core/scope/provider.h"
#include "core/utils/callback.h"
#include "core/utils/result.h"

namespace orv {

// A module's start-up routine for one tenant. It shows its own messages;
// its outcome is what the shells show as loading or error.
using BootstrapRoutine =
    std::function<void(AppScope& scope, int tenantId, QObject* context, Callback<Status> done)>;

// The start-up routines, each set by its module's registration step under
// the module's permission key; they start in the order they were set. A
// module without one starts up at once.
class ModuleBootstraps {
public:
    // Setting a key again replaces its routine and keeps its place.
    void set(const QString& moduleKey, BootstrapRoutine routine);
    const BootstrapRoutine* routine(const QString& moduleKey) const;
    // The keys with a routine, in the order they were first set.
    QStringList moduleKeys() const;

private:
    std::vector<std::pair<QString, BootstrapRoutine>> m_routines;
};

extern const Provider<ModuleBootstraps> moduleBootstrapsProvider;

// Which start-up: the module's permission key and the tenant.
struct ModuleBootstrapKey {
    QString moduleKey;
    int tenantId = 0;

    friend bool operator==(const ModuleBootstrapKey&, const ModuleBootstrapKey&) = default;
    friend bool operator<(const ModuleBootstrapKey& a, const ModuleBootstrapKey& b) {
        return a.tenantId != b.tenantId ? a.tenantId < b.tenantId : a.moduleKey < b.moduleKey;
    }
};

// One module's start-up in one tenant: runs when first read and then holds
// its outcome for the life of the scope (or until invalidated), so switching
// back to a tenant does not start its modules again. A start-up that failed
// runs again as every failed load does (FailedLoadRetry, "Erneut
// versuchen"), not when it is read again.
class ModuleBootstrapNotifier : public AsyncNotifier<Unit> {
    Q_OBJECT

public:
    ModuleBootstrapNotifier(AppScope& scope, const ModuleBootstrapKey& key);

    const QString& moduleKey() const { return m_key.moduleKey; }
    int tenantId() const { return m_key.tenantId; }

private:
    ModuleBootstrapKey m_key;
};

extern const Family<ModuleBootstrapNotifier, ModuleBootstrapKey> moduleBootstrapProvider;

} // namespace orv

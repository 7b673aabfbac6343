/*
 * Keeps start-up routines by module key and turns one into the work of an async notifier for a
 * module and tenant. Modules fill the registry through set; constructing a notifier looks its
 * routine up there, so the routine must be set before that.
 */
#include "core/startup/module_bootstrap.h"

namespace orv {

void ModuleBootstraps::set(const QString& moduleKey, BootstrapRoutine routine) {
    for (auto& [key, existing] : m_routines) {
        if (key == moduleKey) {
            existing = std::move(routine);
            return;
        }
    }
    m_routines.emplace_back(moduleKey, std::move(routine));
}

// The pointer goes straight into the vector, so a later set that appends a key can invalidate it;
// copy the routine to keep it.
const BootstrapRoutine* ModuleBootstraps::routine(const QString& moduleKey) const {
    for (const auto& [key, routine] : m_routines) {
        if (key == moduleKey)
            return &routine;
    }
    return nullptr;
}

QStringList ModuleBootstraps::moduleKeys() const {
    QStringList keys;
    for (const auto& entry : m_routines)
        keys << entry.first;
    return keys;
}

const Provider<ModuleBootstraps> moduleBootstrapsProvider{
    QStringLiteral("moduleBootstrapsProvider"),
    [](AppScope&) { return std::make_unique<ModuleBootstraps>(); }};

const Family<ModuleBootstrapNotifier, ModuleBootstrapKey> moduleBootstrapProvider{
    QStringLiteral("moduleBootstrapProvider"), [](AppScope& scope, const ModuleBootstrapKey& key) {
        return std::make_unique<ModuleBootstrapNotifier>(scope, key);
    }};

namespace {

// A missing or empty routine becomes work that succeeds at once. Otherwise the work holds its own
// copies of the routine and tenant id, so replacing the registry entry later does not affect it.
AsyncNotifier<Unit>::Work startUp(AppScope& scope, const ModuleBootstrapKey& key) {
    const BootstrapRoutine* routine = scope.read(moduleBootstrapsProvider).routine(key.moduleKey);
    if (!routine || !*routine)
        return [](QObject*, Callback<Result<Unit>> done) { done(Result<Unit>::ok({})); };
    // The scope outlives its holders.
    return
        [&scope, routine = *routine, tenantId = key.tenantId](QObject* context, Callback<Result<Unit>> done) {
            routine(scope, tenantId, context, std::move(done));
        };
}

} // namespace

ModuleBootstrapNotifier::ModuleBootstrapNotifier(AppScope& scope, const ModuleBootstrapKey& key)
    : AsyncNotifier(startUp(scope, key)), m_key(key) {}

} // namespace orv

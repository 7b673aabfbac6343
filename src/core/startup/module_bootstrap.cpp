#include "core/startup/module_bootstrap.h"

namespace orv {

const Provider<ModuleBootstraps> moduleBootstrapsProvider{
    QStringLiteral("moduleBootstrapsProvider"),
    [](AppScope&) { return std::make_unique<ModuleBootstraps>(); }};

namespace {
Family<ModuleBootstrapNotifier, int>::Factory factoryFor(BootstrapModule module) {
    return [module](AppScope& scope, const int& tenantId) {
        return std::make_unique<ModuleBootstrapNotifier>(scope, module, tenantId);
    };
}
} // namespace

const Family<ModuleBootstrapNotifier, int> membersBootstrapProvider{
    QStringLiteral("membersBootstrapProvider"), factoryFor(BootstrapModule::members)};
const Family<ModuleBootstrapNotifier, int> eventsBootstrapProvider{QStringLiteral("eventsBootstrapProvider"),
                                                                   factoryFor(BootstrapModule::events)};
const Family<ModuleBootstrapNotifier, int> documentBootstrapProvider{
    QStringLiteral("documentBootstrapProvider"), factoryFor(BootstrapModule::documents)};
const Family<ModuleBootstrapNotifier, int> worktimeBootstrapProvider{
    QStringLiteral("worktimeBootstrapProvider"), factoryFor(BootstrapModule::worktime)};

namespace {

AsyncNotifier<Unit>::Work startUp(AppScope& scope, BootstrapModule module, int tenantId) {
    const BootstrapRoutine* routine = scope.read(moduleBootstrapsProvider).routine(module);
    if (!routine)
        return [](QObject*, Callback<Result<Unit>> done) { done(Result<Unit>::ok({})); };
    // The scope outlives its holders.
    return [&scope, routine = *routine, tenantId](QObject* context, Callback<Result<Unit>> done) {
        routine(scope, tenantId, context, std::move(done));
    };
}

} // namespace

ModuleBootstrapNotifier::ModuleBootstrapNotifier(AppScope& scope, BootstrapModule module, int tenantId)
    : AsyncNotifier(startUp(scope, module, tenantId)), m_module(module), m_tenantId(tenantId) {}

} // namespace orv

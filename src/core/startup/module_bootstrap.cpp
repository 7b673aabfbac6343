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

ModuleBootstrapNotifier::ModuleBootstrapNotifier(AppScope& scope, BootstrapModule module, int tenantId)
    : Notifier(AsyncValue<Unit>::loading()), m_module(module), m_tenantId(tenantId) {
    const BootstrapRoutine* routine = scope.read(moduleBootstrapsProvider).routine(module);
    if (!routine) {
        setState(AsyncValue<Unit>::data({}));
        return;
    }
    (*routine)(scope, tenantId, this, [this](Status outcome) {
        setState(outcome ? AsyncValue<Unit>::data({}) : AsyncValue<Unit>::error(outcome.errorMessage()));
    });
}

} // namespace orv

#include "features/dashboard/dashboard_registration.h"

#include "core/navigation/module_registry.h"
#include "core/scope/app_scope.h"
#include "features/dashboard/widgets/dashboard_page.h"

namespace orv {

void registerDashboardFeature(AppScope& scope) {
    ModuleRoutes& routes = scope.read(moduleRegistryProvider).module(AppTabId::dashboard);
    routes.add(QStringLiteral("/dashboard"), QStringLiteral("dashboard"),
               [&scope](const RouteMatch&, QWidget* parent) { return new DashboardPage(scope, parent); });
}

} // namespace orv

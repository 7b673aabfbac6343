#include "features/dashboard/dashboard_registration.h"

#include "core/navigation/module_registry.h"
#include "core/scope/app_scope.h"
#include "features/dashboard/presentation/dashboard_page.h"

namespace orv {

void registerDashboardFeature(AppScope& scope) {
    ModuleRoutes& routes = scope.read(moduleRegistryProvider).module(AppTabId::dashboard);
    routes.add(tabById(AppTabId::dashboard).path, QStringLiteral("dashboard"),
               [&scope](const RouteMatch&, QWidget* parent) { return new DashboardPage(scope, parent); });
    // Its tab is always there and every signed-in user lands on it: the
    // board shows the cards the user's modules allow, with or without the
    // "dashboard" permission.
    routes.setShellChecksAccess(false);
}

} // namespace orv

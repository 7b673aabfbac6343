#include "modules/key_management/key_management_routes.h"

#include "core/navigation/module_registry.h"
#include "core/scope/app_scope.h"
#include "modules/key_management/presentation/form/key_management_page.h"

namespace orv {

void keyManagementRoutes(AppScope& scope) {
    ModuleRoutes& routes = scope.read(moduleRegistryProvider).module(AppTabId::keyManagement);
    const auto page = [&scope](const RouteMatch&, QWidget* parent) -> QWidget* {
        return new KeyManagementPage(scope, nullptr, parent);
    };
    routes.add(QStringLiteral("/key-management"), QStringLiteral("key_management"), page);
    routes.add(QStringLiteral("/key-management/distribution/:id"), QStringLiteral("key_management_detail"),
               page);
}

} // namespace orv

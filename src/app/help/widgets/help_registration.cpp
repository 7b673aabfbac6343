#include "app/help/widgets/help_registration.h"

#include "app/help/widgets/licenses_page.h"
#include "core/config/app_info.h"
#include "core/navigation/module_registry.h"
#include "core/scope/app_scope.h"

namespace orv {

void registerHelpFeature(AppScope& scope) {
    scope.read(moduleRegistryProvider)
        .setFramePage(QStringLiteral("help_licenses"), [&scope](const RouteMatch&, QWidget* parent) {
            return new LicensesPage(scope.read(appVersionLabelProvider), parent);
        });
}

} // namespace orv

#include "app/help/widgets/help_registration.h"

#include <QPointer>

#include "app/help/widgets/licenses_page.h"
#include "app/router/app_router_provider.h"
#include "core/config/app_info.h"
#include "core/navigation/module_registry.h"
#include "core/scope/app_scope.h"
#include "core/shell/titlebar/desktop_title_bar.h"

namespace orv {

void registerHelpFeature(AppScope& scope) {
    scope.read(moduleRegistryProvider)
        .setFramePage(QStringLiteral("help_licenses"), [&scope](const RouteMatch&, QWidget* parent) {
            QPointer<AppRouterHolder> routers(&scope.read(appRouterProvider));
            // Back to the page it was opened over; opened as the first page
            // (an address typed in), to the start page.
            const auto back = [routers] {
                if (!routers)
                    return;
                AppRouter& router = routers->router();
                if (!router.pop())
                    router.go(AppRouter::initialLocation(router.authState()));
            };
            auto* page = new LicensesPage(scope.read(appVersionLabelProvider), back, parent);
            page->setTitleBar(new DesktopTitleBar(scope, {}));
            return page;
        });
}

void openLicensesPage(AppScope& scope) {
    AppRouterHolder& routers = scope.read(appRouterProvider);
    AppRouter& router = routers.router();
    // Already shown: not a second time over itself.
    if (router.current() && router.current()->route.name == QStringLiteral("help_licenses"))
        return;
    router.pushNamed(QStringLiteral("help_licenses"), {}, {}, &routers, [](QVariant) {});
}

} // namespace orv

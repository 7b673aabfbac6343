/*
 * Registers the module's two paths, each with a builder for the same page class, and the frame for
 * the mobile layout. Page builder and frame builder share no arguments that tell the route, so a
 * property on the page widget carries the root flag from one to the other.
 */
#include "modules/key_management/presentation/routes/key_management_route_pages.h"

#include <QVariant>

#include "core/navigation/module_registry.h"
#include "core/scope/app_scope.h"
#include "modules/key_management/key_management_routes.h"
#include "modules/key_management/presentation/form/key_management_page.h"
#include "modules/key_management/presentation/shell/key_management_mobile_shell.h"

namespace orv {

namespace {

// The frame builders see the page only: the page carries which route made it.
constexpr char kRootPageProperty[] = "keyManagementRootPage";

} // namespace

// The registered builders keep scope by reference, so it must outlive them.
void keyManagementRoutes(AppScope& scope) {
    ModuleRoutes& routes = scope.read(moduleRegistryProvider).module(AppTabId::keyManagement);
    const auto page = [&scope](bool root) {
        return [&scope, root](const RouteMatch&, QWidget* parent) -> QWidget* {
            auto* main = new KeyManagementPage(scope, nullptr, parent);
            main->setProperty(kRootPageProperty, root);
            return main;
        };
    };
    routes.add(keyManagementPath(), QString::fromLatin1(kKeyManagementRoute), page(true));
    routes.add(keyDistributionPath(), QString::fromLatin1(kKeyDistributionRoute), page(false));
    routes.setMobileFrame([&scope](QWidget* parent, const AppTabItem& tab, QWidget* child) -> QWidget* {
        // Without a child, or with one that lacks the property, the frame counts as not root.
        const bool root = child && child->property(kRootPageProperty).toBool();
        return new KeyManagementMobileShell(scope, tab, child, root, parent);
    });
}

} // namespace orv

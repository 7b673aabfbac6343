/*
 * Registers the tab's root page and distribution page under named routes and offers two helpers
 * that navigate by those names. Both routes build the same page class; a dynamic property set on
 * the page tells the mobile frame builder which of the two it is wrapping. The route names are
 * shared between registration and navigation, so both sides stay in step.
 */
#include "modules/key_management/key_management_routes.h"

#include <QVariant>

#include "core/navigation/module_registry.h"
#include "core/navigation/route_links.h"
#include "core/scope/app_scope.h"
#include "modules/key_management/presentation/form/key_management_page.h"
#include "modules/key_management/presentation/shell/key_management_mobile_shell.h"

namespace orv {

namespace {

const QString kRootRoute = QString::fromLatin1(kKeyManagementRoute);
const QString kDetailRoute = QString::fromLatin1(kKeyDistributionRoute);
// The frame builders see the page only: the page carries which route made it.
constexpr char kRootPageProperty[] = "keyManagementRootPage";

} // namespace

void keyManagementRoutes(AppScope& scope) {
    ModuleRoutes& routes = scope.read(moduleRegistryProvider).module(AppTabId::keyManagement);
    // Returns a builder for one route. The inner lambda copies root, since the outer parameter is
    // gone by the time a route is opened, while scope stays a reference.
    const auto page = [&scope](bool root) {
        return [&scope, root](const RouteMatch&, QWidget* parent) -> QWidget* {
            auto* main = new KeyManagementPage(scope, nullptr, parent);
            main->setProperty(kRootPageProperty, root);
            return main;
        };
    };
    routes.add(keyManagementPath(), kRootRoute, page(true));
    routes.add(keyDistributionPath(), kDetailRoute, page(false));
    routes.setMobileFrame([&scope](QWidget* parent, const AppTabItem& tab, QWidget* child) -> QWidget* {
        // A null child, or a page that never had the property set, counts as not root, because an
        // invalid QVariant converts to false.
        const bool root = child && child->property(kRootPageProperty).toBool();
        return new KeyManagementMobileShell(scope, tab, child, root, parent);
    });
}

// The id travels as decimal text under "id", the placeholder's name in keyDistributionPath(), so
// 42 stands for a path ending in /distribution/42. Renaming one of the two means renaming the
// other.
void pushKeyDistributionPage(AppScope& scope, qint64 distributionId, QObject* context) {
    if (Navigator* navigator = navigatorOf(scope))
        navigator->pushNamed(kDetailRoute, {{QStringLiteral("id"), QString::number(distributionId)}}, {},
                             context, [](QVariant) {});
}

void goToKeyManagementRoot(AppScope& scope) {
    if (Navigator* navigator = navigatorOf(scope))
        navigator->goNamed(kRootRoute);
}

} // namespace orv

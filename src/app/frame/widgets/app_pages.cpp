/*
 * Fills the router view with builders, keyed by route name, that make a page widget when a route
 * is shown. The sign-in and update pages get a title bar of their own, module pages are wrapped in
 * a ModulePageFrame, and search pages are passed on as they are. Registration runs once up front,
 * while the builders run later and read the scope at that time. They hold it by reference, so the
 * view must be gone before the scope is.
 */
#include "app/frame/widgets/app_pages.h"

#include <QPointer>

#include "app/frame/widgets/router_view.h"
#include "app/router/app_router_provider.h"
#include "app/router/router_navigation_shell.h"
#include "core/auth/auth_notifier.h"
#include "core/auth/login_form_state.h"
#include "core/navigation/module_registry.h"
#include "core/scope/app_scope.h"
#include "core/shell/main_shell.h"
#include "core/shell/titlebar/desktop_title_bar.h"
#include "core/shell/views/shell_views.h"
#include "core/signin/ui/forgot_password_page.h"
#include "core/signin/ui/login_confirmation_page.h"
#include "core/signin/ui/login_page.h"
#include "core/updater/ui/update_required_page.h"
#include "core/updater/updater_channel.h"
#include "shared/layout/widgets/module_page_frame.h"

namespace orv {

namespace {

// The sign-in and update pages carry the window's title bar, without search.
QWidget* withTitleBar(AuthTemplate* page, AppScope& scope) {
    page->setTitleBar(new DesktopTitleBar(scope, {}));
    return page;
}

} // namespace

void registerAppPages(RouterView& view, AppScope& scope) {
    // A QPointer, so a navigate callback still held by a page does nothing once the holder is
    // destroyed.
    QPointer<AppRouterHolder> routers(&scope.read(appRouterProvider));
    // Always the router of the moment: a sign-in step may have replaced it.
    const AuthNavigate navigate = [routers](const QString& location) {
        if (routers)
            routers->router().go(location);
    };

    view.setPageBuilder(QStringLiteral("update"), [&scope](const RouteMatch&, QWidget* parent) {
        return withTitleBar(new UpdateRequiredPage(scope.read(updaterChannelProvider), parent), scope);
    });
    view.setPageBuilder(QStringLiteral("login"), [&scope, navigate](const RouteMatch&, QWidget* parent) {
        return withTitleBar(
            new LoginPage(scope.read(authNotifierProvider), scope.read(loginFormProvider), navigate, parent),
            scope);
    });
    view.setPageBuilder(QStringLiteral("forgot_password"), [&scope, navigate](const RouteMatch&,
                                                                              QWidget* parent) {
        return withTitleBar(new ForgotPasswordPage(navigate, AuthTemplate::noticeDuration, parent), scope);
    });
    view.setPageBuilder(
        QStringLiteral("login_confirmation"), [&scope, navigate](const RouteMatch&, QWidget* parent) {
            return withTitleBar(new LoginConfirmationPage(scope.read(authNotifierProvider),
                                                          scope.read(loginFormProvider), navigate,
                                                          LoginConfirmationPage::configuredOptions(), parent),
                                scope);
        });
    view.setPageBuilder(QStringLiteral("help_licenses"), [&scope](const RouteMatch& match, QWidget* parent) {
        // The page is looked up when it is built, not at registration, and a missing one gives the
        // placeholder instead of a null widget.
        if (const ModuleRoutes::PageBuilder* page =
                scope.read(moduleRegistryProvider).framePage(QStringLiteral("help_licenses")))
            return (*page)(match, parent);
        return createViewPlaceholder(QStringLiteral("LicensesPage"), parent);
    });
    // The pages the modules registered, each in its module's shell as the
    // module's routes want it. The shell carries the debug console, so every
    // module page has it without code of its own.
    for (const ModuleRoutes& module : scope.read(moduleRegistryProvider).modules()) {
        const AppTabItem& tab = tabById(module.tab());
        for (const ModuleRoutes::Route& route : module.routes()) {
            // The builder runs after the loop has moved on, so what it needs from module and route
            // is copied into it here. The rule is settled now as well: a full-page route gets
            // ownPath, whatever rule its module sets.
            view.setPageBuilder(
                route.name,
                [&scope, tab, rule = route.fullPage ? ModuleShellRule::ownPath : module.shellRule(),
                 page = route.page, onActivated = module.onActivated(), frame = module.desktopFrame(),
                 mobile = module.mobileFrame(),
                 checksAccess = module.shellChecksAccess()](const RouteMatch& match, QWidget* parent) {
                    // The page is made without a parent and handed to the frame, which alone gets
                    // the view's parent. A route with no page function yields a null page instead
                    // of a call on an empty function, which would throw.
                    return new ModulePageFrame(scope,
                                               {.tab = tab,
                                                .rule = rule,
                                                .path = match.path,
                                                .page = page ? page(match, nullptr) : nullptr,
                                                .onActivated = onActivated,
                                                .desktopFrame = frame,
                                                .mobileFrame = mobile,
                                                .shellChecksAccess = checksAccess},
                                               parent);
                });
        }
    }
    // The search branch has no tab: its pages bring their own shell.
    for (const ModuleRoutes::Route& route : scope.read(moduleRegistryProvider).searchRoutes()) {
        // An empty function is not registered; only routes that bring a page are.
        if (route.page)
            view.setPageBuilder(route.name, route.page);
    }
    // A branch whose module gave no routes yet shows where it is.
    view.setFallbackBuilder([](const RouteMatch& match, QWidget* parent) {
        // The name is preferred; a nameless route shows its path instead.
        return createViewPlaceholder(match.route.name.isEmpty() ? match.path : match.route.name, parent);
    });

    // The router comes in as an argument rather than by capture, so each shell wraps the router
    // the view passes at that moment.
    view.setBranchShellBuilder([&scope](QStackedWidget* branches, AppRouter& router, QWidget* parent) {
        return new MainShell(scope, new RouterNavigationShell(router), branches, parent);
    });
}

} // namespace orv

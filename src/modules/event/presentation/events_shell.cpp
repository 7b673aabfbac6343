/*
 * Connects the events module to the program's navigation and shell. registerEventsShell adds the
 * routes of the calendar and of the editor page, names the function to run when the tab is
 * activated, and leaves factories for the drawer and the two command bars. The factories hold the
 * scope by reference, so it has to outlive the registered entries.
 */
#include "modules/event/presentation/events_shell.h"

#include "core/navigation/module_registry.h"
#include "core/navigation/route_links.h"
#include "core/scope/app_scope.h"
#include "core/shell/views/shell_views.h"
#include "modules/event/event_routes.h"
#include "modules/event/presentation/appointment_input/pages/appointment_input_page_mobile.h"
#include "modules/event/presentation/calendar_area/events_calendar_providers.h"
#include "modules/event/presentation/calendar_area/events_main_command_bar.h"
#include "modules/event/presentation/drawer/events_drawer.h"
#include "modules/event/presentation/drawer/events_drawer_commandbar.h"
#include "modules/event/presentation/main/events_main.h"
#include "modules/event/state/events_drawer_notifier.h"

namespace orv {

void reactivateEventsTab(AppScope& scope, int tenantId) {
    // Made now, the drawer would build its tree before the start-up's lists.
    if (eventsStartupBeforeDrawer(scope, tenantId))
        return;
    // Read for its effect alone: this makes the holder if there is none yet. When the start-up is
    // still ahead, the drawer view reads the holder itself after the start-up's change.
    scope.read(eventsDrawerProvider, tenantId);
}

namespace {

// Pops only while the editor page is the current one. A callback that comes after the user has
// left the page would otherwise close whatever page stands there.
void popAppointmentPage(AppScope& scope) {
    if (Navigator* navigator = navigatorOf(scope);
        navigator && navigator->current() &&
        navigator->current()->route.name == QLatin1String(kAppointmentPageRoute))
        navigator->pop();
}

} // namespace

void registerEventsShell(AppScope& scope) {
    ModuleRoutes& routes = scope.read(moduleRegistryProvider).module(AppTabId::events);
    routes.add(eventsPath(), QString::fromLatin1(kEventsRoute),
               [&scope](const RouteMatch&, QWidget* parent) { return new EventsMain(scope, parent); });
    // The editor page that the layouts without dialogs push over the
    // calendar: a full page, outside the module's shell.
    routes.add(appointmentPagePath(), QString::fromLatin1(kAppointmentPageRoute),
               [&scope](const RouteMatch& match, QWidget* parent) -> QWidget* {
                   // The page takes its appointment from the path and query of the route, and is
                   // given the function that closes it.
                   return new AppointmentInputPageMobile(
                       scope, appointmentEditorArgsOf(match.params, match.query),
                       signedInEditorIdentity(scope), [&scope] { popAppointmentPage(scope); }, parent);
               });
    routes.setShellRule(ModuleShellRule::ownPath);
    routes.setOnActivated(&reactivateEventsTab);

    // The factories pass on the parent they are called with, and that parent owns the new view by
    // Qt's rules.
    ShellViews& views = scope.read(shellViewsProvider);
    views.setModuleView(
        AppTabId::events, ModuleViewRole::drawer,
        [&scope](const ModuleView&, QWidget* parent) { return new EventsDrawer(scope, parent); });
    views.setModuleView(
        AppTabId::events, ModuleViewRole::drawerCommandBar,
        [&scope](const ModuleView&, QWidget* parent) { return new EventsDrawerCommandBar(scope, parent); });
    views.setModuleView(
        AppTabId::events, ModuleViewRole::mainCommandBar,
        [&scope](const ModuleView&, QWidget* parent) { return new EventsMainCommandBar(scope, parent); });
}

} // namespace orv

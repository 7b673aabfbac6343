/*
 * Connects the events module to the scope in one pass: shell, dashboard cards, start-up function,
 * push dispatcher and search source.
 */
#include "modules/event/event_registration.h"

#include "core/live/global_event_dispatcher.h"
#include "core/permissions/module_keys.h"
#include "core/scope/app_scope.h"
#include "core/startup/module_bootstrap.h"
#include "modules/event/data/event_search_source.h"
#include "modules/event/events_app.h"
#include "modules/event/events_event_dispatcher.h"
#include "modules/event/presentation/dashboard/events_dashboard_cards.h"
#include "modules/event/presentation/events_shell.h"

namespace orv {

void registerEventsModule(AppScope& scope) {
    registerEventsShell(scope);
    addEventsDashboardCards(scope);
    scope.read(moduleBootstrapsProvider).set(ModuleKeys::events, &EventsApp::bootstrap);
    scope.read(globalEventDispatcherProvider)
        .registerDispatcher(EventsEventDispatcher::kActions, [&scope]() -> ModuleEventDispatcher* {
            // The dispatcher is read when this lambda runs, not during registration. The scope is
            // captured by reference, so it must outlive the registered lambda.
            return &scope.read(eventsEventDispatcherProvider);
        });
    addEventSearchSource(scope);
}

} // namespace orv

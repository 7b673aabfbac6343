#include "modules/event/event_registration.h"

#include "core/live/global_event_dispatcher.h"
#include "core/scope/app_scope.h"
#include "modules/event/state/events_event_dispatcher.h"

namespace orv {

// The module's screens, start-up and routes come later; until then its
// tab shows placeholders. Its pushed changes are applied already.
void registerEventsModule(AppScope& scope) {
    scope.read(globalEventDispatcherProvider)
        .registerDispatcher(GlobalEventDispatcher::Module::events, [&scope]() -> ModuleEventDispatcher* {
            return &scope.read(eventsEventDispatcherProvider);
        });
}

} // namespace orv

#include "modules/event/event_registration.h"

namespace orv {

// Nothing yet: until the module registers its parts, its tab shows
// placeholders and its branch a placeholder page.
void registerEventsModule(AppScope&) {}

} // namespace orv

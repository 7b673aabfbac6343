#include "modules/worktime/worktime_registration.h"

namespace orv {

// Nothing yet: until the module registers its parts, its tab shows
// placeholders and its branch a placeholder page.
void registerWorktimeModule(AppScope&) {}

} // namespace orv

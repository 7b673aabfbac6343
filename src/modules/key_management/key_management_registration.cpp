#include "modules/key_management/key_management_registration.h"

namespace orv {

// Nothing yet: until the module registers its parts, its tab shows
// placeholders and its branch a placeholder page.
void registerKeyManagementModule(AppScope&) {}

} // namespace orv

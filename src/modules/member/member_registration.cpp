#include "modules/member/member_registration.h"

namespace orv {

// Nothing yet: until the module registers its parts, its tab shows
// placeholders and its branch a placeholder page.
void registerMembersModule(AppScope&) {}

} // namespace orv

#include "modules/member/member_registration.h"

#include "core/permissions/module_keys.h"
#include "core/scope/app_scope.h"
#include "core/startup/module_bootstrap.h"
#include "modules/member/presentation/shell/members_pages.h"
#include "modules/member/providers/member_app.h"

namespace orv {

void registerMembersModule(AppScope& scope) {
    scope.read(moduleBootstrapsProvider).set(ModuleKeys::members, &MemberApp::bootstrap);
    addMemberRoutes(scope);
    addMemberShellViews(scope);
}

} // namespace orv

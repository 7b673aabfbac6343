#include "modules/member/member_registration.h"

#include "core/scope/app_scope.h"
#include "core/startup/module_bootstrap.h"
#include "modules/member/data/member_search_source.h"
#include "modules/member/presentation/shell/members_pages.h"
#include "modules/member/providers/member_app.h"

namespace orv {

void registerMembersModule(AppScope& scope) {
    scope.read(moduleBootstrapsProvider).set(BootstrapModule::members, &MemberApp::bootstrap);
    addMemberRoutes(scope);
    addMemberShellViews(scope);
    addMemberSearchSource(scope);
}

} // namespace orv

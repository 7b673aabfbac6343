#include "modules/member/member_registration.h"

#include "core/scope/app_scope.h"
#include "core/startup/module_bootstrap.h"
#include "modules/member/presentation/dashboard/members_dashboard_cards.h"
#include "modules/member/presentation/shell/members_pages.h"
#include "modules/member/providers/member_app.h"

namespace orv {

void registerMembersModule(AppScope& scope) {
    scope.read(moduleBootstrapsProvider).set(BootstrapModule::members, &MemberApp::bootstrap);
    addMemberRoutes(scope);
    addMemberShellViews(scope);
    addMembersDashboardCards(scope);
}

} // namespace orv

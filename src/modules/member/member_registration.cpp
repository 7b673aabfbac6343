/*
 * Connects the members module to the scope by handing over its start-up, routes, views, search
 * source, dashboard cards and household lookup. The start-up function is only stored here under
 * the module's key, not run.
 */
#include "modules/member/member_registration.h"

#include "core/permissions/module_keys.h"
#include "core/scope/app_scope.h"
#include "core/startup/module_bootstrap.h"
#include "features/person_search/data/person_household_source.h"
#include "modules/member/data/member_search_source.h"
#include "modules/member/data/members_repository.h"
#include "modules/member/member_app.h"
#include "modules/member/presentation/dashboard/members_dashboard_cards.h"
#include "modules/member/presentation/shell/members_pages.h"

namespace orv {

void registerMembersModule(AppScope& scope) {
    scope.read(moduleBootstrapsProvider).set(ModuleKeys::members, &MemberApp::bootstrap);
    addMemberRoutes(scope);
    addMemberShellViews(scope);
    addMemberSearchSource(scope);
    addMembersDashboardCards(scope);
    // The person search reads the households of the register.
    scope.read(personHouseholdSourceProvider)
        .set([&scope](int tenantId, int personId, QObject* context, Callback<RepoResult<FamilyModel>> done) {
            // The repository is looked up on each call, not at registration. The scope is captured
            // by reference, so it must outlive the stored function.
            scope.read(membersRepositoryProvider).queryFamily(tenantId, personId, context, std::move(done));
        });
}

} // namespace orv

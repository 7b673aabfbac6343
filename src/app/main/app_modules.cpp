#include "app/main/app_modules.h"

#include "app/account/widgets/account_registration.h"
#include "app/help/widgets/help_registration.h"
#include "features/dashboard/dashboard_registration.h"
#include "features/search/search_registration.h"

#include "modules/document/document_registration.h"
#include "modules/event/event_registration.h"
#include "modules/key_management/key_management_registration.h"
#include "modules/member/member_registration.h"
#include "modules/worktime/worktime_registration.h"

namespace orv {

// The one place that names the modules, and the features of the frame
// (the account menu, the help pages, the global search).
void registerAppModules(AppScope& scope) {
    registerAccountFeature(scope);
    registerHelpFeature(scope);
    registerDashboardFeature(scope);
    registerSearchFeature(scope);
    registerMembersModule(scope);
    registerEventsModule(scope);
    registerDocumentsModule(scope);
    registerWorktimeModule(scope);
    registerKeyManagementModule(scope);
}

} // namespace orv

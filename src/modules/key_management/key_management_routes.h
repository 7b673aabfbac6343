#pragma once

namespace orv {

class AppScope;

// The module's routes in its tab's branch: "/key-management" and
// "/key-management/distribution/:id", both showing the main view inside the
// module's workspace (the tab's drawer, bars and result list). The id is
// not read: the page shows what the state holds as selected.
void keyManagementRoutes(AppScope& scope);

} // namespace orv

#pragma once

namespace orv {

class AppScope;

// The module's routes in its tab's branch, the root and a distribution's
// page, both showing the main view inside the module's workspace (the
// tab's drawer, bars and result list). The distribution's id is not read:
// the page shows what the state holds as selected. The narrow layouts get
// the module's own frame (KeyManagementMobileShell).
void keyManagementRoutes(AppScope& scope);

} // namespace orv

#pragma once

namespace orv {

class AppScope;

// Plugs the dashboard page in: the route "/dashboard" ("dashboard") of the
// first navigation branch, shown in the dashboard's module frame.
void registerDashboardFeature(AppScope& scope);

} // namespace orv

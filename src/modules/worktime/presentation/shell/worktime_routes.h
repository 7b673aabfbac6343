#pragma once

namespace orv {

class AppScope;

// The module's pages under "/worktime" ("worktime", "worktime_actions",
// "worktime_work", "worktime_holiday", "worktime_absence"), shown in the
// module's own desktop frame.
void worktimeRoutes(AppScope& scope);

} // namespace orv

#pragma once

namespace orv {

class AppScope;

// Gives the dashboard the working-time card: today's figures with the
// live timer's controls.
void addWorktimeDashboardCards(AppScope& scope);

} // namespace orv

#pragma once

namespace orv {

class AppScope;

// Gives the dashboard the events' card: the tenant's next appointments.
void addEventsDashboardCards(AppScope& scope);

} // namespace orv

#pragma once

namespace orv {

class AppScope;

// Gives the dashboard the members' cards: the member movements and the
// next birthdays.
void addMembersDashboardCards(AppScope& scope);

} // namespace orv

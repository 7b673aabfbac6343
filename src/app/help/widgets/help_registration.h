#pragma once

namespace orv {

class AppScope;

// Plugs the pages of the help menu into the frame.
void registerHelpFeature(AppScope& scope);

// Shows the licences page over the current page, which stays as it is
// underneath for the way back.
void openLicensesPage(AppScope& scope);

} // namespace orv

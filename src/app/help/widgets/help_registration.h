#pragma once

namespace orv {

class AppScope;

// Plugs the pages of the help menu into the frame.
void registerHelpFeature(AppScope& scope);

} // namespace orv

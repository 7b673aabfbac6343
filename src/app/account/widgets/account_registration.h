#pragma once

namespace orv {

class AppScope;

// Plugs the account menu into the title bar.
void registerAccountFeature(AppScope& scope);

} // namespace orv

#pragma once

namespace orv {

class AppScope;

// Plugs the key management module into the program: its shell views, start-up,
// push handler, routes and pages. Called from the scope's configure step.
void registerKeyManagementModule(AppScope& scope);

} // namespace orv

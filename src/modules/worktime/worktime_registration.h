#pragma once

namespace orv {

class AppScope;

// Plugs the working-time module into the program: its shell views, start-up,
// push handler, routes and pages. Called from the scope's configure step.
void registerWorktimeModule(AppScope& scope);

} // namespace orv

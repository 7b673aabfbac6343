#pragma once

namespace orv {

class AppScope;

// Plugs the events and rooms module into the program: its shell views, start-up,
// push handler, routes and pages. Called from the scope's configure step.
void registerEventsModule(AppScope& scope);

} // namespace orv

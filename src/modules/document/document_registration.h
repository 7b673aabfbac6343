#pragma once

namespace orv {

class AppScope;

// Plugs the documents module into the program: its shell views, start-up,
// push handler, routes and pages. Called from the scope's configure step.
void registerDocumentsModule(AppScope& scope);

} // namespace orv

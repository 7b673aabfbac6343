#pragma once

namespace orv {

class AppScope;

// Plugs the key management module into the program: its shell views, export
// platform, routes and pages (it has no start-up routine and no push
// handler). Called from the scope's configure step.
void registerKeyManagementModule(AppScope& scope);

} // namespace orv

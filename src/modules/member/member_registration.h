#pragma once

namespace orv {

class AppScope;

// Plugs the members module into the program: its shell views, start-up,
// routes, pages, search source and dashboard cards (it has no push
// handler). Called from the scope's configure step.
void registerMembersModule(AppScope& scope);

} // namespace orv

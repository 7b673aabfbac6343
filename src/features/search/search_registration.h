#pragma once

namespace orv {

class AppScope;

// Plugs the global search into the frame: its full result page at
// "/fullsearch", and every switch of module tab sets
// the search category of the tenant's shared desktop search.
void registerSearchFeature(AppScope& scope);

} // namespace orv

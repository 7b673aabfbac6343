#pragma once

namespace orv {

class AppScope;
class RouterView;

// The program's pages on the router view: what each route shows.
void registerAppPages(RouterView& view, AppScope& scope);

} // namespace orv

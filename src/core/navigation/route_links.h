#pragma once

#include <functional>

#include <QString>

#include "core/scope/provider.h"

namespace orv {

// Lets a screen open a named route without knowing the router (a card's
// link into a module). The frame fills it when it makes the router; left
// empty, links do nothing.
struct RouteLinks {
    std::function<bool(const QString& routeName)> goNamed;

    // False when nobody can navigate or the name is unknown.
    bool go(const QString& routeName) const { return goNamed && goNamed(routeName); }
};

extern const Provider<RouteLinks> routeLinksProvider;

} // namespace orv

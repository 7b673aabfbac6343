#include "core/navigation/route_links.h"

namespace orv {

const Provider<RouteLinks> routeLinksProvider{QStringLiteral("routeLinksProvider"),
                                              [](AppScope&) { return std::make_unique<RouteLinks>(); }};

} // namespace orv

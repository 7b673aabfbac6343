/*
 * Passes route names from screens to whichever navigator is currently plugged in.
 */
#include "core/navigation/route_links.h"

#include "core/scope/app_scope.h"

namespace orv {

const Provider<RouteLinks> routeLinksProvider{QStringLiteral("routeLinksProvider"),
                                              [](AppScope&) { return std::make_unique<RouteLinks>(); }};

bool RouteLinks::go(const QString& routeName) const {
    // The QPointer reads null once the navigator is destroyed, so links used after that return
    // false.
    return m_navigator && m_navigator->goNamed(routeName);
}

Navigator* navigatorOf(const AppScope& scope) {
    const RouteLinks* links = scope.existing(routeLinksProvider);
    return links ? links->navigator() : nullptr;
}

} // namespace orv

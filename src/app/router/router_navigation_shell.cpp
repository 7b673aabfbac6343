/*
 * Lets the shell read and steer an AppRouter that may be destroyed first. The QPointer then turns
 * null: reads answer -1 or an empty string, and navigation calls do nothing.
 */
#include "app/router/router_navigation_shell.h"

namespace orv {

RouterNavigationShell::RouterNavigationShell(AppRouter& router, QObject* parent)
    : NavigationShell(parent), m_router(&router) {
    connect(&router, &AppRouter::locationChanged, this, &NavigationShell::locationChanged);
}

int RouterNavigationShell::currentIndex() const {
    return m_router ? m_router->currentBranch() : -1;
}

QString RouterNavigationShell::currentLocation() const {
    // Also empty while the router has no current page.
    return m_router && m_router->current() ? m_router->current()->location : QString();
}

void RouterNavigationShell::goBranch(int index, bool initialLocation) {
    if (m_router)
        m_router->goBranch(index, initialLocation);
}

void RouterNavigationShell::go(const QString& location) {
    if (m_router)
        m_router->go(location);
}

} // namespace orv

#pragma once

#include <memory>

#include <QObject>

#include "app/router/app_router.h"
#include "core/scope/provider.h"

namespace orv {

class AuthNotifier;

// Holds the router of the moment: a new one, at its initial location, on
// every change of the sign-in state; the current one re-applies its guards
// when the update gate rises. A sign-in step under way (AuthLoading after
// another state) keeps the current router: the page that started the step
// stays on screen with its input until the step's outcome decides.
class AppRouterHolder : public QObject {
    Q_OBJECT

public:
    // Throws RouteTableError when a route name is given twice.
    AppRouterHolder(AuthNotifier& auth, QList<RouteDef> routes, QObject* parent = nullptr);
    ~AppRouterHolder() override;

    AppRouter& router() const { return *m_router; }

signals:
    void routerChanged(orv::AppRouter* router);

private:
    void rebuild();

    AuthNotifier& m_auth;
    QList<RouteDef> m_routes;
    std::unique_ptr<AppRouter> m_router;
};

extern const Provider<AppRouterHolder> appRouterProvider;

} // namespace orv

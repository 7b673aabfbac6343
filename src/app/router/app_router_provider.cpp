#include "app/router/app_router_provider.h"

#include <QPointer>

#include "core/auth/auth_notifier.h"
#include "core/grpc/update_gate.h"
#include "core/navigation/module_registry.h"
#include "core/navigation/route_links.h"
#include "core/scope/app_scope.h"

namespace orv {

const Provider<AppRouterHolder> appRouterProvider{
    QStringLiteral("appRouterProvider"), [](AppScope& scope) {
        auto holder = std::make_unique<AppRouterHolder>(scope.read(authNotifierProvider),
                                                        appRoutes(scope.read(moduleRegistryProvider)));
        // Screens reach the router by route name only.
        scope.read(routeLinksProvider).goNamed =
            [router = QPointer<AppRouterHolder>(holder.get())](const QString& name) {
                return router && router->router().goNamed(name);
            };
        return holder;
    }};

AppRouterHolder::AppRouterHolder(AuthNotifier& auth, QList<RouteDef> routes, QObject* parent)
    : QObject(parent), m_auth(auth), m_routes(std::move(routes)) {
    rebuild();
    connect(&m_auth, &StateHolder::changed, this, &AppRouterHolder::rebuild);
    connect(&UpdateGate::instance(), &UpdateGate::updateRequiredChanged, this,
            [this] { m_router->refresh(); });
}

AppRouterHolder::~AppRouterHolder() = default;

void AppRouterHolder::rebuild() {
    // The guards let every location pass while loading, so a new router
    // would start over at "/" and show the sign-in page in the middle of a
    // code check.
    if (m_router && std::holds_alternative<AuthLoading>(m_auth.state()))
        return;
    auto next = std::make_unique<AppRouter>(m_routes, m_auth.state(),
                                            [] { return UpdateGate::instance().updateRequired(); });
    std::swap(m_router, next);
    emit routerChanged(m_router.get());
    // The old router goes only after everyone has moved to the new one.
    if (next)
        next.release()->deleteLater();
}

} // namespace orv

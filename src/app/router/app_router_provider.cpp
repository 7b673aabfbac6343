/*
 * Keeps one lasting navigator in front of a router that is replaced when the sign-in state
 * changes. The provider builds the holder and sets it as the navigator of the route links. The
 * constructor makes the first router before it connects to the sign-in state and the update gate,
 * so the overrides below can use m_router without a null test. They look it up on each call, so
 * callers may keep the holder across a replacement, but not a router reference.
 */
#include "app/router/app_router_provider.h"

#include "core/auth/auth_notifier.h"
#include "core/grpc/update_gate.h"
#include "core/navigation/module_registry.h"
#include "core/scope/app_scope.h"

namespace orv {

const Provider<AppRouterHolder> appRouterProvider{
    QStringLiteral("appRouterProvider"), [](AppScope& scope) {
        auto holder = std::make_unique<AppRouterHolder>(scope.read(authNotifierProvider),
                                                        appRoutes(scope.read(moduleRegistryProvider)));
        // Screens reach the router through the scope only.
        scope.read(routeLinksProvider).setNavigator(holder.get());
        return holder;
    }};

AppRouterHolder::AppRouterHolder(AuthNotifier& auth, QList<RouteDef> routes, QObject* parent)
    : Navigator(parent), m_auth(auth), m_routes(std::move(routes)) {
    rebuild();
    connect(&m_auth, &StateHolder::changed, this, &AppRouterHolder::rebuild);
    // The lambda reads m_router when the signal arrives, so the guards are applied again on the
    // router of that moment, not on the first one.
    connect(&UpdateGate::instance(), &UpdateGate::updateRequiredChanged, this,
            [this] { m_router->refresh(); });
}

AppRouterHolder::~AppRouterHolder() = default;

// The constructor calls this with m_router still null; the null test below lets that first router
// be made even during AuthLoading.
void AppRouterHolder::rebuild() {
    // The guards let every location pass while loading, so a new router
    // would start over at "/" and show the sign-in page in the middle of a
    // code check.
    if (m_router && std::holds_alternative<AuthLoading>(m_auth.state()))
        return;
    // m_routes is copied, not moved, because the next rebuild needs it again. The sign-in state is
    // passed by value, the update gate as a function asked anew.
    auto next = std::make_unique<AppRouter>(m_routes, m_auth.state(),
                                            [] { return UpdateGate::instance().updateRequired(); });
    // After the swap next holds the old router, or null on the first run. Slots of routerChanged
    // that call back into the holder already reach the new router.
    std::swap(m_router, next);
    emit routerChanged(m_router.get());
    // The old router goes only after everyone has moved to the new one.
    if (next)
        next.release()->deleteLater();
}

// The reference points into the router of the moment and dies with it, so read it afresh after
// routerChanged.
const std::optional<RouteMatch>& AppRouterHolder::current() const {
    return m_router->current();
}

std::optional<QString> AppRouterHolder::locationFor(const QString& name, const QMap<QString, QString>& params,
                                                    const QMap<QString, QString>& query) const {
    return m_router->table().locationFor(name, params, query);
}

void AppRouterHolder::go(const QString& location, const QVariant& extra) {
    m_router->go(location, extra);
}

bool AppRouterHolder::goNamed(const QString& name, const QMap<QString, QString>& params,
                              const QMap<QString, QString>& query, const QVariant& extra) {
    return m_router->goNamed(name, params, query, extra);
}

bool AppRouterHolder::push(const QString& location, QObject* context, Callback<QVariant> done,
                           const QVariant& extra) {
    return m_router->push(location, context, std::move(done), extra);
}

bool AppRouterHolder::pushNamed(const QString& name, const QMap<QString, QString>& params,
                                const QMap<QString, QString>& query, QObject* context,
                                Callback<QVariant> done, const QVariant& extra) {
    return m_router->pushNamed(name, params, query, context, std::move(done), extra);
}

bool AppRouterHolder::pop(const QVariant& result) {
    return m_router->pop(result);
}

} // namespace orv

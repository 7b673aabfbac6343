#pragma once

#include <memory>

#include <QObject>

#include "app/router/app_router.h"
#include "core/navigation/route_links.h"
#include "core/scope/provider.h"

namespace orv {

class AuthNotifier;

// Holds the router of the moment: a new one, at its initial location, on
// every change of the sign-in state; the current one re-applies its guards
// when the update gate rises. A sign-in step under way (AuthLoading after
// another state) keeps the current router: the page that started the step
// stays on screen with its input until the step's outcome decides.
// Screens navigate through it: each call reaches the router of the moment.
class AppRouterHolder : public Navigator {
    Q_OBJECT

public:
    // Throws RouteTableError when a route name is given twice.
    AppRouterHolder(AuthNotifier& auth, QList<RouteDef> routes, QObject* parent = nullptr);
    ~AppRouterHolder() override;

    AppRouter& router() const { return *m_router; }

    const std::optional<RouteMatch>& current() const override;
    std::optional<QString> locationFor(const QString& name, const QMap<QString, QString>& params,
                                       const QMap<QString, QString>& query) const override;
    void go(const QString& location, const QVariant& extra) override;
    bool goNamed(const QString& name, const QMap<QString, QString>& params,
                 const QMap<QString, QString>& query, const QVariant& extra) override;
    bool push(const QString& location, QObject* context, Callback<QVariant> done,
              const QVariant& extra) override;
    bool pushNamed(const QString& name, const QMap<QString, QString>& params,
                   const QMap<QString, QString>& query, QObject* context, Callback<QVariant> done,
                   const QVariant& extra) override;
    bool pop(const QVariant& result) override;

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

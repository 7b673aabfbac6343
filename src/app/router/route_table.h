#pragma once

#include <optional>

#include <QList>
#include <QMap>
#include <QString>

namespace orv {

// One route: a path pattern ("/members/:id"), its name and, for the routes
// of the signed-in part, the navigation branch it belongs to.
struct RouteDef {
    QString path;
    QString name;
    int branch = -1;
};

// Where a location led: the route, its decoded path parameters and query.
struct RouteMatch {
    QString location; // as normalised: path and query, still encoded
    QString path;     // the decoded-free path part
    RouteDef route;
    QMap<QString, QString> params;
    QMap<QString, QString> query;

    bool operator==(const RouteMatch& o) const {
        return location == o.location && route.name == o.route.name && params == o.params && query == o.query;
    }
};

// Matches locations against patterns. Matching happens on the encoded
// segments and parameters are decoded afterwards, so an encoded "/" or "?"
// in a value stays part of the value and can never change the route.
class RouteTable {
public:
    explicit RouteTable(QList<RouteDef> routes) : m_routes(std::move(routes)) {}

    std::optional<RouteMatch> match(const QString& location) const;
    // The location of a named route with its parameters (encoded) and query.
    std::optional<QString> locationFor(const QString& name, const QMap<QString, QString>& params = {},
                                       const QMap<QString, QString>& query = {}) const;

    const QList<RouteDef>& routes() const { return m_routes; }

private:
    QList<RouteDef> m_routes;
};

} // namespace orv

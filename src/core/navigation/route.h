#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

namespace orv {

// One route: a path pattern ("/members/:id"), its name and, for the routes
// of the signed-in part, the navigation branch it belongs to. A route
// without a name is reached by its path only.
struct RouteDef {
    QString path;
    QString name;
    int branch = -1;
};

// Where a location led: the route, its decoded path parameters and query,
// and the value the navigation carried besides (goNamed, push).
struct RouteMatch {
    QString location; // as normalised: path and query, still encoded
    QString path;     // the decoded-free path part
    RouteDef route;
    QMap<QString, QString> params;
    QMap<QString, QString> query;
    QVariant extra;

    // The same place; the extra value is not part of it.
    bool samePlace(const RouteMatch& o) const {
        return location == o.location && route.name == o.route.name && params == o.params && query == o.query;
    }
};

} // namespace orv

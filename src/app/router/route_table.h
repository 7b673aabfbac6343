#pragma once

#include <optional>
#include <stdexcept>

#include <QList>
#include <QMap>
#include <QString>

#include "core/navigation/route.h"

namespace orv {

// A route table that cannot work: a name given to two routes. A programming
// error, raised when the table is made at start.
class RouteTableError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Matches locations against patterns. Matching happens on the encoded
// segments and parameters are decoded afterwards, so an encoded "/" or "?"
// in a value stays part of the value and can never change the route.
class RouteTable {
public:
    // Throws RouteTableError naming the first name given twice.
    explicit RouteTable(QList<RouteDef> routes);

    std::optional<RouteMatch> match(const QString& location) const;
    // The location of a named route with its parameters (encoded) and query.
    std::optional<QString> locationFor(const QString& name, const QMap<QString, QString>& params = {},
                                       const QMap<QString, QString>& query = {}) const;

    const QList<RouteDef>& routes() const { return m_routes; }

private:
    QList<RouteDef> m_routes;
};

} // namespace orv

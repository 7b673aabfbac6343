/*
 * Turns a location into a route with its parameters, and a route name with parameters back into a
 * location. Both directions work on segments between slashes; match decodes what locationFor
 * encodes. Routes are tried in list order and the first fit wins. The constructor refuses repeated
 * names, so locationFor can stop at the first route with the name.
 */
#include "app/router/route_table.h"

#include <QSet>
#include <QUrl>

namespace orv {

namespace {

// Empty parts are dropped: "/a//b/" gives a and b, and "/" gives an empty list, which fits only a
// pattern without segments.
QStringList segments(const QString& path) {
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

QString decode(const QString& encoded) {
    return QUrl::fromPercentEncoding(encoded.toUtf8());
}

QString encode(const QString& value) {
    return QString::fromUtf8(QUrl::toPercentEncoding(value));
}

} // namespace

RouteTable::RouteTable(QList<RouteDef> routes) : m_routes(std::move(routes)) {
    QSet<QString> names;
    for (const RouteDef& route : m_routes) {
        // Unnamed routes may occur many times; they can be reached by location only, since
        // locationFor passes over an empty name.
        if (route.name.isEmpty())
            continue;
        if (names.contains(route.name))
            throw RouteTableError("route name registered twice: " + route.name.toStdString());
        names.insert(route.name);
    }
}

std::optional<RouteMatch> RouteTable::match(const QString& location) const {
    const int q = location.indexOf(QLatin1Char('?'));
    QString path = q < 0 ? location : location.left(q);
    const QString queryText = q < 0 ? QString() : location.mid(q + 1);
    if (path.isEmpty())
        path = QStringLiteral("/");
    // "/a/" and "/a" report the same path; the size test keeps the root "/" from becoming empty.
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QStringList parts = segments(path);

    // Order decides between overlapping patterns: "/a/:id" listed before "/a/new" would take the
    // location "/a/new" with id "new".
    for (const RouteDef& route : m_routes) {
        const QStringList pattern = segments(route.path);
        // Equal counts also keep parts[i] within range in the loop below.
        if (pattern.size() != parts.size())
            continue;
        QMap<QString, QString> params;
        bool ok = true;
        for (int i = 0; i < pattern.size() && ok; ++i) {
            // With the pattern "/a/:id", the location "/a/x%2Fy" has two segments and gives id
            // "x/y". Fixed segments are compared undecoded and with case.
            if (pattern[i].startsWith(QLatin1Char(':')))
                params.insert(pattern[i].mid(1), decode(parts[i]));
            else
                ok = pattern[i] == parts[i];
        }
        if (!ok)
            continue;
        RouteMatch m;
        // Rebuilt from the trimmed path and the raw query: "/a/?x=1" becomes "/a?x=1", and "/a?"
        // becomes "/a".
        m.location = queryText.isEmpty() ? path : path + QLatin1Char('?') + queryText;
        m.path = path;
        m.route = route;
        m.params = params;
        for (const QString& pair : queryText.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
            // Only the first "=" separates: "k=a=b" gives k the value "a=b", and a bare "k" an
            // empty one. A repeated key keeps its last value.
            const int eq = pair.indexOf(QLatin1Char('='));
            const QString key = decode(eq < 0 ? pair : pair.left(eq));
            m.query.insert(key, eq < 0 ? QString() : decode(pair.mid(eq + 1)));
        }
        return m;
    }
    return std::nullopt;
}

std::optional<QString> RouteTable::locationFor(const QString& name, const QMap<QString, QString>& params,
                                               const QMap<QString, QString>& query) const {
    for (const RouteDef& route : m_routes) {
        if (name.isEmpty() || route.name != name)
            continue;
        QStringList out;
        for (const QString& segment : segments(route.path)) {
            if (segment.startsWith(QLatin1Char(':'))) {
                const auto value = params.find(segment.mid(1));
                // A missing parameter gives no location at all rather than one with a gap; surplus
                // parameters are ignored.
                if (value == params.end())
                    return std::nullopt;
                out << encode(*value);
            } else {
                out << segment;
            }
        }
        QString location = QLatin1Char('/') + out.join(QLatin1Char('/'));
        QStringList pairs;
        // QMap iterates in key order, so equal queries always give the same text.
        for (auto it = query.begin(); it != query.end(); ++it)
            pairs << encode(it.key()) + QLatin1Char('=') + encode(it.value());
        if (!pairs.isEmpty())
            location += QLatin1Char('?') + pairs.join(QLatin1Char('&'));
        return location;
    }
    return std::nullopt;
}

} // namespace orv

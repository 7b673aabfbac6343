/*
 * Opens a hit by the target it names for the tenant: a named route or a location is pushed, the
 * other kinds open nothing. pushed() turns the navigator's answer into the result and logs a
 * refusal.
 */
#include "features/search/presentation/search_result/search_result_opener.h"

#include <QDebug>

#include "core/navigation/route_links.h"

namespace orv {

namespace {

SearchResultOpening pushed(bool done, const ResultEntry& hit) {
    if (done)
        return SearchResultOpening::pushed;
    // A route the program does not have (its module is not there).
    qDebug().noquote() << "Keine Route für Suchresultat: " + hit->name();
    return SearchResultOpening::noRoute;
}

} // namespace

SearchResultOpening openSearchResult(Navigator& navigator, const ResultEntry& hit, int tenantId,
                                     QObject* context) {
    // Returns without a log line, since a null hit has no name to log.
    if (!hit)
        return SearchResultOpening::noRoute;
    const ResultOpenTarget target = hit->openTarget(tenantId);
    switch (target.kind) {
    case ResultOpenTarget::Kind::namedRoute:
        return pushed(navigator.pushNamed(
                          target.route, target.params, target.query, context, [](QVariant) {}, target.extra),
                      hit);
    case ResultOpenTarget::Kind::location:
        return pushed(navigator.push(
                          target.route, context, [](QVariant) {}, target.extra),
                      hit);
    // Has its own result and no log line, so that the caller can tell it from a missing route.
    case ResultOpenTarget::Kind::unknownFileType:
        return SearchResultOpening::unknownFileType;
    // Leaves the switch for the log line and result shared below.
    case ResultOpenTarget::Kind::none:
        break;
    }
    qDebug().noquote() << "Keine Route für Suchresultat: " + hit->name();
    return SearchResultOpening::noRoute;
}

} // namespace orv

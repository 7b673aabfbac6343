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
    if (!hit)
        return SearchResultOpening::noRoute;
    switch (hit->category()) {
    case SearchCategory::persons:
        return pushed(navigator.pushNamed(QStringLiteral("member_detail"),
                                          {{QStringLiteral("id"), hit->id()}},
                                          {{QStringLiteral("tenantId"), QString::number(tenantId)},
                                           {QStringLiteral("name"), hit->name()}},
                                          context, [](QVariant) {}),
                      hit);
    case SearchCategory::documents: {
        const auto* document = dynamic_cast<const ResultDocumentModel*>(hit.get());
        if (!document)
            break;
        const QString ext = document->model().ext.value_or(QString()).trimmed();
        if (ext.isEmpty())
            return SearchResultOpening::unknownFileType;
        return pushed(navigator.pushNamed(
                          QStringLiteral("documents_detail"),
                          {{QStringLiteral("id"), hit->id()}, {QStringLiteral("ext"), ext}}, {}, context,
                          [](QVariant) {}, QVariant::fromValue(document->model())),
                      hit);
    }
    case SearchCategory::events:
        // The events module has no page of one appointment: its calendar.
        return pushed(navigator.push(QStringLiteral("/events"), context, [](QVariant) {}), hit);
    case SearchCategory::all:
        break;
    }
    qDebug().noquote() << "Keine Route für Suchresultat: " + hit->name();
    return SearchResultOpening::noRoute;
}

} // namespace orv

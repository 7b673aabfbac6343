/*
 * Turns the parameters of a document's route into the values its page needs: documentRouteTarget()
 * reads "id" and "ext" and asks documentContentType() for the matching content type.
 */
#include "modules/document/document_routes.h"

#include <algorithm>
#include <array>
#include <utility>

namespace orv {

QString documentContentType(const QString& extension) {
    static const std::array<std::pair<QLatin1String, QLatin1String>, 7> kTypes{{
        {QLatin1String("png"), QLatin1String("image/png")},
        {QLatin1String("jpg"), QLatin1String("image/jpeg")},
        {QLatin1String("jpeg"), QLatin1String("image/jpeg")},
        {QLatin1String("gif"), QLatin1String("image/gif")},
        {QLatin1String("webp"), QLatin1String("image/webp")},
        {QLatin1String("bmp"), QLatin1String("image/bmp")},
        {QLatin1String("pdf"), QLatin1String("application/pdf")},
    }};
    // The table holds lower-case keys without a dot: "PDF" finds "pdf", while ".pdf" matches
    // nothing and falls to application/octet-stream.
    const QString lower = extension.toLower();
    const auto it =
        std::find_if(kTypes.begin(), kTypes.end(), [&](const auto& t) { return lower == t.first; });
    return it != kTypes.end() ? QString(it->second) : QStringLiteral("application/octet-stream");
}

DocumentRouteTarget documentRouteTarget(const QMap<QString, QString>& params) {
    const QString idText = params.value(QStringLiteral("id"));
    bool ok = false;
    const int id = idText.toInt(&ok, 10);
    const QString extension = params.value(QStringLiteral("ext"));
    // A number too large for int fails just as text does: "12" gives 12, "99999999999" gives 0. A
    // missing "ext" is an empty text and ends at application/octet-stream.
    return {ok ? id : 0, extension, documentContentType(extension)};
}

} // namespace orv

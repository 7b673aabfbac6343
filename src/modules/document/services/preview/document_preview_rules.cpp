/*
 * Holds the preview pane's decisions as plain functions of their arguments: which viewer fits, how
 * high the preview is, and how an address and a time are written. They keep no state and can be
 * called in any order.
 */
#include "modules/document/services/preview/document_preview_rules.h"

#include <algorithm>

#include <QRegularExpression>

#include "core/l10n/date_skeletons.h"
#include "core/time/app_time.h"

namespace orv {

FileViewerKind DocumentPreviewRules::viewerKind(const QString& contentType, const QString& address) {
    const QString type = contentType.toLower();
    // The image test goes first, so an image type wins even when the address ends in ".pdf".
    if (type.startsWith(u"image/"))
        return FileViewerKind::image;
    if (type == u"application/pdf" || address.toLower().endsWith(u".pdf"))
        return FileViewerKind::pdf;
    return FileViewerKind::none;
}

bool DocumentPreviewRules::usesMediaFrame(const QString& contentType) {
    return contentType.startsWith(u"image/") || contentType.startsWith(u"video/");
}

int DocumentPreviewRules::detailsPreviewHeight(int availableHeight) {
    // 600 available gives 340; 400 would give 140 and is raised to 180; 900 would give 640 and is
    // cut to 460.
    return std::clamp(availableHeight - detailsReservedHeight, detailsMinPreviewHeight,
                      detailsMaxPreviewHeight);
}

QString DocumentPreviewRules::addressForLog(const QString& address) {
    // Whichever of the two marks comes first ends the result: "a?b#c" gives "a".
    const qsizetype cut = address.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    return cut < 0 ? address : address.left(cut);
}

QString DocumentPreviewRules::infoTime(const std::optional<QDateTime>& instant, const QLocale& locale) {
    // A present but invalid time is shown like an absent one.
    if (!instant || !instant->isValid())
        return QStringLiteral("-");
    const QDateTime local = AppTime::inAppZone(*instant);
    return formatDateSkeleton(local.date(), DateSkeleton::yMd, locale) + u' ' +
           local.time().toString(QStringLiteral("HH:mm"));
}

} // namespace orv

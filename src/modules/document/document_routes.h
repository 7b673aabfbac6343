#pragma once

#include <QMap>
#include <QString>

#include "core/navigation/app_tab.h"

namespace orv {

// The documents tab's routes: the folder list at the tab's own path and one
// document's page below it.
inline QString documentsResultPath() {
    return tabById(AppTabId::documents).path;
}
inline constexpr char kDocumentsResultRoute[] = "documents_result";
inline QString documentsDetailPath() {
    return documentsResultPath() + QStringLiteral("/:id/:ext");
}
inline constexpr char kDocumentsDetailRoute[] = "documents_detail";
// The full pages the narrow layouts push over the tab for a folder ("id"):
// its shares with other tenants (query "tenantId", "name") and its rights.
inline QString documentsFolderSharesPath() {
    return documentsResultPath() + QStringLiteral("/folders/:id/shares");
}
inline constexpr char kDocumentsFolderSharesRoute[] = "documents_folder_shares";
inline QString documentsFolderRightsPath() {
    return documentsResultPath() + QStringLiteral("/folders/:id/rights");
}
inline constexpr char kDocumentsFolderRightsRoute[] = "documents_folder_rights";

// The content type the preview assumes for a file extension (any case);
// "application/octet-stream" for every extension it cannot show.
QString documentContentType(const QString& extension);

// The document a "documents_detail" location names: its id (0 when the
// "id" parameter is not a decimal number), extension and content type.
struct DocumentRouteTarget {
    int documentId = 0;
    QString extension;
    QString contentType;
};
DocumentRouteTarget documentRouteTarget(const QMap<QString, QString>& params);

} // namespace orv

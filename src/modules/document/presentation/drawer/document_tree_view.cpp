/*
 * Connects the general tree widget to the drawer's handlers and translates mime data into a drop
 * payload. The constructor fills the base class's configuration; a drop then runs through
 * payloadOf, and onDrop is called if something usable came out.
 */
#include "modules/document/presentation/drawer/document_tree_view.h"

#include <QMimeData>
#include <QUrl>

#include "features/search/presentation/search_result/result_list_model.h"

namespace orv {

DocumentTreeView::DocumentTreeView(int tenantId, bool desktopLayout, const AppLocalizations& l10n,
                                   DocumentTreeController* controller, Handlers handlers, QWidget* parent)
    : SuperTreeView(
          Config{
              .controller = controller,
              .onNodeSelected = handlers.onSelected,
              .onNodeTap = handlers.onTap,
              .onMove = handlers.onMove,
              .onExternalDrop =
                  [onDrop = handlers.onDrop](const QMimeData& data, const DocumentTreeNode& target) {
                      // The lambda captures the handler and not this, as it is made before the
                      // base class is constructed; payloadOf is static and needs no object.
                      if (!onDrop)
                          return;
                      if (const std::optional<DocumentTreeDropPayload> payload = payloadOf(data))
                          onDrop(*payload, target);
                  },
              .contextMenuDataSource = std::make_shared<DocumentTreeContextMenuDataSource>(
                  tenantId, desktopLayout, l10n,
                  [onAction = handlers.onContextMenuAction](const DocumentTreeNode& node,
                                                            DocumentTreeContextMenuAction action) {
                      if (onAction)
                          onAction(node, action);
                  }),
          },
          parent),
      m_tenantId(tenantId) {
    setObjectName(QStringLiteral("documentTreeView"));
}

std::optional<DocumentTreeDropPayload> DocumentTreeView::payloadOf(const QMimeData& data) {
    // The row is tested first, so a result row that also carries URLs still counts as a row.
    if (const auto* row = qobject_cast<const ResultMimeData*>(&data))
        return DocumentTreeDropPayload(row->entry());
    if (!data.hasUrls())
        return std::nullopt;
    QStringList paths;
    for (const QUrl& url : data.urls()) {
        // Links that are not local files are skipped: a file dropped together with a web link
        // brings just the file.
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    DocumentFileSystemDropData drop = DocumentFileSystemDropData::fromPaths(paths);
    if (drop.isEmpty())
        return std::nullopt;
    return DocumentTreeDropPayload(std::move(drop));
}

} // namespace orv

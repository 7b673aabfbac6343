#pragma once

#include <QHash>
#include <QList>
#include <QSet>

#include "modules/document/data/reachable_document_folders.h"
#include "modules/document/models/document_model.h"

namespace orv {

// Why read documents of one search page may not be listed.
struct DocumentPageVerdict {
    QSet<int> wrongTenantIds;
    QSet<int> outsideFolderTreeIds;
    QSet<int> unreadableLinkIds;

    bool excludes(int id) const {
        return wrongTenantIds.contains(id) || outsideFolderTreeIds.contains(id) ||
               unreadableLinkIds.contains(id);
    }
};

// A link points at another document: its origId is set and not its own id.
bool isDocumentLink(const DocumentModel& document);

// Sorts out the read documents of a page: of another tenant than the one
// searched, outside the reachable folder tree (or in a folder of another
// tenant), and links whose target (looked up in targets, one step only)
// is missing, foreign, outside the tree or itself a link.
DocumentPageVerdict judgeDocumentPage(int tenantId, const QHash<int, DocumentModel>& documents,
                                      const QHash<int, DocumentModel>& targets,
                                      const DocumentFolderMap& folders);

// The candidates to list, in order: read, not excluded, not yet listed
// (added to listed), at most room of them.
QList<int> pickDocumentHits(const QList<int>& candidates, const QHash<int, DocumentModel>& documents,
                            const DocumentPageVerdict& verdict, QSet<int>& listed, qsizetype room);

} // namespace orv

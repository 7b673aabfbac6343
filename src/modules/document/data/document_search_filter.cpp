/*
 * Decides which documents of a search page may be listed. judgeDocumentPage first collects the ids
 * to exclude, by reason; pickDocumentHits then filters the candidates with that verdict. No state
 * stays here: the caller owns listed, and passing the same set again prevents repeats across
 * calls.
 */
#include "modules/document/data/document_search_filter.h"

namespace orv {

namespace {

bool inReadableFolder(const DocumentModel& document, const DocumentFolderMap& folders) {
    const DocumentFolder* folder = folders.find(document.folderId);
    // Compares with the document's own tenant, not the searched one, which judgeDocumentPage
    // checks separately.
    return folder && folder->tenantId == document.documentTenantId;
}

} // namespace

bool isDocumentLink(const DocumentModel& document) {
    return document.origId && *document.origId != document.id;
}

DocumentPageVerdict judgeDocumentPage(int tenantId, const QHash<int, DocumentModel>& documents,
                                      const QHash<int, DocumentModel>& targets,
                                      const DocumentFolderMap& folders) {
    DocumentPageVerdict verdict;
    for (const DocumentModel& document : documents) {
        // No continue here, so one document can land in several sets.
        if (document.documentTenantId != tenantId)
            verdict.wrongTenantIds.insert(document.id);
        if (!inReadableFolder(document, folders))
            verdict.outsideFolderTreeIds.insert(document.id);
        if (!isDocumentLink(document))
            continue;
        const auto target = targets.constFind(*document.origId);
        // The end check must come first, since the later conditions dereference target.
        if (target == targets.cend() || target->documentTenantId != tenantId ||
            !inReadableFolder(*target, folders) || isDocumentLink(*target))
            verdict.unreadableLinkIds.insert(document.id);
    }
    return verdict;
}

QList<int> pickDocumentHits(const QList<int>& candidates, const QHash<int, DocumentModel>& documents,
                            const DocumentPageVerdict& verdict, QSet<int>& listed, qsizetype room) {
    QList<int> picked;
    for (int id : candidates) {
        // Tested before the id is looked at, so a room of 0 leaves listed unchanged.
        if (picked.size() >= room)
            break;
        if (!documents.contains(id) || verdict.excludes(id) || listed.contains(id))
            continue;
        // Also catches repeats within candidates: 5, 5, 7 with room 2 gives 5, 7 if all are
        // otherwise eligible.
        listed.insert(id);
        picked.append(id);
    }
    return picked;
}

} // namespace orv

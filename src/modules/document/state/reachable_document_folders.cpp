#include "modules/document/state/reachable_document_folders.h"

namespace orv {

bool DocumentFolderMap::insert(const DocumentFolder& folder) {
    if (m_index.contains(folder.folderId))
        return false;
    m_index.insert(folder.folderId, m_folders.size());
    m_folders.append(folder);
    return true;
}

DocumentFolderMap reachableDocumentFolders(const QList<DocumentFolder>& folders) {
    // Positions in the list, so the walk copies no folder before it keeps it.
    QHash<int, QList<qsizetype>> childrenOf;
    QList<qsizetype> work;
    for (qsizetype i = 0; i < folders.size(); ++i) {
        const DocumentFolder& folder = folders[i];
        if (folder.folderId < 1 || folder.deleted || folder.right < 0)
            continue;
        if (folder.parentId && *folder.parentId != 0)
            childrenOf[*folder.parentId].append(i);
        else
            work.append(i);
    }

    DocumentFolderMap reached;
    // The work list grows while it is walked; each folder's children are
    // appended only when the folder's id is first reached, so every folder
    // enters it at most once per id of its parent.
    for (qsizetype next = 0; next < work.size(); ++next) {
        const DocumentFolder& folder = folders[work[next]];
        if (!reached.insert(folder))
            continue;
        const auto children = childrenOf.constFind(folder.folderId);
        if (children == childrenOf.cend())
            continue;
        for (qsizetype child : *children) {
            if (folders[child].tenantId == folder.tenantId)
                work.append(child);
        }
    }
    return reached;
}

} // namespace orv

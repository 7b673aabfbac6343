#include "modules/document/state/reachable_document_folders.h"

#include "modules/document/state/folder_child_index.h"

namespace orv {

bool DocumentFolderMap::insert(const DocumentFolder& folder) {
    if (m_index.contains(folder.folderId))
        return false;
    m_index.insert(folder.folderId, m_folders.size());
    m_folders.append(folder);
    return true;
}

DocumentFolderMap reachableDocumentFolders(const QList<DocumentFolder>& folders) {
    const auto usable = [](const DocumentFolder& folder) {
        return folder.folderId >= 1 && !folder.deleted && folder.right >= 0;
    };
    const FolderChildIndex children(folders, usable);
    // Positions in the list, so the walk copies no folder before it keeps it.
    QList<qsizetype> work;
    work.reserve(folders.size());
    for (qsizetype i = 0; i < folders.size(); ++i) {
        const DocumentFolder& folder = folders[i];
        if (usable(folder) && (!folder.parentId || *folder.parentId == 0))
            work.append(i);
    }

    DocumentFolderMap reached;
    reached.reserve(work.isEmpty() ? 0 : folders.size());
    // The work list grows while it is walked; each folder's children are
    // appended only when the folder's id is first reached, so every folder
    // enters it at most once per id of its parent.
    for (qsizetype next = 0; next < work.size(); ++next) {
        const DocumentFolder& folder = folders[work[next]];
        if (!reached.insert(folder))
            continue;
        children.forEachChild(folder.folderId, [&](qsizetype child) {
            if (folders[child].tenantId == folder.tenantId)
                work.append(child);
        });
    }
    return reached;
}

} // namespace orv

#include "modules/document/data/reachable_document_folders.h"

#include "modules/document/data/folder_child_index.h"

namespace orv {

QList<DocumentFolder> DocumentFolderMap::folders() const {
    QList<DocumentFolder> out;
    out.reserve(size());
    for (const int at : m_positions)
        out.append(m_source[at]);
    return out;
}

bool DocumentFolderMap::insert(qsizetype position, int folderId) {
    int& entry = m_index.findOrInsert(keyOf(folderId));
    if (entry >= 0)
        return false;
    entry = int(position);
    m_positions.push_back(int(position));
    return true;
}

DocumentFolderMap reachableDocumentFolders(const QList<DocumentFolder>& folders) {
    // One pass over the records: the roots, each usable folder filed under
    // its parent, and the id and tenant of every folder side by side, so
    // that the walk reads no record.
    struct Row {
        int id;
        int tenantId;
    };
    std::vector<Row> rows(size_t(folders.size()));
    FolderChildIndex children(folders.size());
    // Positions in the list, so the walk copies no folder.
    std::vector<int> work;
    work.reserve(size_t(folders.size()));
    for (qsizetype i = 0; i < folders.size(); ++i) {
        const DocumentFolder& folder = folders[i];
        rows[size_t(i)] = {folder.folderId, folder.tenantId};
        if (folder.folderId < 1 || folder.deleted || folder.right < 0)
            continue; // not usable
        if (!folder.parentId || *folder.parentId == 0)
            work.push_back(int(i));
        else
            children.file(*folder.parentId, i);
    }

    if (work.empty())
        return {};
    DocumentFolderMap reached(folders);
    // The work list grows while it is walked; each folder's children are
    // appended only when the folder's id is first reached, so every folder
    // enters it at most once per id of its parent.
    for (size_t next = 0; next < work.size(); ++next) {
        const int at = work[next];
        const Row row = rows[size_t(at)];
        if (!reached.insert(at, row.id))
            continue;
        children.forEachChild(row.id, [&](qsizetype child) {
            if (rows[size_t(child)].tenantId == row.tenantId)
                work.push_back(int(child));
        });
    }
    return reached;
}

} // namespace orv

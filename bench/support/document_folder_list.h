#pragma once

// A tenant's folder list as the documents benchmarks build it (include it
// only from a benchmark that links the documents module).

#include <QList>
#include <QString>

#include "modules/document/models/document_folder.h"

namespace orv::bench {

// Ids 1..count; a folder's tenant is 1 + id % 3, and every folder after the
// first roots hangs under an earlier one of its tenant about a quarter of
// its id, so the tree is some eight levels deep at 100,000. edit may change
// each folder before it is listed.
template <class Edit> QList<DocumentFolder> threeTenantFolderList(int count, int roots, Edit edit) {
    constexpr int tenants = 3;
    QList<DocumentFolder> folders;
    folders.reserve(count);
    for (int id = 1; id <= count; ++id) {
        DocumentFolder folder;
        folder.folderId = id;
        folder.tenantId = 1 + id % tenants;
        folder.name = QStringLiteral("Ordner %1").arg(id);
        folder.right = 1;
        if (id > roots) {
            int parent = id / 4;
            parent += (id % tenants) - (parent % tenants);
            if (parent < 1)
                parent += tenants;
            folder.parentId = parent;
        }
        edit(folder);
        folders.append(folder);
    }
    return folders;
}

} // namespace orv::bench

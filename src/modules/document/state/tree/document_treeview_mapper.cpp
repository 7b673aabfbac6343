/*
 * Maps a folder record to a closed, unselected node that names its parent by id and kind.
 */
#include "modules/document/state/tree/document_treeview_mapper.h"

namespace orv {

DocumentTreeNode DocumentTreeviewMapper::mapDocumentFolderToTreeNode(const DocumentFolder& folder) {
    // Parent 0 counts as none: folder 4 of tenant 2 with parentId 0 gets parent id 2 of kind
    // tenant.
    const bool isRoot = !folder.parentId || *folder.parentId == 0;
    return DocumentTreeNode(
        {.id = folder.folderId,
         .parentId = isRoot ? folder.tenantId : *folder.parentId,
         .parentType = isRoot ? DocumentTreeNodeType::tenant : DocumentTreeNodeType::folder,
         .title = folder.name,
         .icon = folderIcon,
         .iconColor = isRoot ? blueGrey : amber,
         .payload = QVariant::fromValue(folder),
         .type = DocumentTreeNodeType::folder,
         .isSelected = false,
         .isSelectable = true,
         .isChecked = false,
         .isExpanded = false});
}

} // namespace orv

#pragma once

#include "modules/document/models/document_folder.h"
#include "modules/document/state/tree/document_tree_node_type.h"
#include "shared/controls/tree/super_tree_node.h"

namespace orv {

using DocumentTreeNode = SuperTreeNode<DocumentTreeNodeType>;

// The folder nodes of the documents drawer tree.
class DocumentTreeviewMapper {
public:
    // Glyph of the icon font and the colours that tell root folders from
    // sub-folders.
    static constexpr char32_t folderIcon = 0xe2c7;
    static constexpr quint32 blueGrey = 0xff607d8b;
    static constexpr quint32 amber = 0xffffc107;

    // A root folder (no parent, or parent 0) hangs under its tenant's node,
    // a sub-folder under its parent folder. The folder rides along as the
    // node's payload; the node is selectable and every other flag is off.
    static DocumentTreeNode mapDocumentFolderToTreeNode(const DocumentFolder& folder);
};

} // namespace orv

#pragma once

#include <QObject>

#include "shared/controls/tree/super_treeview_controller.h"

// Node types of the trees in the tree tests, as a documents drawer and an
// events drawer would declare theirs.
namespace tree_test {
Q_NAMESPACE
enum class DocType { tenant, folder };
Q_ENUM_NS(DocType)
enum class EventType { address, room };
Q_ENUM_NS(EventType)

using Node = orv::SuperTreeNode<DocType>;
using Key = orv::SuperNodeKey<DocType>;
using Controller = orv::SuperTreeviewController<DocType>;

inline Key tenantKey(qint64 id) {
    return {id, DocType::tenant};
}
inline Key folderKey(qint64 id) {
    return {id, DocType::folder};
}
} // namespace tree_test

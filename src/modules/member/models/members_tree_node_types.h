#pragma once

#include <QObject>

namespace orv {

// A namespace of its own for the meta-object, which no other module's
// enumeration may share.
namespace members_tree {
Q_NAMESPACE

// The node types of the members drawer tree; ids are unique only within a
// type (a folder and a group may share one, and the roots are 1 and 2).
enum class MembersTreeNodeTypes { groupHeader, groupFolder, groupFolderRoot };
Q_ENUM_NS(MembersTreeNodeTypes)

} // namespace members_tree

using members_tree::MembersTreeNodeTypes;

} // namespace orv

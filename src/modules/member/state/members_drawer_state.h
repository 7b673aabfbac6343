#pragma once

#include <memory>
#include <optional>

#include <QList>
#include <QString>

#include "modules/member/models/members_tree_node_types.h"
#include "shared/controls/tree/super_treeview_controller.h"

namespace orv {

using MembersTreeController = SuperTreeviewController<MembersTreeNodeTypes>;

// One tenant's drawer: the group tree and what is selected in it.
struct MembersDrawerState {
    // The same controller for the life of the state; a reload brings a new one.
    std::shared_ptr<MembersTreeController> treeController;
    std::optional<qint64> selectedNodeId{};
    // The groups at and below the selected node, in tree order.
    std::optional<QList<qint64>> groupHeaderIds{};
    std::optional<QString> selectedTitle{};
    std::optional<MembersTreeNodeTypes> selectedNodeType{};

    // The same tree with another selection (all four fields together).
    MembersDrawerState withSelection(std::optional<qint64> nodeId, std::optional<QList<qint64>> groupIds,
                                     std::optional<QString> title,
                                     std::optional<MembersTreeNodeTypes> nodeType) const {
        return {treeController, nodeId, std::move(groupIds), std::move(title), nodeType};
    }
};

} // namespace orv

#pragma once

#include <QList>
#include <QString>

#include "modules/member/models/group_folder_model.h"
#include "modules/member/models/group_header_model.h"
#include "modules/member/models/members_tree_node_types.h"
#include "shared/controls/tree/super_tree_node.h"

namespace orv {

class AppLocalizations;

// The nodes of the members drawer tree: two fixed roots (household groups,
// person groups), group folders inside them and groups as leaves.
class MembersTreeviewMapper {
public:
    using Node = SuperTreeNode<MembersTreeNodeTypes>;

    static constexpr qint64 householdRootId = 1;
    static constexpr qint64 personRootId = 2;

    static Node mapRootFolderToTreeNode(bool household, const AppLocalizations& l10n);
    static Node mapGroupFolderToTreeNode(const GroupFolderModel& folder);
    static Node mapGroupHeaderToTreeNode(const GroupHeaderModel& header, const AppLocalizations& l10n);
    // The group's title in a language ("de", "fr_CH", …): its translation
    // when there is a non-blank one, trimmed; else the default name.
    static QString localizedGroupHeaderName(const GroupHeaderModel& header, const QString& localeName);

    // The two roots, every folder and every group that is not rule-based,
    // sorted for the tree (see MemberSorting).
    static QList<Node> buildNodeList(const QList<GroupHeaderModel>& headers,
                                     const QList<GroupFolderModel>& folders, const AppLocalizations& l10n);
};

} // namespace orv

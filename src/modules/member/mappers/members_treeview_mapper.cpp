/*
 * Turns groups and group folders into one flat list of nodes, in which each child names its parent
 * by id and type. Both are needed, because the roots use the fixed ids 1 and 2 and a folder may
 * carry the same number. buildNodeList calls the mapping functions and sorts the result; whether a
 * named parent folder is in the list is not checked.
 */
#include "modules/member/mappers/members_treeview_mapper.h"

#include <QRegularExpression>

#include "core/l10n/app_localizations.h"
#include "modules/member/models/member_sorting.h"

namespace orv {

namespace {

// Glyphs of the icon font and their colours.
constexpr char32_t kFamilyIcon = 0xf1a2; // family_restroom
constexpr char32_t kPersonIcon = 0xe7fd;
constexpr char32_t kFolderIcon = 0xe2c7;
constexpr char32_t kGroupIcon = 0xe7ef;
constexpr quint32 kBlue = 0xff2196f3;
constexpr quint32 kDeepOrange = 0xffff5722;
constexpr quint32 kOrange = 0xffff9800;

// The parent of a folder or group: the named folder, else the root of its side.
struct ParentOf {
    qint64 id;
    MembersTreeNodeTypes type;
};

// A folder id wins over the side: 7 gives folder 7 whatever household says. Without an id,
// household gives root 1, otherwise root 2.
ParentOf parentOf(std::optional<int> folderId, bool household) {
    if (folderId)
        return {*folderId, MembersTreeNodeTypes::groupFolder};
    return {household ? MembersTreeviewMapper::householdRootId : MembersTreeviewMapper::personRootId,
            MembersTreeNodeTypes::groupFolderRoot};
}

} // namespace

MembersTreeviewMapper::Node MembersTreeviewMapper::mapRootFolderToTreeNode(bool household,
                                                                           const AppLocalizations& l10n) {
    // No parent is given: a root is where the chain of parents ends.
    return Node({.id = household ? householdRootId : personRootId,
                 .title = household ? l10n.pick(u"Haushaltsgruppen", u"Household groups",
                                                u"Groupes de ménages", u"Gruppi familiari")
                                    : l10n.pick(u"Personengruppen", u"Person groups", u"Groupes de personnes",
                                                u"Gruppi di persone"),
                 .icon = household ? kFamilyIcon : kPersonIcon,
                 .iconColor = kBlue,
                 .type = MembersTreeNodeTypes::groupFolderRoot,
                 .isSelectable = false});
}

MembersTreeviewMapper::Node MembersTreeviewMapper::mapGroupFolderToTreeNode(const GroupFolderModel& folder) {
    const ParentOf parent = parentOf(folder.parentId, folder.isHh);
    return Node({.id = folder.id,
                 .parentId = parent.id,
                 .parentType = parent.type,
                 .title = folder.name,
                 .icon = kFolderIcon,
                 .iconColor = kDeepOrange,
                 .type = MembersTreeNodeTypes::groupFolder});
}

MembersTreeviewMapper::Node MembersTreeviewMapper::mapGroupHeaderToTreeNode(const GroupHeaderModel& header,
                                                                            const AppLocalizations& l10n) {
    const ParentOf parent = parentOf(header.groupFolderId, header.isHousehold);
    return Node({.id = header.id,
                 .parentId = parent.id,
                 .parentType = parent.type,
                 .title = localizedGroupHeaderName(header, l10n.localeName()),
                 .icon = kGroupIcon,
                 .iconColor = kOrange,
                 .type = MembersTreeNodeTypes::groupHeader});
}

// With "fr_CH", a nameFr of " Jeunes " gives "Jeunes"; an absent or blank nameFr gives the default
// name.
QString MembersTreeviewMapper::localizedGroupHeaderName(const GroupHeaderModel& header,
                                                        const QString& localeName) {
    // Keeps what stands before the first "-" or "_", so "fr_CH", "fr-CH" and "fr" all select
    // French.
    const QString language = localeName.section(QRegularExpression(QStringLiteral("[-_]")), 0, 0);
    // Starting from the default name covers German and every other language without a field of its
    // own.
    std::optional<QString> picked = header.name;
    if (language == u"en")
        picked = header.nameEn;
    else if (language == u"fr")
        picked = header.nameFr;
    else if (language == u"it")
        picked = header.nameIt;
    if (picked) {
        const QString trimmed = picked->trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    // Also reached when the default name itself is blank; it is then returned untrimmed.
    return header.name;
}

QList<MembersTreeviewMapper::Node>
MembersTreeviewMapper::buildNodeList(const QList<GroupHeaderModel>& headers,
                                     const QList<GroupFolderModel>& folders, const AppLocalizations& l10n) {
    QList<Node> nodes;
    // Two roots plus an upper limit: rule-based groups are counted here but skipped below.
    nodes.reserve(2 + folders.size() + headers.size());
    // The roots are added even when both lists are empty, so the root that parentOf names is there
    // for its children.
    nodes.append(mapRootFolderToTreeNode(true, l10n));
    nodes.append(mapRootFolderToTreeNode(false, l10n));
    for (const GroupFolderModel& folder : folders)
        nodes.append(mapGroupFolderToTreeNode(folder));
    // Rule-based groups are filled by the server's rules and not shown.
    for (const GroupHeaderModel& header : headers) {
        if (!header.isRuleBased)
            nodes.append(mapGroupHeaderToTreeNode(header, l10n));
    }
    // Sorts by kind and then title, not by branch: both roots, all folders, then all groups, so a
    // group may stand far from its folder.
    MemberSorting::sortGroupNodes(nodes);
    return nodes;
}

} // namespace orv

#pragma once

#include <QList>
#include <QString>

#include "features/search/models/person_summary_model.h"
#include "modules/member/models/members_tree_node_types.h"
#include "shared/controls/tree/super_tree_node.h"

namespace orv {

// The members module's sort order: an accent-folding key compared code
// unit by code unit (no locale collation), so that "Äpfel" and "apfel"
// sort together on every machine.
class MemberSorting {
public:
    using Node = SuperTreeNode<MembersTreeNodeTypes>;

    // The folded sort key: trimmed, lower-cased, accents of the folding
    // table taken off, ß/æ/œ spelt out, combining accents dropped.
    static QString key(const QString& text);

    // Roots first, then folders, then groups; titles by key; ties by id.
    static int compareGroupNodes(const Node& a, const Node& b);
    // By last name, then first name (both by key), then id.
    static int comparePersons(const PersonSummaryModel& a, const PersonSummaryModel& b);

    // Sorts in the orders above, folding each title or name once instead
    // of at every comparison.
    static void sortGroupNodes(QList<Node>& nodes);
    static void sortPersons(QList<PersonSummaryModel>& persons);
};

} // namespace orv

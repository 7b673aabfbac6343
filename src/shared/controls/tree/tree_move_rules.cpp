#include "shared/controls/tree/tree_move_rules.h"

#include "shared/controls/tree/tree_node_store.h"

// The rules of moves and drops in a tree: which drops are refused and why,
// and that no node is placed below itself.

namespace orv {

namespace {

const QString kSourceMissing = QStringLiteral("Der Ordner existiert nicht mehr.");
const QString kIntoItself = QStringLiteral("Ein Ordner kann nicht in sich selbst verschoben werden.");
const QString kTargetMissing = QStringLiteral("Der Zielordner existiert nicht.");
const QString kIntoOwnSubfolder =
    QStringLiteral("Ein Ordner kann nicht in einen eigenen Unterordner verschoben werden.");

} // namespace

MoveNodeResult TreeMoveRules::canMove(const TreeNodeStore& store, const TreeKey& target,
                                      const TreeKey& source) {
    if (store.handleOf(source) < 0)
        return {false, kSourceMissing};
    if (target == source)
        return {false, kIntoItself};
    const int t = store.handleOf(target);
    if (t < 0)
        return {false, kTargetMissing};
    // Up along the nodes' own parent fields; the step bound ends a cycle.
    std::optional<TreeKey> up = store.nodeAt(t).parentKey();
    for (size_t steps = 0; up && steps <= store.slotCount(); ++steps) {
        if (*up == source)
            return {false, kIntoOwnSubfolder};
        const int h = store.handleOf(*up);
        if (h < 0)
            break;
        up = store.nodeAt(h).parentKey();
    }
    return {true, std::nullopt};
}

bool TreeMoveRules::placesBelowItself(const TreeNodeStore& store, int h, int parent) {
    // The parent is the node itself or one of its descendants; a root list
    // is below nothing.
    return store.liesBelow(parent, h);
}

} // namespace orv

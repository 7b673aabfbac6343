#pragma once

#include <optional>

#include <QString>

#include "shared/controls/tree/super_node_key.h"

namespace orv {

class TreeNodeStore;

// The answer of canMoveNode; message is a fixed German text when refused.
struct MoveNodeResult {
    bool allowed = false;
    std::optional<QString> message;
};

// Where a node may go: the rules of moves and drops, apart from the store
// that carries them out.
class TreeMoveRules {
public:
    // Whether a drop of source onto target is allowed, judged by the nodes'
    // own parent fields (what the module says, drawn or not); refused with
    // the reason when the source or target is missing, or the target is the
    // source or lies below it.
    static MoveNodeResult canMove(const TreeNodeStore& store, const TreeKey& target, const TreeKey& source);
    // Whether node h would come to lie below itself under parent (a handle,
    // or TreeNodeStore::kRoot), following the store's placement.
    static bool placesBelowItself(const TreeNodeStore& store, int h, int parent);
};

} // namespace orv

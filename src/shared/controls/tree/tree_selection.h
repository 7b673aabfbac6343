#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "shared/controls/tree/super_node_key.h"
#include "shared/controls/tree/super_tree_node.h"

namespace orv {

class TreeNodeStore;

// The selected node of a tree (at most one) and the hook told of each new
// selection. The node's own isSelected flag follows it in the store.
class TreeSelection {
public:
    using Hook = std::function<void(const TreeNodeValue&)>;

    const std::optional<TreeKey>& key() const { return m_selected; }
    // Forgets the selection without touching the store (a new tree).
    void reset() { m_selected.reset(); }
    // Forgets the selection when its node is among handles, which are about
    // to leave the store.
    void forgetAmong(const TreeNodeStore& store, const std::vector<int>& handles);

    // Marks the node selected and the one before no longer. False, with
    // nothing changed, when the node is missing or not selectable, or is
    // selected already.
    bool select(TreeNodeStore& store, const TreeKey& key);
    // Unmarks the selected node and forgets it.
    void clear(TreeNodeStore& store);

    // A tree view installs its hook under its own name, so that removing it
    // leaves alone a hook that another view of the same tree installed since.
    void setHook(Hook hook, const void* owner) {
        m_hook = std::move(hook);
        m_hookOwner = m_hook ? owner : nullptr;
    }
    void removeHook(const void* owner) {
        if (m_hookOwner == owner)
            setHook({}, nullptr);
    }
    // Tells the hook of the new selection; the hook may replace itself.
    void tellHook(const TreeNodeValue& selected) const {
        if (!m_hook)
            return;
        const Hook hook = m_hook;
        hook(selected);
    }

private:
    std::optional<TreeKey> m_selected;
    Hook m_hook;
    const void* m_hookOwner = nullptr;
};

} // namespace orv

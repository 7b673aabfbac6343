#include "shared/controls/tree/tree_selection.h"

#include <algorithm>

#include "shared/controls/tree/tree_node_store.h"

// Selecting a node of a tree: one at a time, only a selectable one, and
// the node's isSelected flag kept in step with the selection.

namespace orv {

void TreeSelection::forgetAmong(const TreeNodeStore& store, const std::vector<int>& handles) {
    if (m_selected && std::find(handles.begin(), handles.end(), store.handleOf(*m_selected)) != handles.end())
        m_selected.reset();
}

bool TreeSelection::select(TreeNodeStore& store, const TreeKey& key) {
    const int h = store.handleOf(key);
    if (h < 0 || !store.nodeAt(h)->isSelectable)
        return false;
    if (m_selected == key && store.nodeAt(h)->isSelected)
        return false;
    if (m_selected && *m_selected != key) {
        const int old = store.handleOf(*m_selected);
        if (old >= 0 && store.nodeAt(old)->isSelected)
            store.edit(old, [](TreeNodeFields& f) { f.isSelected = false; });
    }
    store.edit(h, [](TreeNodeFields& f) { f.isSelected = true; });
    m_selected = key;
    return true;
}

void TreeSelection::clear(TreeNodeStore& store) {
    if (m_selected) {
        const int h = store.handleOf(*m_selected);
        if (h >= 0 && store.nodeAt(h)->isSelected)
            store.edit(h, [](TreeNodeFields& f) { f.isSelected = false; });
    }
    m_selected.reset();
}

} // namespace orv

#include "shared/controls/tree/tree_node_store.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include <QSet>

namespace orv {

namespace {

TreeNodeValue withoutChildren(const TreeNodeValue& node) {
    return node.placement().children.isEmpty()
               ? node
               : node.withPlacement([](TreePlacement& p) { p.children.clear(); });
}

} // namespace

// ---- slots and announcements ------------------------------------------------

int TreeNodeStore::allocate(const TreeNodeValue& node) {
    int h;
    if (!m_free.empty()) {
        // A reused slot breaks the match of slot and insertion order: from
        // now on each slot carries its place in that order.
        h = m_free.back();
        m_free.pop_back();
        if (m_order.empty()) {
            m_order.resize(m_slots.size());
            std::iota(m_order.begin(), m_order.end(), quint64(0));
            m_nextOrder = m_slots.size();
        }
        m_order[size_t(h)] = m_nextOrder++;
    } else {
        h = int(m_slots.size());
        m_slots.emplace_back();
        if (!m_order.empty())
            m_order.push_back(m_nextOrder++);
    }
    Slot& s = m_slots[size_t(h)];
    s.node = node;
    s.key = node.key();
    m_index.insert(s.key, h);
    return h;
}

std::vector<int>& TreeNodeStore::listOf(int parent) {
    if (parent == kRoot)
        return m_roots;
    int& k = m_slots[size_t(parent)].kids;
    if (k < 0) {
        if (!m_freeKids.empty()) {
            k = m_freeKids.back();
            m_freeKids.pop_back();
        } else {
            k = int(m_kids.size());
            m_kids.emplace_back();
        }
    }
    return m_kids[size_t(k)];
}

std::vector<int> TreeNodeStore::tableOrder() const {
    std::vector<int> out;
    out.reserve(m_slots.size() - m_free.size());
    for (int h = 0; h < int(m_slots.size()); ++h) {
        if (isLive(h))
            out.push_back(h);
    }
    if (!m_order.empty())
        std::sort(out.begin(), out.end(),
                  [this](int a, int b) { return m_order[size_t(a)] < m_order[size_t(b)]; });
    return out;
}

void TreeNodeStore::release(int h) {
    Slot& s = m_slots[size_t(h)];
    m_index.remove(s.key);
    m_listener.nodeReleased(h);
    if (s.kids >= 0) {
        m_kids[size_t(s.kids)].clear();
        m_freeKids.push_back(s.kids);
    }
    s = Slot{};
    m_free.push_back(h);
}

void TreeNodeStore::store(int h, TreeNodeValue node) {
    Slot& s = m_slots[size_t(h)];
    s.node = std::move(node);
    // A new tree is announced as a whole, and nothing watches its nodes yet.
    if (m_quiet)
        return;
    m_listener.nodeStored(h, s.node);
    if (!s.pending) {
        s.pending = true;
        m_pending.push_back(h);
    }
}

void TreeNodeStore::announcePending() {
    std::vector<int> handles;
    handles.swap(m_pending);
    // Listeners may change the tree: look every slot up again.
    for (int h : handles) {
        if (!isLive(h) || !m_slots[size_t(h)].pending)
            continue;
        m_slots[size_t(h)].pending = false;
        m_listener.nodeAnnounced(h);
    }
}

// ---- placement --------------------------------------------------------------

void TreeNodeStore::attach(int h, int parent) {
    const int row = int(listOf(parent).size());
    const bool drawn = placesDrawn(parent);
    if (drawn)
        m_listener.beginInsertRow(parent, row);
    listOf(parent).push_back(h);
    m_slots[size_t(h)].parent = parent;
    m_slots[size_t(h)].row = row;
    setDrawn(h, drawn);
    if (drawn)
        m_listener.endInsertRow();
}

void TreeNodeStore::detach(int h) {
    const int parent = m_slots[size_t(h)].parent;
    if (parent == kDetached)
        return;
    const int row = m_slots[size_t(h)].row;
    const bool drawn = m_slots[size_t(h)].drawn;
    if (drawn)
        m_listener.beginRemoveRow(parent, row);
    std::vector<int>& list = listOf(parent);
    list.erase(list.begin() + row);
    for (size_t i = size_t(row); i < list.size(); ++i)
        m_slots[size_t(list[i])].row = int(i);
    m_slots[size_t(h)].parent = kDetached;
    m_slots[size_t(h)].row = -1;
    setDrawn(h, false);
    if (drawn)
        m_listener.endRemoveRow();
}

void TreeNodeStore::setDrawn(int top, bool drawn) {
    // A placed child is drawn exactly when its parent is, so a subtree that
    // already has the wanted state needs no walk. Cycles are never drawn.
    if (m_slots[size_t(top)].drawn == drawn)
        return;
    std::vector<int> stack{top};
    while (!stack.empty()) {
        const int h = stack.back();
        stack.pop_back();
        Slot& s = m_slots[size_t(h)];
        if (s.drawn == drawn)
            continue;
        s.drawn = drawn;
        stack.insert(stack.end(), kids(h).begin(), kids(h).end());
    }
}

bool TreeNodeStore::liesBelow(int h, int ancestor) const {
    // Follows the placement upwards; the step bound ends a walk caught in a
    // cycle of parents that are not drawn.
    size_t steps = 0;
    for (int x = h; x >= 0 && steps <= m_slots.size(); x = m_slots[size_t(x)].parent, ++steps) {
        if (x == ancestor)
            return true;
    }
    return false;
}

QList<TreeKey> TreeNodeStore::childKeys(int h) const {
    const std::vector<int>& children = kids(h);
    QList<TreeKey> out;
    out.reserve(qsizetype(children.size()));
    for (int c : children)
        out.append(m_slots[size_t(c)].key);
    return out;
}

void TreeNodeStore::refreshChildren(int h) {
    if (!isLive(h))
        return;
    QList<TreeKey> children = childKeys(h);
    store(h,
          m_slots[size_t(h)].node.withPlacement([&](TreePlacement& p) { p.children = std::move(children); }));
}

// ---- derived fields -----------------------------------------------------------

void TreeNodeStore::derive(int top) {
    // Top down: each node starts from its parent's fresh values.
    std::vector<int> stack{top};
    while (!stack.empty()) {
        const int h = stack.back();
        stack.pop_back();
        deriveOne(h);
        const std::vector<int>& children = kids(h);
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
}

std::shared_ptr<TreePlacement> TreeNodeStore::freshPlacement(int h) {
    if (size_t(h) < m_spare.size()) {
        std::shared_ptr<const TreePlacement>& spare = m_spare[size_t(h)];
        if (spare && spare.use_count() == 1) {
            // No node value shows it any more: it is ours to fill in again.
            auto p = std::const_pointer_cast<TreePlacement>(std::move(spare));
            p->rootId.reset();
            p->rootType.reset();
            p->sectionRootId.reset();
            p->sectionRootType.reset();
            p->sectionRootTitle.reset();
            p->children.clear();
            p->pathParent.reset();
            p->pathSegment = QString();
            p->pathTitleOf.reset();
            return p;
        }
    }
    return std::make_shared<TreePlacement>();
}

void TreeNodeStore::deriveOne(int h) {
    const Slot& s = m_slots[size_t(h)];
    std::shared_ptr<TreePlacement> p = freshPlacement(h);
    if (s.parent == kRoot) {
        // A root is its own root; its section fields stay as they were.
        const TreePlacement& old = s.node.placement();
        p->rootId = s.key.id;
        p->rootType = s.key.type;
        p->sectionRootId = old.sectionRootId;
        p->sectionRootType = old.sectionRootType;
        p->sectionRootTitle = old.sectionRootTitle;
    } else {
        const Slot& parent = m_slots[size_t(s.parent)];
        const TreePlacement& pp = parent.node.placement();
        p->rootId = pp.rootId;
        p->rootType = pp.rootType;
        if (parent.parent == kRoot) {
            // Directly below a root: its own section root.
            p->sectionRootId = s.key.id;
            p->sectionRootType = s.key.type;
            p->sectionRootTitle = s.node->title;
        } else {
            p->sectionRootId = pp.sectionRootId;
            p->sectionRootType = pp.sectionRootType;
            p->sectionRootTitle = pp.sectionRootTitle;
        }
        p->pathParent = parent.node.placementPtr();
    }
    p->pathTitleOf = s.node.fieldsPtr();
    p->children = childKeys(h);
    Slot& slot = m_slots[size_t(h)];
    slot.drawn = true;
    slot.dirty = false;
    store(h, std::move(slot.node).placedAt(std::move(p)));
}

void TreeNodeStore::deriveDirty() {
    // updateNode replaces a node's derived fields with the module's; the next
    // structural change works them out again, for the node and below it.
    if (m_dirty.empty())
        return;
    std::vector<std::pair<int, int>> todo; // depth, handle
    for (int h : m_dirty) {
        if (!isLive(h) || !m_slots[size_t(h)].dirty)
            continue;
        if (!m_slots[size_t(h)].drawn) {
            m_slots[size_t(h)].dirty = false; // derived again when it is placed again
            continue;
        }
        int depth = 0;
        for (int x = m_slots[size_t(h)].parent; x >= 0; x = m_slots[size_t(x)].parent)
            ++depth;
        todo.emplace_back(depth, h);
    }
    m_dirty.clear();
    std::sort(todo.begin(), todo.end());
    // Top down, so that each node starts from a parent that is current; a
    // node already redone with its ancestor is clean by then.
    for (const auto& item : todo) {
        if (m_slots[size_t(item.second)].dirty)
            derive(item.second);
    }
}

// ---- a new tree -------------------------------------------------------------

void TreeNodeStore::beginNodes(qsizetype count) {
    // The old slots are taken over one by one as the new nodes arrive, so
    // the table is walked once; their placements wait in m_spare for the
    // new nodes of their slots.
    m_spare.clear();
    m_spare.resize(m_slots.size());
    m_taken = 0;
    m_slots.reserve(size_t(count));
    m_kids.clear();
    m_freeKids.clear();
    m_free.clear();
    m_order.clear();
    m_index.reset(size_t(count));
    m_roots.clear();
    m_pending.clear();
    m_dirty.clear();
    m_placeFrom = -1;
    m_placeAll = false;
    m_lastParentKey.reset();
    m_lastParent = kRoot;
}

void TreeNodeStore::appendTo(int parent, int h) {
    std::vector<int>& list = listOf(parent);
    if (list.capacity() == 0)
        list.reserve(8); // spares a tree of small folders most regrowths
    m_slots[size_t(h)].parent = parent;
    m_slots[size_t(h)].row = int(list.size());
    list.push_back(h);
}

// One slot per key, in the place of its first arrival, with the data of its
// last.
void TreeNodeStore::takeNode(const TreeNodeValue& node) {
    const TreeKey key = node.key();
    const std::optional<TreeKey> pk = node.parentKey();
    int& entry = m_index.findOrInsert(key);
    if (entry >= 0) {
        m_slots[size_t(entry)].node = withoutChildren(node);
        m_placeAll = true;
        return;
    }
    const int h = int(m_taken++);
    entry = h;
    if (size_t(h) < m_slots.size()) {
        Slot& old = m_slots[size_t(h)];
        m_spare[size_t(h)] = std::move(old.node).takePlacement();
        old = Slot{};
    } else {
        m_slots.emplace_back();
    }
    Slot& s = m_slots[size_t(h)];
    s.node = withoutChildren(node);
    s.key = key;
    if (m_placeFrom >= 0)
        return;
    int parent = kRoot;
    if (pk) {
        if (pk != m_lastParentKey) {
            m_lastParentKey = pk;
            m_lastParent = handleOf(*pk);
        }
        parent = m_lastParent;
        if (parent < 0) {
            m_placeFrom = h;
            return;
        }
    }
    appendTo(parent, h);
}

// Places the nodes from first on, in table order, after those before it. A
// node whose parent is missing is left out: an orphan.
void TreeNodeStore::placeFrom(int first) {
    for (int h = first; h < int(m_slots.size()); ++h) {
        Slot& s = m_slots[size_t(h)];
        const auto pk = s.node.parentKey();
        const int parent = pk ? handleOf(*pk) : kRoot;
        if (pk && parent < 0)
            continue;
        appendTo(parent, h);
    }
}

QList<TreeKey> TreeNodeStore::finishNodes() {
    // Old slots beyond the new tree's size go.
    for (size_t h = m_taken; h < m_slots.size(); ++h)
        m_spare[h] = std::move(m_slots[h].node).takePlacement();
    m_slots.resize(m_taken);
    QList<TreeKey> orphanKeys;
    if (m_placeAll) {
        m_roots.clear();
        m_kids.clear();
        for (Slot& s : m_slots) {
            s.kids = -1;
            s.parent = kDetached;
            s.row = -1;
        }
        m_placeFrom = 0;
    }
    if (m_placeFrom >= 0) {
        placeFrom(m_placeFrom);
        // Below an orphan there are only orphans: no list that stays holds one.
        std::vector<char> dropped(m_slots.size(), 0);
        std::vector<int> stack;
        for (int h = m_placeFrom; h < int(m_slots.size()); ++h) {
            if (m_slots[size_t(h)].parent == kDetached) {
                dropped[size_t(h)] = 1;
                stack.push_back(h);
            }
        }
        while (!stack.empty()) {
            const int h = stack.back();
            stack.pop_back();
            for (int c : kids(h)) {
                if (!dropped[size_t(c)]) {
                    dropped[size_t(c)] = 1;
                    stack.push_back(c);
                }
            }
        }
        for (int h = m_placeFrom; h < int(m_slots.size()); ++h) {
            if (dropped[size_t(h)]) {
                orphanKeys.append(m_slots[size_t(h)].key);
                release(h);
            }
        }
    }

    // Derived fields in table order, each node after its parent: for parents
    // that come first this runs straight through. A climb that meets itself
    // is a cycle of parents, drawn nowhere.
    m_quiet = true;
    std::vector<char> state(m_slots.size(), 0); // 0 open, 1 on the climb, 2 done
    std::vector<int> climb;
    // Deriving a node takes a reference to its fields and looks at the
    // placement its slot had: both are asked for ahead.
    constexpr size_t ahead = 16;
    for (int h = 0; h < int(m_slots.size()); ++h) {
        if (size_t(h) + ahead < m_slots.size()) {
            m_slots[size_t(h) + ahead].node.prefetch();
            if (size_t(h) + ahead < m_spare.size())
                prefetchShared(m_spare[size_t(h) + ahead].get());
        }
        if (state[size_t(h)] || !isLive(h))
            continue;
        climb.clear();
        bool drawn = false;
        for (int x = h;;) {
            state[size_t(x)] = 1;
            climb.push_back(x);
            const int p = m_slots[size_t(x)].parent;
            if (p == kRoot) {
                drawn = true;
                break;
            }
            if (p < 0 || state[size_t(p)] == 1)
                break;
            if (state[size_t(p)] == 2) {
                drawn = m_slots[size_t(p)].drawn;
                break;
            }
            x = p;
        }
        for (auto it = climb.rbegin(); it != climb.rend(); ++it) {
            state[size_t(*it)] = 2;
            if (drawn)
                deriveOne(*it);
            else if (!kids(*it).empty())
                m_slots[size_t(*it)].node = m_slots[size_t(*it)].node.withPlacement(
                    [&](TreePlacement& p) { p.children = childKeys(*it); });
        }
    }
    m_quiet = false;
    m_spare.clear();
    return orphanKeys;
}

// ---- structural changes -------------------------------------------------------

void TreeNodeStore::add(const TreeNodeValue& node, int parent) {
    const int h = allocate(withoutChildren(node));
    attach(h, parent);
    deriveDirty();
    if (m_slots[size_t(h)].drawn)
        derive(h);
    refreshChildren(parent);
    announcePending();
}

void TreeNodeStore::update(int h, const TreeNodeValue& node) {
    const TreePlacement& old = m_slots[size_t(h)].node.placement();
    QList<TreeKey> children = childKeys(h);
    const std::optional<qint64> rootId = old.rootId;
    const std::optional<int> rootType = old.rootType;
    store(h, node.withPlacement([&](TreePlacement& p) {
        p.children = std::move(children);
        p.rootId = rootId;
        p.rootType = rootType;
    }));
    if (m_slots[size_t(h)].drawn && !m_slots[size_t(h)].dirty) {
        m_slots[size_t(h)].dirty = true;
        m_dirty.push_back(h);
    }
    announcePending();
}

std::vector<int> TreeNodeStore::subtreeChildrenFirst(int top) const {
    // Depth first, children before their parent, in list order.
    std::vector<int> order;
    QSet<int> seen{top};
    std::vector<std::pair<int, size_t>> stack{{top, 0}};
    while (!stack.empty()) {
        auto& [h, next] = stack.back();
        const std::vector<int>& children = kids(h);
        if (next < children.size()) {
            const int c = children[next++];
            if (!seen.contains(c)) {
                seen.insert(c);
                stack.emplace_back(c, 0);
            }
            continue;
        }
        order.push_back(h);
        stack.pop_back();
    }
    return order;
}

void TreeNodeStore::remove(const std::vector<int>& handles) {
    if (handles.empty())
        return;
    const QSet<int> doomed(handles.begin(), handles.end());
    // Only the topmost rows of the set leave a list that stays.
    std::vector<int> parents;
    for (int h : handles) {
        const int parent = m_slots[size_t(h)].parent;
        if (parent == kDetached || doomed.contains(parent))
            continue;
        if (parent >= 0)
            parents.push_back(parent);
        detach(h);
    }
    // Children left behind stay in the table but no list holds them.
    for (int h : handles) {
        for (int c : kids(h)) {
            if (!doomed.contains(c)) {
                m_slots[size_t(c)].parent = kDetached;
                m_slots[size_t(c)].row = -1;
                setDrawn(c, false);
            }
        }
    }
    for (int h : handles)
        release(h);

    deriveDirty();
    std::sort(parents.begin(), parents.end());
    parents.erase(std::unique(parents.begin(), parents.end()), parents.end());
    for (int p : parents)
        refreshChildren(p);
    announcePending();
}

void TreeNodeStore::move(int h, int parent) {
    const int oldParent = m_slots[size_t(h)].parent;
    const bool stays = oldParent == parent && m_slots[size_t(h)].row == int(listOf(parent).size()) - 1;
    if (!stays) {
        const bool wasDrawn = m_slots[size_t(h)].drawn;
        if (wasDrawn && placesDrawn(parent)) {
            const int fromRow = m_slots[size_t(h)].row;
            m_listener.beginMoveRow(oldParent, fromRow, parent, int(listOf(parent).size()));
            std::vector<int>& from = listOf(oldParent);
            from.erase(from.begin() + fromRow);
            for (size_t i = size_t(fromRow); i < from.size(); ++i)
                m_slots[size_t(from[i])].row = int(i);
            std::vector<int>& to = listOf(parent);
            m_slots[size_t(h)].parent = parent;
            m_slots[size_t(h)].row = int(to.size());
            to.push_back(h);
            m_listener.endMoveRow();
        } else {
            detach(h);
            attach(h, parent);
        }
    }

    const std::optional<qint64> parentId =
        parent >= 0 ? std::optional(m_slots[size_t(parent)].node->id) : std::nullopt;
    const std::optional<int> parentType =
        parent >= 0 ? std::optional(m_slots[size_t(parent)].node->type) : std::nullopt;
    const TreeNodeFields& f = m_slots[size_t(h)].node.fields();
    if (f.parentId != parentId || f.parentType != parentType) {
        edit(h, [&](TreeNodeFields& g) {
            g.parentId = parentId;
            g.parentType = parentType;
        });
    }
    deriveDirty();
    if (!stays) {
        if (m_slots[size_t(h)].drawn)
            derive(h);
        refreshChildren(oldParent);
        if (parent != oldParent)
            refreshChildren(parent);
    }
    announcePending();
}

void TreeNodeStore::clear() {
    m_slots.clear();
    m_roots.clear();
    m_index.reset(0);
}

QList<TreeKey> TreeNodeStore::expandedKeys() const {
    // One pass over the slots in storage order, instead of a lookup per key.
    QList<TreeKey> keys;
    for (const Slot& s : m_slots) {
        if (!s.node.isNull() && s.node->isExpanded)
            keys.append(s.key);
    }
    return keys;
}

} // namespace orv

#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QList>
#include <QtGlobal>

#include "shared/controls/tree/super_node_key.h"
#include "shared/controls/tree/super_tree_node.h"
#include "shared/controls/tree/tree_key_index.h"

namespace orv {

// The nodes of one tree and where they stand: a slot per node, addressed by
// handle (a stable slot number while the node stays), its parent and row,
// the children lists, the key index, and the fields derived from the place
// (root, section root, path, children). It knows nothing of selection or
// move rules; structural changes of drawn rows and replaced nodes go to its
// listener, so that the owner can tell item models and node watchers.
//
// Children and roots keep the order in which they arrived; nothing is
// sorted. A node is drawn when it is reachable from a root. Structural
// changes touch only the rows concerned: the derived fields of a moved or
// added subtree are worked out again, not the tree's.
class TreeNodeStore {
public:
    static constexpr int kRoot = -1;     // placed in the root list
    static constexpr int kDetached = -2; // placed in no list

    class Listener {
    public:
        // Bracket every structural change of a drawn row.
        virtual void beginInsertRow(int parentHandle, int row) = 0;
        virtual void endInsertRow() = 0;
        virtual void beginRemoveRow(int parentHandle, int row) = 0;
        virtual void endRemoveRow() = 0;
        virtual void beginMoveRow(int fromParentHandle, int fromRow, int toParentHandle, int toRow) = 0;
        virtual void endMoveRow() = 0;
        // A node's value was replaced (not told while a new tree is taken).
        virtual void nodeStored(int handle, const TreeNodeValue& node) = 0;
        // The replacement is announced (announcePending).
        virtual void nodeAnnounced(int handle) = 0;
        // The node left the store; its handle may be taken again.
        virtual void nodeReleased(int handle) = 0;

    protected:
        ~Listener() = default;
    };

    explicit TreeNodeStore(Listener& listener) : m_listener(listener) {}

    // ---- reading
    int rootCount() const { return int(m_roots.size()); }
    int rootHandle(int row) const { return m_roots[size_t(row)]; }
    const std::vector<int>& roots() const { return m_roots; }
    int childCount(int handle) const { return int(kids(handle).size()); }
    int childHandle(int handle, int row) const { return kids(handle)[size_t(row)]; }
    // The handles of the node's children in display order.
    const std::vector<int>& kids(int h) const {
        static const std::vector<int> none;
        const int k = m_slots[size_t(h)].kids;
        return k >= 0 ? m_kids[size_t(k)] : none;
    }
    int parentHandle(int handle) const { return m_slots[size_t(handle)].parent; }
    int rowOf(int handle) const { return m_slots[size_t(handle)].row; }
    bool isDrawn(int handle) const { return isLive(handle) && m_slots[size_t(handle)].drawn; }
    const TreeNodeValue& nodeAt(int handle) const { return m_slots[size_t(handle)].node; }
    int handleOf(const TreeKey& key) const { return m_index.value(key); }
    bool isLive(int h) const {
        return h >= 0 && size_t(h) < m_slots.size() && !m_slots[size_t(h)].node.isNull();
    }
    // Slots in use or free: a bound for walks along parents.
    size_t slotCount() const { return m_slots.size(); }
    // The live nodes' handles in insertion order.
    std::vector<int> tableOrder() const;
    // Open nodes, drawn or not, in storage order.
    QList<TreeKey> expandedKeys() const;
    // Whether ancestor is h or lies above it in the placement.
    bool liesBelow(int h, int ancestor) const;
    // The node and everything below it, children before their parent.
    std::vector<int> subtreeChildrenFirst(int top) const;

    // ---- changing nodes
    // Replaces the node's value; the change is announced by announcePending.
    void store(int h, TreeNodeValue node);
    template <class Edit> void edit(int h, Edit&& e) {
        store(h, m_slots[size_t(h)].node.with(std::forward<Edit>(e)));
    }
    void announcePending();

    // ---- structural changes; each announces what it changed
    // Appends a node that is not in the store below parent (kRoot: a root).
    void add(const TreeNodeValue& node, int parent);
    // Takes the module's fields of a node that is in the store; its derived
    // fields are worked out again at the next structural change.
    void update(int h, const TreeNodeValue& node);
    // Removes the nodes; children left behind stay but no list holds them.
    void remove(const std::vector<int>& handles);
    // Makes h the last child of parent (kRoot: the last root).
    void move(int h, int parent);
    // Empties the store.
    void clear();

    // ---- a new tree in steps, so that a typed list needs no copy: every
    // node is taken (de-duplicated, and placed when its parent came first),
    // then the rest is placed and everything derived. The keys of nodes
    // dropped because their parent is missing come back from finishNodes,
    // in input order.
    void beginNodes(qsizetype count);
    template <class List, class ValueOf> void takeAll(const List& nodes, ValueOf valueOf) {
        // Asked for early: the fields of a node and of the old node whose
        // slot it takes over (released there), then its index entry.
        constexpr qsizetype ahead = 8;
        for (qsizetype i = 0; i < nodes.size(); ++i) {
            if (i + 2 * ahead < nodes.size()) {
                valueOf(nodes[i + 2 * ahead]).prefetch();
                if (size_t(i + 2 * ahead) < m_slots.size())
                    m_slots[size_t(i + 2 * ahead)].node.prefetch();
            }
            if (i + ahead < nodes.size())
                m_index.prefetch(valueOf(nodes[i + ahead]).key());
            takeNode(valueOf(nodes[i]));
        }
    }
    void takeNode(const TreeNodeValue& node);
    QList<TreeKey> finishNodes();

private:
    // One per node, in insertion order until a deleted node's slot is taken
    // again (then m_order keeps that order).
    struct Slot {
        TreeNodeValue node; // null while the slot is free
        TreeKey key;
        int parent = kDetached;
        int row = -1;
        int kids = -1;        // its children's list in m_kids, when it has had children
        bool drawn = false;   // reachable from a root
        bool dirty = false;   // derived fields replaced by update
        bool pending = false; // change not yet announced
    };

    // The list a node is (or is about to be) in; made on first use.
    std::vector<int>& listOf(int parent);
    bool placesDrawn(int parent) const {
        return parent == kRoot || (parent >= 0 && m_slots[size_t(parent)].drawn);
    }

    int allocate(const TreeNodeValue& node);
    void release(int h);
    void placeFrom(int first);
    void appendTo(int parent, int h);
    void attach(int h, int parent);
    void detach(int h);
    void setDrawn(int top, bool drawn);
    void derive(int top);
    void deriveOne(int h);
    std::shared_ptr<TreePlacement> freshPlacement(int h);
    void deriveDirty();
    void refreshChildren(int h);
    QList<TreeKey> childKeys(int h) const;

    Listener& m_listener;
    std::vector<Slot> m_slots;
    // Children lists apart from the slots: most nodes are leaves, and a slot
    // then fits one cache line.
    std::vector<std::vector<int>> m_kids;
    std::vector<int> m_freeKids;
    std::vector<int> m_free;
    std::vector<quint64> m_order; // each slot's place in insertion order; empty: the slot order
    quint64 m_nextOrder = 0;
    TreeKeyIndex m_index;
    std::vector<int> m_roots;
    std::vector<int> m_pending;
    std::vector<int> m_dirty;
    // While a new tree is taken: the placements of the tree it replaces, by
    // slot. One that nothing else holds any more is filled in again for the
    // new node of its slot instead of being freed and allocated anew.
    std::vector<std::shared_ptr<const TreePlacement>> m_spare;
    size_t m_taken = 0;   // nodes taken so far; the slots after them are the old tree's
    bool m_quiet = false; // a reset stands for every single change
    // While a new tree is taken, each node goes straight into its parent's
    // list as long as every parent came before its children; from the first
    // that did not, the rest are placed at the end, and when a key came
    // twice (its parent may have changed) all of them are.
    int m_placeFrom = -1;
    bool m_placeAll = false;
    std::optional<TreeKey> m_lastParentKey;
    int m_lastParent = kRoot;
};

} // namespace orv

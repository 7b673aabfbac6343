#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include "shared/controls/tree/super_node_key.h"
#include "shared/controls/tree/super_tree_node.h"
#include "shared/controls/tree/tree_key_index.h"

namespace orv {

// The answer of canMoveNode; message is a fixed German text when refused.
struct MoveNodeResult {
    bool allowed = false;
    std::optional<QString> message;
};

// The observable value of one node: changed() follows every replacement of
// the node while it stays in the tree. A node dropped from the tree, or a
// tree initialised anew, retires it: it falls silent and is deleted later.
class SuperTreeNodeNotifier : public QObject {
    Q_OBJECT

public:
    const TreeNodeValue& value() const { return m_value; }

signals:
    void changed();

private:
    friend class SuperTreeviewControllerBase;
    SuperTreeNodeNotifier(TreeNodeValue value, QObject* parent)
        : QObject(parent), m_value(std::move(value)) {}

    TreeNodeValue m_value;
};

// The nodes of one tree with the node type erased; the typed interface for
// modules is SuperTreeviewController<T> below, item models read this one.
//
// Children and roots keep the order in which they arrived; nothing is sorted.
// A node is drawn when it is reachable from a root. Structural changes touch
// only the rows concerned: the derived fields (root, section root, path,
// children) of a moved or added subtree are worked out again, not the tree's.
//
// Rows are addressed by handles (stable slot numbers, -1 for the invisible
// top) while the row stays in the tree; the row signals bracket every
// structural change of a drawn row so that an item model can follow it.
class SuperTreeviewControllerBase : public QObject {
    Q_OBJECT

public:
    using SelectionHook = std::function<void(const TreeNodeValue&)>;

    explicit SuperTreeviewControllerBase(QObject* parent = nullptr);
    ~SuperTreeviewControllerBase() override;

    // Replaces the whole tree. A key given twice is one node in the place of
    // its first arrival with the data of its last. A node whose parent is
    // missing is dropped with everything below it; their keys go to
    // onOrphans in input order.
    void initializeNodes(const QList<TreeNodeValue>& nodes,
                         const std::function<void(const QList<TreeKey>&)>& onOrphans = {}) {
        takeAll(nodes, [](const TreeNodeValue& v) -> const TreeNodeValue& { return v; });
        finishNodes(onOrphans);
    }
    // Appends the node at the end of its parent's children (or of the roots).
    // A node whose parent is not in the tree is refused (false); a key that is
    // already there is updated and, when its parent differs, moved.
    bool addNode(const TreeNodeValue& node);
    void updateNode(const TreeNodeValue& node);
    void deleteNode(qint64 id, int type);
    QList<TreeKey> deleteSubtree(const TreeKey& key);
    // Refused (false) when the node or the new parent is missing, or when
    // the new parent is the node itself or lies below it.
    bool moveNode(const std::optional<TreeKey>& newParent, const TreeKey& key);
    MoveNodeResult canMoveNode(const TreeKey& target, const TreeKey& source) const;

    void selectNode(const TreeKey& key);
    void clearSelection(bool notify = true);
    std::optional<TreeNodeValue> selectedNodeValue() const;
    void selectByIndexParent(int index, bool expandAndSelectFirstChild);
    void selectFirstChildOf(const TreeKey& key);
    void expandByIndexRoots(int index);
    void toggleExpanded(const TreeKey& key);
    void toggleCheckedRecursive(const TreeKey& key, bool value);
    void toggleCheckedAll(bool value);
    QList<TreeNodeValue> checkedNodeValues() const;
    std::optional<TreeNodeValue> nodeValue(const TreeKey& key) const;
    // Open nodes, drawn or not, in no particular order.
    QList<TreeKey> expandedKeys() const;
    SuperTreeNodeNotifier* getNodeNotifier(const TreeKey& key);
    QList<SuperTreeNodeNotifier*> rootNodeNotifiers();
    QHash<qint64, QString> getPathByIdMap() const;

    // Called with the new node after every selection change; none to remove.
    // A tree view installs its hook under its own name, so that removing it
    // leaves alone a hook that another view of the same tree installed since.
    void setSelectionHook(SelectionHook hook, const void* owner = nullptr) {
        m_selectionHook = std::move(hook);
        m_selectionHookOwner = m_selectionHook ? owner : nullptr;
    }
    void removeSelectionHook(const void* owner) {
        if (m_selectionHookOwner == owner)
            setSelectionHook({});
    }

    // Row structure for item models.
    int rootCount() const { return int(m_roots.size()); }
    int rootHandle(int row) const { return m_roots[size_t(row)]; }
    int childCount(int handle) const { return int(kids(handle).size()); }
    int childHandle(int handle, int row) const { return kids(handle)[size_t(row)]; }
    int parentHandle(int handle) const { return m_slots[size_t(handle)].parent; }
    int rowOf(int handle) const { return m_slots[size_t(handle)].row; }
    bool isDrawn(int handle) const;
    const TreeNodeValue& nodeAt(int handle) const { return m_slots[size_t(handle)].node; }
    int handleOf(const TreeKey& key) const { return m_index.value(key); }

signals:
    // After every structural change and selection change.
    void changed();
    // A node's value was replaced (also for nodes that are not drawn).
    void nodeChanged(int handle);

    void aboutToReset();
    void resetDone();
    void rowAboutToBeInserted(int parentHandle, int row);
    void rowInserted();
    void rowAboutToBeRemoved(int parentHandle, int row);
    void rowRemoved();
    void rowAboutToBeMoved(int fromParentHandle, int fromRow, int toParentHandle, int toRow);
    void rowMoved();

protected:
    // initializeNodes in steps, so that a typed list needs no copy: every
    // node is taken (de-duplicated, and placed when its parent came first),
    // then the rest is placed and everything derived.
    template <class List, class ValueOf> void takeAll(const List& nodes, ValueOf valueOf) {
        // Asked for early: the fields of a node and of the old node whose
        // slot it takes over (released there), then its index entry.
        constexpr qsizetype ahead = 8;
        beginNodes(nodes.size());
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
    void beginNodes(qsizetype count);
    void takeNode(const TreeNodeValue& node);
    void finishNodes(const std::function<void(const QList<TreeKey>&)>& onOrphans);

private:
    static constexpr int kRoot = -1;     // placed in the root list
    static constexpr int kDetached = -2; // placed in no list

    // One per node, in insertion order until a deleted node's slot is taken
    // again (then m_order keeps that order).
    struct Slot {
        TreeNodeValue node; // null while the slot is free
        TreeKey key;
        int parent = kDetached;
        int row = -1;
        int kids = -1;        // its children's list in m_kids, when it has had children
        bool drawn = false;   // reachable from a root
        bool dirty = false;   // derived fields replaced by updateNode
        bool pending = false; // change not yet announced
    };

    bool isLive(int h) const {
        return h >= 0 && size_t(h) < m_slots.size() && !m_slots[size_t(h)].node.isNull();
    }
    const std::vector<int>& kids(int h) const {
        static const std::vector<int> none;
        const int k = m_slots[size_t(h)].kids;
        return k >= 0 ? m_kids[size_t(k)] : none;
    }
    // The list a node is (or is about to be) in; made on first use.
    std::vector<int>& listOf(int parent);
    bool placesDrawn(int parent) const {
        return parent == kRoot || (parent >= 0 && m_slots[size_t(parent)].drawn);
    }

    int allocate(const TreeNodeValue& node);
    std::vector<int> tableOrder() const;
    void release(int h);
    void placeFrom(int first);
    void appendTo(int parent, int h);
    void store(int h, TreeNodeValue node);
    void announcePending();
    void attach(int h, int parent);
    void detach(int h);
    void setDrawn(int top, bool drawn);
    bool liesBelow(int h, int ancestor) const;
    void derive(int top);
    void deriveOne(int h);
    std::shared_ptr<TreePlacement> freshPlacement(int h);
    void deriveDirty();
    void refreshChildren(int h);
    QList<TreeKey> childKeys(int h) const;
    void deleteHandles(const std::vector<int>& handles);
    template <class Edit> void edit(int h, Edit&& e) {
        store(h, m_slots[size_t(h)].node.with(std::forward<Edit>(e)));
    }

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
    QHash<int, SuperTreeNodeNotifier*> m_notifiers; // handed out on demand
    std::vector<int> m_pending;
    std::vector<int> m_dirty;
    // While initializeNodes runs: the placements of the tree it replaces, by
    // slot. One that nothing else holds any more is filled in again for the
    // new node of its slot instead of being freed and allocated anew.
    std::vector<std::shared_ptr<const TreePlacement>> m_spare;
    size_t m_taken = 0; // nodes taken so far; the slots after them are the old tree's
    std::optional<TreeKey> m_selected;
    bool m_quiet = false; // a reset stands for every single change
    // While initializeNodes takes its nodes, each goes straight into its
    // parent's list as long as every parent came before its children; from
    // the first that did not, the rest are placed at the end, and when a key
    // came twice (its parent may have changed) all of them are.
    int m_placeFrom = -1;
    bool m_placeAll = false;
    std::optional<TreeKey> m_lastParentKey;
    int m_lastParent = kRoot;
    SelectionHook m_selectionHook;
    const void* m_selectionHookOwner = nullptr;
};

// The tree of one module drawer, typed by the module's node-type enumeration.
template <SuperTreeNodeType T> class SuperTreeviewController : public SuperTreeviewControllerBase {
public:
    using Node = SuperTreeNode<T>;
    using Key = SuperNodeKey<T>;

    using SuperTreeviewControllerBase::SuperTreeviewControllerBase;

    void initializeNodes(const QList<Node>& nodes,
                         const std::function<void(const QList<Key>&)>& onOrphans = {}) {
        takeAll(nodes, [](const Node& n) -> const TreeNodeValue& { return n.value(); });
        if (!onOrphans) {
            finishNodes({});
            return;
        }
        finishNodes([&onOrphans](const QList<TreeKey>& keys) { onOrphans(typedKeys(keys)); });
    }
    bool addNode(const Node& node) { return SuperTreeviewControllerBase::addNode(node.value()); }
    void updateNode(const Node& node) { SuperTreeviewControllerBase::updateNode(node.value()); }
    void deleteNode(qint64 id, T type) {
        SuperTreeviewControllerBase::deleteNode(id, static_cast<int>(type));
    }
    QList<Key> deleteSubtree(const Key& key) {
        return typedKeys(SuperTreeviewControllerBase::deleteSubtree(key.raw()));
    }
    bool moveNode(const std::optional<Key>& newParent, const Key& key) {
        return SuperTreeviewControllerBase::moveNode(
            newParent ? std::optional<TreeKey>(newParent->raw()) : std::nullopt, key.raw());
    }
    MoveNodeResult canMoveNode(const Key& target, const Key& source) const {
        return SuperTreeviewControllerBase::canMoveNode(target.raw(), source.raw());
    }
    void selectNode(const Key& key) { SuperTreeviewControllerBase::selectNode(key.raw()); }
    std::optional<Node> selectedNode() const { return typed(selectedNodeValue()); }
    void selectFirstChildOf(const Key& key) { SuperTreeviewControllerBase::selectFirstChildOf(key.raw()); }
    void toggleExpanded(const Key& key) { SuperTreeviewControllerBase::toggleExpanded(key.raw()); }
    void toggleCheckedRecursive(const Key& key, bool value) {
        SuperTreeviewControllerBase::toggleCheckedRecursive(key.raw(), value);
    }
    // The checked nodes in table order; with a type, only those of that type
    // (the events module reports only the checked rooms).
    QList<Node> getCheckedNodes(std::optional<T> onlyType = std::nullopt) const {
        QList<Node> out;
        for (const TreeNodeValue& v : checkedNodeValues()) {
            if (!onlyType || v->type == static_cast<int>(*onlyType))
                out.append(Node(v));
        }
        return out;
    }
    std::optional<Node> getNode(const Key& key) const { return typed(nodeValue(key.raw())); }
    QList<Key> expandedKeys() const { return typedKeys(SuperTreeviewControllerBase::expandedKeys()); }
    SuperTreeNodeNotifier* getNodeNotifier(const Key& key) {
        return SuperTreeviewControllerBase::getNodeNotifier(key.raw());
    }
    void setSelectionHook(std::function<void(const Node&)> hook) {
        if (!hook) {
            SuperTreeviewControllerBase::setSelectionHook({});
            return;
        }
        SuperTreeviewControllerBase::setSelectionHook(
            [hook = std::move(hook)](const TreeNodeValue& v) { hook(Node(v)); });
    }

private:
    static std::optional<Node> typed(const std::optional<TreeNodeValue>& v) {
        return v ? std::optional<Node>(Node(*v)) : std::nullopt;
    }
    static QList<Key> typedKeys(const QList<TreeKey>& keys) {
        QList<Key> out;
        out.reserve(keys.size());
        for (const TreeKey& k : keys)
            out.append(Key::fromRaw(k));
        return out;
    }
};

} // namespace orv

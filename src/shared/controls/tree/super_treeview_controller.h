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
#include "shared/controls/tree/tree_move_rules.h"
#include "shared/controls/tree/tree_node_store.h"
#include "shared/controls/tree/tree_selection.h"

namespace orv {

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
// It composes the node store (nodes, parents, children, lookup and the
// derived fields), the selection and the move rules, and turns the store's
// changes into signals. Rows are addressed by handles (stable slot numbers,
// -1 for the invisible top) while the row stays in the tree; the row
// signals bracket every structural change of a drawn row so that an item
// model can follow it.
class SuperTreeviewControllerBase : public QObject, private TreeNodeStore::Listener {
    Q_OBJECT

public:
    using SelectionHook = TreeSelection::Hook;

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
    MoveNodeResult canMoveNode(const TreeKey& target, const TreeKey& source) const {
        return TreeMoveRules::canMove(m_store, target, source);
    }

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
    QList<TreeKey> expandedKeys() const { return m_store.expandedKeys(); }
    SuperTreeNodeNotifier* getNodeNotifier(const TreeKey& key);
    QList<SuperTreeNodeNotifier*> rootNodeNotifiers();
    QHash<qint64, QString> getPathByIdMap() const;

    // Called with the new node after every selection change; none to remove.
    // A tree view installs its hook under its own name, so that removing it
    // leaves alone a hook that another view of the same tree installed since.
    void setSelectionHook(SelectionHook hook, const void* owner = nullptr) {
        m_selection.setHook(std::move(hook), owner);
    }
    void removeSelectionHook(const void* owner) { m_selection.removeHook(owner); }

    // Row structure for item models.
    int rootCount() const { return m_store.rootCount(); }
    int rootHandle(int row) const { return m_store.rootHandle(row); }
    int childCount(int handle) const { return m_store.childCount(handle); }
    int childHandle(int handle, int row) const { return m_store.childHandle(handle, row); }
    int parentHandle(int handle) const { return m_store.parentHandle(handle); }
    int rowOf(int handle) const { return m_store.rowOf(handle); }
    bool isDrawn(int handle) const { return m_store.isDrawn(handle); }
    const TreeNodeValue& nodeAt(int handle) const { return m_store.nodeAt(handle); }
    int handleOf(const TreeKey& key) const { return m_store.handleOf(key); }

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
    // initializeNodes in steps, so that a typed list needs no copy.
    template <class List, class ValueOf> void takeAll(const List& nodes, ValueOf valueOf) {
        beginNodes(nodes.size());
        m_store.takeAll(nodes, valueOf);
    }
    void beginNodes(qsizetype count);
    void finishNodes(const std::function<void(const QList<TreeKey>&)>& onOrphans);

private:
    void deleteHandles(const std::vector<int>& handles);

    // TreeNodeStore::Listener: the store's changes as signals.
    void beginInsertRow(int parentHandle, int row) override { emit rowAboutToBeInserted(parentHandle, row); }
    void endInsertRow() override { emit rowInserted(); }
    void beginRemoveRow(int parentHandle, int row) override { emit rowAboutToBeRemoved(parentHandle, row); }
    void endRemoveRow() override { emit rowRemoved(); }
    void beginMoveRow(int fromParentHandle, int fromRow, int toParentHandle, int toRow) override {
        emit rowAboutToBeMoved(fromParentHandle, fromRow, toParentHandle, toRow);
    }
    void endMoveRow() override { emit rowMoved(); }
    void nodeStored(int handle, const TreeNodeValue& node) override;
    void nodeAnnounced(int handle) override;
    void nodeReleased(int handle) override;

    TreeNodeStore m_store{*this};
    TreeSelection m_selection;
    QHash<int, SuperTreeNodeNotifier*> m_notifiers; // handed out on demand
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

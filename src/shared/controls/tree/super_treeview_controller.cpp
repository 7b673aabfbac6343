/*
 * Carries out the operations on one tree: it turns keys into handles, lets the store, the
 * selection and the move rules do the work, and passes the results on as signals. The store
 * reports back through the listener methods: a stored value first reaches its notifier silently,
 * and the signals follow once announcePending runs. Loading a tree runs from beginNodes through
 * the filling of the store to finishNodes, inside one reset. Structural and selection changes end
 * in changed(), while a plain update, expanding or checking reports only the nodes concerned.
 */
#include "shared/controls/tree/super_treeview_controller.h"

#include <utility>

#include <QSet>

namespace orv {

SuperTreeviewControllerBase::SuperTreeviewControllerBase(QObject* parent) : QObject(parent) {}

SuperTreeviewControllerBase::~SuperTreeviewControllerBase() {
    // Models over this tree must see it empty before it goes.
    emit aboutToReset();
    // Clearing reports no released nodes; the notifiers are children of this object and go with
    // it.
    m_store.clear();
    emit resetDone();
}

// ---- the store's changes --------------------------------------------------------

void SuperTreeviewControllerBase::nodeStored(int handle, const TreeNodeValue& node) {
    if (m_notifiers.isEmpty())
        return;
    if (SuperTreeNodeNotifier* notifier = m_notifiers.value(handle))
        notifier->m_value = node;
}

// The notifier is looked up only after nodeChanged, since a slot of that signal may have deleted
// the node and so retired its notifier.
void SuperTreeviewControllerBase::nodeAnnounced(int handle) {
    emit nodeChanged(handle);
    if (SuperTreeNodeNotifier* notifier = m_notifiers.value(handle))
        emit notifier->changed();
}

void SuperTreeviewControllerBase::nodeReleased(int handle) {
    // Taken out of the table at once, because the store hands the freed slot number to a later
    // node, which must not inherit this notifier.
    if (SuperTreeNodeNotifier* notifier = m_notifiers.take(handle))
        notifier->deleteLater(); // it may be the one emitting right now
}

// ---- initializeNodes ----------------------------------------------------------

void SuperTreeviewControllerBase::beginNodes(qsizetype count) {
    emit aboutToReset();
    // The store refills its slots without reporting the old nodes as released, so their notifiers
    // are retired here; the same handles soon stand for other nodes.
    for (SuperTreeNodeNotifier* notifier : std::as_const(m_notifiers))
        notifier->deleteLater();
    m_notifiers.clear();
    m_selection.reset();
    m_store.beginNodes(count);
}

void SuperTreeviewControllerBase::finishNodes(const std::function<void(const QList<TreeKey>&)>& onOrphans) {
    const QList<TreeKey> orphanKeys = m_store.finishNodes();
    // The reset ends before the callback runs, so onOrphans finds the finished tree, and changed()
    // comes last.
    emit resetDone();

    if (onOrphans && !orphanKeys.isEmpty())
        onOrphans(orphanKeys);
    emit changed();
}

// ---- operations -------------------------------------------------------------

bool SuperTreeviewControllerBase::addNode(const TreeNodeValue& node) {
    const auto pk = node.parentKey();
    const int parent = pk ? handleOf(*pk) : TreeNodeStore::kRoot;
    // kRoot is negative too, so a negative parent means a missing one only if the node names a
    // parent at all.
    if (pk && parent < 0) {
        qWarning("SuperTreeviewController: addNode without its parent in the tree");
        return false;
    }
    const TreeKey key = node.key();
    if (const int h = handleOf(key); h >= 0) {
        // Known already (the echo of our own change, say): take the new data
        // and follow a changed parent.
        if (TreeMoveRules::placesBelowItself(m_store, h, parent))
            return false;
        // Reached only after the check above, so a refused node keeps its old data. updateNode
        // emits no changed(); either moveNode or the line below does that.
        updateNode(node);
        if (m_store.parentHandle(h) != parent)
            return moveNode(pk, key);
        emit changed();
        return true;
    }
    m_store.add(node, parent);
    emit changed();
    return true;
}

// Replaces the data but leaves the row where it is, even if the parent differs. An unknown key is
// ignored. Derived fields such as the section root are worked out again at the next structural
// change.
void SuperTreeviewControllerBase::updateNode(const TreeNodeValue& node) {
    const int h = handleOf(node.key());
    if (h < 0)
        return;
    m_store.update(h, node);
}

// Removes this node alone. Its children stay in the table and can be found by key, but are no
// longer drawn until moveNode places them again.
void SuperTreeviewControllerBase::deleteNode(qint64 id, int type) {
    const int h = handleOf({id, type});
    if (h >= 0)
        deleteHandles({h});
}

QList<TreeKey> SuperTreeviewControllerBase::deleteSubtree(const TreeKey& key) {
    const int top = handleOf(key);
    if (top < 0)
        return {};
    // With children B and C below A, and D below B, the order is D, B, C, A. The keys are read
    // before the deletion, which empties the slots.
    const std::vector<int> order = m_store.subtreeChildrenFirst(top);
    QList<TreeKey> keys;
    keys.reserve(qsizetype(order.size()));
    for (int h : order)
        keys.append(m_store.nodeAt(h).key());
    deleteHandles(order);
    return keys;
}

void SuperTreeviewControllerBase::deleteHandles(const std::vector<int>& handles) {
    if (handles.empty())
        return;
    // Must come before remove, which empties the slots and frees their numbers for other nodes.
    m_selection.forgetAmong(m_store, handles);
    m_store.remove(handles);
    emit changed();
}

bool SuperTreeviewControllerBase::moveNode(const std::optional<TreeKey>& newParent, const TreeKey& key) {
    const int h = handleOf(key);
    if (h < 0)
        return false;
    const int parent = newParent ? handleOf(*newParent) : TreeNodeStore::kRoot;
    if (newParent && parent < 0)
        return false;
    // Without this check the store's walk that derives fields downwards, which keeps no record of
    // visited nodes, would circle forever.
    if (TreeMoveRules::placesBelowItself(m_store, h, parent)) {
        qWarning("SuperTreeviewController: refused to move a node below itself");
        return false;
    }
    // The node goes to the end of the new list. If it is already last there, no row moves, yet
    // changed() is still emitted.
    m_store.move(h, parent);
    emit changed();
    return true;
}

// ---- selection ----------------------------------------------------------------

void SuperTreeviewControllerBase::selectNode(const TreeKey& key) {
    if (!m_selection.select(m_store, key))
        return;
    // A copy, because the listeners called by announcePending may change or delete the node before
    // the hook gets it.
    const TreeNodeValue selected = m_store.nodeAt(handleOf(key));
    m_store.announcePending();
    m_selection.tellHook(selected);
    emit changed();
}

// notify holds back only changed(); nodes altered by the clearing are announced either way.
void SuperTreeviewControllerBase::clearSelection(bool notify) {
    m_selection.clear(m_store);
    m_store.announcePending();
    if (notify)
        emit changed();
}

std::optional<TreeNodeValue> SuperTreeviewControllerBase::selectedNodeValue() const {
    return m_selection.key() ? nodeValue(*m_selection.key()) : std::nullopt;
}

void SuperTreeviewControllerBase::selectByIndexParent(int index, bool expandAndSelectFirstChild) {
    const std::vector<int>& roots = m_store.roots();
    if (roots.empty())
        return;
    // With three roots, both -1 and 3 fall back to the first.
    if (index < 0 || size_t(index) >= roots.size())
        index = 0;
    const int root = roots[size_t(index)];
    const TreeKey key = m_store.nodeAt(root).key();
    if (expandAndSelectFirstChild) {
        if (!m_store.nodeAt(root)->isExpanded) {
            m_store.edit(root, [](TreeNodeFields& f) { f.isExpanded = true; });
            m_store.announcePending();
        }
        // Goes by key, not by handle, since the announcement above may have changed the tree. A
        // root without children is expanded but nothing gets selected.
        selectFirstChildOf(key);
    } else if (m_store.nodeAt(root)->isSelectable) {
        selectNode(key);
    }
}

void SuperTreeviewControllerBase::selectFirstChildOf(const TreeKey& key) {
    const int h = handleOf(key);
    if (h < 0 || m_store.kids(h).empty())
        return;
    const int first = m_store.kids(h).front();
    // Only the first child counts; if it is not selectable, its siblings are not tried.
    if (m_store.nodeAt(first)->isSelectable)
        selectNode(m_store.nodeAt(first).key());
}

// ---- expanded and checked -----------------------------------------------------

void SuperTreeviewControllerBase::expandByIndexRoots(int index) {
    const std::vector<int>& roots = m_store.roots();
    if (roots.empty())
        return;
    if (index < 0 || size_t(index) >= roots.size())
        index = 0;
    const int root = roots[size_t(index)];
    if (m_store.nodeAt(root)->isExpanded)
        return;
    m_store.edit(root, [](TreeNodeFields& f) { f.isExpanded = true; });
    m_store.announcePending();
}

void SuperTreeviewControllerBase::toggleExpanded(const TreeKey& key) {
    const int h = handleOf(key);
    if (h < 0)
        return;
    m_store.edit(h, [](TreeNodeFields& f) { f.isExpanded = !f.isExpanded; });
    m_store.announcePending();
}

void SuperTreeviewControllerBase::toggleCheckedRecursive(const TreeKey& key, bool value) {
    const int top = handleOf(key);
    if (top < 0)
        return;
    QSet<int> seen;
    std::vector<int> stack{top};
    while (!stack.empty()) {
        const int h = stack.back();
        stack.pop_back();
        // Parents that form a cycle can stay in the table undrawn; without this the walk would not
        // end there.
        if (seen.contains(h))
            continue;
        seen.insert(h);
        if (m_store.nodeAt(h)->isChecked != value)
            m_store.edit(h, [value](TreeNodeFields& f) { f.isChecked = value; });
        const std::vector<int>& children = m_store.kids(h);
        // Pushed in reverse so that the first child is popped first.
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    // Announced after the walk, so that a listener changing the tree cannot disturb it.
    m_store.announcePending();
}

void SuperTreeviewControllerBase::toggleCheckedAll(bool value) {
    // Table order also covers nodes that are not drawn.
    for (int h : m_store.tableOrder()) {
        if (m_store.nodeAt(h)->isChecked != value)
            m_store.edit(h, [value](TreeNodeFields& f) { f.isChecked = value; });
    }
    m_store.announcePending();
}

QList<TreeNodeValue> SuperTreeviewControllerBase::checkedNodeValues() const {
    QList<TreeNodeValue> out;
    // This is the order of insertion, not of display: a node added last below the first root comes
    // last.
    for (int h : m_store.tableOrder()) {
        if (m_store.nodeAt(h)->isChecked)
            out.append(m_store.nodeAt(h));
    }
    return out;
}

// ---- lookups and notifiers ----------------------------------------------------

std::optional<TreeNodeValue> SuperTreeviewControllerBase::nodeValue(const TreeKey& key) const {
    const int h = handleOf(key);
    return h >= 0 ? std::optional(m_store.nodeAt(h)) : std::nullopt;
}

SuperTreeNodeNotifier* SuperTreeviewControllerBase::getNodeNotifier(const TreeKey& key) {
    const int h = handleOf(key);
    if (h < 0)
        return nullptr;
    // Creates an empty entry for a new handle, filled just below, so repeated calls for a node
    // share one notifier. The controller owns it.
    SuperTreeNodeNotifier*& notifier = m_notifiers[h];
    if (!notifier)
        notifier = new SuperTreeNodeNotifier(m_store.nodeAt(h), this);
    return notifier;
}

QList<SuperTreeNodeNotifier*> SuperTreeviewControllerBase::rootNodeNotifiers() {
    QList<SuperTreeNodeNotifier*> out;
    out.reserve(qsizetype(m_store.rootCount()));
    for (int r : m_store.roots())
        out.append(getNodeNotifier(m_store.nodeAt(r).key()));
    return out;
}

QHash<qint64, QString> SuperTreeviewControllerBase::getPathByIdMap() const {
    QHash<qint64, QString> out;
    for (int h : m_store.tableOrder()) {
        const TreeNodeFields& f = m_store.nodeAt(h).fields();
        const QString path = m_store.nodeAt(h).pathSegments().join(QStringLiteral(" / "));
        // The map goes by id without the type: if nodes of two types share an id, the later path
        // in table order replaces the earlier.
        if (!path.trimmed().isEmpty())
            out.insert(f.id, path);
    }
    return out;
}

} // namespace orv

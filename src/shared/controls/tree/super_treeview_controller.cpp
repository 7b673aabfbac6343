#include "shared/controls/tree/super_treeview_controller.h"

#include <algorithm>
#include <memory>
#include <utility>

#include <QSet>

namespace orv {

namespace {

const QString kSourceMissing = QStringLiteral("Der Ordner existiert nicht mehr.");
const QString kIntoItself = QStringLiteral("Ein Ordner kann nicht in sich selbst verschoben werden.");
const QString kTargetMissing = QStringLiteral("Der Zielordner existiert nicht.");
const QString kIntoOwnSubfolder =
    QStringLiteral("Ein Ordner kann nicht in einen eigenen Unterordner verschoben werden.");

} // namespace

SuperTreeviewControllerBase::SuperTreeviewControllerBase(QObject* parent) : QObject(parent) {}

SuperTreeviewControllerBase::~SuperTreeviewControllerBase() {
    // Models over this tree must see it empty before it goes.
    emit aboutToReset();
    m_slots.clear();
    m_roots.clear();
    m_index.clear();
    emit resetDone();
}

// ---- slots and announcements ------------------------------------------------

int SuperTreeviewControllerBase::allocate(const TreeNodeValue& node) {
    int h;
    if (!m_free.empty()) {
        h = m_free.back();
        m_free.pop_back();
        m_slots[size_t(h)] = Slot{};
    } else {
        h = int(m_slots.size());
        m_slots.emplace_back();
    }
    Slot& s = m_slots[size_t(h)];
    s.node = node;
    s.prev = m_tail;
    if (m_tail >= 0)
        m_slots[size_t(m_tail)].next = h;
    else
        m_head = h;
    m_tail = h;
    m_index.insert(node.key(), h);
    return h;
}

void SuperTreeviewControllerBase::release(int h) {
    Slot& s = m_slots[size_t(h)];
    (s.prev >= 0 ? m_slots[size_t(s.prev)].next : m_head) = s.next;
    (s.next >= 0 ? m_slots[size_t(s.next)].prev : m_tail) = s.prev;
    m_index.remove(s.node.key());
    if (s.notifier)
        s.notifier->deleteLater(); // it may be the one emitting right now
    s = Slot{};
    m_free.push_back(h);
}

void SuperTreeviewControllerBase::retireNotifiers() {
    for (Slot& s : m_slots) {
        if (s.notifier) {
            s.notifier->deleteLater();
            s.notifier = nullptr;
        }
    }
}

void SuperTreeviewControllerBase::store(int h, TreeNodeValue node) {
    Slot& s = m_slots[size_t(h)];
    s.node = std::move(node);
    if (s.notifier)
        s.notifier->m_value = s.node;
    if (!s.pending) {
        s.pending = true;
        m_pending.push_back(h);
    }
}

void SuperTreeviewControllerBase::announcePending() {
    std::vector<int> handles;
    handles.swap(m_pending);
    // Listeners may change the tree: look every slot up again.
    for (int h : handles) {
        if (size_t(h) >= m_slots.size() || m_slots[size_t(h)].node.isNull() || !m_slots[size_t(h)].pending)
            continue;
        m_slots[size_t(h)].pending = false;
        emit nodeChanged(h);
        if (size_t(h) < m_slots.size() && m_slots[size_t(h)].notifier)
            emit m_slots[size_t(h)].notifier->changed();
    }
}

// ---- placement --------------------------------------------------------------

bool SuperTreeviewControllerBase::isDrawn(int handle) const {
    return handle >= 0 && size_t(handle) < m_slots.size() && !m_slots[size_t(handle)].node.isNull() &&
           m_slots[size_t(handle)].drawn;
}

void SuperTreeviewControllerBase::attach(int h, int parent) {
    const int row = int(listOf(parent).size());
    const bool drawn = placesDrawn(parent);
    if (drawn)
        emit rowAboutToBeInserted(parent, row);
    listOf(parent).push_back(h);
    m_slots[size_t(h)].parent = parent;
    m_slots[size_t(h)].row = row;
    setDrawn(h, drawn);
    if (drawn)
        emit rowInserted();
}

void SuperTreeviewControllerBase::detach(int h) {
    const int parent = m_slots[size_t(h)].parent;
    if (parent == kDetached)
        return;
    const int row = m_slots[size_t(h)].row;
    const bool drawn = m_slots[size_t(h)].drawn;
    if (drawn)
        emit rowAboutToBeRemoved(parent, row);
    std::vector<int>& list = listOf(parent);
    list.erase(list.begin() + row);
    for (size_t i = size_t(row); i < list.size(); ++i)
        m_slots[size_t(list[i])].row = int(i);
    m_slots[size_t(h)].parent = kDetached;
    m_slots[size_t(h)].row = -1;
    setDrawn(h, false);
    if (drawn)
        emit rowRemoved();
}

void SuperTreeviewControllerBase::setDrawn(int top, bool drawn) {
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
        stack.insert(stack.end(), s.children.begin(), s.children.end());
    }
}

bool SuperTreeviewControllerBase::liesBelow(int h, int ancestor) const {
    // Follows the placement upwards; the step bound ends a walk caught in a
    // cycle of parents that are not drawn.
    size_t steps = 0;
    for (int x = h; x >= 0 && steps <= m_slots.size(); x = m_slots[size_t(x)].parent, ++steps) {
        if (x == ancestor)
            return true;
    }
    return false;
}

QList<TreeNodeValue> SuperTreeviewControllerBase::childValues(int h) const {
    const std::vector<int>& children = m_slots[size_t(h)].children;
    QList<TreeNodeValue> out;
    out.reserve(qsizetype(children.size()));
    for (int c : children)
        out.append(m_slots[size_t(c)].node);
    return out;
}

void SuperTreeviewControllerBase::refreshChildren(int h) {
    if (h < 0 || m_slots[size_t(h)].node.isNull())
        return;
    QList<TreeNodeValue> children = childValues(h);
    edit(h, [&](TreeNodeFields& f) { f.children = std::move(children); });
}

// ---- derived fields -----------------------------------------------------------

void SuperTreeviewControllerBase::derive(int top) {
    const int parent = m_slots[size_t(top)].parent;
    if (parent == kRoot) {
        deriveFrom(top, m_slots[size_t(top)].node.key(), std::nullopt, {});
        return;
    }
    const TreeNodeFields& pf = m_slots[size_t(parent)].node.fields();
    const TreeKey root{pf.rootId.value_or(0), pf.rootType.value_or(0)};
    std::optional<TreeKey> section;
    if (m_slots[size_t(parent)].parent == kRoot)
        section = m_slots[size_t(top)].node.key();
    else
        section = TreeKey{pf.sectionRootId.value_or(0), pf.sectionRootType.value_or(0)};
    const QStringList segments = pf.pathSegments;
    deriveFrom(top, root, section, segments);
}

void SuperTreeviewControllerBase::deriveFrom(int top, const TreeKey& root,
                                             const std::optional<TreeKey>& section,
                                             const QStringList& parentSegments) {
    struct Frame {
        int h;
        size_t next;
        std::optional<TreeKey> section; // none only below a root's own row
        QString sectionTitle;
        std::shared_ptr<TreeNodeFields> f;
    };
    auto open = [&](int h, const std::optional<TreeKey>& sec, const QString& secTitle,
                    const QStringList& segs) {
        auto f = std::make_shared<TreeNodeFields>(m_slots[size_t(h)].node.fields());
        f->rootId = root.id;
        f->rootType = root.type;
        if (sec) {
            f->sectionRootId = sec->id;
            f->sectionRootType = sec->type;
            f->sectionRootTitle = secTitle;
        }
        f->pathSegments = segs;
        const QString title = f->title.trimmed();
        if (!title.isEmpty())
            f->pathSegments.append(title);
        return Frame{h, 0, sec, secTitle, std::move(f)};
    };

    std::optional<TreeKey> topSection = section;
    QString topSectionTitle;
    if (section) {
        const int sh = handleOf(*section);
        topSectionTitle = sh >= 0 ? m_slots[size_t(sh)].node->title : QString();
    }
    std::vector<Frame> stack;
    stack.push_back(open(top, topSection, topSectionTitle, parentSegments));
    while (!stack.empty()) {
        Frame& fr = stack.back();
        const std::vector<int>& children = m_slots[size_t(fr.h)].children;
        if (fr.next < children.size()) {
            const int c = children[fr.next++];
            // Below a root every child is its own section root; deeper
            // nodes share the section of their ancestor at depth one.
            Frame child = fr.section ? open(c, fr.section, fr.sectionTitle, fr.f->pathSegments)
                                     : open(c, m_slots[size_t(c)].node.key(), m_slots[size_t(c)].node->title,
                                            fr.f->pathSegments);
            stack.push_back(std::move(child));
            continue;
        }
        fr.f->children = childValues(fr.h);
        m_slots[size_t(fr.h)].dirty = false;
        store(fr.h, TreeNodeValue(std::move(fr.f)));
        stack.pop_back();
    }
}

void SuperTreeviewControllerBase::deriveDirty() {
    // updateNode replaces a node's derived fields with the module's; the next
    // structural change works them out again, for the node and below it.
    if (m_dirty.empty())
        return;
    std::vector<std::pair<int, int>> todo; // depth, handle
    for (int h : m_dirty) {
        if (h < 0 || size_t(h) >= m_slots.size() || !m_slots[size_t(h)].dirty)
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

// ---- operations -------------------------------------------------------------

void SuperTreeviewControllerBase::initializeNodes(
    const QList<TreeNodeValue>& nodes, const std::function<void(const QList<TreeKey>&)>& onOrphans) {
    emit aboutToReset();
    retireNotifiers();
    m_slots.clear();
    m_free.clear();
    m_index.clear();
    m_roots.clear();
    m_head = m_tail = -1;
    m_pending.clear();
    m_dirty.clear();
    m_selected.reset();
    m_slots.reserve(size_t(nodes.size()));
    m_index.reserve(nodes.size());

    // One slot per key, in the place of its first arrival.
    for (const TreeNodeValue& node : nodes) {
        const TreeNodeValue bare =
            node->children.isEmpty() ? node : node.with([](TreeNodeFields& f) { f.children.clear(); });
        const int h = handleOf(bare.key());
        if (h >= 0)
            m_slots[size_t(h)].node = bare;
        else
            allocate(bare);
    }

    // Orphans: a parent is named but missing. Everything below them goes too.
    std::vector<char> dropped(m_slots.size(), 0);
    std::vector<int> queue;
    for (int h = m_head; h >= 0; h = m_slots[size_t(h)].next) {
        const auto pk = m_slots[size_t(h)].node.parentKey();
        if (pk && !m_index.contains(*pk)) {
            dropped[size_t(h)] = 1;
            queue.push_back(h);
        }
    }
    QList<TreeKey> orphanKeys;
    if (!queue.empty()) {
        QHash<TreeKey, std::vector<int>> byParent;
        for (int h = m_head; h >= 0; h = m_slots[size_t(h)].next) {
            if (const auto pk = m_slots[size_t(h)].node.parentKey())
                byParent[*pk].push_back(h);
        }
        for (size_t i = 0; i < queue.size(); ++i) {
            const auto it = byParent.constFind(m_slots[size_t(queue[i])].node.key());
            if (it == byParent.constEnd())
                continue;
            for (int c : *it) {
                if (!dropped[size_t(c)]) {
                    dropped[size_t(c)] = 1;
                    queue.push_back(c);
                }
            }
        }
        for (int h = m_head; h >= 0; h = m_slots[size_t(h)].next) {
            if (dropped[size_t(h)])
                orphanKeys.append(m_slots[size_t(h)].node.key());
        }
        for (int h : queue)
            release(h);
    }

    // Roots and children lists in table order.
    for (int h = m_head; h >= 0; h = m_slots[size_t(h)].next) {
        const auto pk = m_slots[size_t(h)].node.parentKey();
        const int parent = pk ? handleOf(*pk) : kRoot;
        std::vector<int>& list = listOf(parent);
        m_slots[size_t(h)].parent = parent;
        m_slots[size_t(h)].row = int(list.size());
        list.push_back(h);
    }
    for (int r : m_roots) {
        setDrawn(r, true);
        deriveFrom(r, m_slots[size_t(r)].node.key(), std::nullopt, {});
    }
    // Parents no root reaches (a cycle of parents) still list their children.
    for (int h = m_head; h >= 0; h = m_slots[size_t(h)].next) {
        if (!m_slots[size_t(h)].drawn && !m_slots[size_t(h)].children.empty())
            m_slots[size_t(h)].node =
                m_slots[size_t(h)].node.with([&](TreeNodeFields& f) { f.children = childValues(h); });
    }
    // The reset stands for every single change.
    for (int h : m_pending)
        m_slots[size_t(h)].pending = false;
    m_pending.clear();
    emit resetDone();

    if (onOrphans && !orphanKeys.isEmpty())
        onOrphans(orphanKeys);
    emit changed();
}

bool SuperTreeviewControllerBase::addNode(const TreeNodeValue& node) {
    const auto pk = node.parentKey();
    const int parent = pk ? handleOf(*pk) : kRoot;
    if (parent == -1 && pk) {
        qWarning("SuperTreeviewController: addNode without its parent in the tree");
        return false;
    }
    const TreeKey key = node.key();
    if (const int h = handleOf(key); h >= 0) {
        // Known already (the echo of our own change, say): take the new data
        // and follow a changed parent.
        if (parent == h || liesBelow(parent, h))
            return false;
        updateNode(node);
        if (m_slots[size_t(h)].parent != parent)
            return moveNode(pk, key);
        emit changed();
        return true;
    }
    const int h =
        allocate(node->children.isEmpty() ? node : node.with([](TreeNodeFields& f) { f.children.clear(); }));
    attach(h, parent);
    deriveDirty();
    if (m_slots[size_t(h)].drawn)
        derive(h);
    refreshChildren(parent);
    announcePending();
    emit changed();
    return true;
}

void SuperTreeviewControllerBase::updateNode(const TreeNodeValue& node) {
    const int h = handleOf(node.key());
    if (h < 0)
        return;
    const TreeNodeValue& old = m_slots[size_t(h)].node;
    auto f = std::make_shared<TreeNodeFields>(node.fields());
    f->children = childValues(h);
    f->rootId = old->rootId;
    f->rootType = old->rootType;
    store(h, TreeNodeValue(std::move(f)));
    if (m_slots[size_t(h)].drawn && !m_slots[size_t(h)].dirty) {
        m_slots[size_t(h)].dirty = true;
        m_dirty.push_back(h);
    }
    announcePending();
}

void SuperTreeviewControllerBase::deleteNode(qint64 id, int type) {
    const int h = handleOf({id, type});
    if (h >= 0)
        deleteHandles({h});
}

QList<TreeKey> SuperTreeviewControllerBase::deleteSubtree(const TreeKey& key) {
    const int top = handleOf(key);
    if (top < 0)
        return {};
    // Depth first, children before their parent, in list order.
    std::vector<int> order;
    QSet<int> seen{top};
    std::vector<std::pair<int, size_t>> stack{{top, 0}};
    while (!stack.empty()) {
        auto& [h, next] = stack.back();
        const std::vector<int>& children = m_slots[size_t(h)].children;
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
    QList<TreeKey> keys;
    keys.reserve(qsizetype(order.size()));
    for (int h : order)
        keys.append(m_slots[size_t(h)].node.key());
    deleteHandles(order);
    return keys;
}

void SuperTreeviewControllerBase::deleteHandles(const std::vector<int>& handles) {
    if (handles.empty())
        return;
    const QSet<int> doomed(handles.begin(), handles.end());
    if (m_selected && doomed.contains(handleOf(*m_selected)))
        m_selected.reset();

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
        for (int c : m_slots[size_t(h)].children) {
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
    emit changed();
}

bool SuperTreeviewControllerBase::moveNode(const std::optional<TreeKey>& newParent, const TreeKey& key) {
    const int h = handleOf(key);
    if (h < 0)
        return false;
    const int parent = newParent ? handleOf(*newParent) : kRoot;
    if (newParent && parent < 0)
        return false;
    if (parent >= 0 && liesBelow(parent, h)) {
        qWarning("SuperTreeviewController: refused to move a node below itself");
        return false;
    }

    const int oldParent = m_slots[size_t(h)].parent;
    const bool stays = oldParent == parent && m_slots[size_t(h)].row == int(listOf(parent).size()) - 1;
    if (!stays) {
        const bool wasDrawn = m_slots[size_t(h)].drawn;
        if (wasDrawn && placesDrawn(parent)) {
            const int fromRow = m_slots[size_t(h)].row;
            emit rowAboutToBeMoved(oldParent, fromRow, parent, int(listOf(parent).size()));
            std::vector<int>& from = listOf(oldParent);
            from.erase(from.begin() + fromRow);
            for (size_t i = size_t(fromRow); i < from.size(); ++i)
                m_slots[size_t(from[i])].row = int(i);
            std::vector<int>& to = listOf(parent);
            m_slots[size_t(h)].parent = parent;
            m_slots[size_t(h)].row = int(to.size());
            to.push_back(h);
            emit rowMoved();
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
    emit changed();
    return true;
}

MoveNodeResult SuperTreeviewControllerBase::canMoveNode(const TreeKey& target, const TreeKey& source) const {
    if (handleOf(source) < 0)
        return {false, kSourceMissing};
    if (target == source)
        return {false, kIntoItself};
    const int t = handleOf(target);
    if (t < 0)
        return {false, kTargetMissing};
    // Up along the nodes' own parent fields; the step bound ends a cycle.
    std::optional<TreeKey> up = m_slots[size_t(t)].node.parentKey();
    for (size_t steps = 0; up && steps <= m_slots.size(); ++steps) {
        if (*up == source)
            return {false, kIntoOwnSubfolder};
        const int h = handleOf(*up);
        if (h < 0)
            break;
        up = m_slots[size_t(h)].node.parentKey();
    }
    return {true, std::nullopt};
}

void SuperTreeviewControllerBase::selectNode(const TreeKey& key) {
    const int h = handleOf(key);
    if (h < 0 || !m_slots[size_t(h)].node->isSelectable)
        return;
    if (m_selected == key && m_slots[size_t(h)].node->isSelected)
        return;
    if (m_selected && *m_selected != key) {
        const int old = handleOf(*m_selected);
        if (old >= 0 && m_slots[size_t(old)].node->isSelected)
            edit(old, [](TreeNodeFields& f) { f.isSelected = false; });
    }
    edit(h, [](TreeNodeFields& f) { f.isSelected = true; });
    m_selected = key;
    const TreeNodeValue selected = m_slots[size_t(h)].node;
    announcePending();
    if (m_selectionHook)
        m_selectionHook(selected);
    emit changed();
}

void SuperTreeviewControllerBase::clearSelection(bool notify) {
    if (m_selected) {
        const int h = handleOf(*m_selected);
        if (h >= 0 && m_slots[size_t(h)].node->isSelected)
            edit(h, [](TreeNodeFields& f) { f.isSelected = false; });
    }
    m_selected.reset();
    announcePending();
    if (notify)
        emit changed();
}

std::optional<TreeNodeValue> SuperTreeviewControllerBase::selectedNodeValue() const {
    return m_selected ? nodeValue(*m_selected) : std::nullopt;
}

void SuperTreeviewControllerBase::selectByIndexParent(int index, bool expandAndSelectFirstChild) {
    if (m_roots.empty())
        return;
    if (index < 0 || size_t(index) >= m_roots.size())
        index = 0;
    const int root = m_roots[size_t(index)];
    const TreeKey key = m_slots[size_t(root)].node.key();
    if (expandAndSelectFirstChild) {
        if (!m_slots[size_t(root)].node->isExpanded) {
            edit(root, [](TreeNodeFields& f) { f.isExpanded = true; });
            announcePending();
        }
        selectFirstChildOf(key);
    } else if (m_slots[size_t(root)].node->isSelectable) {
        selectNode(key);
    }
}

void SuperTreeviewControllerBase::selectFirstChildOf(const TreeKey& key) {
    const int h = handleOf(key);
    if (h < 0 || m_slots[size_t(h)].children.empty())
        return;
    const int first = m_slots[size_t(h)].children.front();
    if (m_slots[size_t(first)].node->isSelectable)
        selectNode(m_slots[size_t(first)].node.key());
}

void SuperTreeviewControllerBase::expandByIndexRoots(int index) {
    if (m_roots.empty())
        return;
    if (index < 0 || size_t(index) >= m_roots.size())
        index = 0;
    const int root = m_roots[size_t(index)];
    if (m_slots[size_t(root)].node->isExpanded)
        return;
    edit(root, [](TreeNodeFields& f) { f.isExpanded = true; });
    announcePending();
}

void SuperTreeviewControllerBase::toggleExpanded(const TreeKey& key) {
    const int h = handleOf(key);
    if (h < 0)
        return;
    edit(h, [](TreeNodeFields& f) { f.isExpanded = !f.isExpanded; });
    announcePending();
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
        if (seen.contains(h))
            continue;
        seen.insert(h);
        if (m_slots[size_t(h)].node->isChecked != value)
            edit(h, [value](TreeNodeFields& f) { f.isChecked = value; });
        const std::vector<int>& children = m_slots[size_t(h)].children;
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    announcePending();
}

void SuperTreeviewControllerBase::toggleCheckedAll(bool value) {
    for (int h = m_head; h >= 0; h = m_slots[size_t(h)].next) {
        if (m_slots[size_t(h)].node->isChecked != value)
            edit(h, [value](TreeNodeFields& f) { f.isChecked = value; });
    }
    announcePending();
}

QList<TreeNodeValue> SuperTreeviewControllerBase::checkedNodeValues() const {
    QList<TreeNodeValue> out;
    for (int h = m_head; h >= 0; h = m_slots[size_t(h)].next) {
        if (m_slots[size_t(h)].node->isChecked)
            out.append(m_slots[size_t(h)].node);
    }
    return out;
}

std::optional<TreeNodeValue> SuperTreeviewControllerBase::nodeValue(const TreeKey& key) const {
    const int h = handleOf(key);
    return h >= 0 ? std::optional(m_slots[size_t(h)].node) : std::nullopt;
}

SuperTreeNodeNotifier* SuperTreeviewControllerBase::getNodeNotifier(const TreeKey& key) {
    const int h = handleOf(key);
    if (h < 0)
        return nullptr;
    Slot& s = m_slots[size_t(h)];
    if (!s.notifier)
        s.notifier = new SuperTreeNodeNotifier(s.node, this);
    return s.notifier;
}

QList<SuperTreeNodeNotifier*> SuperTreeviewControllerBase::rootNodeNotifiers() {
    QList<SuperTreeNodeNotifier*> out;
    out.reserve(qsizetype(m_roots.size()));
    for (int r : m_roots)
        out.append(getNodeNotifier(m_slots[size_t(r)].node.key()));
    return out;
}

QHash<qint64, QString> SuperTreeviewControllerBase::getPathByIdMap() const {
    QHash<qint64, QString> out;
    for (int h = m_head; h >= 0; h = m_slots[size_t(h)].next) {
        const TreeNodeFields& f = m_slots[size_t(h)].node.fields();
        const QString path = f.pathSegments.join(QStringLiteral(" / "));
        if (!path.trimmed().isEmpty())
            out.insert(f.id, path);
    }
    return out;
}

} // namespace orv

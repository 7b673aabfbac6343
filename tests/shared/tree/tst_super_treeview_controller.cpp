/*
 * Checks the tree controller through its public calls: lists of nodes are loaded, then selected,
 * moved, added, deleted, checked or expanded, and the result is read back. Structure is read
 * through handles and row numbers, while node fields are read as value copies from getNode. Signal
 * spies count how often the controller reports a change, so tests of refused or pointless calls
 * can show that nothing was announced. Two tests stand apart from the controller: one covers keys
 * and node copies, the other the index that maps a key to a table position. Each test builds the
 * objects it needs, so no state passes from one to the next.
 */
#include <QSignalSpy>
#include <QtTest>

#include "shared/controls/tree/super_treeview_controller.h"
#include "shared/controls/tree/tree_key_index.h"
#include "support/test_main.h"
#include "tree_test_types.h"

using namespace orv;
using namespace tree_test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_super_treeview_controller {

namespace {

// The parent is named by id and type together. A folder directly below a tenant must therefore
// pass DocType::tenant, since the default would name a folder with that id instead.
Node folder(qint64 id, std::optional<qint64> parent, const QString& title,
            DocType parentType = DocType::folder) {
    // The parent type is set only when a parent id is given, so folder(x, std::nullopt, ...)
    // yields a node with neither half of a parent key.
    return Node({.id = id,
                 .parentId = parent,
                 .parentType = parent ? std::optional(parentType) : std::nullopt,
                 .title = title,
                 .type = DocType::folder});
}

// No parent is set, so the controller places such a node among the roots.
Node tenant(qint64 id, const QString& title, bool selectable = true) {
    return Node({.id = id, .title = title, .type = DocType::tenant, .isSelectable = selectable});
}

// Drops the type and keeps the order. Folder 7 and tenant 7 look alike in the result, so callers
// compare lists in which the ids alone are telling.
QList<qint64> ids(const QList<Key>& keys) {
    QList<qint64> out;
    for (const Key& k : keys)
        out.append(k.id);
    return out;
}

// The drawn structure, read the way the tree view reads it.
QList<qint64> rootIds(const Controller& c) {
    // Goes from row to handle to node, so a node that is in the table but not drawn does not show
    // up here.
    QList<qint64> out;
    for (int r = 0; r < c.rootCount(); ++r)
        out.append(c.nodeAt(c.rootHandle(r))->id);
    return out;
}

// Returns the children as the table links them, in row order, and compares them with the key list
// that the parent node itself carries.
QList<qint64> childIds(const Controller& c, const Key& parent) {
    QList<qint64> out;
    // A negative handle skips the loop. An unknown parent and a parent without children therefore
    // both give an empty list.
    const int h = c.handleOf(parent.raw());
    for (int r = 0; h >= 0 && r < c.childCount(h); ++r)
        out.append(c.nodeAt(c.childHandle(h, r))->id);
    // The parent's own children list must agree with the table.
    QList<qint64> listed;
    // For an unknown key getNode yields nothing and the second list stays empty, which matches the
    // empty first one.
    if (const auto node = c.getNode(parent)) {
        for (const Key& child : node->children())
            listed.append(child.id);
    }
    // A mismatch is only logged here. The table's list is returned either way, and it is what the
    // callers compare.
    if (listed != out)
        qWarning() << "children list" << listed << "differs from table" << out;
    return out;
}

// Tenant 1 "  Mandant  " > 10 "Projekte" > 11 "Bau" > 12 "   " ; 1 > 13 "Archiv"; tenant 2 "Zweiter" > 20
// "Ablage".
QList<Node> sampleTree() {
    // Each parent stands before its children, and the order of the list is the order expected
    // among siblings: 10 before 13 below tenant 1.
    return {tenant(1, QStringLiteral("  Mandant  ")),
            folder(10, 1, QStringLiteral("Projekte"), DocType::tenant),
            folder(11, 10, QStringLiteral("Bau")),
            folder(12, 11, QStringLiteral("   ")),
            folder(13, 1, QStringLiteral("Archiv"), DocType::tenant),
            tenant(2, QStringLiteral("Zweiter")),
            folder(20, 2, QStringLiteral("Ablage"), DocType::tenant)};
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data supplies the rows for the slot
// of the same name, which then runs once per row and reads its columns with QFETCH.
class TestSuperTreeviewController : public QObject {
    Q_OBJECT

private slots:
    void keysAndNodes();
    void keyIndexSurvivesRemovals_data();
    void keyIndexSurvivesRemovals();
    void initializeDropsOrphansAndDerivesFields();
    void keptNodesOutliveANewTree();
    void duplicateKeysAreOneNode();
    void pathByIdMap();
    void deleteNodeAndSubtree();
    void moveNode();
    void canMoveNode_data();
    void canMoveNode();
    void canMoveNodeEndsOnCycles();
    void selection();
    void selectByIndexParent_data();
    void selectByIndexParent();
    void updateNodeKeepsChildrenAndRoot();
    void renamedNodeIsDerivedAgainAtNextStructuralChange();
    void addNode();
    void checkBoxesPropagateToSubtree();
    void expansion();
    void tableKeepsInsertionOrder();
    void nodeNotifiers();
    void deepChainsNeedNoDeepStack();
};

// Identity is id plus type. Nodes are values: copyWith gives a changed copy and leaves its source
// alone.
void TestSuperTreeviewController::keysAndNodes() {
    const Key a{12, DocType::folder};
    const Key b{12, DocType::tenant};
    const Key c{12, DocType::folder};
    QVERIFY(a != b);
    QCOMPARE(a, c);
    // Equal keys must hash equally in both schemes, or a lookup in a QHash or a standard container
    // would miss an entry that is there.
    QCOMPARE(qHash(a, 7), qHash(c, 7));
    QCOMPARE(std::hash<Key>{}(a), std::hash<Key>{}(c));
    QCOMPARE(a.toString(), QStringLiteral("NodeKey(id: 12, type: DocType.folder)"));

    // The parent id comes without a parent type. Half a parent is no parent, so parentKey() must
    // be empty although parentId is 5.
    const Node halfParent({.id = 3,
                           .parentId = 5,
                           .title = QStringLiteral("x"),
                           .payload = QVariant(42),
                           .type = DocType::folder});
    QVERIFY(!halfParent.parentKey());

    const Node root = tenant(1, QStringLiteral("Root"), false);
    // The fields not named here must come through unchanged, which isSelectable shows: it is false
    // in the root and does not fall back to true.
    const Node copy = root.copyWith({.isExpanded = true, .parentId = 9, .title = QStringLiteral("Neu")});
    QVERIFY(!copy.isSelectable());
    QVERIFY(copy.isExpanded());
    QCOMPARE(copy.title(), QStringLiteral("Neu"));
    QCOMPARE(copy.parentId(), std::optional<qint64>(9));
    QVERIFY(!root.isExpanded()); // the original is untouched

    // An absent argument keeps the field: copyWith cannot clear.
    const Node kept = copy.copyWith({.parentId = std::nullopt});
    QCOMPARE(kept.parentId(), std::optional<qint64>(9));
    // Given path segments are kept as given, empty ones too.
    const QStringList given{QStringLiteral("A"), QString(), QStringLiteral(" B ")};
    // QString compares null and empty as equal, so this checks that the middle segment is still
    // there and that " B " was not trimmed, not whether the segment is null.
    QCOMPARE(copy.copyWith({.pathSegments = given}).pathSegments(),
             (QStringList{QStringLiteral("A"), QStringLiteral(""), QStringLiteral(" B ")}));
    // An empty list that is given differs from an absent one: it replaces the path, whereas
    // leaving the argument out would keep the old path.
    QVERIFY(copy.copyWith({.pathSegments = QStringList{}}).pathSegments().isEmpty());
    // Starts from the node with half a parent, to show that payload and key survive a copy that
    // changes only a flag.
    const Node withPayload = halfParent.copyWith({.isChecked = true});
    QCOMPARE(withPayload.payload().toInt(), 42);
    QCOMPARE(withPayload.key(), halfParent.key());
}

// Each row picks an id pattern that could crowd a hash table. The test computes its ids as first +
// stride * n, with n from 0 to 1499.
void TestSuperTreeviewController::keyIndexSurvivesRemovals_data() {
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("stride");
    QTest::newRow("consecutive ids") << qint64(1) << qint64(1);
    // Multiples of 16 share their lowest four bits, so an index that looked only at those would
    // pile up the entries.
    QTest::newRow("same last bits") << qint64(0) << qint64(16);
    // Neighbouring ids differ only above the lowest 32 bits, so a hash that cut the id to 32 bits
    // would see one value.
    QTest::newRow("large stride") << qint64(-5000000000LL) << qint64(1LL << 32);
    // Starts at -3000 and climbs by 3, so the ids cross zero at n = 1000 and end at 1497.
    QTest::newRow("negative ids") << qint64(-3000) << qint64(3);
}

// Fills the index, removes every third entry, checks the survivors, puts the removed keys back
// with new values and checks everything again.
void TestSuperTreeviewController::keyIndexSurvivesRemovals() {
    QFETCH(qint64, first);
    QFETCH(qint64, stride);
    // Two node types share every id, so their entries crowd each other.
    TreeKeyIndex index;
    index.reset(10);
    // Two successive numbers share an id: i = 6 and i = 7 both give first + 3 * stride, with types
    // 0 and 1.
    auto key = [&](int i) { return TreeKey{first + stride * (i / 2), i % 2}; };
    const int count = 3000; // past the first size: the table grows on the way
    for (int i = 0; i < count; ++i) {
        // The answer -1 means the key was not known yet. The insert that follows gives it its
        // value, so the two calls belong together in this order.
        QCOMPARE(index.findOrInsert(key(i)), -1);
        index.insert(key(i), i);
    }
    // For a known key the same call returns the stored value.
    QCOMPARE(index.findOrInsert(key(7)), 7);
    // Removes i = 0, 3, 6 up to 2997, which is 1000 of the 3000 entries and hits both types.
    for (int i = 0; i < count; i += 3)
        index.remove(key(i));
    index.remove(TreeKey{first - 1, 5}); // not there: nothing
    // Removing an entry must not hide others that were crowded around it: the 2000 survivors keep
    // their values and the removed keys give -1.
    for (int i = 0; i < count; ++i)
        QCOMPARE(index.value(key(i)), i % 3 == 0 ? -1 : i);
    // The new values lie beyond the old range, so a leftover entry would be noticed: key 3 must
    // now give 3003, not 3.
    for (int i = 0; i < count; i += 3)
        index.insert(key(i), i + count);
    for (int i = 0; i < count; ++i)
        QCOMPARE(index.value(key(i)), i % 3 == 0 ? i + count : i);
}

// Loads the sample tree with orphans and a half-named parent mixed in, then checks which nodes
// stay and what the controller works out for them: root, section root and path.
void TestSuperTreeviewController::initializeDropsOrphansAndDerivesFields() {
    Controller c;
    QSignalSpy changed(&c, &Controller::changed);
    QList<QList<Key>> reported;
    // A copy of the sample that can be edited. The inserts below put a child ahead of its parent,
    // so dropping orphans cannot rely on parents arriving first.
    auto nodes = sampleTree();
    // 33 names a missing parent; 35 hangs below 34 below 33 but arrives first.
    nodes.insert(1, folder(35, 34, QStringLiteral("Tief")));
    nodes.insert(3, folder(33, 99, QStringLiteral("Waise")));
    nodes.append(folder(34, 33, QStringLiteral("Mitte")));
    // Parent id without parent type: a root.
    nodes.append(Node({.id = 40, .parentId = 1, .title = QStringLiteral("Halb"), .type = DocType::folder}));
    // The handler gets the keys of the dropped nodes in one call.
    c.initializeNodes(nodes, [&](const QList<Key>& keys) { reported.append(keys); });

    QCOMPARE(reported.size(), 1);
    // The order is that of the input, not of the hierarchy: 35 was inserted first, 33 next and 34
    // appended later.
    QCOMPARE(ids(reported.first()), (QList<qint64>{35, 33, 34}));
    for (qint64 id : {33, 34, 35})
        QVERIFY(!c.getNode(folderKey(id)));
    // The spy was attached before loading, so this counts the load itself: one signal for the
    // whole tree.
    QCOMPARE(changed.count(), 1);

    // Node 40 names parent id 1 but no type, so it becomes the third root and does not appear
    // among the children of tenant 1.
    QCOMPARE(rootIds(c), (QList<qint64>{1, 2, 40}));
    QCOMPARE(childIds(c, {1, DocType::tenant}), (QList<qint64>{10, 13}));
    QCOMPARE(childIds(c, folderKey(10)), (QList<qint64>{11}));
    QVERIFY(!c.selectedNode());

    // A root is its own root but belongs to no section. Its title "  Mandant  " enters the path
    // trimmed.
    const Node root = *c.getNode({1, DocType::tenant});
    QCOMPARE(root.rootId(), std::optional<qint64>(1));
    QCOMPARE(root.rootType(), std::optional(DocType::tenant));
    QVERIFY(!root.sectionRootId());
    QCOMPARE(root.pathSegments(), QStringList{QStringLiteral("Mandant")});

    // A section root is the node directly below a root, and it names itself: 10 hangs below tenant
    // 1, so its section is 10.
    const Node section = *c.getNode(folderKey(10));
    QCOMPARE(section.sectionRootId(), std::optional<qint64>(10));

    // Three levels down, the root comes from the top of the chain 1 > 10 > 11 > 12 and the section
    // from the level below it.
    const Node deep = *c.getNode(folderKey(12));
    QCOMPARE(deep.rootId(), std::optional<qint64>(1));
    QCOMPARE(deep.sectionRootId(), std::optional<qint64>(10));
    QCOMPARE(deep.sectionRootType(), std::optional(DocType::folder));
    QCOMPARE(deep.sectionRootTitle(), std::optional(QStringLiteral("Projekte")));
    // A blank title adds no segment.
    QCOMPARE(deep.pathSegments(),
             (QStringList{QStringLiteral("Mandant"), QStringLiteral("Projekte"), QStringLiteral("Bau")}));

    const Node other = *c.getNode(folderKey(20));
    QCOMPARE(other.rootId(), std::optional<qint64>(2));
    QCOMPARE(other.sectionRootTitle(), std::optional(QStringLiteral("Ablage")));

    // A tree without orphans does not call the handler.
    reported.clear();
    // Loading again replaces the earlier tree, so this runs on a controller that has already held
    // orphans.
    c.initializeNodes(sampleTree(), [&](const QList<Key>& keys) { reported.append(keys); });
    QVERIFY(reported.isEmpty());
}

void TestSuperTreeviewController::keptNodesOutliveANewTree() {
    // A node handed out is a value: a new tree in its slots, with other
    // titles and parents, changes none of its derived fields.
    Controller c;
    c.initializeNodes(sampleTree());
    // Copies taken before the reload, one from each branch of the sample, to be compared with
    // their old values afterwards.
    const Node leaf = *c.getNode(folderKey(12));
    const Node section = *c.getNode(folderKey(13));
    const Node other = *c.getNode(folderKey(20));

    // Seven nodes in the same shape as the sample: 32 stands where 12 stood, 33 where 13 stood and
    // 40 where 20 stood. A kept copy that still read from the table would show the new titles.
    c.initializeNodes(
        {tenant(3, QStringLiteral("Dritter")), folder(30, 3, QStringLiteral("Neu"), DocType::tenant),
         folder(31, 30, QStringLiteral("Unter")), folder(32, 31, QStringLiteral("Tiefer")),
         folder(33, 3, QStringLiteral("Daneben"), DocType::tenant), tenant(4, QStringLiteral("Vierter")),
         folder(40, 4, QStringLiteral("Letzter"), DocType::tenant)});
    QCOMPARE(c.getNode(folderKey(32))->pathSegments(),
             (QStringList{QStringLiteral("Dritter"), QStringLiteral("Neu"), QStringLiteral("Unter"),
                          QStringLiteral("Tiefer")}));

    QCOMPARE(leaf.rootId(), std::optional<qint64>(1));
    QCOMPARE(leaf.sectionRootId(), std::optional<qint64>(10));
    QCOMPARE(leaf.sectionRootTitle(), std::optional(QStringLiteral("Projekte")));
    QCOMPARE(leaf.pathSegments(),
             (QStringList{QStringLiteral("Mandant"), QStringLiteral("Projekte"), QStringLiteral("Bau")}));
    QCOMPARE(section.sectionRootId(), std::optional<qint64>(13));
    QCOMPARE(section.pathSegments(), (QStringList{QStringLiteral("Mandant"), QStringLiteral("Archiv")}));
    QCOMPARE(other.rootId(), std::optional<qint64>(2));
    QCOMPARE(other.sectionRootTitle(), std::optional(QStringLiteral("Ablage")));
    QCOMPARE(other.pathSegments(), (QStringList{QStringLiteral("Zweiter"), QStringLiteral("Ablage")}));

    // A smaller tree leaves nothing of the larger one behind.
    c.initializeNodes(
        {tenant(5, QStringLiteral("Fünfter")), folder(50, 5, QStringLiteral("Eins"), DocType::tenant)});
    QCOMPARE(rootIds(c), (QList<qint64>{5}));
    QCOMPARE(childIds(c, {5, DocType::tenant}), (QList<qint64>{50}));
    QVERIFY(!c.getNode(folderKey(32)));
    // Counts tenant 5 and folder 50 only. Paths from either earlier tree would raise the number.
    QCOMPARE(c.getPathByIdMap().keys().size(), 2);
    QCOMPARE(leaf.pathSegments(),
             (QStringList{QStringLiteral("Mandant"), QStringLiteral("Projekte"), QStringLiteral("Bau")}));
}

// A key that arrives twice updates the node that is there. The second half shows that the repeat
// may also change the parent and thereby close a cycle.
void TestSuperTreeviewController::duplicateKeysAreOneNode() {
    Controller c;
    c.initializeNodes({tenant(1, QStringLiteral("A")), folder(10, 1, QStringLiteral("alt"), DocType::tenant),
                       folder(11, 1, QStringLiteral("B"), DocType::tenant),
                       folder(10, 1, QStringLiteral("neu"), DocType::tenant)});
    // First place, last data, drawn once.
    QCOMPARE(childIds(c, {1, DocType::tenant}), (QList<qint64>{10, 11}));
    QCOMPARE(c.getNode(folderKey(10))->title(), QStringLiteral("neu"));

    // The repeat turns 10 and 11 into a cycle: neither is drawn, and 11,
    // placed under 10 while 10 still hung below the tenant, keeps no trace
    // of that place.
    c.initializeNodes({tenant(1, QStringLiteral("A")), folder(10, 1, QStringLiteral("x"), DocType::tenant),
                       folder(11, 10, QStringLiteral("y")), folder(10, 11, QStringLiteral("x"))});
    QCOMPARE(rootIds(c), QList<qint64>{1});
    QCOMPARE(childIds(c, {1, DocType::tenant}), QList<qint64>{});
    // The node remains in the table and keeps its child link to 10, but root, section and path are
    // empty because no chain of parents leads from it to a root.
    const Node inCycle = *c.getNode(folderKey(11));
    QVERIFY(!inCycle.rootId());
    QVERIFY(!inCycle.sectionRootId());
    QVERIFY(inCycle.pathSegments().isEmpty());
    QCOMPARE(inCycle.children(), QList<Key>{folderKey(10)});
}

// The map is keyed by the bare id without the type, so nodes of different types can meet in one
// entry, and the later one in the table wins.
void TestSuperTreeviewController::pathByIdMap() {
    Controller c;
    // Tenant 1 has a blank title. It gets no entry of its own and adds no segment below it, so
    // folder 10 has the path "Akten".
    c.initializeNodes({tenant(1, QStringLiteral("   ")),
                       folder(10, 1, QStringLiteral("Akten"), DocType::tenant),
                       tenant(7, QStringLiteral("Mandant 7")), folder(7, 10, QStringLiteral("Sieben"))});
    const auto paths = c.getPathByIdMap();
    QVERIFY(!paths.contains(1)); // blanks only
    QCOMPARE(paths.value(10), QStringLiteral("Akten"));
    // Tenant 7 comes first in the table; folder 7 overwrites it.
    QCOMPARE(paths.value(7), QStringLiteral("Akten / Sieben"));
    // Four nodes give two entries: tenant 1 has no path, and tenant 7 and folder 7 share one key.
    QCOMPARE(paths.size(), 2);
}

// The two ways to delete differ: deleteNode takes out one node and leaves its children in the
// table without a drawn place, while deleteSubtree takes everything below as well.
void TestSuperTreeviewController::deleteNodeAndSubtree() {
    Controller c;
    c.initializeNodes(sampleTree());
    c.selectNode(folderKey(11));
    QSignalSpy changed(&c, &Controller::changed);

    c.deleteNode(10, DocType::folder);
    QCOMPARE(changed.count(), 1);
    QVERIFY(!c.getNode(folderKey(10)));
    QVERIFY(c.getNode(folderKey(11)));                                // still in the table ...
    QCOMPARE(childIds(c, {1, DocType::tenant}), (QList<qint64>{13})); // ... but drawn nowhere
    QVERIFY(!c.isDrawn(c.handleOf(folderKey(11).raw())));
    // Only node 10 went. The selected node 11 is still in the table, so the selection holds
    // although 11 is not drawn.
    QCOMPARE(c.selectedNode()->id(), 11); // the selection was elsewhere

    c.initializeNodes(sampleTree());
    c.selectNode(folderKey(11));
    // Gives 10 a second child, so that the order of removal between siblings can be seen too.
    c.addNode(folder(14, 10, QStringLiteral("Zweites Kind")));
    // Loading, selecting and adding have sent signals of their own. Without this reset the count
    // below would include them.
    changed.clear();
    // Children come before their parent: 12, then its parent 11, then the sibling 14, and 10
    // itself last.
    const QList<Key> removed = c.deleteSubtree(folderKey(10));
    QCOMPARE(ids(removed), (QList<qint64>{12, 11, 14, 10}));
    for (qint64 id : {10, 11, 12, 14})
        QVERIFY(!c.getNode(folderKey(id)));
    // The selected node 11 was part of the removed subtree, so the selection goes with it.
    QVERIFY(!c.selectedNode());
    QCOMPARE(changed.count(), 1);

    // An unknown key removes nothing with either call, and the signal count stays at 1.
    QVERIFY(c.deleteSubtree(folderKey(99)).isEmpty());
    c.deleteNode(99, DocType::folder);
    QCOMPARE(changed.count(), 1);
}

// The first argument is the new parent and the second the node to move. An empty parent means the
// roots.
void TestSuperTreeviewController::moveNode() {
    Controller c;
    c.initializeNodes(sampleTree());

    QVERIFY(c.moveNode(std::nullopt, folderKey(11)));
    QCOMPARE(rootIds(c), (QList<qint64>{1, 2, 11}));
    QCOMPARE(childIds(c, folderKey(10)), QList<qint64>{});
    Node moved = *c.getNode(folderKey(11));
    QVERIFY(!moved.parentId());
    QVERIFY(!moved.parentType());
    QCOMPARE(moved.rootId(), std::optional<qint64>(11));
    // Nodes below the moved one are derived again as well. 11 is now a root and the title of 12 is
    // blank, so the path of 12 is just "Bau".
    QCOMPARE(c.getNode(folderKey(12))->pathSegments(), QStringList{QStringLiteral("Bau")});

    // Into the other tenant, below its section "Ablage": last child there.
    c.addNode(folder(21, 20, QStringLiteral("Erstes")));
    QVERIFY(c.moveNode(folderKey(20), folderKey(11)));
    QCOMPARE(rootIds(c), (QList<qint64>{1, 2}));
    QCOMPARE(childIds(c, folderKey(20)), (QList<qint64>{21, 11}));
    moved = *c.getNode(folderKey(11));
    QCOMPARE(moved.parentId(), std::optional<qint64>(20));
    QCOMPARE(moved.parentType(), std::optional(DocType::folder));
    // Node 12 was not named in the move, yet its root, section and path follow its parent into
    // tenant 2.
    const Node below = *c.getNode(folderKey(12));
    QCOMPARE(below.rootId(), std::optional<qint64>(2));
    QCOMPARE(below.sectionRootId(), std::optional<qint64>(20));
    QCOMPARE(below.sectionRootTitle(), std::optional(QStringLiteral("Ablage")));
    QCOMPARE(below.pathSegments(),
             (QStringList{QStringLiteral("Zweiter"), QStringLiteral("Ablage"), QStringLiteral("Bau")}));

    // A folder onto its own subfolder is refused and changes nothing.
    QSignalSpy changed(&c, &Controller::changed);
    // Qt Test fails the test if an announced message does not arrive. The two lines stand for the
    // first two refusals below: onto a descendant and onto itself.
    QTest::ignoreMessage(QtWarningMsg, "SuperTreeviewController: refused to move a node below itself");
    QTest::ignoreMessage(QtWarningMsg, "SuperTreeviewController: refused to move a node below itself");
    QVERIFY(!c.moveNode(folderKey(12), folderKey(20)));
    QVERIFY(!c.moveNode(folderKey(20), folderKey(20)));
    // Refused because the node to move is unknown. No warning is announced for this case.
    QVERIFY(!c.moveNode(folderKey(99), folderKey(20)));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(childIds(c, {2, DocType::tenant}), QList<qint64>{20});
    QCOMPARE(c.getNode(folderKey(20))->parentId(), std::optional<qint64>(2));
}

// The rows also fix the order of the checks where several apply. With both 98 and 99 missing, the
// message is the one about the source.
void TestSuperTreeviewController::canMoveNode_data() {
    QTest::addColumn<qint64>("target");
    QTest::addColumn<qint64>("source");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<QString>("message");
    QTest::newRow("source gone, whatever the target")
        << qint64(98) << qint64(99) << false << QStringLiteral("Der Ordner existiert nicht mehr.");
    QTest::newRow("onto itself") << qint64(11) << qint64(11) << false
                                 << QStringLiteral("Ein Ordner kann nicht in sich selbst verschoben werden.");
    QTest::newRow("target gone") << qint64(98) << qint64(11) << false
                                 << QStringLiteral("Der Zielordner existiert nicht.");
    // 12 lies two levels below 10, so looking only at the direct parent of the target would not be
    // enough.
    QTest::newRow("onto own grandchild")
        << qint64(12) << qint64(10) << false
        << QStringLiteral("Ein Ordner kann nicht in einen eigenen Unterordner verschoben werden.");
    QTest::newRow("onto a sibling") << qint64(13) << qint64(10) << true << QString();
    // Moving a node to where it already hangs is allowed, not treated as an error.
    QTest::newRow("onto its own parent") << qint64(10) << qint64(11) << true << QString();
}

void TestSuperTreeviewController::canMoveNode() {
    QFETCH(qint64, target);
    QFETCH(qint64, source);
    QFETCH(bool, allowed);
    QFETCH(QString, message);
    Controller c;
    c.initializeNodes(sampleTree());
    const MoveNodeResult r = c.canMoveNode(folderKey(target), folderKey(source));
    QCOMPARE(r.allowed, allowed);
    // An absent message counts as empty here, which is what the allowed rows expect.
    QCOMPARE(r.message.value_or(QString()), message);
}

// Looking for a node among the ancestors of the target means walking up the parents. In a cycle
// that walk reaches no root, so it has to end some other way.
void TestSuperTreeviewController::canMoveNodeEndsOnCycles() {
    Controller c;
    // 50 and 51 name each other: both stay in the table, neither is drawn.
    c.initializeNodes({tenant(1, QStringLiteral("T")), folder(50, 51, QStringLiteral("a")),
                       folder(51, 50, QStringLiteral("b")), folder(52, 50, QStringLiteral("c"))});
    QCOMPARE(rootIds(c), QList<qint64>{1});
    QVERIFY(c.getNode(folderKey(50)));
    // The way up from 52 runs 50, 51, 50 and so on without meeting tenant 1. The check must still
    // return, and the move is allowed.
    QVERIFY(c.canMoveNode(folderKey(52), {1, DocType::tenant}).allowed);
    // Here the source 51 is an ancestor of the target 52, by way of 50, so the move is refused.
    QVERIFY(!c.canMoveNode(folderKey(52), folderKey(51)).allowed);
    // Moving one of them to the roots draws it with what hangs below it.
    QVERIFY(c.moveNode(std::nullopt, folderKey(50)));
    QCOMPARE(rootIds(c), (QList<qint64>{1, 50}));
    QCOMPARE(childIds(c, folderKey(50)), (QList<qint64>{51, 52}));
    QCOMPARE(c.deleteSubtree(folderKey(50)).size(), 3);
}

// At most one node is selected here at a time. The hook and the signal fire when the selection
// moves to another node, not when a call has no effect.
void TestSuperTreeviewController::selection() {
    Controller c;
    // The tenant cannot be selected, which also matters at the end, where it only serves as the
    // parent.
    c.initializeNodes({tenant(1, QStringLiteral("Fest"), false),
                       folder(10, 1, QStringLiteral("A"), DocType::tenant),
                       folder(11, 1, QStringLiteral("B"), DocType::tenant)});
    QList<qint64> hooked;
    c.setSelectionHook([&](const Node& n) { hooked.append(n.id()); });
    QSignalSpy changed(&c, &Controller::changed);

    c.selectNode({1, DocType::tenant}); // not selectable
    c.selectNode(folderKey(99));        // not there
    QVERIFY(!c.selectedNode());
    QCOMPARE(changed.count(), 0);

    c.selectNode(folderKey(10));
    c.selectNode(folderKey(10)); // already selected: nothing
    QCOMPARE(hooked, QList<qint64>{10});
    QCOMPARE(changed.count(), 1);

    // The mark on the old node has to be taken away when the new one is set, which is why both
    // nodes are read again.
    c.selectNode(folderKey(11));
    QVERIFY(!c.getNode(folderKey(10))->isSelected());
    QVERIFY(c.getNode(folderKey(11))->isSelected());
    QCOMPARE(c.selectedNode()->id(), 11);
    QCOMPARE(hooked, (QList<qint64>{10, 11}));

    changed.clear();
    // The argument false clears the selection and the mark on the node but sends no signal.
    c.clearSelection(false);
    QCOMPARE(changed.count(), 0);
    QVERIFY(!c.selectedNode());
    QVERIFY(!c.getNode(folderKey(11))->isSelected());
    c.selectNode(folderKey(11));
    c.clearSelection();
    // One signal for selecting 11 again and one for clearing with the default argument.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(hooked, (QList<qint64>{10, 11, 11})); // clearing calls no hook

    // An empty hook switches the callback off. Selecting must still work, and the recorded list
    // stays at three entries.
    c.setSelectionHook({});
    c.selectFirstChildOf({1, DocType::tenant});
    QCOMPARE(c.selectedNode()->id(), 10);
    QCOMPARE(hooked.size(), 3);
}

// The test adds an unselectable third root, so valid indexes are 0 to 2. An index outside that
// range falls back to the first root.
void TestSuperTreeviewController::selectByIndexParent_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("expandAndSelectFirstChild");
    QTest::addColumn<qint64>("selected"); // 0: none
    QTest::addColumn<QList<qint64>>("expandedRoots");
    QTest::newRow("index past the end: first root") << 7 << false << qint64(1) << QList<qint64>{};
    QTest::newRow("negative index: first root") << -1 << false << qint64(1) << QList<qint64>{};
    QTest::newRow("second root") << 1 << false << qint64(2) << QList<qint64>{};
    QTest::newRow("unselectable root: nothing") << 2 << false << qint64(0) << QList<qint64>{};
    // The root itself is expanded but not selected. The selection goes to its first child, 20.
    QTest::newRow("second root, first child") << 1 << true << qint64(20) << QList<qint64>{2};
    // Expanding does not depend on the root being selectable or on a child being found.
    QTest::newRow("root without children: only expanded") << 2 << true << qint64(0) << QList<qint64>{3};
}

void TestSuperTreeviewController::selectByIndexParent() {
    QFETCH(int, index);
    QFETCH(bool, expandAndSelectFirstChild);
    QFETCH(qint64, selected);
    QFETCH(QList<qint64>, expandedRoots);
    Controller c;
    auto nodes = sampleTree();
    nodes.append(tenant(3, QStringLiteral("Gesperrt"), false));
    c.initializeNodes(nodes);
    c.selectByIndexParent(index, expandAndSelectFirstChild);
    // Zero stands for no selection, which works because no node in this tree has the id 0.
    QCOMPARE(c.selectedNode() ? c.selectedNode()->id() : 0, selected);
    QList<qint64> expanded;
    for (qint64 id : {1, 2, 3}) {
        if (c.getNode({id, DocType::tenant})->isExpanded())
            expanded.append(id);
    }
    QCOMPARE(expanded, expandedRoots);

    Controller empty;
    empty.selectByIndexParent(0, true); // no roots: nothing, no crash
    QVERIFY(!empty.selectedNode());
}

// updateNode replaces the data of a node but not its place in the tree: new title, parent fields
// and flags come in, while children, root and drawn position stay.
void TestSuperTreeviewController::updateNodeKeepsChildrenAndRoot() {
    Controller c;
    c.initializeNodes(sampleTree());
    // Sets the expanded, checked and selected marks first, so that their loss through the update
    // can be seen.
    c.toggleExpanded(folderKey(10));
    c.toggleCheckedRecursive(folderKey(10), true);
    c.selectNode(folderKey(10));
    QSignalSpy changed(&c, &Controller::changed);

    // A fresh node from the server, now naming another parent.
    c.updateNode(folder(10, 13, QStringLiteral("Umbenannt")));
    const Node n = *c.getNode(folderKey(10));
    QCOMPARE(n.title(), QStringLiteral("Umbenannt"));
    QVERIFY(!n.isExpanded());
    QVERIFY(!n.isSelected());
    QVERIFY(!n.isChecked());
    // The parent field is taken from the new node although the drawn parent is still tenant 1, so
    // the two differ after this call.
    QCOMPARE(n.parentId(), std::optional<qint64>(13));
    QCOMPARE(n.rootId(), std::optional<qint64>(1));
    QCOMPARE(n.children().size(), 1);
    QCOMPARE(n.children().first(), folderKey(11));
    QCOMPARE(childIds(c, {1, DocType::tenant}), (QList<qint64>{10, 13})); // not moved
    QCOMPARE(changed.count(), 0);                                         // nodes only

    // An unknown key is ignored. Unlike addNode, this call does not create a node.
    c.updateNode(folder(77, 1, QStringLiteral("Unbekannt")));
    QVERIFY(!c.getNode(folderKey(77)));
    // Still selected by key: selecting again marks it once more.
    c.selectNode(folderKey(10));
    QVERIFY(c.getNode(folderKey(10))->isSelected());
}

// Derived fields are worked out at structural changes, not at updateNode. In between, the updated
// node has the path it was given and the nodes below still show the old title.
void TestSuperTreeviewController::renamedNodeIsDerivedAgainAtNextStructuralChange() {
    Controller c;
    c.initializeNodes(sampleTree());
    c.updateNode(folder(10, 1, QStringLiteral("Neu"), DocType::tenant));
    // Until the next structural change the module's own values stand.
    QVERIFY(c.getNode(folderKey(10))->pathSegments().isEmpty());
    QCOMPARE(c.getNode(folderKey(11))->sectionRootTitle(), std::optional(QStringLiteral("Projekte")));

    // The new node goes into the other tenant, yet the branch of 10 is refreshed too: a structural
    // change anywhere is enough.
    c.addNode(folder(21, 20, QStringLiteral("Woanders")));
    QCOMPARE(c.getNode(folderKey(10))->pathSegments(),
             (QStringList{QStringLiteral("Mandant"), QStringLiteral("Neu")}));
    QCOMPARE(c.getNode(folderKey(10))->sectionRootId(), std::optional<qint64>(10));
    const Node deep = *c.getNode(folderKey(12));
    QCOMPARE(deep.sectionRootTitle(), std::optional(QStringLiteral("Neu")));
    QCOMPARE(deep.pathSegments(),
             (QStringList{QStringLiteral("Mandant"), QStringLiteral("Neu"), QStringLiteral("Bau")}));
    QCOMPARE(c.getPathByIdMap().value(12), QStringLiteral("Mandant / Neu / Bau"));
}

// Covers the outcomes of adding: a new node is appended, a missing parent is refused, a known key
// is updated and moved, and a cycle is refused.
void TestSuperTreeviewController::addNode() {
    Controller c;
    c.initializeNodes(sampleTree());
    QSignalSpy changed(&c, &Controller::changed);

    QVERIFY(c.addNode(folder(14, 10, QStringLiteral("Neu"))));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(childIds(c, folderKey(10)), (QList<qint64>{11, 14}));
    // The derived fields are filled in by the call itself, without a new load.
    const Node added = *c.getNode(folderKey(14));
    QCOMPARE(added.sectionRootId(), std::optional<qint64>(10));
    QCOMPARE(added.pathSegments(),
             (QStringList{QStringLiteral("Mandant"), QStringLiteral("Projekte"), QStringLiteral("Neu")}));

    // A parent that is not there: refused, the tree stays as it was.
    QTest::ignoreMessage(QtWarningMsg, "SuperTreeviewController: addNode without its parent in the tree");
    QVERIFY(!c.addNode(folder(15, 99, QStringLiteral("Waise"))));
    QVERIFY(!c.getNode(folderKey(15)));
    QCOMPARE(changed.count(), 1);

    // A known key with another parent is taken over and moved, not doubled.
    QVERIFY(c.addNode(folder(14, 20, QStringLiteral("Verschoben"))));
    QCOMPARE(childIds(c, folderKey(10)), QList<qint64>{11});
    QCOMPARE(childIds(c, folderKey(20)), QList<qint64>{14});
    QCOMPARE(c.getNode(folderKey(14))->title(), QStringLiteral("Verschoben"));
    QCOMPARE(c.getNode(folderKey(14))->rootId(), std::optional<qint64>(2));
    // ... but never below itself.
    QVERIFY(!c.addNode(folder(10, 12, QStringLiteral("Schleife"))));
    QCOMPARE(c.getNode(folderKey(10))->title(), QStringLiteral("Projekte"));
}

// Uses another type parameter, so the controller is also exercised with a key type other than
// DocType.
void TestSuperTreeviewController::checkBoxesPropagateToSubtree() {
    using ENode = SuperTreeNode<EventType>;
    SuperTreeviewController<EventType> c;
    // Builds a room below an address. Both halves of the parent key are set, otherwise the room
    // would become a root.
    auto room = [](qint64 id, qint64 address) {
        return ENode({.id = id,
                      .parentId = address,
                      .parentType = EventType::address,
                      .title = QStringLiteral("Raum %1").arg(id),
                      .type = EventType::room});
    };
    c.initializeNodes({ENode({.id = 1, .title = QStringLiteral("Adresse 1"), .type = EventType::address}),
                       room(10, 1), room(11, 1),
                       ENode({.id = 2, .title = QStringLiteral("Adresse 2"), .type = EventType::address}),
                       room(20, 2)});
    c.toggleCheckedRecursive({1, EventType::address}, true);
    // Address 1 and its rooms 10 and 11. Address 2 and its room are untouched.
    QCOMPARE(c.getCheckedNodes().size(), 3);
    QList<qint64> rooms;
    for (const ENode& n : c.getCheckedNodes(EventType::room))
        rooms.append(n.id());
    QCOMPARE(rooms, (QList<qint64>{10, 11}));
    QVERIFY(!c.getNode({20, EventType::room})->isChecked());

    c.toggleCheckedRecursive({11, EventType::room}, false);
    // Unchecking room 11 leaves address 1 and room 10 checked: a change goes down the tree, not up
    // to the parent.
    QCOMPARE(c.getCheckedNodes().size(), 2);

    // All means all, also what is not drawn.
    c.deleteNode(2, EventType::address);
    c.toggleCheckedAll(true);
    QVERIFY(c.getNode({20, EventType::room})->isChecked());
    c.toggleCheckedAll(false);
    QVERIFY(c.getCheckedNodes().isEmpty());
}

// Expansion is a flag of each single node, so collapsing 10 does not reset 11 below it.
void TestSuperTreeviewController::expansion() {
    Controller c;
    c.initializeNodes(sampleTree());
    c.toggleExpanded(folderKey(10));
    c.toggleExpanded(folderKey(11));
    c.toggleExpanded(folderKey(10)); // collapsing keeps what is below
    QVERIFY(!c.getNode(folderKey(10))->isExpanded());
    QVERIFY(c.getNode(folderKey(11))->isExpanded());
    // There are only two roots, so index 5 falls back to the first one, as it does when selecting
    // by index.
    c.expandByIndexRoots(5);
    QVERIFY(c.getNode({1, DocType::tenant})->isExpanded());
    c.expandByIndexRoots(1);
    QVERIFY(c.getNode({2, DocType::tenant})->isExpanded());
    c.toggleExpanded(folderKey(99)); // nothing
}

void TestSuperTreeviewController::tableKeepsInsertionOrder() {
    Controller c;
    c.initializeNodes({tenant(1, QStringLiteral("T")), folder(10, 1, QStringLiteral("a"), DocType::tenant),
                       folder(11, 1, QStringLiteral("b"), DocType::tenant),
                       folder(12, 1, QStringLiteral("c"), DocType::tenant)});
    // A deleted node's place is taken by the next one; the order is still
    // the order of arrival, and a key that comes back comes last.
    c.deleteNode(10, DocType::folder);
    // Arrives while the place of 10 is free. Reading the table simply by place would list 13 ahead
    // of 11.
    c.addNode(folder(13, 1, QStringLiteral("d"), DocType::tenant));
    c.addNode(folder(10, 12, QStringLiteral("a")));
    // With every node checked, getCheckedNodes lists the whole table and so reveals its order.
    c.toggleCheckedAll(true);
    QList<qint64> order;
    for (const Node& n : c.getCheckedNodes())
        order.append(n.id());
    QCOMPARE(order, (QList<qint64>{1, 11, 12, 13, 10}));
    QCOMPARE(childIds(c, {1, DocType::tenant}), (QList<qint64>{11, 12, 13}));
    QCOMPARE(c.getPathByIdMap().value(10), QStringLiteral("T / c / a"));
}

// A notifier is an observable value for one node. It signals when that node changes, and it is
// retired when the node is deleted or a new tree is loaded.
void TestSuperTreeviewController::nodeNotifiers() {
    Controller c;
    c.initializeNodes(sampleTree());
    const QList<SuperTreeNodeNotifier*> roots = c.rootNodeNotifiers();
    QCOMPARE(roots.size(), 2);
    QCOMPARE(roots.at(1)->value()->id, 2);
    SuperTreeNodeNotifier* n10 = c.getNodeNotifier(folderKey(10));
    // Asking twice must give the same object, or watchers of one node would end up listening to
    // different ones.
    QCOMPARE(c.getNodeNotifier(folderKey(10)), n10);
    QVERIFY(!c.getNodeNotifier(folderKey(99)));
    QSignalSpy spy10(n10, &SuperTreeNodeNotifier::changed);
    QSignalSpy spyRoot(roots.at(0), &SuperTreeNodeNotifier::changed);

    c.toggleExpanded(folderKey(10));
    QCOMPARE(spy10.count(), 1);
    QVERIFY(n10->value()->isExpanded);
    QCOMPARE(spyRoot.count(), 0); // a node change touches that node alone

    // A new tree retires the old observable values: silent, then gone.
    QPointer<SuperTreeNodeNotifier> old = n10;
    c.initializeNodes(sampleTree());
    SuperTreeNodeNotifier* fresh = c.getNodeNotifier(folderKey(10));
    QVERIFY(fresh != n10);
    QSignalSpy spyFresh(fresh, &SuperTreeNodeNotifier::changed);
    c.toggleExpanded(folderKey(10));
    // The toggle reached the new notifier only. The old one still stands at the one signal from
    // before the reload.
    QCOMPARE(spy10.count(), 1);
    QCOMPARE(spyFresh.count(), 1);
    // Deferred deletions wait for an event loop, and none runs inside the test, so they are
    // carried out here by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!old);

    // So does deleting the node.
    QPointer<SuperTreeNodeNotifier> deleted = fresh;
    c.deleteNode(10, DocType::folder);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!deleted);
}

void TestSuperTreeviewController::deepChainsNeedNoDeepStack() {
    // Every walk over a chain of 100,000 folders, down to freeing it, must
    // run without one stack frame per level.
    const int depth = 100000;
    // Folder 2 hangs below the tenant and each later folder below the one before it, so the chain
    // is 100,000 nodes long, tenant included.
    QList<Node> nodes{tenant(1, QStringLiteral("T")), folder(2, 1, QStringLiteral("f"), DocType::tenant)};
    for (int i = 3; i <= depth; ++i)
        nodes.append(folder(i, i - 1, QStringLiteral("f")));
    {
        Controller c;
        c.initializeNodes(nodes);
        QCOMPARE(c.getNode(folderKey(depth))->rootId(), std::optional<qint64>(1));
        QCOMPARE(c.getNode(folderKey(depth))->sectionRootId(), std::optional<qint64>(2));
        // Cuts the chain after folder 2. The ids 3 to 100,000 now form a tree of their own, and
        // the new root has to reach the last of them.
        QVERIFY(c.moveNode(std::nullopt, folderKey(3)));
        QCOMPARE(c.getNode(folderKey(depth))->rootId(), std::optional<qint64>(3));
        QVERIFY(!c.canMoveNode(folderKey(depth), folderKey(3)).allowed);
        c.toggleCheckedRecursive(folderKey(3), true);
        // 99,998 nodes: everything from 3 down, without tenant 1 and folder 2.
        QCOMPARE(c.getCheckedNodes().size(), depth - 2);
        QCOMPARE(c.deleteSubtree(folderKey(3)).size(), depth - 2);
    }
    // The first controller had already deleted nearly the whole chain before it went out of scope.
    // This one still holds it in full when its destructor runs.
    Controller c;
    c.initializeNodes(nodes); // freed with the controller
}

ORV_TEST_GUILESS_MAIN(TestSuperTreeviewController)

} // namespace tst_super_treeview_controller

#include "tst_super_treeview_controller.moc"

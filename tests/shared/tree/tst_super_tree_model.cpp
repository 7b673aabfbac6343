/*
 * Checks that the item model over a tree controller reports each change with the smallest fitting
 * signals and never falls back to a reset while the controller lives. `apply` runs one operation
 * on the controller, the model reacts, and signal spies record what it emitted; helpers turn those
 * records into short strings to compare. The controller is filled before the model is attached, so
 * the setup raises no signals of its own. Another test runs random changes and compares persistent
 * indexes with the controller after each step. Nodes whose parent was deleted stay in the
 * controller without a row, and several tests rely on that.
 */
#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

#include "shared/controls/tree/super_tree_model.h"
#include "support/test_main.h"
#include "tree_test_types.h"

using namespace orv;
using namespace tree_test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_super_tree_model {

namespace {

// Folder ids: F(t, i) = 100 t + i below tenant t; S(t, i, j) = 10000 t + 100 i + j below F(t, i).
qint64 F(int t, int i) {
    // F(1, 0) is 100 and F(2, 5) is 205. With `i` below 100 the ranges of two tenants do not
    // overlap.
    return 100 * t + i;
}
qint64 S(int t, int i, int j) {
    // S(1, 0, 4) is 10004. `j` has to stay below 100, or ids of neighbouring folders would
    // collide.
    return 10000 * t + 100 * i + j;
}

// A key is an id together with a type, so a folder directly below a tenant must name the tenant
// type for its parent to be found.
Node folder(qint64 id, qint64 parent, DocType parentType = DocType::folder) {
    return Node({.id = id,
                 .parentId = parent,
                 .parentType = parentType,
                 .title = QStringLiteral("Ordner %1").arg(id),
                 .type = DocType::folder});
}

// Two tenants, 50 folders each, 10 subfolders per folder.
QList<Node> bigTree() {
    // Makes 2 × (1 + 50 + 500) = 1102 nodes, each parent listed before its children.
    QList<Node> nodes;
    for (int t = 1; t <= 2; ++t) {
        nodes.append(Node({.id = t, .title = QStringLiteral("Mandant %1").arg(t), .type = DocType::tenant}));
        for (int i = 0; i < 50; ++i) {
            nodes.append(folder(F(t, i), t, DocType::tenant));
            for (int j = 0; j < 10; ++j)
                nodes.append(folder(S(t, i, j), F(t, i)));
        }
    }
    return nodes;
}

// The values pass through the data table as plain `int`; `apply` casts them back.
enum Op {
    AddLeaf,
    MoveWithinParent,
    MoveToOtherParent,
    MoveToRoots,
    MoveLastToEnd,
    DeleteLeaf,
    DeleteSubtree,
    DeleteParentOnly,
    Update,
    ToggleExpanded,
    Select,
    CheckSubtree,
};

void apply(Controller& c, int op) {
    switch (Op(op)) {
    case AddLeaf:
        c.addNode(folder(99999, F(1, 0)));
        break;
    case MoveWithinParent:
        // The new parent comes first and the moved node second. The node is appended after the
        // parent's present children; `std::nullopt` as parent means the roots.
        c.moveNode(folderKey(F(1, 0)), folderKey(S(1, 0, 0)));
        break;
    case MoveToOtherParent:
        c.moveNode(folderKey(F(2, 5)), folderKey(S(1, 0, 2)));
        break;
    case MoveToRoots:
        c.moveNode(std::nullopt, folderKey(F(1, 0)));
        break;
    case MoveLastToEnd:
        // Subfolder 9 is already the last child, so this move has nothing to change.
        c.moveNode(folderKey(F(1, 0)), folderKey(S(1, 0, 9)));
        break;
    case DeleteLeaf:
        c.deleteNode(S(1, 0, 3), DocType::folder);
        break;
    case DeleteSubtree:
        c.deleteSubtree(folderKey(F(1, 1)));
        break;
    case DeleteParentOnly:
        // Deletes only the folder; its subfolders remain in the controller but lose their rows.
        c.deleteNode(F(1, 2), DocType::folder);
        break;
    case Update:
        c.updateNode(folder(S(1, 0, 0), F(1, 0)).copyWith({.title = QStringLiteral("Neu")}));
        break;
    case ToggleExpanded:
        c.toggleExpanded(folderKey(F(1, 0)));
        break;
    case Select:
        c.selectNode(folderKey(S(1, 0, 1)));
        break;
    case CheckSubtree:
        c.toggleCheckedRecursive(folderKey(F(1, 0)), true);
        break;
    }
}

QString idText(const QModelIndex& i) {
    // An invalid index is the parent of the root rows and is written as "top".
    return i.isValid() ? QString::number(i.data(SuperTreeModel::NodeIdRole).toLongLong())
                       : QStringLiteral("top");
}

// "parent:row" per single-row signal.
QStringList rowSignals(const QSignalSpy& spy) {
    QStringList out;
    for (const QList<QVariant>& args : spy) {
        // The arguments of `rowsInserted` and `rowsRemoved` are parent, first row and last row. A
        // signal that spans several rows adds an extra entry, which makes the comparison fail. The
        // recorded parents are plain indexes read after the change, so they must still be valid by
        // then.
        const int first = args.at(1).toInt();
        if (args.at(2).toInt() != first)
            out.append(QStringLiteral("more than one row"));
        out.append(QStringLiteral("%1:%2").arg(idText(args.at(0).value<QModelIndex>())).arg(first));
    }
    return out;
}

QStringList moveSignals(const QSignalSpy& spy) {
    QStringList out;
    for (const QList<QVariant>& args : spy) {
        // Written as "parent:row>new parent:new row" from arguments 0, 1, 3 and 4. Qt gives the
        // destination row as counted before the move.
        out.append(QStringLiteral("%1:%2>%3:%4")
                       .arg(idText(args.at(0).value<QModelIndex>()))
                       .arg(args.at(1).toInt())
                       .arg(idText(args.at(3).value<QModelIndex>()))
                       .arg(args.at(4).toInt()));
    }
    return out;
}

// Takes a copy to sort; the order in which rows are told `dataChanged` is not part of what the
// test demands.
QList<qint64> sorted(QList<qint64> v) {
    std::sort(v.begin(), v.end());
    return v;
}

} // namespace

class TestSuperTreeModel : public QObject {
    Q_OBJECT

private slots:
    void changesAreIncremental_data();
    void changesAreIncremental();
    void rowsFollowTheControllerThroughRandomChanges();
    void hiddenRowsRaiseNoRowSignals();
    void rolesAndLookup();
    void controllerGoneLeavesAnEmptyModel();
};

void TestSuperTreeModel::changesAreIncremental_data() {
    QTest::addColumn<int>("op");
    QTest::addColumn<QStringList>("inserted");
    QTest::addColumn<QStringList>("moved");
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<QList<qint64>>("changed"); // rows told dataChanged, one each

    QList<qint64> subtreeF10;
    for (int j = 0; j < 10; ++j)
        subtreeF10.append(S(1, 0, j));

    const QString f10 = QString::number(F(1, 0));
    // The folder has children in rows 0 to 9, so the new one lands in row 10. The parent is told
    // `dataChanged` as well.
    QTest::newRow("add a leaf") << int(AddLeaf) << QStringList{f10 + ":10"} << QStringList{} << QStringList{}
                                << QList<qint64>{F(1, 0), 99999};
    // The destination is 10 and not 9, because the moved row itself still counts among the ten
    // children.
    QTest::newRow("move to the end of the same parent")
        << int(MoveWithinParent) << QStringList{} << QStringList{f10 + ":0>" + f10 + ":10"} << QStringList{}
        << QList<qint64>{F(1, 0), S(1, 0, 0)};
    // Both the old and the new parent are told, along with the moved node.
    QTest::newRow("move to another parent") << int(MoveToOtherParent) << QStringList{}
                                            << QStringList{f10 + ":2>" + QString::number(F(2, 5)) + ":10"}
                                            << QStringList{} << QList<qint64>{F(1, 0), F(2, 5), S(1, 0, 2)};
    // Two tenants occupy top rows 0 and 1, hence row 2. The ten subfolders keep their rows below
    // the folder, but their chain of ancestors is now different, so they are told too.
    QTest::newRow("move a folder to the roots")
        << int(MoveToRoots) << QStringList{} << QStringList{QStringLiteral("1:0>top:2")} << QStringList{}
        << (QList<qint64>{1, F(1, 0)} + subtreeF10);
    QTest::newRow("move the last child to the end: nothing")
        << int(MoveLastToEnd) << QStringList{} << QStringList{} << QStringList{} << QList<qint64>{};
    QTest::newRow("delete a leaf") << int(DeleteLeaf) << QStringList{} << QStringList{}
                                   << QStringList{f10 + ":3"} << QList<qint64>{F(1, 0)};
    // Eleven nodes go, but one removed row is enough: a view drops everything below it.
    QTest::newRow("delete a subtree: one row") << int(DeleteSubtree) << QStringList{} << QStringList{}
                                               << QStringList{QStringLiteral("1:1")} << QList<qint64>{1};
    // Looks the same to a view as deleting the subtree, since subfolders without a drawn parent
    // have no rows.
    QTest::newRow("delete a parent alone") << int(DeleteParentOnly) << QStringList{} << QStringList{}
                                           << QStringList{QStringLiteral("1:2")} << QList<qint64>{1};
    QTest::newRow("update a node") << int(Update) << QStringList{} << QStringList{} << QStringList{}
                                   << QList<qint64>{S(1, 0, 0)};
    // Being expanded is data of the row; the children have rows either way, so none are inserted.
    QTest::newRow("expand") << int(ToggleExpanded) << QStringList{} << QStringList{} << QStringList{}
                            << QList<qint64>{F(1, 0)};
    // Node S(1, 0, 0) is selected during setup, so the row that loses the selection is told as
    // well as the one that gains it.
    QTest::newRow("select another node") << int(Select) << QStringList{} << QStringList{} << QStringList{}
                                         << QList<qint64>{S(1, 0, 0), S(1, 0, 1)};
    QTest::newRow("check a folder with its subfolders")
        << int(CheckSubtree) << QStringList{} << QStringList{} << QStringList{}
        << (QList<qint64>{F(1, 0)} + subtreeF10);
}

void TestSuperTreeModel::changesAreIncremental() {
    QFETCH(int, op);
    QFETCH(QStringList, inserted);
    QFETCH(QStringList, moved);
    QFETCH(QStringList, removed);
    QFETCH(QList<qint64>, changed);

    Controller c;
    c.initializeNodes(bigTree());
    // Done before the model and the spies exist, so this selection is not recorded.
    c.selectNode(folderKey(S(1, 0, 0)));
    SuperTreeModel model(&c);
    // Qt's own checker follows the model's signals and fails the test when rows, parents or counts
    // contradict each other.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

    QSignalSpy insertedSpy(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy movedSpy(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy removedSpy(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changedSpy(&model, &QAbstractItemModel::dataChanged);
    // A reset or a layout change would leave a view with correct content as well, so neither is
    // noticed by comparing rows; the counts must be zero.
    QSignalSpy resetSpy(&model, &QAbstractItemModel::modelReset);
    QSignalSpy layoutSpy(&model, &QAbstractItemModel::layoutChanged);

    apply(c, op);

    QCOMPARE(rowSignals(insertedSpy), inserted);
    QCOMPARE(moveSignals(movedSpy), moved);
    QCOMPARE(rowSignals(removedSpy), removed);
    QCOMPARE(resetSpy.count(), 0);
    QCOMPARE(layoutSpy.count(), 0);
    QList<qint64> changedIds;
    for (const QList<QVariant>& args : changedSpy) {
        const auto topLeft = args.at(0).value<QModelIndex>();
        // Each signal must cover one row. A wider range would also refresh rows that did not
        // change.
        QCOMPARE(args.at(1).value<QModelIndex>(), topLeft);
        changedIds.append(topLeft.data(SuperTreeModel::NodeIdRole).toLongLong());
    }
    QCOMPARE(sorted(changedIds), sorted(changed));
}

void TestSuperTreeModel::rowsFollowTheControllerThroughRandomChanges() {
    // Every drawn row keeps a persistent index; wrong or missing row signals
    // would leave one pointing at another node.
    Controller c;
    // Small enough to check in full after each step: 3 × (1 + 6 + 18) = 75 nodes.
    QList<Node> nodes;
    for (int t = 1; t <= 3; ++t) {
        nodes.append(Node({.id = t, .title = QStringLiteral("T%1").arg(t), .type = DocType::tenant}));
        for (int i = 0; i < 6; ++i) {
            nodes.append(folder(F(t, i), t, DocType::tenant));
            for (int j = 0; j < 3; ++j)
                nodes.append(folder(S(t, i, j), F(t, i)));
        }
    }
    c.initializeNodes(nodes);
    SuperTreeModel model(&c);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

    // A fixed seed makes every run draw the same steps, so a failure can be repeated.
    QRandomGenerator rng(20240611);
    // Keys are added but never taken out, so later steps also pick nodes that were deleted long
    // before.
    QList<Key> keys;
    for (const Node& n : nodes)
        keys.append(n.key());
    auto anyKey = [&] { return keys.at(rng.bounded(int(keys.size()))); };
    // Lies above the highest starting id, S(3, 5, 2) = 30502, so a new folder never reuses an id.
    qint64 nextId = 50000;

    for (int step = 0; step < 400; ++step) {
        // Built anew before each operation, so a failure belongs to that one step. Nodes without a
        // row are left out, and a node added in this step is tracked from the next one on.
        QHash<Key, QPersistentModelIndex> tracked;
        for (const Key& k : keys) {
            const QModelIndex i = model.indexOf(k.raw());
            if (i.isValid())
                tracked.insert(k, i);
        }
        const int op = rng.bounded(8);
        switch (op) {
        case 0: {
            const Key parent = anyKey();
            if (!c.getNode(parent))
                break;
            const Node n = folder(++nextId, parent.id, parent.type);
            QVERIFY(c.addNode(n));
            keys.append(n.key());
            break;
        }
        case 1:
        case 2: {
            const Key target = anyKey();
            const Key source = anyKey();
            // Asks first because random pairs include impossible moves; a move that is declared
            // allowed must then succeed.
            if (c.canMoveNode(target, source).allowed)
                QVERIFY(c.moveNode(target, source));
            break;
        }
        case 3:
            c.moveNode(std::nullopt, anyKey());
            break;
        case 4:
            c.deleteNode(anyKey().id, anyKey().type);
            break;
        case 5:
            // Runs for one draw in four, so about 1 step in 32 deletes a whole subtree and the
            // tree is not used up early.
            if (rng.bounded(4) == 0)
                c.deleteSubtree(anyKey());
            break;
        case 6:
            c.toggleExpanded(anyKey());
            break;
        case 7:
            c.selectNode(anyKey());
            break;
        }
        for (auto it = tracked.cbegin(); it != tracked.cend(); ++it) {
            const Key k = it.key();
            const int h = c.handleOf(k.raw());
            // A node that still has a row must be reached through its old index, wherever it
            // moved. One that was deleted, or lost its row with an ancestor, must have had that
            // index invalidated.
            if (c.isDrawn(h)) {
                QVERIFY2(it.value().isValid(), qPrintable(k.toString()));
                QCOMPARE(model.keyOf(it.value()), std::optional(k.raw()));
            } else {
                QVERIFY2(!it.value().isValid(), qPrintable(k.toString()));
            }
        }
        // Rows below each drawn node are its children list, in order.
        for (const Key& k : keys) {
            const QModelIndex i = model.indexOf(k.raw());
            if (!i.isValid())
                continue;
            // The controller's list of children is the reference here. This also catches a wrong
            // order among siblings, and new rows that the tracked indexes do not cover.
            const auto node = c.getNode(k);
            QCOMPARE(model.rowCount(i), node->children().size());
            for (int r = 0; r < model.rowCount(i); ++r)
                QCOMPARE(model.keyOf(model.index(r, 0, i)), std::optional(node->children().at(r).raw()));
        }
    }
}

void TestSuperTreeModel::hiddenRowsRaiseNoRowSignals() {
    Controller c;
    c.initializeNodes(bigTree());
    // Happens before the model is built, so the model starts without rows for these subfolders.
    c.deleteNode(F(1, 0), DocType::folder); // its subfolders stay, drawn nowhere
    SuperTreeModel model(&c);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy insertedSpy(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removedSpy(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changedSpy(&model, &QAbstractItemModel::dataChanged);

    // Adds, expands and deletes among nodes without rows. The controller accepts the changes, but
    // the model has to stay silent, since there is no parent index it could name.
    QVERIFY(c.addNode(folder(77777, S(1, 0, 4))));
    c.toggleExpanded(folderKey(S(1, 0, 4)));
    c.deleteNode(S(1, 0, 5), DocType::folder);
    QCOMPARE(insertedSpy.count(), 0);
    QCOMPARE(removedSpy.count(), 0);
    QCOMPARE(changedSpy.count(), 0);
    QVERIFY(!model.indexOf(folderKey(77777).raw()).isValid());

    // Brought back to the roots, the hidden subtree appears as one row.
    QVERIFY(c.moveNode(std::nullopt, folderKey(S(1, 0, 4))));
    // An insertion and not a move, because the node had no row to move from. It comes after the
    // two tenants.
    QCOMPARE(rowSignals(insertedSpy), QStringList{QStringLiteral("top:2")});
    const QModelIndex back = model.indexOf(folderKey(S(1, 0, 4)).raw());
    QCOMPARE(back, model.index(2, 0));
    // The child added while the subtree was hidden is there too, without a signal of its own.
    QCOMPARE(model.rowCount(back), 1);
    // The path starts at the node's new place among the roots; the deleted former parent does not
    // appear in it.
    QCOMPARE(model.index(0, 0, back).data(SuperTreeModel::PathRole).toString(),
             QStringLiteral("Ordner 10004 / Ordner 77777"));
}

void TestSuperTreeModel::rolesAndLookup() {
    Controller c;
    c.initializeNodes(
        {Node({.id = 1, .title = QStringLiteral("Mandant"), .type = DocType::tenant, .isSelectable = false}),
         Node({.id = 5,
               .parentId = 1,
               .parentType = DocType::tenant,
               .title = QStringLiteral("Akten"),
               .icon = 0xe2c7,
               .iconColor = 0xff336699,
               .type = DocType::folder})});
    // The state is set before the model exists, so the roles below must be read from the
    // controller rather than gathered from change notifications.
    c.toggleCheckedRecursive(folderKey(5), true);
    c.toggleExpanded(tenantKey(1));
    c.selectNode(folderKey(5));
    SuperTreeModel model(&c);

    const QModelIndex root = model.index(0, 0);
    const QModelIndex child = model.index(0, 0, root);
    QCOMPARE(model.indexOf(folderKey(5).raw()), child);
    QCOMPARE(model.keyOf(child), std::optional(folderKey(5).raw()));
    QCOMPARE(child.parent(), root);
    QCOMPARE(child.data().toString(), QStringLiteral("Akten"));
    // The node's type leaves the model as the number of its enum value.
    QCOMPARE(child.data(SuperTreeModel::NodeTypeRole).toInt(), int(DocType::folder));
    QCOMPARE(child.data(SuperTreeModel::IconRole).toUInt(), 0xe2c7u);
    QCOMPARE(child.data(SuperTreeModel::IconColorRole).toUInt(), 0xff336699u);
    QCOMPARE(child.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QVERIFY(child.data(SuperTreeModel::IsSelectedRole).toBool());
    QCOMPARE(child.data(SuperTreeModel::PathRole).toString(), QStringLiteral("Mandant / Akten"));
    QVERIFY(root.data(SuperTreeModel::IsExpandedRole).toBool());
    QVERIFY(!root.data(SuperTreeModel::IsSelectableRole).toBool());
    // The controller's selectable setting has to reach the item flags as well as the role, because
    // views go by the flags.
    QVERIFY(!(model.flags(root) & Qt::ItemIsSelectable));
    QVERIFY(model.flags(child) & Qt::ItemIsSelectable);
    // A key that is not in the tree gives an invalid index.
    QVERIFY(!model.indexOf(folderKey(6).raw()).isValid());
}

void TestSuperTreeModel::controllerGoneLeavesAnEmptyModel() {
    // Held by pointer so that the controller can be destroyed while the model lives on; as a plain
    // local declared first it would outlive the model.
    auto c = std::make_unique<Controller>();
    c->initializeNodes(bigTree());
    SuperTreeModel model(c.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resetSpy(&model, &QAbstractItemModel::modelReset);
    QCOMPARE(model.rowCount(), 2);
    c.reset();
    // Exactly one reset announces the loss. From then on the model has no rows and returns no
    // controller.
    QCOMPARE(resetSpy.count(), 1);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.controller());
}

ORV_TEST_GUILESS_MAIN(TestSuperTreeModel)

} // namespace tst_super_tree_model

#include "tst_super_tree_model.moc"

/*
 * Drives one tenant's document tree with scripted folder streams and compares the result with
 * short strings. text() and shape() turn keys and trees into those strings, so the data tables can
 * state whole trees as literals. The first two tests feed complete folder lists, for a first build
 * and for a reload; the later ones change single nodes, also while a build is waiting or after a
 * load has failed. A reply has to be queued in the ViewsFixture before the load that uses it. The
 * selection shows up in the tree's state, in its controller, in the group key and in the chosen
 * document, so several tests check more than one of these.
 */
#include <QtTest>

#include "modules/document/models/tenant_info.h"
#include "modules/document/state/result_list/document_tree_selection.h"
#include "modules/document/state/tree/document_treeview_mapper.h"
#include "support/test_main.h"
#include "views_fixture.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_document_tree_ui {

namespace {

// "tenant:1" / "folder:12" for a key, "none" without one.
QString text(const std::optional<DocumentTreeUi::Key>& key) {
    if (!key)
        return QStringLiteral("none");
    // A type other than tenant prints as "folder", so the string tells just these two kinds apart.
    return QStringLiteral("%1:%2")
        .arg(key->type == DocumentTreeNodeType::tenant ? QStringLiteral("tenant") : QStringLiteral("folder"))
        .arg(key->id);
}

// The drawn tree, depth first: "tenant:1[folder:2[folder:3],folder:4]".
QString shape(const DocumentTreeController& c, int handle) {
    QStringList parts;
    // A negative handle stands for the level above the roots. That lets one function serve the
    // roots and the children alike; shapeOf() starts it with -1.
    const int n = handle < 0 ? c.rootCount() : c.childCount(handle);
    for (int row = 0; row < n; ++row) {
        const int h = handle < 0 ? c.rootHandle(row) : c.childHandle(handle, row);
        const DocumentTreeUi::Node node(c.nodeAt(h));
        // The recursion returns an empty string for a node without children, which then gets no
        // brackets. With folder 3 under folder 1 the inner call gives "folder:3" and the part
        // becomes "folder:1[folder:3]". Expansion plays no part: the expected strings list the
        // folders of tenants whose node is collapsed.
        const QString inner = shape(c, h);
        parts.append(text(node.key()) +
                     (inner.isEmpty() ? QString() : QLatin1Char('[') + inner + QLatin1Char(']')));
    }
    return parts.join(QLatin1Char(','));
}

// Needs a tree that was built at least once, since tree() is null before that. It still works
// after a failed reload, because the last tree is kept.
QString shapeOf(const DocumentTreeUi& tree) {
    return shape(*tree.tree()->treeController, -1);
}

// A key that is not in the tree also gives false. A test for "not expanded" therefore has to check
// first that the node exists, as the reload test does for folder 5.
bool isExpanded(const DocumentTreeUi& tree, const DocumentTreeUi::Key& key) {
    const auto node = tree.tree()->treeController->getNode(key);
    return node && node->isExpanded();
}

} // namespace

} // namespace tst_document_tree_ui

// Qt needs this declaration to carry a ServedList through a test data column. The macro
// specializes a Qt template and must stand in the global namespace, which is why the test
// namespace is closed above and opened again below.
Q_DECLARE_METATYPE(orv::test::ServedList)

namespace tst_document_tree_ui {

// Qt Test runs each private slot as a test case. A slot ending in _data fills the table for the
// slot of the same name, which then runs once per row. Each run makes its own ViewsFixture, so no
// tree or queued reply passes from one to the next.
class TestDocumentTreeUi : public QObject {
    Q_OBJECT

private slots:
    // Folders are written {id, parent, tenant}, and members left out take the defaults of Served:
    // {2} is a root folder of tenant 1.
    void firstBuild_data() {
        QTest::addColumn<ServedList>("served");
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("selected");

        // Folder 3 names parent 1 and hangs below it, while 1 and 2 hang directly below the tenant
        // node. The first root folder is selected.
        QTest::newRow("parent 0 and no parent are root folders")
            << ServedList{{1, 0}, {2}, {3, 1}} << "tenant:1[folder:1[folder:3],folder:2]"
            << "folder:1";
        // Parent 99 is not in the list, so folder 2 is left out, and folder 3 with it because its
        // parent is 2. Folder 4 is not affected.
        QTest::newRow("a folder without its parent goes with its subtree")
            << ServedList{{1}, {2, 99}, {3, 2}, {4, 1}} << "tenant:1[folder:1[folder:4]]"
            << "folder:1";
        // The tenants appear in the order 3, 1, 2. The active tenant 1 is drawn first and the
        // others keep their order, giving 1, 3, 2. Folder 11 still joins tenant 3 although tenant
        // 2 came in between.
        QTest::newRow("other tenants follow in order of first appearance")
            << ServedList{{10, 0, 3}, {1}, {20, 0, 2}, {11, 0, 3}}
            << "tenant:1[folder:1],tenant:3[folder:10,folder:11],tenant:2[folder:20]"
            << "folder:1";
        // The first build selects a folder of the active tenant or nothing; it does not fall back
        // to folder 10 of tenant 3. The active tenant gets no node either when it has no folders.
        QTest::newRow("no folder of the active tenant")
            << ServedList{{10, 0, 3}, {11, 10, 3}} << "tenant:3[folder:10[folder:11]]"
            << "none";
        // An empty list is a valid result: the tree has a value, just no nodes, not even one for
        // the tenant.
        QTest::newRow("an empty list") << ServedList{} << ""
                                       << "none";
    }
    void firstBuild() {
        QFETCH(ServedList, served);
        QFETCH(QString, shape);
        QFETCH(QString, selected);

        ViewsFixture f;
        DocumentTreeUi& tree = f.loadTree(served);
        QVERIFY(tree.state().hasValue());
        QCOMPARE(shapeOf(tree), shape);
        QCOMPARE(text(selectedKeyOf(tree)), selected);

        // The root nodes are the tenants. Only the active one starts expanded, and it has its own
        // icon colour.
        const DocumentTreeController& c = *tree.tree()->treeController;
        for (int row = 0; row < c.rootCount(); ++row) {
            const DocumentTreeUi::Node node(c.nodeAt(c.rootHandle(row)));
            const bool active = node.id() == kTenant;
            QCOMPARE(node.iconColor(),
                     active ? DocumentTreeUi::activeTenantColor : DocumentTreeUi::sharingTenantColor);
            QCOMPARE(node.isExpanded(), active);
            // The title is the tenant name that folderStream() sends along with each folder.
            QCOMPARE(node.title(), QStringLiteral("Pfarrei %1").arg(node.id()));
            QCOMPARE(node.payload().value<TenantInfo>().isActive, active);
        }
        // The rows that select anything select folder 1, which is a root folder, so its title and
        // root id can be fixed here.
        if (selected != QLatin1String("none")) {
            QCOMPARE(tree.tree()->selectedNodeTitle, std::optional<QString>(QStringLiteral("Ordner 1")));
            QCOMPARE(tree.tree()->selectedRootFolderId, std::optional<int>(1));
        }
    }

    // The tree before the reload: 1 > 2 > 3, 1 > 4, root 5; folder 1 is
    // opened by the user, a document of the selection is chosen.
    void reloadKeepsSelectionAndExpansion_data() {
        QTest::addColumn<QString>("selectedBefore");
        QTest::addColumn<ServedList>("reloaded");
        QTest::addColumn<QString>("selectedAfter");
        QTest::addColumn<bool>("resultSelectionKept");

        QTest::newRow("the selected folder stays")
            << "folder:3" << ServedList{{1}, {2, 1}, {3, 2}, {4, 1}, {5}} << "folder:3" << true;
        // Folder 3 now hangs below 5 instead of 2. The selection follows the key, not the place in
        // the tree, so the chosen document is kept as well.
        QTest::newRow("it moved elsewhere and stays selected")
            << "folder:3" << ServedList{{1}, {2, 1}, {5}, {3, 5}} << "folder:3" << true;
        // The selection has to move to another node here, and that clears the chosen document.
        QTest::newRow("gone: its parent")
            << "folder:3" << ServedList{{1}, {2, 1}, {5}} << "folder:2" << false;
        // Folders 2 and 3 are both missing, so the search goes up 3 > 2 > 1 and stops at 1. The
        // new list says nothing about where 3 was; that path exists only in the tree before the
        // reload.
        QTest::newRow("gone with its parent: the next ancestor")
            << "folder:3" << ServedList{{1}, {4, 1}, {5}} << "folder:1" << false;
        // Folder 5 keeps the tenant node alive. The selection goes up to that node and not
        // sideways to folder 5.
        QTest::newRow("every ancestor gone: the tenant node")
            << "folder:3" << ServedList{{5}} << "tenant:1" << false;
        // The list holds only a folder of tenant 2, so neither an ancestor nor the node of tenant
        // 1 is left to select.
        QTest::newRow("the tenant gone too: nothing")
            << "folder:3" << ServedList{{9, 0, 2}} << "none" << false;
        QTest::newRow("a selected tenant node stays")
            << "tenant:1" << ServedList{{1}, {5}} << "tenant:1" << true;
    }
    void reloadKeepsSelectionAndExpansion() {
        QFETCH(QString, selectedBefore);
        QFETCH(ServedList, reloaded);
        QFETCH(QString, selectedAfter);
        QFETCH(bool, resultSelectionKept);

        ViewsFixture f;
        DocumentTreeUi& tree = f.loadTree({{1}, {2, 1}, {3, 2}, {4, 1}, {5}});
        tree.tree()->treeController->toggleExpanded(folderKey(1));
        const bool tenant = selectedBefore.startsWith(QLatin1String("tenant"));
        f.selectNode(tree, tenant ? tenantKey(1) : folderKey(3));
        // This has to come after selectNode(), because selecting a node clears the chosen
        // document.
        f.selectDocument(77, 3);
        const auto oldController = tree.tree()->treeController;

        f.reloadFolders(reloaded);
        QVERIFY(tree.state().hasValue());
        // A reload makes a new controller instead of refilling the old one, so a controller
        // pointer taken before a reload no longer belongs to the shown tree.
        QVERIFY(tree.tree()->treeController != oldController);
        QCOMPARE(text(selectedKeyOf(tree)), selectedAfter);
        QCOMPARE(f.selection().state().has_value(), resultSelectionKept);
        // Some rows drop folder 1 or folder 5, so expansion is checked only where the folder still
        // exists. Folder 1 was opened and must stay open; folder 5 was not touched and must stay
        // closed.
        if (tree.tree()->treeController->getNode(folderKey(1)))
            QVERIFY(isExpanded(tree, folderKey(1)));
        if (tree.tree()->treeController->getNode(folderKey(5)))
            QVERIFY(!isExpanded(tree, folderKey(5)));
        // The controller marks its own selected node. It has to name the same node as the tree's
        // state, also when both have none.
        const auto selected = tree.tree()->treeController->selectedNode();
        QCOMPARE(text(selected ? std::optional(selected->key()) : std::nullopt), selectedAfter);
    }

    // One sequence on a single tree: each step starts from the shape the step before it left, so
    // the steps cannot be reordered. It starts as 1 > 2 > 3 with a second root folder 4, which
    // later serves as the target of a move.
    void nodeOperations() {
        ViewsFixture f;
        DocumentTreeUi& tree = f.loadTree({{1, 0, kTenant, 1, QStringLiteral("Akten")}, {2, 1}, {3, 2}, {4}});
        Watch<DocumentSelectedGroupKey> groupKey = f.scope.watch(documentSelectedGroupKeyProvider, kTenant);
        DocumentTreeController* controller = tree.tree()->treeController.get();
        // Counts announced model resets. It must exist before the first operation for the zero at
        // the end to cover all of them.
        QSignalSpy resets(controller, &SuperTreeviewControllerBase::aboutToReset);
        f.selectNode(tree, folderKey(3));
        QCOMPARE(groupKey->state()->nodeId, 3);
        // The root id is the topmost folder above the selection, here 3 > 2 > 1, and not the
        // tenant node.
        QCOMPARE(groupKey->state()->rootId, 1);

        // Opens folder 2 so that the check after the renaming can tell a kept state from a default
        // one.
        controller->toggleExpanded(folderKey(2));
        // Renaming another folder leaves the title; renaming the selected
        // one changes it and the key's.
        tree.updateFolderNode(folderOf({2, 1, kTenant, 1, QStringLiteral("Neu 2")}));
        QCOMPARE(tree.tree()->selectedNodeTitle, std::optional<QString>(QStringLiteral("Ordner 3")));
        QCOMPARE(controller->getNode(folderKey(2))->title(), QStringLiteral("Neu 2"));
        QVERIFY(controller->getNode(folderKey(2))->isExpanded()); // as the user left it
        tree.updateFolderNode(folderOf({3, 2, kTenant, 1, QStringLiteral("Protokolle")}));
        QCOMPARE(tree.tree()->selectedNodeTitle, std::optional<QString>(QStringLiteral("Protokolle")));
        QCOMPARE(groupKey->state()->title, QStringLiteral("Protokolle"));
        QVERIFY(controller->getNode(folderKey(3))->isSelected());

        // Added as the last child of its parent.
        tree.addFolderNode(folderOf({6, 1}));
        QCOMPARE(shapeOf(tree), "tenant:1[folder:1[folder:2[folder:3],folder:6],folder:4]");

        // Moving the selection's branch to another root changes its root folder.
        tree.moveFolderNode(folderOf({2, 1, kTenant, 1, QStringLiteral("Neu 2")}), 4);
        // Folder 3 moves along with its parent, so the selection now lies on 3 > 2 > 4 and its
        // root changes from 1 to 4. The folder passed in still names parent 1; the second argument
        // decides the target.
        QCOMPARE(shapeOf(tree), "tenant:1[folder:1[folder:6],folder:4[folder:2[folder:3]]]");
        QCOMPARE(groupKey->state()->rootId, 4);
        // Without a target the folder becomes a root folder, placed after the existing ones.
        tree.moveFolderNode(folderOf({6, 1}), std::nullopt);
        QCOMPARE(shapeOf(tree), "tenant:1[folder:1,folder:4[folder:2[folder:3]],folder:6]");
        QCOMPARE(controller->getNode(folderKey(6))->iconColor(), DocumentTreeviewMapper::blueGrey);

        // Deleting elsewhere keeps the selection and the chosen document.
        f.selectDocument(77, 3);
        tree.deleteFolderNode(folderOf({6}));
        QCOMPARE(text(selectedKeyOf(tree)), "folder:3");
        QVERIFY(f.selection().state());

        // Deleting a folder above the selection selects that folder's parent.
        tree.deleteFolderNode(folderOf({2, 4}));
        // Folder 3 went with folder 2. Because the selection was inside the deleted branch it
        // moves to 4, the parent of the deleted folder, and the chosen document is cleared.
        QCOMPARE(shapeOf(tree), "tenant:1[folder:1,folder:4]");
        QCOMPARE(text(selectedKeyOf(tree)), "folder:4");
        QCOMPARE(tree.tree()->selectedNodeTitle, std::optional<QString>(QStringLiteral("Ordner 4")));
        QCOMPARE(groupKey->state()->nodeId, 4);
        QVERIFY(!f.selection().state());
        QVERIFY(controller->getNode(folderKey(4))->isSelected());

        // A root folder's parent is the tenant node, which yields no key.
        tree.deleteFolderNode(folderOf({4}));
        QCOMPARE(text(selectedKeyOf(tree)), "tenant:1");
        QCOMPARE(tree.tree()->selectedRootFolderId, std::nullopt);
        QVERIFY(!groupKey->state());

        // The same controller throughout: no operation rebuilt the tree.
        QCOMPARE(tree.tree()->treeController.get(), controller);
        QCOMPARE(resets.size(), 0);
    }

    // A node operation must not be lost when a reload is already under way, even though the list
    // on its way still shows the old state.
    void nodeOperationWhileBuildWaits() {
        ViewsFixture f;
        DocumentTreeUi& tree = f.loadTree({{1}, {2, 1}, {3, 2}});
        f.selectNode(tree, folderKey(3));

        // The held reply keeps the build waiting until releaseHeld(), which gives the test time to
        // change the tree in between.
        f.serveFolders({{1}, {2, 1}, {3, 2}}, true);
        f.scope.existing(foldersByTenantProvider, kTenant)->reload();
        // Waits until the request has reached the gateway; before that there would be no reply to
        // release.
        QTRY_COMPARE(f.gateway.heldCount(), 1);
        QVERIFY(tree.state().isLoading());
        QVERIFY(tree.state().previousValue());

        // The server list still holds 3: the build keeps what the operation did.
        tree.deleteFolderNode(folderOf({3, 2}));
        QVERIFY(tree.state().isLoading());
        // While loading, the operations work on the previous tree. Deleting folder 3 there selects
        // its parent 2.
        QCOMPARE(text(tree.state().previousValue()->selectedKey()), "folder:2");
        f.gateway.releaseHeld();
        QTRY_VERIFY(tree.state().hasValue());
        QCOMPARE(text(selectedKeyOf(tree)), "folder:2");
        // Folder 3 is back because the served list has it, yet the selection stays on 2. The build
        // must take the selection as it is when it finishes; the one from its start would have
        // been folder 3.
        QCOMPARE(shapeOf(tree), "tenant:1[folder:1[folder:2[folder:3]]]");
    }

    void failedLoad() {
        ViewsFixture f;
        f.failFolders();
        DocumentTreeUi& tree = f.scope.read(documentTreeUiProvider, kTenant);
        QTRY_VERIFY(tree.state().hasError());
        // The message of the server's error envelope reaches the state unchanged.
        QCOMPARE(tree.state().errorMessage(), QStringLiteral("Kein Leserecht"));
        QVERIFY(!tree.tree());
        // Without a tree every operation does nothing.
        tree.addFolderNode(folderOf({1}));
        tree.deleteFolderNode(folderOf({1}));
        QVERIFY(!tree.tree());

        // A later failure keeps the tree it had for the operations.
        f.reloadFolders({{1}, {2, 1}});
        QVERIFY(tree.state().hasValue());
        f.failFolders();
        f.scope.existing(foldersByTenantProvider, kTenant)->reload();
        QTRY_VERIFY(tree.state().hasError());
        tree.addFolderNode(folderOf({3, 1}));
        // The state reports the error, but tree() still returns the last built tree, and the new
        // folder is added to it.
        QCOMPARE(shapeOf(tree), "tenant:1[folder:1[folder:2,folder:3]]");
    }

    void selectedGroupKey() {
        ViewsFixture f;
        DocumentTreeUi& tree = f.loadTree({{1}, {2, 1}, {3, 2}});
        Watch<DocumentSelectedGroupKey> key = f.scope.watch(documentSelectedGroupKeyProvider, kTenant);
        // Counts how often the key reports a change, to catch double or missing reports.
        QSignalSpy changes(key.get(), &StateHolder::changed);

        f.selectNode(tree, folderKey(3));
        QVERIFY(key->state());
        QCOMPARE(key->state()->tenantId, kTenant);
        QCOMPARE(key->state()->nodeId, 3);
        QCOMPARE(key->state()->rootId, 1);
        QCOMPARE(key->state()->title, QStringLiteral("Ordner 3"));
        QCOMPARE(key->state()->nodeType, ResultNodeType::folder);
        QVERIFY(key->state()->ids.isEmpty());
        f.selectNode(tree, tenantKey(1));
        QVERIFY(!key->state());
        // One change for selecting the folder and one for the tenant node, which empties the key.
        QCOMPARE(changes.size(), 2);
        // A new selection clears the chosen document.
        f.selectDocument(5, 3);
        f.selectNode(tree, folderKey(2));
        QVERIFY(!f.selection().state());
    }

    // A member left out of the argument keeps its old value, while one given as nullopt clears it.
    // Without this difference, changing the title alone would also wipe the ids.
    void copyWithTellsLeftOutFromCleared() {
        const DocumentTreeUiState state{.treeController = {},
                                        .selectedNodeId = 3,
                                        .selectedRootFolderId = 1,
                                        .selectedNodeTitle = QStringLiteral("A"),
                                        .selectedNodeType = DocumentTreeNodeType::folder};
        const DocumentTreeUiState kept = state.copyWith({.title = QStringLiteral("B")});
        QCOMPARE(kept.selectedNodeId, std::optional<int>(3));
        QCOMPARE(kept.selectedRootFolderId, std::optional<int>(1));
        QCOMPARE(kept.selectedNodeTitle, std::optional<QString>(QStringLiteral("B")));
        const DocumentTreeUiState cleared = state.copyWith({.selectedRootFolderId = std::nullopt});
        QCOMPARE(cleared.selectedRootFolderId, std::nullopt);
        QCOMPARE(cleared.selectedNodeId, std::optional<int>(3));
        QCOMPARE(cleared.selectedNodeType, std::optional(DocumentTreeNodeType::folder));
    }
};

ORV_TEST_GUILESS_MAIN(TestDocumentTreeUi)

} // namespace tst_document_tree_ui

#include "tst_document_tree_ui.moc"

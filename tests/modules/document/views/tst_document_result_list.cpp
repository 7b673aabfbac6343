/*
 * Follows a folder's documents from the served stream through the result list to the selection,
 * the current document and the rules that enable actions. Tests script folders and documents
 * first, then watch providers, because watching a list is what starts its load. Selecting,
 * removing and refreshing afterwards drive the same scope, and the tests compare the states that
 * depend on each other. Checks without a wait are intended: they demand that the state has changed
 * by the time the call returns, while QTRY checks let the event loop deliver a reply.
 */
#include <QtTest>

#include "modules/document/models/result_document_model.h"
#include "modules/document/state/action_availability/document_action_availability.h"
#include "modules/document/state/result_list/document_result_list.h"
#include "modules/document/state/result_list/document_tree_selection.h"
#include "support/test_main.h"
#include "views_fixture.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_document_result_list {

namespace {

// Needs a list that has loaded. The cast is to a reference, so an entry of another type throws
// std::bad_cast instead of being skipped.
QList<int> idsOf(const DocumentResultList& list) {
    QList<int> ids;
    for (const ResultEntry& entry : list.state().value().results)
        ids.append(dynamic_cast<const ResultDocumentModel&>(*entry).model().id);
    return ids;
}

// Builds the key of a result view. The fixtures' own ::orv::test::folderKey makes the key of a
// tree node, which is why calls for a node spell out the namespace in this file.
ResultViewKey folderKey(int folderId, const QString& title = {}) {
    return ResultViewKey::fromDrawer({}, title, folderId, ResultNodeType::folder, 1, kTenant);
}

// A tree of two writable folders 1 and 2, a read-only folder 3, and folder
// 1 selected; documents of a folder load when its list is first watched.
struct ListFixture : ViewsFixture {
    // Folders 1 and 2 rely on the defaults; folder 3 spells its fields out, and its trailing 0 is
    // what the read-only row of the availability test depends on.
    ListFixture() : tree(loadTree({{1}, {2}, {3, 0, kTenant, 0}})) {}

    Watch<DocumentResultList> watchList(int folderId, const QList<int>& served) {
        // The documents must be in place before the watch below, which sends the query at once.
        serveDocuments(folderId, served);
        Watch<DocumentResultList> list = scope.watch(documentResultListProvider, folderKey(folderId));
        // QVERIFY cannot be used in a function that returns a value, so a load that never ends
        // stops the program here.
        if (!QTest::qWaitFor([&] { return !list->state().isLoading(); }))
            qFatal("the documents never loaded");
        return list;
    }

    void refresh(int folderId) {
        // Refreshes the documents underneath, not the result list, so the tests see whether the
        // list follows its source. The folder must have been watched before, as existing() does
        // not create the holder.
        scope.existing(documentsByFolderProvider, DocumentsByFolderKey{folderId, kTenant})->refresh();
    }

    DocumentTreeUi& tree;
};

} // namespace

class TestDocumentResultList : public QObject {
    Q_OBJECT

private slots:
    void nonFolderKeyAsksNobody() {
        ViewsFixture f;
        // Id 4 belongs to a group header here, so it must not be used as a folder id for a query.
        const ResultViewKey key = ResultViewKey::fromDrawer({}, QStringLiteral("Gruppe"), 4,
                                                            ResultNodeType::groupHeader, 0, kTenant);
        Watch<DocumentResultList> list = f.scope.watch(documentResultListProvider, key);
        // Checked without waiting: with nothing to load, the value must be there as soon as the
        // list is watched.
        QVERIFY(list->state().hasValue());
        QVERIFY(list->state().value().results.isEmpty());
        QCOMPARE(list->state().value().headerTitle, QStringLiteral("Gruppe"));
        QCOMPARE(list->state().value().activeNodeId, 4);
        QVERIFY(list->state().value().hasLoadedOnce);
        QCOMPARE(f.requestsOf(communicator::DOC_QUERY_STREAM_DOCUMENTS_BY_FOLDER).size(), std::size_t(0));
    }

    void keysOfOneFolderShareAList() {
        ViewsFixture f;
        f.serveDocuments(7, {1, 2});
        Watch<DocumentResultList> a =
            f.scope.watch(documentResultListProvider, folderKey(7, QStringLiteral("Alt")));
        Watch<DocumentResultList> b =
            f.scope.watch(documentResultListProvider, folderKey(7, QStringLiteral("Neu")));
        // The title does not take part in comparing keys, so both watches hold the same list. Its
        // header stays "Alt", the title of the key that created it, and the folder is queried
        // once.
        QCOMPARE(a.get(), b.get());
        QTRY_VERIFY(a->state().hasValue());
        QCOMPARE(idsOf(*a), (QList<int>{1, 2}));
        QCOMPARE(a->state().value().headerTitle, QStringLiteral("Alt"));
        QCOMPARE(a->state().value().resultNodeType, ResultNodeType::folder);
        QCOMPARE(a->state().value().activeNodeId, 7);
        QCOMPARE(f.requestsOf(communicator::DOC_QUERY_STREAM_DOCUMENTS_BY_FOLDER).size(), std::size_t(1));
    }

    void removeSelectsTheFirstRemaining_data() {
        QTest::addColumn<QList<int>>("served");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QList<int>>("left");
        QTest::addColumn<int>("selected"); // 0: none

        // Removing 3 from 1, 2, 3 selects 1. Selecting the neighbour would give 2, so this row
        // tells the two rules apart.
        QTest::newRow("the first of the rest, not the neighbour")
            << QList<int>{1, 2, 3} << 3 << QList<int>{1, 2} << 1;
        QTest::newRow("the first removed") << QList<int>{1, 2, 3} << 1 << QList<int>{2, 3} << 2;
        QTest::newRow("the last one") << QList<int>{4} << 4 << QList<int>{} << 0;
    }
    void removeSelectsTheFirstRemaining() {
        QFETCH(QList<int>, served);
        QFETCH(int, removed);
        QFETCH(QList<int>, left);
        QFETCH(int, selected);

        ListFixture f;
        Watch<DocumentResultList> list = f.watchList(1, served);
        // The document has to be the selected one before it is removed, as moving the selection on
        // is what is being tested.
        f.selectDocument(removed, 1);
        list->removeDocumentAndSelectNext(removed);
        QCOMPARE(idsOf(*list), left);
        // A missing selection is turned into 0 for the comparison, which works because no served
        // document has the id 0.
        QCOMPARE(f.selection().state() ? f.selection().state()->id : 0, selected);
        // Still the one query from the first load: removal changes the list in place and asks the
        // server for nothing.
        QCOMPARE(f.requestsOf(communicator::DOC_QUERY_STREAM_DOCUMENTS_BY_FOLDER).size(), std::size_t(1));
    }

    void reloadRepairsTheSelection_data() {
        QTest::addColumn<int>("reloadedFolder");
        QTest::addColumn<int>("selectedBefore");  // 0: none
        QTest::addColumn<QList<int>>("reloaded"); // empty with failed: the reload fails
        QTest::addColumn<bool>("failed");
        QTest::addColumn<int>("selectedAfter");

        QTest::newRow("still there") << 1 << 12 << QList<int>{11, 12} << false << 12;
        // Document 12 has gone and the reload serves 13 before 11, so 13 is selected: the order of
        // the new list decides, not that 11 was there before.
        QTest::newRow("gone: the first of the list") << 1 << 12 << QList<int>{13, 11} << false << 13;
        QTest::newRow("gone and the folder empty") << 1 << 12 << QList<int>{} << false << 0;
        QTest::newRow("nothing selected stays so") << 1 << 0 << QList<int>{13} << false << 0;
        QTest::newRow("a failed reload leaves it") << 1 << 12 << QList<int>{} << true << 12;
        QTest::newRow("another folder's reload leaves it") << 2 << 12 << QList<int>{21} << false << 12;
    }
    void reloadRepairsTheSelection() {
        QFETCH(int, reloadedFolder);
        QFETCH(int, selectedBefore);
        QFETCH(QList<int>, reloaded);
        QFETCH(bool, failed);
        QFETCH(int, selectedAfter);

        ListFixture f;
        Watch<DocumentResultList> list = f.watchList(1, {11, 12});
        // Both lists are watched in every row, so the reload of folder 2 meets a live list that
        // could wrongly touch a selection belonging to folder 1.
        Watch<DocumentResultList> other = f.watchList(2, {21, 22});
        if (selectedBefore)
            f.selectDocument(selectedBefore, 1);

        DocumentResultList& reloadedList = reloadedFolder == 1 ? *list : *other;
        QSignalSpy changes(&reloadedList, &StateHolder::changed);
        if (failed)
            f.failDocuments();
        else
            f.serveDocuments(reloadedFolder, reloaded);
        f.refresh(reloadedFolder);
        // Makes sure that the reload has really begun. Without this, the wait on the next line
        // could pass at once on the old, already loaded state.
        QVERIFY(reloadedList.state().isLoading());
        QTRY_VERIFY(!reloadedList.state().isLoading());
        QCOMPARE(reloadedList.state().hasError(), failed);
        // Skipped for a failed reload, where the rows have no list to compare.
        if (!failed)
            QCOMPARE(idsOf(reloadedList), reloaded);
        QCOMPARE(f.selection().state() ? f.selection().state()->id : 0, selectedAfter);
    }

    void hasResultsAndCurrentDocument() {
        ListFixture f;
        f.serveDocuments(1, {11, 12});
        Watch<DocumentResultListHasResults> has =
            f.scope.watch(documentResultListHasResultsProvider, kTenant);
        Watch<CurrentDocument> current = f.scope.watch(currentDocumentProvider, DocumentKey{12, kTenant});
        QVERIFY(!has->state()); // loading
        QVERIFY(!current->state());
        QTRY_VERIFY(has->state());
        // No further wait is needed: both providers draw on the same load, so once there are
        // results, document 12 must be found as well.
        QVERIFY(current->state());
        QCOMPARE(current->state()->name, std::optional<QString>(QStringLiteral("Dokument 12")));

        f.failDocuments();
        f.refresh(1);
        // Must be false while the reload runs and again after it has failed; the documents of the
        // earlier load no longer count.
        QVERIFY(!has->state());
        QTRY_VERIFY(f.scope.existing(documentsByFolderProvider, DocumentsByFolderKey{1, kTenant})
                        ->state()
                        .hasError());
        QVERIFY(!has->state());
        QVERIFY(!current->state());

        // Another folder: its own list, without document 12.
        f.serveDocuments(2, {});
        f.selectNode(f.tree, ::orv::test::folderKey(2));
        QVERIFY(!current->state());
        // Two waits, because existing() gives nothing until the folder's documents have been asked
        // for, and its state can be read only after that.
        QTRY_VERIFY(f.scope.existing(documentsByFolderProvider, DocumentsByFolderKey{2, kTenant}));
        QTRY_VERIFY(!f.scope.existing(documentsByFolderProvider, DocumentsByFolderKey{2, kTenant})
                         ->state()
                         .isLoading());
        // Folder 2 has loaded by now but is empty, so the answer is false because of the missing
        // documents and not because of a load still running.
        QVERIFY(!has->state());
        // The tenant node: no folder, no list.
        f.selectNode(f.tree, tenantKey(kTenant));
        QVERIFY(!has->state());
        QVERIFY(!current->state());
    }

    // Columns in the order of the providers below.
    void availability_data() {
        QTest::addColumn<QString>("node");
        QTest::addColumn<int>("row");      // document selected in the list, 0: none
        QTest::addColumn<QString>("then"); // another folder selected after the row
        QTest::addColumn<QList<bool>>("expected");

        // add document, open, rename, delete, copy document, add, rename, delete folder
        QTest::newRow("tenant node") << "tenant" << 0 << ""
                                     << QList<bool>{false, false, false, false, false, true, false, false};
        QTest::newRow("folder without row")
            << "1" << 0 << "" << QList<bool>{true, false, false, false, false, true, true, true};
        QTest::newRow("row selected")
            << "1" << 11 << "" << QList<bool>{true, true, true, true, true, true, true, true};
        QTest::newRow("another folder clears the row")
            << "1" << 11 << "2" << QList<bool>{true, false, false, false, false, true, true, true};
        // Opening needs only a selected row, so it stays possible here, while copying and
        // everything else that writes is off.
        QTest::newRow("read-only folder with a row")
            << "3" << 31 << "" << QList<bool>{false, true, false, false, false, false, false, false};
    }
    void availability() {
        QFETCH(QString, node);
        QFETCH(int, row);
        QFETCH(QString, then);
        QFETCH(QList<bool>, expected);

        ListFixture f;
        // The order is part of the test: position n here is compared with position n of the
        // expected list. A new provider has to be added in the same place in both.
        const Family<ActionAvailability, int>* families[] = {
            &canAddDocumentProvider,    &canOpenDocumentProvider, &canRenameDocumentProvider,
            &canDeleteDocumentProvider, &canCopyDocumentProvider, &canAddFolderProvider,
            &canRenameFolderProvider,   &canDeleteFolderProvider};
        // Keeps the watches alive while the selection changes, so the rules have to update
        // themselves instead of being computed afresh at the end.
        std::vector<Watch<ActionAvailability>> rules;
        for (const auto* family : families)
            rules.push_back(f.scope.watch(*family, kTenant));
        // Before anything is chosen: folder 1 selected by the first build.
        QCOMPARE(rules[0]->state(), true);
        QCOMPARE(rules[1]->state(), false);

        // The text is checked before the conversion because toInt() would turn "tenant" into 0.
        f.selectNode(f.tree, node == QLatin1String("tenant") ? tenantKey(kTenant)
                                                             : ::orv::test::folderKey(node.toInt()));
        if (row)
            f.selectDocument(row, node.toInt());
        // Comes after the row has been selected; the other way round there would be no row for the
        // change of folder to clear.
        if (!then.isEmpty())
            f.selectNode(f.tree, ::orv::test::folderKey(then.toInt()));
        QList<bool> got;
        for (const auto& rule : rules)
            got.append(rule->state());
        QCOMPARE(got, expected);
    }

    void availabilityBeforeTheFirstTree() {
        // Uses the plain fixture, since ListFixture loads its tree on construction and would leave
        // no moment before the first tree.
        ViewsFixture f;
        f.serveFolders({{1}}, true);
        Watch<ActionAvailability> addFolder = f.scope.watch(canAddFolderProvider, kTenant);
        Watch<ActionAvailability> addDocument = f.scope.watch(canAddDocumentProvider, kTenant);
        QVERIFY(!addFolder->state());
        QVERIFY(!addDocument->state());
        // Waits until the folder reply is actually being held; releasing earlier would let go of
        // nothing and the reply would stay held.
        QTRY_COMPARE(f.gateway.heldCount(), 1);
        f.gateway.releaseHeld();
        QTRY_VERIFY(addFolder->state());
        // Once the tree is there, folder 1 is selected by the first build, so documents can be
        // added without any click.
        QVERIFY(addDocument->state());
    }
};

ORV_TEST_GUILESS_MAIN(TestDocumentResultList)

} // namespace tst_document_result_list

#include "tst_document_result_list.moc"

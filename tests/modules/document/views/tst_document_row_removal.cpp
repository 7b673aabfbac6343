#include <QtTest>

#include "modules/document/models/result_document_model.h"
#include "modules/document/services/actions/document_actions_settings.h"
#include "modules/document/services/actions/document_row_removal.h"
#include "modules/document/state/result_list/document_result_list.h"
#include "modules/document/state/result_list/document_tree_selection.h"
#include "support/test_main.h"
#include "views_fixture.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_document_row_removal {

namespace {

QList<int> idsOf(const DocumentResultList& list) {
    QList<int> ids;
    for (const ResultEntry& entry : list.state().value().results)
        ids.append(dynamic_cast<const ResultDocumentModel&>(*entry).model().id);
    return ids;
}

} // namespace

// The way the document operations take a deleted document out of the
// result list, as the views library installs it.
class TestDocumentRowRemoval : public QObject {
    Q_OBJECT

private slots:
    // Only the list of the shown folder loses the row; the next document
    // is selected.
    void removesFromTheShownFolderOnly() {
        ViewsFixture f;
        installDocumentRowRemoval(f.scope);
        DocumentTreeUi& tree = f.loadTree({{1}, {2}});
        f.selectNode(tree, folderKey(1));
        Watch<DocumentSelectedGroupKey> group = f.scope.watch(documentSelectedGroupKeyProvider, kTenant);
        QVERIFY(group->state());
        f.serveDocuments(1, {5, 6, 7});
        Watch<DocumentResultList> list = f.scope.watch(documentResultListProvider, *group->state());
        QTRY_VERIFY(list->state().hasValue() && !list->state().isLoading());
        QCOMPARE(idsOf(*list), (QList<int>{5, 6, 7}));
        f.selectDocument(6, 1);

        const DocumentViewHooks& hooks = f.scope.read(documentViewHooksProvider);
        QVERIFY(hooks.removeDocumentRow);
        hooks.removeDocumentRow(kTenant, 2, 5); // another folder: left alone
        QCOMPARE(idsOf(*list), (QList<int>{5, 6, 7}));
        hooks.removeDocumentRow(kTenant, 1, 6);
        QCOMPARE(idsOf(*list), (QList<int>{5, 7}));
        QCOMPARE(f.selection().state() ? f.selection().state()->id : 0, 5);
    }
};

ORV_TEST_MAIN(TestDocumentRowRemoval)

} // namespace tst_document_row_removal

#include "tst_document_row_removal.moc"

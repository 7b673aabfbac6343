/*
 * Drives the documents tab in a phone-sized window, from records seeded in the store to the pages
 * pushed on the router. Narrow starts the sample program as a mobile device with two folders and
 * two documents added; its open() signs in and goes to the tab, and has to succeed before the
 * other interface helpers are used. The tests act through mouse events, buttons or the drawer's
 * coordinator and compare the screen with the router, the recorded requests and the stored
 * records. Loading is asynchronous, so the helpers poll before they read a result.
 */
#include <QtTest>

#include <QCheckBox>
#include <QTemporaryDir>
#include <QToolButton>

#include "core/l10n/app_locale.h"
#include "core/theme/device_type.h"
#include "core/time/app_time.h"
#include "core/widgets/elided_label.h"
#include "features/search/presentation/search_result/inside_result_view.h"
#include "features/search/presentation/search_result/result_list_model.h"
#include "modules/document/document_routes.h"
#include "modules/document/models/result_document_model.h"
#include "modules/document/presentation/drawer/document_drawer.h"
#include "modules/document/presentation/drawer/document_drawer_coordinator.h"
#include "modules/document/presentation/drawer/document_tree_view.h"
#include "modules/document/presentation/result_list/document_result_view.h"
#include "modules/document/presentation/rights_dialogs/folder_pages_mobile.h"
#include "modules/document/presentation/rights_dialogs/folder_rights_grids.h"
#include "modules/document/presentation/rights_dialogs/tenant_shared_dialog.h"
#include "modules/document/services/rights/folder_rights_rules.h"
#include "modules/document/state/document_providers.h"
#include "modules/document/state/tree/document_result_list_selection.h"
#include "modules/document/state/tree/document_tree_ui.h"
#include "shared/controls/context_menu/widgets/super_context_menu_popup.h"
#include "shared/controls/data_grid/super_data_grid_model.h"
#include "shared/controls/data_grid/widgets/super_data_grid.h"
#include "shared/dialogs/widgets/app_dialog.h"
#include "shared/layout/widgets/narrow_fallback_page.h"
#include "support/open_dialogs.h"
#include "support/sample_documents.h"
#include "support/sample_life.h"
#include "support/screenshot.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_documents_narrow {

namespace {

// St. Anna, the sample user's first parish.
constexpr int kTenant = 1;
// In milliseconds, an upper limit for a poll and not a fixed delay: qWaitFor returns as soon as
// its condition holds.
constexpr int kWait = 30000;
const QSize kPhone{420, 800};
// A root folder the sample user administers, a subfolder of it in which
// he may only write, and in the root a document without extension but
// with a type beside document 15, a PDF.
constexpr int kRoot = 9101;
constexpr int kWriteOnly = 9102;
// A new record, while document 15 is taken over from the sample data if it is there.
constexpr int kTyped = 9201;
constexpr int kPdf = 15;

using Key = SuperNodeKey<DocumentTreeNodeType>;

// The sample program on a phone, with the documents' files on a REST
// server of the test.
struct Narrow {
    // Must stay declared before f: members are built in the order of declaration, and the set-up
    // lambda given to f already uses transfers.
    SampleDocumentFiles transfers;
    // The program's clock is fixed at 16 December 2026, 10:00, so that what is shown does not
    // depend on the day of the run.
    SampleLife f{AppTime::dateTime(2026, 12, 16, 10, 0), [this](AppScope& scope) {
                     scope.overrideWith(deviceTypeProvider, [](AppScope&) {
                         return std::make_unique<DeviceType>(DeviceType::mobile);
                     });
                     transfers.route(scope);
                 }};

    Narrow() {
        // Comes after both members are built, since it needs the file server that f holds.
        transfers.serve(f.files);
        f.store.withRecords([](devserver::Records& records) {
            const auto folder = [&](int id, const char* name, int parent, int right) {
                document::ProtoDocumentFolder record;
                record.set_id(id);
                record.set_name(name);
                // A root folder has no parent field at all, so 0 leaves it unset instead of
                // writing a 0.
                if (parent)
                    record.set_parent_id(parent);
                record.set_tenant_id(kTenant);
                record.set_right(right);
                records.put(kTenant, "folder", id, wire::pack(record));
            };
            // The last argument is the user's right: 2 lets him administer the folder, 1 lets him
            // write. The test of the rights page depends on this difference.
            folder(kRoot, "Pfarrarchiv", 0, 2);
            folder(kWriteOnly, "Chronik", kRoot, 1);
            document::ProtoDocument typed;
            typed.set_id(kTyped);
            typed.set_name("Rundschreiben");
            // Only the type is set and no ending, so that the route has to fall back on "brief".
            typed.set_type("brief");
            typed.set_folder_id(kRoot);
            typed.set_document_tenant_id(kTenant);
            records.put(kTenant, devserver::FileTransfers::documentKind, kTyped, wire::pack(typed));
            // Document 15, a PDF, filed there as well.
            document::ProtoDocument pdf =
                records.get<document::ProtoDocument>(kTenant, devserver::FileTransfers::documentKind, kPdf)
                    .value_or(document::ProtoDocument());
            pdf.set_id(kPdf);
            pdf.set_name("Jahresbericht");
            pdf.set_ending("pdf");
            pdf.set_folder_id(kRoot);
            pdf.set_document_tenant_id(kTenant);
            records.put(kTenant, devserver::FileTransfers::documentKind, kPdf, wire::pack(pdf));
        });
    }

    AppRouter& router() { return f.app.router(); }
    AppScope& scope() { return f.app.scope(); }
    QString route() { return router().current() ? router().current()->route.name : QString(); }

    bool open() {
        // The size is set before signing in, so the interface is laid out for the phone from the
        // start.
        f.app.window.resize(kPhone);
        if (!f.signIn(true))
            return false;
        router().go(QStringLiteral("/documents"));
        // The location alone is not enough, because the page may appear later than the route
        // changes.
        return QTest::qWaitFor([&] { return f.app.location() == "/documents" && page(); }, kWait);
    }
    NarrowFallbackPage* page() {
        return f.onScreen<NarrowFallbackPage>(QStringLiteral("narrowFallbackPage"));
    }

    // Waits until the tree has a value and is not loading, as a state that is being reloaded could
    // still show the previous value. Ends the run if the tree never gets there, so callers need
    // not check.
    DocumentTreeUi& tree() {
        DocumentTreeUi& t = scope().read(documentTreeUiProvider, kTenant);
        if (!QTest::qWaitFor([&] { return !t.state().isLoading() && t.state().hasValue(); }, kWait))
            qFatal("the tree was not built");
        return t;
    }
    // Returns a copy, so the node stays usable if the tree is rebuilt. The key must exist, as the
    // lookup is dereferenced unchecked.
    DocumentTreeNode node(const Key& key) { return *tree().tree()->treeController->getNode(key); }
    static Key folderKey(int id) { return {id, DocumentTreeNodeType::folder}; }
    void selectFolder(int folderId) {
        DocumentTreeController& controller = *tree().tree()->treeController;
        // Two steps are needed: the controller marks the node in the tree, and the tree state is
        // then told the selected node, which the result list follows.
        controller.selectNode(folderKey(folderId));
        tree().setSelectedNode(*controller.getNode(folderKey(folderId)));
    }

    // The drawer of the documents tab, slid in.
    DocumentDrawer* openDrawer() {
        NarrowFallbackPage* p = page();
        if (!p || !p->drawerButton())
            return nullptr;
        // The button is clicked only while the drawer is closed, so calling this with an open
        // drawer leaves it open.
        if (!p->isDrawerOpen())
            QTest::mouseClick(p->drawerButton(), Qt::LeftButton);
        // Looked up once. If the panel holds no drawer, the wait below runs to its limit and the
        // method returns null.
        auto* drawer = p->drawerPanel()->findChild<DocumentDrawer*>();
        const bool shown = QTest::qWaitFor(
            [&] {
                return drawer && drawer->isVisible() && drawer->treeView() && drawer->treeView()->isVisible();
            },
            kWait);
        return shown ? drawer : nullptr;
    }

    // The drawer's coordinator as the drawer makes it, on the layout of
    // the scope.
    DocumentDrawerCoordinator coordinator(DocumentDrawer* drawer) {
        // The tests use the result as a temporary that is gone at the end of the statement, while
        // the page it pushed stays. The callback passed along therefore runs after the coordinator
        // has been destroyed.
        return DocumentDrawerCoordinator(scope(), drawer, kTenant,
                                         isDesktopLayout(scope().read(deviceTypeProvider)));
    }

    // The labels of the node menu the drawer's tree opens on key.
    QStringList menuOn(DocumentDrawer* drawer, const Key& key) {
        DocumentTreeView* view = drawer->treeView();
        QRect tile;
        if (!QTest::qWaitFor(
                [&] {
                    // Worked out anew at each poll, as rows move while the tree is laid out; an
                    // empty tile means the row cannot be clicked yet.
                    tile = view->tileOf(view->treeModel()->indexOf(key.raw())).tile;
                    return !tile.isEmpty();
                },
                kWait))
            return {u"no row"_qs};
        // The tree may open its menu on the press or on the release, so both are sent to the same
        // point.
        QTest::mousePress(view->viewport(), Qt::RightButton, {}, tile.center());
        QTest::mouseRelease(view->viewport(), Qt::RightButton, {}, tile.center());
        // Failures come back as a one-entry list such as "no menu", so a comparison in the test
        // prints the reason instead of an empty list.
        if (!QTest::qWaitFor([&] { return view->contextMenu() != nullptr; }, kWait))
            return {u"no menu"_qs};
        auto* popup = qobject_cast<SuperContextMenuPopup*>(view->contextMenu());
        QStringList labels;
        for (SuperContextMenuEntry* entry : popup->entries())
            labels.append(entry->look().label);
        popup->close();
        return labels;
    }

    DocumentResultView* resultView() { return f.onScreen<DocumentResultView>(); }
    // Waits until the view shows its list and the document has a row in it, and returns null on
    // timeout. The checks in the poll come before rowOf for a reason: rowOf dereferences both
    // views unchecked.
    InsideResultView* listWith(int documentId) {
        InsideResultView* shown = nullptr;
        const bool ready = QTest::qWaitFor(
            [&] {
                DocumentResultView* v = resultView();
                if (!v || v->showing() != DocumentResultView::Showing::list || !v->resultView())
                    return false;
                shown = v->resultView();
                return !rowOf(documentId).isEmpty();
            },
            kWait);
        return ready ? shown : nullptr;
    }
    // An empty rectangle means the document is not in the list. Entries of other kinds are skipped
    // by the cast, and the view must already show a list.
    QRect rowOf(int documentId) {
        InsideResultView* list = resultView()->resultView();
        for (const ResultEntry& e : list->model()->entries())
            if (const auto* d = dynamic_cast<const ResultDocumentModel*>(e.get());
                d && d->model().id == documentId)
                return list->rowRect(e->key());
        return {};
    }
    void tap(int documentId) {
        InsideResultView* list = listWith(documentId);
        // QVERIFY leaves only this helper when it fails: the test is marked as failed, but the
        // calling code carries on.
        QVERIFY(list);
        QTest::mouseClick(list->list()->viewport(), Qt::LeftButton, {}, rowOf(documentId).center());
    }

    QList<AppDialog*> questions() { return openDialogs(&f.app.window); }
    // Waits for exactly one open dialog and presses the button with exactly this text. Returns
    // false if no such dialog comes up or it has no such button, so callers wrap it in QVERIFY.
    bool answer(const QString& text) {
        if (!QTest::qWaitFor([&] { return questions().size() == 1; }, kWait))
            return false;
        for (QAbstractButton* b : questions().first()->actions())
            if (b->text() == text) {
                // The method returns right after the click, because the click may close the dialog
                // that owns these buttons.
                b->click();
                return true;
            }
        return false;
    }
    size_t requestsOf(int action) {
        size_t n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const RecordedRequest& r : f.app.life.gateway.requests())
            n += r.action() == action;
        return n;
    }
    // The level the store keeps for a user on a folder; -1 without entry.
    int storedRight(int folderId, int userId) {
        return f.store.withRecords([&](devserver::Records& records) {
            for (const auto& [id, any] : records.all(kTenant, "folderUserRight")) {
                document::ProtoFolderUserRight row;
                if (any.UnpackTo(&row) && row.folder_id() == folderId && row.user_id() == userId)
                    return row.right();
            }
            return -1;
        });
    }
};

// Finds the first row in which some cell shows exactly this text, or gives -1. The tests poll it
// to learn when the grid has been filled.
int gridRowOf(SuperDataGrid* grid, const QString& text) {
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        for (int column = 0; column < grid->model()->columnCount(); ++column)
            if (grid->model()->index(row, column).data().toString() == text)
                return row;
    return -1;
}

// The row must exist: with the -1 of gridRowOf there is no valid cell and the click would go
// astray. The column is given by name, so its position in the grid may change.
void clickCell(SuperDataGrid* grid, int row, const QString& column) {
    const QModelIndex cell = grid->model()->index(row, grid->gridModel()->columnIndex(column));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
}

} // namespace

// Each test builds its own Narrow, so records, routes and open pages do not carry over from one to
// the next; the temporary home directory is what they share.
class DocumentsNarrowTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;

private slots:
    void initTestCase() {
        // Qt Test runs initTestCase before the tests, so the paths are redirected before a program
        // starts and the user's own data and cache directories stay untouched.
        qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("data")).toLocal8Bit());
        qputenv("XDG_CACHE_HOME", m_home.filePath(QStringLiteral("cache")).toLocal8Bit());
    }

    // The tab: a bar with the module's title, the drawer behind its menu
    // button, the result view as the page.
    void theTabIsTheNarrowPage() {
        Narrow n;
        QVERIFY(n.open());
        NarrowFallbackPage* page = n.page();
        QCOMPARE(page->titleLabel()->text(), QStringLiteral("Dokumente"));
        QVERIFY(n.resultView());
        QVERIFY(page->body()->isAncestorOf(n.resultView()));
        QVERIFY(!page->drawerPanel()->isVisible());
        DocumentDrawer* drawer = n.openDrawer();
        QVERIFY(drawer);
        QVERIFY(page->drawerPanel()->isAncestorOf(drawer));
        QVERIFY(page->isDrawerOpen());
        // The panel slides in, so its position is polled until it rests at the left edge; the
        // screenshot below would otherwise catch it halfway.
        QTRY_COMPARE(page->drawerPanel()->x(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(drawer->treeView()->isVisible(), kWait);
        keepScreenshot(n.f.app.window.grab().toImage(), QStringLiteral("narrow_documents_drawer.png"));

        // The title follows the language.
        n.scope().read(appLocaleProvider).set(AppLanguage::it);
        // The page object is the one from the start of the test, so the title has to change in
        // place, without the tab being opened again.
        QTRY_COMPARE(page->titleLabel()->text(), QStringLiteral("Documenti"));
    }

    // Shares, permissions and templates are not offered; a tenant still
    // gets its new folder.
    void theTreeMenuLeavesTheFolderScreensOut() {
        Narrow n;
        QVERIFY(n.open());
        DocumentDrawer* drawer = n.openDrawer();
        QVERIFY(drawer);
        const QStringList onRoot = n.menuOn(drawer, Narrow::folderKey(kRoot));
        QVERIFY2(onRoot.contains(u"Umbenennen"_qs), qPrintable(onRoot.join(',')));
        for (const QString& absent : {u"Freigaben"_qs, u"Berechtigungen"_qs, u"Vorlagen verwalten"_qs})
            QVERIFY2(!onRoot.contains(absent), qPrintable(absent));
        // Compared as a whole list, so an additional entry on the tenant fails the test too, not
        // just a missing one.
        QCOMPARE(n.menuOn(drawer, {kTenant, DocumentTreeNodeType::tenant}), QStringList{u"Neuer Ordner"_qs});
    }

    // The shares of a root folder: a page of their own over the tab, whose
    // ticks are saved at once; the call ends when the page is left.
    void sharesArePushedAsAPage() {
        Narrow n;
        QVERIFY(n.open());
        DocumentDrawer* drawer = n.openDrawer();
        QVERIFY(drawer);
        bool closed = false;
        // The callback sets a local flag, by which the test can tell when the call is regarded as
        // finished: not when the page opens but when it is left.
        n.coordinator(drawer).openTenantSharing(n.node(Narrow::folderKey(kRoot)), [&] { closed = true; });
        QTRY_COMPARE(n.route(), QString(kDocumentsFolderSharesRoute));
        // The depth counts pages on top of the tab: 0 on the tab itself, 1 with the shares page
        // above it.
        QCOMPARE(n.router().depth(), 1);
        auto* page = n.f.onScreen<NarrowFallbackPage>(QStringLiteral("tenantSharedPage"));
        QVERIFY(page);
        QCOMPARE(page->titleLabel()->text(),
                 QStringLiteral("Zugriffsberechtigte Kirchgemeinden: Pfarrarchiv"));
        auto* content = page->findChild<TenantSharedContent*>();
        // The boxes appear after the tenants have been loaded, so the box is awaited before its
        // pointer is taken.
        QTRY_VERIFY_WITH_TIMEOUT(content->box(2), kWait);
        QCheckBox* box = content->box(2);
        // The click goes to the middle of the box, which needs a laid-out, non-empty rectangle.
        QTRY_VERIFY(box->isVisible() && !box->rect().isEmpty());
        QVERIFY(!box->isChecked());
        QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
        QVERIFY(box->isChecked());
        // One tick makes one command, with no save button in between; a second command would keep
        // the count from matching.
        QTRY_COMPARE_WITH_TIMEOUT(n.requestsOf(communicator::DOC_COMMAND_SHARED_ROOT_FOLDER_TENANT_OPTION),
                                  size_t(1), kWait);
        const auto& shares = n.scope().read(tenantSharesByRootFolderProvider, RootFolderKey{kRoot, kTenant});
        // The tick in the box proves little by itself, as it changes with the click. The state is
        // therefore read once it has settled, and then the box again, to see that no reload has
        // taken the tick back.
        QTRY_VERIFY_WITH_TIMEOUT(shares.state().hasValue() && !shares.state().isLoading(), kWait);
        QVERIFY(shares.state().value().first().shared);
        QVERIFY(content->box(2)->isChecked());
        keepScreenshot(n.f.app.window.grab().toImage(), QStringLiteral("narrow_documents_shares.png"));
        QVERIFY(!closed);

        QTest::mouseClick(page->backButton(), Qt::LeftButton);
        // Leaving the page ends the call, and the tab below is shown at its old location.
        QTRY_VERIFY(closed);
        QCOMPARE(n.router().depth(), 0);
        QCOMPARE(n.f.app.location(), QStringLiteral("/documents"));
    }

    // The rights only for an administered folder: a page of their own that
    // saves like the dialog and, left with changes, asks once.
    void rightsArePushedAsAGuardedPage() {
        Narrow n;
        QVERIFY(n.open());
        DocumentDrawer* drawer = n.openDrawer();
        QVERIFY(drawer);
        bool closed = false;
        // Write access is not enough: no page is pushed, and the callback has already run when the
        // call returns, so no wait is needed.
        n.coordinator(drawer).openFolderRights(n.node(Narrow::folderKey(kWriteOnly)), [&] { closed = true; });
        QVERIFY(closed);
        QCOMPARE(n.router().depth(), 0);

        // Reset because the first call has set the flag; otherwise the later checks on it would
        // say nothing about the second call.
        closed = false;
        n.coordinator(drawer).openFolderRights(n.node(Narrow::folderKey(kRoot)), [&] { closed = true; });
        QTRY_COMPARE(n.route(), QString(kDocumentsFolderRightsRoute));
        auto* page = n.f.onScreen<DocumentFolderRightsPageMobile>();
        QVERIFY(page);
        QCOMPARE(page->frame()->titleLabel()->text(), QStringLiteral("Ordnerrechte"));
        SuperDataGrid* users = page->content()->tabs()->userTab()->grid();
        QTRY_VERIFY_WITH_TIMEOUT(users->isVisible() && gridRowOf(users, u"Beat Meier"_qs) >= 0, kWait);
        // Records the starting level, so that the -1 expected after saving shows an entry that was
        // removed and not one that was missing all along.
        QCOMPARE(n.storedRight(kRoot, 1003), 0);

        // Beat Meier loses read, and the folder alone is saved.
        clickCell(users, gridRowOf(users, u"Beat Meier"_qs), FolderRightsCells::userRead);
        page->content()->buttonBar()->button(FolderRightsSaveKind::folderOnly)->click();
        // The button does not save at once but asks first; the question's own "Speichern" button
        // sends the change.
        QVERIFY(n.answer(QStringLiteral("Speichern")));
        QTRY_COMPARE_WITH_TIMEOUT(n.storedRight(kRoot, 1003), -1, kWait);
        // The number in the label counts the unsaved changes. It must be back at 0 before the next
        // click, or the "(1)" expected below could stem from the first change.
        QTRY_COMPARE_WITH_TIMEOUT(
            page->content()->buttonBar()->button(FolderRightsSaveKind::folderOnly)->text(),
            QStringLiteral("Speichern (0)"), kWait);

        // Anna Keller loses read: going back asks once, "Verwerfen" leaves.
        const int anna = gridRowOf(users, u"Anna Keller"_qs);
        // This change is left unsaved on purpose, as the question on leaving comes up for pending
        // changes.
        clickCell(users, anna, FolderRightsCells::userRead);
        QTRY_COMPARE(page->content()->buttonBar()->button(FolderRightsSaveKind::folderOnly)->text(),
                     QStringLiteral("Speichern (1)"));
        QTest::mouseClick(page->frame()->backButton(), Qt::LeftButton);
        QTRY_COMPARE(n.questions().size(), 1);
        QCOMPARE(n.questions().first()->titleLabel()->text(),
                 QStringLiteral("Ungespeicherte Änderungen verwerfen?"));
        // A second press of the back button while the question is open must not stack another one.
        // Handling the pending events gives a second dialog the chance to show up before the count
        // is checked.
        QTest::mouseClick(page->frame()->backButton(), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(n.questions().size(), 1);
        QVERIFY(!closed);
        QVERIFY(n.answer(QStringLiteral("Verwerfen")));
        QTRY_VERIFY(closed);
        QCOMPARE(n.router().depth(), 0);
        // The discarded change has not reached the store: user 1002 still has level 1, where a
        // saved removal would give -1.
        QCOMPARE(n.storedRight(kRoot, 1002), 1);
    }

    // A tap pushes the document's page; the selection alone moves nothing;
    // rows do not drag and files from the desktop find no drop zone.
    void aTapPushesTheDocument() {
        Narrow n;
        QVERIFY(n.open());
        // Both test documents lie in this folder, so it has to be selected before the list can
        // show their rows.
        n.selectFolder(kRoot);
        n.tap(kPdf);
        QTRY_COMPARE(n.f.app.location(), QStringLiteral("/documents/15/pdf"));
        QCOMPARE(n.route(), QString(kDocumentsDetailRoute));
        QCOMPARE(n.router().depth(), 1);
        // The route carries the whole model as well as the id and the extension in its path, so
        // both are checked.
        const DocumentModel pdf = n.router().current()->extra.value<DocumentModel>();
        QCOMPARE(pdf.id, kPdf);
        QCOMPARE(pdf.ext, std::optional<QString>(QStringLiteral("pdf")));
        QCOMPARE(n.scope().read(documentResultListSelectionProvider, kTenant).state()->id, kPdf);
        // Going back must bring the result view up again before the next selection and tap.
        QVERIFY(n.router().pop());
        QTRY_VERIFY(n.resultView());

        // Without extension the type stands in.
        n.selectFolder(kRoot);
        n.tap(kTyped);
        QTRY_COMPARE(n.route(), QString(kDocumentsDetailRoute));
        // The document has the type "brief" and no ending, so the path parameter for the extension
        // takes the type.
        QCOMPARE(n.router().current()->params.value(QStringLiteral("ext")), QStringLiteral("brief"));
        QCOMPARE(n.router().current()->params.value(QStringLiteral("id")), QString::number(kTyped));
        QVERIFY(n.router().pop());
        QTRY_VERIFY(n.resultView());

        // The selection state alone, and a folder change, stay where they are.
        QSignalSpy moves(&n.router(), &AppRouter::locationChanged);
        // Uses the model taken from the first route, so the selection changes as a tap would
        // change it but without a tap.
        n.scope().read(documentResultListSelectionProvider, kTenant).select(pdf);
        n.selectFolder(kRoot);
        // Waiting for the row gives the folder change time to take effect, so the count of 0 below
        // is not read too early.
        QVERIFY(n.listWith(kPdf));
        QCOMPARE(moves.count(), 0);
        QCOMPARE(n.f.app.location(), QStringLiteral("/documents"));

        DocumentResultView* view = n.resultView();
        QVERIFY(!view->resultView()->params().draggable);
        QVERIFY(!view->resultView()->params().onDoubleTap);
        QVERIFY(!view->acceptDrops());
        QTemporaryDir dir;
        // A real, existing file is used, so that a refusal cannot be put down to a path that leads
        // nowhere.
        QFile file(dir.filePath(QStringLiteral("Neu.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(file.fileName())});
        // The events are built by hand and sent straight to the view, so no real drag from the
        // desktop is needed. Both the entering and the drop are tried, since a view could refuse
        // one and still take the other.
        QDragEnterEvent enter(view->rect().center(), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(view, &enter);
        QVERIFY(!enter.isAccepted());
        QVERIFY(!view->isDragging());
        QDropEvent drop(view->rect().center(), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(view, &drop);
        QVERIFY(!drop.isAccepted());
    }
};

ORV_TEST_MAIN(DocumentsNarrowTest)

} // namespace tst_documents_narrow

#include "tst_documents_narrow.moc"

/*
 * Drives the documents tab in a running sample program and reads back which page, list or
 * placeholder is on screen. Apart from the plain content-type table, the tests build a Documents
 * fixture, sign in, move the router or the tree selection, and then look the widgets up again.
 * Pages and lists arrive later through the event loop, so a test waits with qWaitFor or a QTRY
 * macro before it touches a widget; until then the lookups give null. The selection of a folder
 * fills the result list, and the list together with the route decides what the main area shows.
 */
#include <QtTest>

#include <QTemporaryDir>

#include "core/l10n/app_locale.h"
#include "core/time/app_time.h"
#include "features/search/presentation/search_result/inside_result_view.h"
#include "features/search/presentation/search_result/result_list_model.h"
#include "modules/document/document_routes.h"
#include "modules/document/models/result_document_model.h"
#include "modules/document/presentation/command_bar/documents_main_command_bar.h"
#include "modules/document/presentation/preview/document_preview_content.h"
#include "modules/document/presentation/preview/documents_main.h"
#include "modules/document/presentation/result_list/document_result_view.h"
#include "modules/document/presentation/shell/documents_shell.h"
#include "modules/document/state/tree/document_result_list_selection.h"
#include "modules/document/state/tree/document_tree_ui.h"
#include "shared/layout/widgets/base_feature_shell_layout.h"
#include "shared/layout/widgets/empty_selection_placeholder.h"
#include "shared/layout/widgets/feature_shell_guard.h"
#include "shared/layout/widgets/module_page_frame.h"
#include "support/sample_documents.h"
#include "support/sample_life.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_documents_shell {

namespace {

// St. Anna, the sample user's first parish.
constexpr int kTenant = 1;
// Milliseconds, as an upper limit for slow steps such as building the tree or fetching a file. The
// waits return as soon as their condition holds, so a passing run does not spend it.
constexpr int kWait = 30000;
// Serves as the record's key and as the folder's own id, so selectFolder() finds the node under
// the same number.
constexpr int kEmptyFolder = 9001;

// The sample program with the documents' files on a REST server of the
// test, an empty folder in the first parish and a recording opener.
struct Documents {
    // Declared before f, as is the list of opened files: the lambdas given to f use both. Members
    // are built in this order and destroyed in reverse, so the two exist for as long as the
    // program does.
    SampleDocumentFiles transfers;
    // Paths of the files the program asked to open. The last test waits for the first entry and
    // reads the working copy from it.
    QStringList opened;
    SampleLife f{AppTime::dateTime(2026, 12, 16, 10, 0), [this](AppScope& scope) {
                     transfers.route(scope);
                     // The factory keeps a pointer to this fixture, so a Documents must stay where
                     // it was built and not be copied or moved.
                     scope.overrideWith(documentFileOpenerProvider, [this](AppScope&) {
                         return std::make_unique<RecordingDocumentOpener>(opened);
                     });
                 }};

    // Runs once f is complete, because its file store and its records are needed here. The extra
    // folder goes in before a test signs in, so the first load of the folders already brings it.
    Documents() {
        transfers.serve(f.files);
        f.store.withRecords([](devserver::Records& records) {
            document::ProtoDocumentFolder empty;
            empty.set_id(kEmptyFolder);
            empty.set_name("Leer");
            // No parent id is set, so the folder stands at the top level of its tenant.
            empty.set_tenant_id(kTenant);
            empty.set_right(2);
            records.put(kTenant, "folder", kEmptyFolder, wire::pack(empty));
        });
    }

    AppRouter& router() { return f.app.router(); }
    AppScope& scope() { return f.app.scope(); }

    // Signs in and goes to the location. True means that the router reports exactly this location
    // and that the current page is a framed one; the layout inside the frame may still be on its
    // way, so the tests wait for workspace() or mainArea() separately. False means a failed
    // sign-in or a wait that ran out.
    bool open(const QString& location) {
        if (!f.signIn(true))
            return false;
        router().go(location);
        return QTest::qWaitFor([&] { return f.app.location() == location && frame(); }, kWait);
    }

    ModulePageFrame* frame() { return qobject_cast<ModulePageFrame*>(f.app.view().currentPage()); }
    // Goes through the frame's guard to the layout it holds. On a document's page below 900 px the
    // frame has no guard, so this gives null there although frame() does not.
    BaseFeatureShellLayout* workspace() {
        ModulePageFrame* shown = frame();
        QWidget* framed = shown && shown->guard() ? shown->guard()->frame() : nullptr;
        return framed ? framed->findChild<BaseFeatureShellLayout*>() : nullptr;
    }
    DocumentsMainArea* mainArea() {
        BaseFeatureShellLayout* w = workspace();
        return w ? w->findChild<DocumentsMainArea*>() : nullptr;
    }

    // The id of a folder of the first parish by name.
    int folderNamed(const std::string& name) {
        // Searches the stored records and not the tree, so it also works before the tree is built.
        // The first match wins; 0 means that no folder has the name, so the tests pass names the
        // sample contains.
        return f.store.withRecords([&](devserver::Records& records) {
            for (const auto& [id, any] : records.all(kTenant, "folder")) {
                document::ProtoDocumentFolder folder;
                // UnpackTo is false for a record of another message type, which is then passed
                // over.
                if (any.UnpackTo(&folder) && folder.name() == name)
                    return int(id);
            }
            return 0;
        });
    }

    DocumentTreeUi& tree() {
        DocumentTreeUi& t = scope().read(documentTreeUiProvider, kTenant);
        // A load can also end in an error. Then the value stays missing, the wait runs out and the
        // test program stops. QVERIFY would not do here, as it leaves by a plain return and this
        // method has to return a reference.
        if (!QTest::qWaitFor([&] { return !t.state().isLoading() && t.state().hasValue(); }, kWait))
            qFatal("the tree was not built");
        return t;
    }
    // As the drawer does on a click.
    void selectFolder(int folderId) {
        // Waits for the built tree, so the controller and the folder's node exist when the next
        // lines use them.
        DocumentTreeUi& t = tree();
        DocumentTreeController& controller = *t.tree()->treeController;
        // A tenant and a folder can have the same number, so the key holds the type beside the id.
        const DocumentTreeUi::Key key{folderId, DocumentTreeNodeType::folder};
        controller.selectNode(key);
        // The selection is held twice, by the controller as its selected node and by the tree's
        // state as selectedNodeId, so both have to be told. The node is dereferenced: the folder
        // must be in the tree.
        t.setSelectedNode(*controller.getNode(key));
    }

    DocumentResultView* resultView() { return f.onScreen<DocumentResultView>(); }
    // Waits for three things in turn: the view is on screen, it has switched to its list, and the
    // list has rows. An empty folder never meets the last one, so the test of kEmptyFolder waits
    // for the main area instead. The check does not tell which folder the rows belong to.
    bool listShown() {
        return QTest::qWaitFor(
            [&] {
                DocumentResultView* v = resultView();
                return v && v->showing() == DocumentResultView::Showing::list && v->resultView() &&
                       !v->resultView()->model()->entries().isEmpty();
            },
            kWait);
    }
    // The first row of the shown list with the extension.
    ResultEntry rowWithExtension(const QString& ext) {
        // Call it after listShown(), since the pointers on the way are not checked here. Entries
        // that are no documents are skipped, and case is ignored, so "pdf" also finds a document
        // stored with "PDF". A document without an extension counts as one with an empty text.
        for (const ResultEntry& e : resultView()->resultView()->model()->entries())
            if (const auto* d = dynamic_cast<const ResultDocumentModel*>(e.get());
                d && d->model().ext.value_or(QString()).compare(ext, Qt::CaseInsensitive) == 0)
                return e;
        // An empty entry, which the callers check before they dereference it.
        return {};
    }
};

// Gives an empty text when the area, its placeholder or the title is missing. QTRY_COMPARE can
// therefore call it again and again while the area changes.
QString placeholderTitle(const DocumentsMainArea* area) {
    const EmptySelectionPlaceholder* p = area ? area->placeholder() : nullptr;
    return p && p->titleLabel() ? p->titleLabel()->text() : QString();
}

} // namespace

// The tests that need the program each build their own Documents and share no records or widgets.
// The temporary folder is common to them and is deleted together with this object.
class TestDocumentsShell : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;

private slots:
    // QtTest calls this before the first test, so the folders are set before a fixture starts the
    // program. On Linux, QStandardPaths takes its data and cache locations from these two
    // variables.
    void initTestCase() {
        // Working copies and transfers go to the test's own folders.
        qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("data")).toLocal8Bit());
        qputenv("XDG_CACHE_HOME", m_home.filePath(QStringLiteral("cache")).toLocal8Bit());
    }

    void contentTypes_data() {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("type");
        // Case must not matter: the extension comes from the location, which spells it as the
        // document's record does.
        QTest::newRow("pdf, upper case") << "PDF"
                                         << "application/pdf";
        QTest::newRow("jpeg, mixed case") << "Jpeg"
                                          << "image/jpeg";
        QTest::newRow("jpg") << "jpg"
                             << "image/jpeg";
        QTest::newRow("png") << "png"
                             << "image/png";
        QTest::newRow("gif") << "gif"
                             << "image/gif";
        QTest::newRow("webp") << "webp"
                              << "image/webp";
        QTest::newRow("bmp") << "BMP"
                             << "image/bmp";
        // An image format too, but without a type of its own here: it gets the general type, like
        // docx and like a missing extension.
        QTest::newRow("tif") << "tif"
                             << "application/octet-stream";
        QTest::newRow("docx") << "docx"
                              << "application/octet-stream";
        QTest::newRow("empty") << ""
                               << "application/octet-stream";
    }
    void contentTypes() {
        QFETCH(QString, extension);
        QFETCH(QString, type);
        QCOMPARE(documentContentType(extension), type);
    }

    // The router's parameters of a document location, as its page reads them.
    void documentLocations() {
        Documents d;
        QVERIFY(d.open("/documents"));
        // The first three rows keep the id and change only the extension. In the last one the id
        // is no number: it becomes 0, while the extension is still read and gives its content
        // type.
        const struct {
            const char* location;
            int id;
            const char* ext;
            const char* type;
        } rows[] = {{"/documents/15/PDF", 15, "PDF", "application/pdf"},
                    {"/documents/15/Jpeg", 15, "Jpeg", "image/jpeg"},
                    {"/documents/15/tif", 15, "tif", "application/octet-stream"},
                    {"/documents/abc/pdf", 0, "pdf", "application/pdf"}};
        for (const auto& row : rows) {
            d.router().go(row.location);
            // Compared without a wait, since go() changes the location before it returns. The page
            // follows later, hence the QTRY_VERIFY below.
            QCOMPARE(d.f.app.location(), QString(row.location));
            QCOMPARE(d.router().current()->route.name, QString(kDocumentsDetailRoute));
            const DocumentRouteTarget target = documentRouteTarget(d.router().current()->params);
            QCOMPARE(target.documentId, row.id);
            QCOMPARE(target.extension, QString(row.ext));
            QCOMPARE(target.contentType, QString(row.type));
            QTRY_VERIFY(d.frame() && qobject_cast<DocumentsMain*>(d.frame()->page()));
            // Each document id its own page.
            QCOMPARE(d.frame()->page()->objectName(),
                     "documentPage_" + QString(row.location).section('/', 2, 2));
        }
    }

    // From 900 px on a document's page sits in the tab's frame with the
    // result view and the main command bar; below it fills the window,
    // while the folder list's route keeps the frame.
    void theFrameFollowsTheWindowWidth() {
        Documents d;
        // Otherwise a minimum size of the window could keep it from reaching the widths under
        // test.
        d.f.app.window.setMinimumSize(0, 0);
        // 900 is the smallest width with the frame and 899 the largest without it, so the two
        // sizes pin the limit to the pixel.
        d.f.app.window.resize(900, 700);
        QVERIFY(d.open("/documents/15/pdf"));
        QTRY_VERIFY(d.workspace());
        QTRY_VERIFY(d.resultView());
        QVERIFY(d.workspace()->resultPane()->isAncestorOf(d.resultView()));
        auto* bar = d.workspace()->findChild<DocumentsMainCommandBar*>();
        QVERIFY(bar);
        QVERIFY(d.workspace()->mainCommandBarStrip()->isAncestorOf(bar));
        QTRY_VERIFY(bar->isVisible());
        // Kept to show that narrowing the window moves this very widget out of the layout and does
        // not build a second page.
        auto* page = qobject_cast<DocumentsMain*>(d.frame()->page());
        QVERIFY(page);

        d.f.app.window.resize(899, 700);
        QTRY_VERIFY(!d.frame()->guard());
        QCOMPARE(d.frame()->page(), page);
        QTRY_VERIFY(page->isVisible());
        QVERIFY(!d.resultView());

        // The window is still 899 px wide, so it is the route alone that brings the frame back.
        d.router().go("/documents");
        QTRY_VERIFY(d.frame() && d.frame()->guard() && d.workspace());
        QTRY_VERIFY(d.resultView());
        QVERIFY(d.mainArea());
    }

    // The main area: the faint icon while the selected folder lists
    // nothing, the hint to pick a document on the folder list's route, the
    // document's page on its route.
    void mainAreaPlaceholders() {
        Documents d;
        QVERIFY(d.open("/documents"));
        QTRY_VERIFY(d.mainArea());
        QCOMPARE(d.mainArea()->showing(), DocumentsMainArea::Showing::faintIcon);
        QVERIFY(d.mainArea()->placeholder()->isDimmed());
        // The faint icon has no title label at all. placeholderTitle() would give an empty text
        // for that and for an empty label alike, so the label itself is checked.
        QVERIFY(d.mainArea()->placeholder()->titleLabel() == nullptr);

        d.selectFolder(d.folderNamed("Verwaltung"));
        QVERIFY(d.listShown());
        // The list has rows but the route names no document: the two together call for the hint.
        QTRY_COMPARE(d.mainArea()->showing(), DocumentsMainArea::Showing::noDocument);
        QCOMPARE(placeholderTitle(d.mainArea()), QString("Kein Dokument ausgewählt."));
        QCOMPARE(d.mainArea()->placeholder()->messageLabel()->text(),
                 QString("Wählen Sie links ein Dokument aus."));
        QVERIFY(!d.mainArea()->placeholder()->isDimmed());
        // The hint has to change its language while it is on screen, without a new navigation.
        d.scope().read(appLocaleProvider).set(AppLanguage::it);
        QTRY_COMPARE(placeholderTitle(d.mainArea()), QString("Nessun documento selezionato."));
        d.scope().read(appLocaleProvider).set(AppLanguage::de);

        // A document's route shows its page beside the list.
        const ResultEntry pdf = d.rowWithExtension("pdf");
        QVERIFY(pdf);
        const auto* model = dynamic_cast<const ResultDocumentModel*>(pdf.get());
        // Spelled as in the record: id 15 with "PDF" would give /documents/15/PDF. The extension
        // is present, because rowWithExtension() has matched it.
        const QString location = QString("/documents/%1/%2").arg(model->model().id).arg(*model->model().ext);
        // There is no go() here: the selection itself has to lead the router to the document.
        d.scope().read(documentResultListSelectionProvider, kTenant).select(model->model());
        QTRY_COMPARE(d.f.app.location(), location);
        QTRY_VERIFY(d.mainArea() && d.mainArea()->showing() == DocumentsMainArea::Showing::document);
        QWidget* page = d.mainArea()->documentPage();
        QVERIFY(qobject_cast<DocumentsMain*>(page));
        QTRY_VERIFY(page->isVisible());

        // An empty folder: the faint icon instead of a page the list no
        // longer shows.
        d.selectFolder(kEmptyFolder);
        QTRY_COMPARE(d.mainArea()->showing(), DocumentsMainArea::Showing::faintIcon);
        // The pointer from above is used again, so the page must have been hidden and not deleted.
        QVERIFY(!page->isVisible());
        QVERIFY(d.mainArea()->placeholder()->isDimmed());
    }

    // Away to a document and back: the same tree with its selection and
    // expansion.
    void aDocumentAndBackKeepsTheTree() {
        Documents d;
        QVERIFY(d.open("/documents"));
        const int folder = d.folderNamed("Protokolle");
        DocumentTreeUi& tree = d.tree();
        // The address is compared at the end: a tree that was built anew would have another
        // controller.
        DocumentTreeController& controller = *tree.tree()->treeController;
        const DocumentTreeUi::Key key{folder, DocumentTreeNodeType::folder};
        const std::optional<SuperNodeKey<DocumentTreeNodeType>> parent = controller.getNode(key)->parentKey();
        QVERIFY(parent);
        // Moves the parent away from the expansion it started with, so a tree built anew would
        // show the difference. The result is noted, and the test need not know the initial state.
        controller.toggleExpanded(*parent);
        const bool expanded = controller.getNode(*parent)->isExpanded();
        d.selectFolder(folder);
        QVERIFY(d.listShown());
        // A QPointer turns null when its object is deleted, so a new widget at the old address
        // cannot pass for the old one.
        const QPointer<DocumentResultView> list = d.resultView();
        const QPointer<BaseFeatureShellLayout> workspace = d.workspace();

        // The same workspace throughout: the list beside the page as it was.
        d.router().go("/documents/15/pdf");
        QTRY_VERIFY(d.frame() && qobject_cast<DocumentsMain*>(d.frame()->page()));
        QTRY_COMPARE(d.workspace(), workspace.data());
        QCOMPARE(d.mainArea()->documentPage(), d.frame()->page());
        QCOMPARE(d.resultView(), list.data());
        d.router().go("/documents");
        QTRY_VERIFY(d.mainArea());
        QVERIFY(d.listShown());
        QCOMPARE(d.workspace(), workspace.data());
        QCOMPARE(d.resultView(), list.data());
        QVERIFY(!d.mainArea()->documentPage());

        QCOMPARE(tree.tree()->treeController.get(), &controller);
        QCOMPARE(tree.tree()->selectedNodeId, std::optional<int>(folder));
        QCOMPARE(controller.selectedNode()->key(), key);
        QCOMPARE(controller.getNode(*parent)->isExpanded(), expanded);
    }

    // As a new user: sign in, open the documents tab, pick a folder, double
    // click a PDF: the default application gets the working copy.
    void signInPickAFolderAndOpenAPdf() {
        Documents d;
        d.f.app.window.resize(1280, 820);
        MainShell* shell = d.f.signIn(false);
        QVERIFY(shell);
        NavigationDestination* tab = nullptr;
        for (NavigationDestination* dest : shell->navigation()->destinations())
            if (dest->text() == "Dokumente")
                tab = dest;
        QVERIFY(tab);
        QTest::mouseClick(tab, Qt::LeftButton);
        QTRY_COMPARE(d.f.app.location(), QString("/documents"));
        QTRY_VERIFY(d.resultView() && d.f.onScreen<DocumentsMainCommandBar>());

        // The folder is picked through the controller, while the tab and the row get mouse events.
        d.selectFolder(d.folderNamed("Verwaltung"));
        QVERIFY(d.listShown());
        const ResultEntry pdf = d.rowWithExtension("pdf");
        QVERIFY(pdf);
        // A copy, so the name and id compared at the end do not depend on the row staying in the
        // list.
        const DocumentModel document = dynamic_cast<const ResultDocumentModel*>(pdf.get())->model();
        InsideResultView* list = d.resultView()->resultView();
        // The rectangle is used in the viewport's coordinates, so the clicks go to the viewport
        // and not to the list around it. An empty one would leave nothing to click on.
        const QRect row = list->rowRect(pdf->key());
        QVERIFY(!row.isEmpty());
        QTest::mouseClick(list->list()->viewport(), Qt::LeftButton, {}, row.center());
        QTest::mouseDClick(list->list()->viewport(), Qt::LeftButton, {}, row.center());

        // The file has to be fetched before it can be opened, hence the longer limit than the five
        // seconds of QTRY_COMPARE.
        QTRY_COMPARE_WITH_TIMEOUT(d.opened.size(), 1, kWait);
        const QFileInfo copy(d.opened.first());
        QCOMPARE(copy.fileName(), document.displayName());
        QFile file(copy.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The copy is compared byte by byte with the file behind the server, so a cut or mistaken
        // transfer fails even under the right name.
        const std::optional<QString> stored = d.f.files.fileOf(kTenant, document.id);
        QVERIFY(stored);
        QFile original(*stored);
        QVERIFY(original.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), original.readAll());
        keepScreenshot(d.f.app.window.grab().toImage(), "documents_tab.png");
    }
};

ORV_TEST_MAIN(TestDocumentsShell)

} // namespace tst_documents_shell

#include "tst_documents_shell.moc"

#include <QtTest>

#include "core/components/widgets/failed_load_view.h"
#include "core/l10n/app_locale.h"
#include "drawer_fixture.h"
#include "features/search/presentation/search_result/result_list_model.h"
#include "modules/document/models/result_document_model.h"
#include "modules/document/presentation/drawer/document_drawer.h"
#include "modules/document/services/drawer/document_drawer_commands.h"
#include "modules/document/state/folders_by_tenant.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_document_drawer {

namespace {

using S = DocumentDrawer::Showing;
using K = DocumentDrawerCommandKey;

// The drawer in the fixture's window; before it the test scripts the
// folder list when the fixture does not load it.
struct DrawerView {
    DrawerFixture& f;
    DocumentDrawer* drawer;
    Watch<DocumentDrawerCommandBarHolder> bar;

    explicit DrawerView(DrawerFixture& fixture)
        : f(fixture), drawer(new DocumentDrawer(f.scope(), f.w.page)),
          bar(f.scope().watch(documentDrawerCommandBarControllerProvider, kTenant)) {
        drawer->setGeometry(0, 0, 320, 700);
        drawer->show();
    }

    QPoint rowCentre(const TreeKey_& key) const {
        DocumentTreeView* view = drawer->treeView();
        return view->tileOf(view->treeModel()->indexOf(key.raw())).tile.center();
    }
    void click(const TreeKey_& key) const {
        QTest::mouseClick(drawer->treeView()->viewport(), Qt::LeftButton, {}, rowCentre(key));
    }
    void drop(const QMimeData& data, const TreeKey_& key) const {
        QWidget* vp = drawer->treeView()->viewport();
        const QPoint pos = rowCentre(key);
        QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(vp, &enter);
        QDragMoveEvent move(pos, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(vp, &move);
        QDropEvent dropped(pos, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(vp, &dropped);
    }
    // Presses the bar's button once its callback is wired.
    void pressNewFolder() const {
        const auto action = [&] {
            for (const SuperCommandbarAction& a : bar->controller()->actions())
                if (a.key == CommandBarKey(K::addFolder))
                    return a;
            qFatal("no addFolder");
        };
        QTRY_VERIFY(action().onPressed);
        action().onPressed();
    }
};

} // namespace

class DocumentDrawerTest : public QObject {
    Q_OBJECT

private slots:
    // A progress indicator until the first tree, then the tree.
    void firstLoadShowsProgress() {
        DrawerFixture f(false);
        f.life.gateway.replyOnce(communicator::DOC_QUERY_STREAM_FOLDERS_BY_TENANT,
                                 Reply::stream(folderStream(f.served)).held());
        DrawerView v(f);
        QCOMPARE(v.drawer->showing(), S::waiting);
        QTRY_COMPARE(f.life.gateway.heldCount(), 1);
        QCOMPARE(v.drawer->showing(), S::waiting);
        f.life.gateway.releaseHeld();
        QTRY_COMPARE(v.drawer->showing(), S::tree);
        QVERIFY(v.drawer->treeView()->isVisible());
        QVERIFY(!v.drawer->errorLine()->isVisible());
    }

    // A failed first load says the drawer's sentence and why in place of
    // the tree; a failed reload says them in a row above the tree, which
    // stays. "Erneut versuchen" loads again and shows the tree, whether the
    // server refused or was out of reach.
    void failures_data() {
        QTest::addColumn<bool>("reload");
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("text");
        const QString refused = u"Der Dokumentenbaum konnte nicht geladen werden.\nKein Leserecht"_qs;
        const QString unreachable =
            u"Der Dokumentenbaum konnte nicht geladen werden.\nDer Server ist nicht erreichbar."_qs;
        const auto row = [](QString block) { return block.replace(QLatin1Char('\n'), QLatin1Char(' ')); };
        const Reply refusal = Reply::errorEnvelope(communicator::AUTH_FORBIDDEN, "Kein Leserecht");
        const Reply outage = Reply::failure(grpc::StatusCode::UNAVAILABLE, "Connection refused");
        QTest::newRow("first load refused") << false << refusal << refused;
        QTest::newRow("first load unreachable") << false << outage << unreachable;
        QTest::newRow("reload refused") << true << refusal << row(refused);
        QTest::newRow("reload unreachable") << true << outage << row(unreachable);
    }
    void failures() {
        QFETCH(bool, reload);
        QFETCH(Reply, reply);
        QFETCH(QString, text);
        DrawerFixture f(reload);
        // Standing: the tree's load tries a lost answer once more.
        if (!reload)
            f.life.gateway.reply(communicator::DOC_QUERY_STREAM_FOLDERS_BY_TENANT, reply);
        DrawerView v(f);
        QPointer<DocumentTreeView> view = v.drawer->treeView();
        if (reload) {
            QCOMPARE(v.drawer->showing(), S::tree);
            f.life.gateway.reply(communicator::DOC_QUERY_STREAM_FOLDERS_BY_TENANT, reply);
            f.scope().existing(foldersByTenantProvider, kTenant)->reload();
        }
        FailedLoadView* failure = reload ? v.drawer->errorLine() : v.drawer->failure();
        QTRY_VERIFY(failure->isVisible());
        QCOMPARE(failure->text(), text);
        QCOMPARE(v.drawer->showing(), reload ? S::tree : S::failure);
        QCOMPARE(v.drawer->treeView(), view.data());
        if (view)
            QVERIFY(view->isVisible());
        QVERIFY(failure->retryButton()->isVisible());
        QCOMPARE(failure->retryButton()->text(), u"Erneut versuchen"_qs);

        f.life.gateway.reply(communicator::DOC_QUERY_STREAM_FOLDERS_BY_TENANT,
                             Reply::stream(folderStream(f.served)));
        const int asked = f.requestsOf(communicator::DOC_QUERY_STREAM_FOLDERS_BY_TENANT);
        QTest::mouseClick(failure->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(f.requestsOf(communicator::DOC_QUERY_STREAM_FOLDERS_BY_TENANT) > asked);
        QTRY_COMPARE(v.drawer->showing(), S::tree);
        QTRY_VERIFY(!failure->isVisible());
        QVERIFY(v.drawer->treeView()->isVisible());
        v.click(folderKey(4));
        QTRY_COMPARE(f.scope().read(documentTreeUiProvider, kTenant).tree()->selectedKey(),
                     std::optional(folderKey(4)));
    }

    // A reload that brought no answer keeps the tree under its failure,
    // which says why within the pane and loads again at "Erneut versuchen".
    void aFailedReloadSaysWhyAndLoadsAgain() {
        DrawerFixture f;
        DrawerView v(f);
        QCOMPARE(v.drawer->showing(), S::tree);
        f.life.gateway.replyOnce(communicator::DOC_QUERY_STREAM_FOLDERS_BY_TENANT,
                                 Reply::failure(grpc::StatusCode::UNAVAILABLE, "Connection refused"));
        f.life.gateway.replyOnce(communicator::DOC_QUERY_STREAM_FOLDERS_BY_TENANT,
                                 Reply::failure(grpc::StatusCode::UNAVAILABLE, "Connection refused"));
        f.scope().existing(foldersByTenantProvider, kTenant)->reload();
        const auto reloadFailure = [&]() -> FailedLoadView* {
            for (FailedLoadView* view : v.drawer->findChildren<FailedLoadView*>())
                if (view != v.drawer->failure() && view->isVisible())
                    return view;
            return nullptr;
        };
        QPointer<FailedLoadView> failure;
        QTRY_VERIFY((failure = reloadFailure()));
        QCOMPARE(v.drawer->showing(), S::tree);
        QCOMPARE(failure->text(),
                 u"Der Dokumentenbaum konnte nicht geladen werden. Der Server ist nicht erreichbar."_qs);
        // Whole, in the pane: wrapped, not cut at its edge.
        QLabel* label = failure->label();
        QVERIFY(label->wordWrap());
        QCOMPARE(label->text(), failure->text());
        const QRect pane = v.drawer->rect();
        for (QWidget* part : {static_cast<QWidget*>(label), static_cast<QWidget*>(failure->retryButton())})
            QVERIFY(pane.contains(QRect(part->mapTo(v.drawer, QPoint(0, 0)), part->size())));
        QVERIFY(label->heightForWidth(label->width()) <= label->height());

        QTest::mouseClick(failure->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(!failure->isVisible());
        QCOMPARE(v.drawer->showing(), S::tree);
    }

    // The bar's "Neuer Ordner" works on the node selected at the press: the
    // first root folder as loaded, then the tenant node clicked. After a
    // change of language the new controller is wired again.
    void newFolderFromTheBar() {
        DrawerFixture f;
        DrawerView v(f);
        QCOMPARE(f.tree->tree()->selectedKey(), std::optional(folderKey(1)));
        document::ProtoDocumentFolder stored;
        stored.set_id(9);
        stored.set_name("Unter 1");
        stored.set_parent_id(1);
        stored.set_tenant_id(kTenant);
        stored.set_right(2);
        communicator::ProtoCommand added;
        *added.mutable_data() = wire::pack(stored);
        f.life.gateway.replyOnce(communicator::DOC_COMMAND_DOCUMENT_FOLDER, Reply::answer(added));
        QVERIFY(!f.node(folderKey(1)).isExpanded());
        v.pressNewFolder();
        QCOMPARE(f.dialogTitle(), u"Neuer Ordner"_qs);
        f.answer(u"Unter 1"_qs);
        QTRY_COMPARE(f.sentFolders().size(), 1);
        QCOMPARE(f.sentFolders().last().folder.parent_id(), 1);
        // The new folder shows at once: its parent opens and it is selected.
        QTRY_COMPARE(f.tree->tree()->selectedKey(), std::optional(folderKey(9)));
        QVERIFY(f.node(folderKey(1)).isExpanded());
        DocumentTreeView* view = v.drawer->treeView();
        const QModelIndex row = view->treeModel()->indexOf(folderKey(9).raw());
        QVERIFY(row.isValid());
        QVERIFY(view->viewport()->rect().intersects(view->tileOf(row).tile));
        QCOMPARE(f.tree->tree()->selectedNodeTitle, std::optional(u"Unter 1"_qs));

        v.click(tenantKey(kTenant));
        QTRY_COMPARE(f.tree->tree()->selectedKey(), std::optional(tenantKey(kTenant)));
        f.scope().read(appLocaleProvider).set(AppLanguage::en);
        QCOMPARE(v.bar->controller()->actions().first().label, u"New folder"_qs);
        v.pressNewFolder();
        QVERIFY(f.dialog());
        f.answer(u"Wurzel"_qs);
        QTRY_COMPARE(f.sentFolders().size(), 2);
        QVERIFY(!f.sentFolders().last().folder.has_parent_id());
    }

    // A click selects the folder and reloads it; the tree's selection
    // follows.
    void clickSelectsAndRefreshes() {
        DrawerFixture f;
        DrawerView v(f);
        const int loads = f.requestsOf(communicator::DOC_QUERY_STREAM_FOLDERS_BY_TENANT);
        v.click(folderKey(4));
        QCOMPARE(f.tree->tree()->selectedKey(), std::optional(folderKey(4)));
        QCOMPARE(f.tree->tree()->selectedNodeTitle, std::optional(u"Ordner 4"_qs));
        QTRY_VERIFY(f.requestsOf(communicator::DOC_QUERY_STREAM_FOLDERS_BY_TENANT) > loads);
    }

    // Desktop files and result rows dropped on a row reach the coordinator.
    void dropsOnRows() {
        DrawerFixture f;
        DrawerView v(f);
        QTemporaryDir dir;
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(dir.path())});
        v.drop(files, tenantKey(kTenant));
        QVERIFY(f.noDialog());
        v.drop(files, folderKey(4));
        QTRY_COMPARE(f.dialogTitle(), u"Dateien importieren?"_qs);
        QVERIFY(f.dialogText().contains(u"\"Ordner 4\""_qs));
        f.press(u"Abbrechen"_qs);
        QTRY_VERIFY(f.noDialog());

        DocumentModel d;
        d.id = 70;
        d.name = u"Protokoll"_qs;
        d.folderId = 2;
        ResultMimeData row(ResultDocumentModel::fromModel(d));
        v.drop(row, folderKey(4));
        QTRY_COMPARE(f.dialogTitle(), u"Dokument verschieben?"_qs);
    }

    // The menu of a root folder with admin right, as the user sees it.
    void screenshot() {
        DrawerFixture f;
        DrawerView v(f);
        QWidget* vp = v.drawer->treeView()->viewport();
        const QPoint pos = v.rowCentre(folderKey(1));
        QTest::mousePress(vp, Qt::RightButton, {}, pos);
        QTest::mouseRelease(vp, Qt::RightButton, {}, pos);
        QTRY_VERIFY(v.drawer->treeView()->contextMenu());
        f.w.keep(u"document_drawer"_qs);
        keepScreenshot(v.drawer->treeView()->contextMenu()->grab().toImage(), u"document_drawer_menu.png"_qs);
    }
};

ORV_TEST_MAIN(DocumentDrawerTest)

} // namespace tst_document_drawer

#include "tst_document_drawer.moc"

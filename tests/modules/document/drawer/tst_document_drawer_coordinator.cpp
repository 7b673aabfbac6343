/*
 * Checks what the drawer's coordinator asks and sends for menu entries, dragged folders, dropped
 * files and dropped result rows. A test hands it nodes from the fixture's loaded tree, reads the
 * dialog that opens, presses a button and then waits for the command recorded by the gateway.
 * Where nothing may happen, it checks that no dialog is open or that no folder command was sent.
 * Every test builds its own fixture, so the recorded commands start from none and their counts are
 * exact.
 */
#include <QtTest>

#include "drawer_fixture.h"
#include "modules/document/models/result_document_model.h"
#include "modules/document/presentation/drawer/document_drawer_coordinator.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_document_drawer_coordinator {

namespace {

using A = DocumentTreeContextMenuAction;

// Returned by value and often used as a temporary, which is gone at the end of the statement while
// its dialog is still open. What follows the answer must therefore not depend on the coordinator
// object itself.
DocumentDrawerCoordinator coordinatorOf(DrawerFixture& f) {
    return DocumentDrawerCoordinator(f.scope(), f.w.page, kTenant, true);
}

// A result row for a PDF named "Protokoll" lying in the given folder; the name turns up in the
// question about moving it.
ResultEntry rowOf(int id, int folderId) {
    DocumentModel d;
    d.id = id;
    d.name = QStringLiteral("Protokoll");
    d.ext = QStringLiteral("pdf");
    d.folderId = folderId;
    return ResultDocumentModel::fromModel(d);
}

} // namespace

class DocumentDrawerCoordinatorTest : public QObject {
    Q_OBJECT

private slots:
    // A tenant node takes a root folder, a folder a subfolder; the name is
    // sent trimmed.
    void newFolder_data() {
        QTest::addColumn<bool>("onTenant");
        QTest::newRow("tenant node") << true;
        QTest::newRow("folder") << false;
    }
    void newFolder() {
        QFETCH(bool, onTenant);
        DrawerFixture f;
        coordinatorOf(f).addFolder(f.node(onTenant ? tenantKey(kTenant) : folderKey(2)));
        QCOMPARE(f.dialogTitle(), u"Neuer Ordner"_qs);
        QCOMPARE(f.dialog()->findChild<AppTextField*>()->label(), u"Ordnername"_qs);
        // The blanks on both sides are there to be trimmed; the command must carry "Protokolle"
        // alone.
        f.answer(u"  Protokolle "_qs);
        QTRY_COMPARE(f.sentFolders().size(), 1);
        const SentFolder s = f.sentFolders().first();
        QCOMPARE(s.operation, communicator::CRUD_ADD);
        QCOMPARE(s.folder.name(), "Protokolle");
        QCOMPARE(s.folder.has_parent_id(), !onTenant);
        // An unset parent_id also reads as 0, so the presence check above is what proves a root
        // folder. On the tenant node the field is absent and reads 0; on folder 2 it is present
        // and reads 2.
        QCOMPARE(s.folder.parent_id(), onTenant ? 0 : 2);
    }

    // The same name, blanks around it or not, sends nothing; another one
    // is sent.
    void renameSendsOnlyAChange() {
        DrawerFixture f;
        const DocumentDrawerCoordinator c = coordinatorOf(f);
        c.renameFolder(f.node(folderKey(2)));
        QCOMPARE(f.dialogTitle(), u"Ordner umbenennen"_qs);
        QCOMPARE(f.dialog()->findChild<AppTextField*>()->text(), u"Ordner 2"_qs);
        // Trimmed, this is the present name again, so the dialog closes without a command.
        f.answer(u" Ordner 2  "_qs);
        QVERIFY(f.noDialog());
        c.renameFolder(f.node(folderKey(2)));
        f.answer(u"Akten"_qs);
        QTRY_COMPARE(f.sentFolders().size(), 1);
        // The count of one and this first entry also cover the answer before: had the unchanged
        // name been sent, it would stand here as "Ordner 2".
        QCOMPARE(f.sentFolders().first().folder.name(), "Akten");
        QCOMPARE(f.sentFolders().first().folder.id(), 2);
    }

    void deleteNamesTheFolder() {
        DrawerFixture f;
        coordinatorOf(f).deleteFolder(f.node(folderKey(3)));
        QCOMPARE(f.dialogTitle(), u"Ordner löschen?"_qs);
        // The whole text is compared, so the question must name the folder and say that only
        // support can undo the deletion.
        QCOMPARE(f.dialogText(),
                 u"Möchten Sie den Ordner \"Ordner 3\" wirklich löschen?\n\nDiese Aktion kann "
                 u"nur vom Support rückgängig gemacht werden."_qs);
        // The order counts too: cancel comes before the deleting button.
        QCOMPARE(buttonTexts(f.dialog()), (QStringList{u"Abbrechen"_qs, u"Löschen"_qs}));
        f.press(u"Löschen"_qs);
        QTRY_COMPARE(f.sentFolders().size(), 1);
        QCOMPARE(f.sentFolders().first().folder.id(), 3);
    }

    // A folder dragged onto a node: asked where it changes place in its
    // tenant, nothing anywhere else.
    void folderDrags_data() {
        // Folder and tenant ids overlap (there is a folder 1 and a tenant 1), so each id comes
        // with a flag that tells which kind of key to build.
        QTest::addColumn<int>("moved");
        QTest::addColumn<bool>("movedIsTenant");
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("targetIsTenant");
        QTest::addColumn<QString>("asked"); // the target named; empty: nothing asked
        QTest::addColumn<int>("newParent"); // 0: the top level
        // Folder 3 already lies in folder 2, so the drop would change nothing.
        QTest::newRow("onto its own parent") << 3 << false << 2 << false << "" << 0;
        QTest::newRow("onto another folder") << 3 << false << 4 << false << "Ordner 4" << 4;
        // Folder 3 leaves folder 2 for the top level; the question names the tenant and the
        // command carries no parent.
        QTest::newRow("onto its tenant") << 3 << false << kTenant << true << "Pfarrei 1" << 0;
        // Folder 4 is a root folder already, so its place would stay the same.
        QTest::newRow("root folder onto its tenant") << 4 << false << kTenant << true << "" << 0;
        QTest::newRow("onto another tenant's folder") << 3 << false << 5 << false << "" << 0;
        QTest::newRow("onto another tenant") << 3 << false << kOtherTenant << true << "" << 0;
        // Folder 5 is shown in this tree but belongs to tenant 2, so it may not become a root
        // folder of tenant 1.
        QTest::newRow("shared-in root folder onto this tenant") << 5 << false << kTenant << true << "" << 0;
        QTest::newRow("a tenant dragged") << kOtherTenant << true << 4 << false << "" << 0;
    }
    void folderDrags() {
        QFETCH(int, moved);
        QFETCH(bool, movedIsTenant);
        QFETCH(int, target);
        QFETCH(bool, targetIsTenant);
        QFETCH(QString, asked);
        QFETCH(int, newParent);
        DrawerFixture f;
        coordinatorOf(f).handleNodeMoved(movedIsTenant ? tenantKey(moved) : folderKey(moved),
                                         targetIsTenant ? tenantKey(target) : folderKey(target),
                                         f.controller());
        // noDialog() runs the pending events first, so the check for commands after it also sees
        // what those events sent.
        if (asked.isEmpty()) {
            QVERIFY(f.noDialog());
            QVERIFY(f.sentFolders().isEmpty());
            return;
        }
        QCOMPARE(f.dialogTitle(), u"Ordner verschieben?"_qs);
        // The number fills %1 and the name %2: for folder 3 onto folder 4 the text reads "Ordner
        // 3" to "Ordner 4".
        QCOMPARE(f.dialogText(),
                 u"Möchten Sie den Ordner \"Ordner %1\" wirklich nach \"%2\" verschieben?"_qs.arg(moved).arg(
                     asked));
        f.press(u"Verschieben"_qs);
        QTRY_COMPARE(f.sentFolders().size(), 1);
        const SentFolder s = f.sentFolders().first();
        QCOMPARE(s.folder.id(), moved);
        QCOMPARE(s.folder.parent_id(), newParent);
        // Separates the top level from a real parent, since parent_id() gives 0 for an absent
        // field as well.
        QCOMPARE(s.folder.has_parent_id(), newParent != 0);
    }

    // A temp directory tree dropped on a folder: asked with its counts and
    // the folder, imported on "Importieren".
    void desktopDropAsksWithCountsAndImports() {
        DrawerFixture f;
        QTemporaryDir dir;
        // mkpath creates both levels, Fotos and Sommer within it.
        QVERIFY(QDir(dir.path()).mkpath(u"Fotos/Sommer"_qs));
        for (const QString& file : {u"Fotos/a.txt"_qs, u"Fotos/Sommer/b.txt"_qs, u"c.txt"_qs}) {
            QFile out(dir.filePath(file));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("x");
        }
        // The temp directory itself is not among the paths, so it is not counted. Fotos brings two
        // files and two folders, itself and Sommer; c.txt makes the third file. That gives the 3
        // files and 2 folders in the question below.
        const auto drop =
            DocumentFileSystemDropData::fromPaths({dir.filePath(u"Fotos"_qs), dir.filePath(u"c.txt"_qs)});
        const DocumentDrawerCoordinator c = coordinatorOf(f);
        // Not on a tenant node.
        c.handleExternalDrop(drop, f.node(tenantKey(kTenant)));
        QVERIFY(f.noDialog());

        c.handleExternalDrop(drop, f.node(folderKey(2)));
        QCOMPARE(f.dialogTitle(), u"Dateien importieren?"_qs);
        QCOMPARE(f.dialogText(),
                 u"Zielordner: \"Ordner 2\"\n\nImport:\n3 Datei(en)\n2 Ordner\n\nMöchten Sie den "
                 u"Import starten?"_qs);
        f.press(u"Importieren"_qs);
        // Waits for the first command instead of a fixed number, as the import may send more. The
        // first one has to be the dropped top folder, placed under the target.
        QTRY_VERIFY(!f.sentFolders().isEmpty());
        const SentFolder s = f.sentFolders().first();
        QCOMPARE(s.operation, communicator::CRUD_ADD);
        QCOMPARE(s.folder.name(), "Fotos");
        QCOMPARE(s.folder.parent_id(), 2);
    }

    // Rows and files dropped where the user may only read: the notice, no
    // question.
    void dropsOnAReadOnlyFolderTellWhy() {
        DrawerFixture f;
        QTemporaryDir dir;
        const DocumentDrawerCoordinator c = coordinatorOf(f);
        c.handleExternalDrop(DocumentFileSystemDropData::fromPaths({dir.path()}), f.node(folderKey(6)));
        QVERIFY(f.noDialog());
        // The document comes from folder 2 of the same tenant, so it is the target's missing write
        // right that stops the move.
        c.handleExternalDrop(rowOf(70, 2), f.node(folderKey(6)));
        QVERIFY(f.noDialog());
        const QString denied = AppLocalizations::of(AppLanguage::de).documentsFolderWriteDenied();
        // One notice for each of the two drops, both without a title, hence the leading bar.
        QCOMPARE(f.notices(), (QStringList{u"|"_qs + denied, u"|"_qs + denied}));
    }

    // A result row onto a folder of its tenant asks and moves it; onto a
    // tenant node or another tenant's folder nothing happens.
    void rowDrops() {
        DrawerFixture f;
        const DocumentDrawerCoordinator c = coordinatorOf(f);
        c.handleExternalDrop(rowOf(70, 2), f.node(tenantKey(kTenant)));
        c.handleExternalDrop(rowOf(70, 2), f.node(folderKey(5)));
        // One check serves both drops above, as a dialog from either would still be open.
        QVERIFY(f.noDialog());
        c.handleExternalDrop(rowOf(70, 2), f.node(folderKey(4)));
        QCOMPARE(f.dialogTitle(), u"Dokument verschieben?"_qs);
        QCOMPARE(f.dialogText(),
                 u"Möchten Sie das Dokument \"Protokoll\" wirklich nach \"Ordner 4\" verschieben?"_qs);
        // Asking alone must not send anything; the command goes out after the press.
        QCOMPARE(f.requestsOf(communicator::DOC_COMMAND_DOCUMENT), 0);
        f.press(u"Verschieben"_qs);
        QTRY_COMPARE(f.requestsOf(communicator::DOC_COMMAND_DOCUMENT), 1);
    }

    // Export and import pick a directory in the platform dialog, whose
    // confirm button names the action, and reach the data side.
    void directoryPicker_data() {
        QTest::addColumn<bool>("exporting");
        QTest::newRow("export") << true;
        QTest::newRow("import") << false;
    }
    void directoryPicker() {
        QFETCH(bool, exporting);
        DrawerFixture f;
        QTemporaryDir dir;
        // An empty directory to pick: it is the export's destination in one row and the folder to
        // import in the other.
        QVERIFY(QDir(dir.path()).mkpath(u"Archiv"_qs));
        coordinatorOf(f).handleContextMenuAction(f.node(folderKey(2)),
                                                 exporting ? A::exportFolder : A::importFolder);
        // The picker may open after the call has returned, so the test waits for it.
        QTRY_VERIFY(openFileDialog());
        QFileDialog* picker = openFileDialog();
        QCOMPARE(picker->labelText(QFileDialog::Accept), exporting ? u"Exportieren"_qs : u"Importieren"_qs);
        picker->setDirectory(dir.path());
        picker->selectFile(dir.filePath(u"Archiv"_qs));
        // accept() is protected in QFileDialog but public in QDialog. The cast makes it callable,
        // and being virtual it still runs the file dialog's own version.
        static_cast<QDialog*>(picker)->accept();
        // The export asks no further question; a notice about it shows that the data side was
        // reached.
        if (exporting) {
            QTRY_VERIFY(f.notices().join(QString()).contains(u"Dokumentexport"_qs));
            return;
        }
        QTRY_COMPARE(f.dialogTitle(), u"Dateien importieren?"_qs);
        // The picked directory counts as a folder itself, so an empty Archiv gives 0 files and 1
        // folder.
        QVERIFY(f.dialogText().contains(u"0 Datei(en)\n1 Ordner"_qs));
        f.press(u"Importieren"_qs);
        QTRY_VERIFY(!f.sentFolders().isEmpty());
        QCOMPARE(f.sentFolders().first().folder.name(), "Archiv");
    }

    // A cancelled picker does nothing; the drawer gone before the answer
    // ends the action too.
    void cancelledOrGone() {
        DrawerFixture f;
        coordinatorOf(f).selectAndExportFolder(f.node(folderKey(2)));
        QTRY_VERIFY(openFileDialog());
        // Rejecting must end the export without a notice, which the last check of this test
        // confirms.
        openFileDialog()->reject();
        coordinatorOf(f).deleteFolder(f.node(folderKey(2)));
        // Guarded, because deleting the page may take the dialog with it.
        const QPointer<AppDialog> asked = f.dialog();
        QVERIFY(asked);
        delete f.w.page;
        // If the dialog outlived the page, its answer is given all the same and must have no
        // effect.
        if (asked && buttonOf(asked, u"Löschen"_qs))
            QTest::mouseClick(buttonOf(asked, u"Löschen"_qs), Qt::LeftButton);
        // Lets queued work run first, so that a late command or notice would be caught below.
        QCoreApplication::processEvents();
        QVERIFY(f.sentFolders().isEmpty());
        QVERIFY(f.notices().isEmpty());
    }

    // The menu's remaining entries: the releases switch at once, the
    // permissions open only with the admin right.
    void menuEntries() {
        DrawerFixture f;
        const DocumentDrawerCoordinator c = coordinatorOf(f);
        c.handleContextMenuAction(f.node(folderKey(2)), A::toggleWebPublic);
        // Sent without a dialog being answered: the entry acts at once.
        QTRY_COMPARE(f.sentFolders().size(), 1);
        QVERIFY(f.sentFolders().first().folder.release_web_public());
        // Folder 2 has right 1, which allows changes but not the permissions.
        c.handleContextMenuAction(f.node(folderKey(2)), A::permissions);
        QVERIFY(f.noDialog());
        // Folder 1 has right 2, so here the dialog opens, possibly after the call has returned.
        c.handleContextMenuAction(f.node(folderKey(1)), A::permissions);
        QTRY_VERIFY(f.dialog());
    }
};

ORV_TEST_MAIN(DocumentDrawerCoordinatorTest)

} // namespace tst_document_drawer_coordinator

#include "tst_document_drawer_coordinator.moc"

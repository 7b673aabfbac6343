/*
 * Tests the file and folder dialogs that FileImportService opens. A dialog test starts a pick,
 * waits until openFileDialog() finds the dialog, drives it by code and only then looks at the
 * answer; the order matters because the pick returns while the dialog is still open. Cancelling,
 * choosing a file of the wrong type or losing the parent window gives an empty optional. The tests
 * share one temporary directory.
 */
#include <QApplication>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QtTest>

#include "core/services/system/ui/file_import_service.h"
#include "support/await_answer.h"
#include "support/open_dialogs.h"
#include "support/test_main.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_file_pickers {

using orv::test::openFileDialog;
using orv::test::Pending;

namespace {

// Leaves a one-byte file, closed when f goes out of scope. A failed QVERIFY returns from this
// helper only: the test is marked as failed, but its next lines still run.
void touch(const QString& path) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

} // namespace

class TestFilePickers : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs init() before each test function and each data row; a failure here skips that
    // run.
    void init() { QVERIFY(m_dir.isValid()); }

    void filterNamesTheGroup() {
        // The extensions become one group of patterns after the label. With no extensions and no
        // label, the pattern is a bare * and the label a German default.
        QCOMPARE(FileImportService::nameFilter({{"png", "jpg", "jpeg"}, QStringLiteral("Logo")}),
                 QStringLiteral("Logo (*.png *.jpg *.jpeg)"));
        QCOMPARE(FileImportService::nameFilter({}), QStringLiteral("Dateien auswählen (*)"));
    }

    void pickSeveralFiles() {
        touch(m_dir.filePath(QStringLiteral("a.docx")));
        // The upper-case ending is deliberate input: the filter lists pdf in lower case, and the
        // file must still be handed out.
        touch(m_dir.filePath(QStringLiteral("b.PDF")));
        Pending<std::optional<QStringList>> picked(
            [&](QObject* context, Callback<std::optional<QStringList>> done) {
                FileImportService::pickFiles(nullptr, {{"docx", "pdf"}, QStringLiteral("Vorlage")}, context,
                                             done);
            });
        // Spins the event loop until the dialog is there; the pointer fetched next would otherwise
        // be null.
        QTRY_VERIFY(openFileDialog());
        QFileDialog* dialog = openFileDialog();
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFiles);
        QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("Vorlage (*.docx *.pdf)")});
        dialog->setDirectory(m_dir.path());
        // Several names go in as one string, each in double quotes, the form the dialog's name
        // field uses for a multiple selection.
        dialog->selectFile(QStringLiteral("\"a.docx\" \"b.PDF\""));
        // QFileDialog declares accept() as protected, while it is public in QDialog. The cast
        // makes the call compile, and being virtual it still runs the file dialog's version.
        static_cast<QDialog*>(dialog)->accept();
        const std::optional<QStringList> answer = picked.take();
        QVERIFY(answer.has_value());
        QStringList files = *answer;
        // Sorted so that the check does not depend on the order in which the dialog lists the
        // selection.
        files.sort();
        QCOMPARE(files, (QStringList{m_dir.filePath(QStringLiteral("a.docx")),
                                     m_dir.filePath(QStringLiteral("b.PDF"))}));
    }

    // The save dialog proposes the name in the one group and hands back
    // the path as chosen.
    void saveDialogProposesTheName() {
        Pending<std::optional<QString>> picked([&](QObject* context, Callback<std::optional<QString>> done) {
            FileImportService::pickSaveFile(nullptr, {{"pdf"}, QStringLiteral("PDF")},
                                            QStringLiteral("Quittung_7.pdf"), context, done);
        });
        QTRY_VERIFY(openFileDialog());
        QFileDialog* dialog = openFileDialog();
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("PDF (*.pdf)")});
        // selectedFiles() gives full paths and the directory is not set yet, so only the file name
        // is compared. value(0) yields an empty string for an empty list, which fails the check
        // instead of crashing.
        QCOMPARE(QFileInfo(dialog->selectedFiles().value(0)).fileName(), QStringLiteral("Quittung_7.pdf"));
        dialog->setDirectory(m_dir.path());
        // The name is set again after the change of directory, so that it belongs to m_dir. The
        // file does not exist, and for saving it need not.
        dialog->selectFile(QStringLiteral("Quittung_7.pdf"));
        static_cast<QDialog*>(dialog)->accept();
        QCOMPARE(picked.take(), std::optional<QString>(m_dir.filePath(QStringLiteral("Quittung_7.pdf"))));
    }

    void cancelGivesNothing() {
        Pending<std::optional<QString>> picked([&](QObject* context, Callback<std::optional<QString>> done) {
            FileImportService::pickSingleFile(nullptr, {{"png"}, QStringLiteral("Logo")}, context, done);
        });
        QTRY_VERIFY(openFileDialog());
        // Unlike accept(), reject() is public here, so no cast is needed.
        openFileDialog()->reject();
        QVERIFY(!picked.take().has_value());
    }

    // A typed name can get past the filter; such a file is not handed out.
    void fileOfAnotherTypeIsNotHandedOut() {
        // The file really exists, so the empty answer cannot be put down to a missing file.
        touch(m_dir.filePath(QStringLiteral("notes.txt")));
        Pending<std::optional<QString>> picked([&](QObject* context, Callback<std::optional<QString>> done) {
            FileImportService::pickSingleFile(nullptr, {{"png"}, QStringLiteral("Logo")}, context, done);
        });
        QTRY_VERIFY(openFileDialog());
        openFileDialog()->setDirectory(m_dir.path());
        openFileDialog()->selectFile(m_dir.filePath(QStringLiteral("notes.txt")));
        static_cast<QDialog*>(openFileDialog())->accept();
        QVERIFY(!picked.take().has_value());
    }

    // A folder for an import: the call returns at once with the dialog open
    // (the event loop keeps turning); the chosen folder comes later.
    void pickDirectory_data() {
        QTest::addColumn<QString>("choose"); // typed into the dialog; empty: cancel
        QTest::addColumn<bool>("answered");
        QTest::newRow("a folder") << "Fotos 2024" << true;
        QTest::newRow("cancelled") << "" << false;
    }
    void pickDirectory() {
        QFETCH(QString, choose);
        QFETCH(bool, answered);
        // mkpath() also succeeds when the folder is already there, which matters because both rows
        // use the same m_dir.
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("Fotos 2024")));
        QWidget window;
        window.show();
        Pending<std::optional<QString>> picked([&](QObject* context, Callback<std::optional<QString>> done) {
            // The empty title makes the service use its default, which is checked below.
            FileImportService::pickDirectory(&window, {}, context, done);
        });
        QTRY_VERIFY(openFileDialog());
        QFileDialog* dialog = openFileDialog();
        QVERIFY(!picked.answered()); // nothing blocked: the loop ran with the dialog open
        QCOMPARE(dialog->windowTitle(), QString::fromUtf8("Ordner auswählen"));
        QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
        QVERIFY(dialog->testOption(QFileDialog::ShowDirsOnly));
        // Window modal blocks the parent window only, not the other windows of the application.
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        dialog->setDirectory(m_dir.path());
        if (choose.isEmpty()) {
            dialog->reject();
        } else {
            dialog->selectFile(m_dir.filePath(choose));
            static_cast<QDialog*>(dialog)->accept();
        }
        const std::optional<QString> answer = picked.take();
        QCOMPARE(answer.has_value(), answered);
        // The cancelled row has no value, so the optional may be read only in the other case.
        if (answered)
            QCOMPARE(*answer, m_dir.filePath(choose));
    }

    // The dialog stays usable after its context is deleted, and accepting it must not reach the
    // callback. The counter would show a call that came anyway.
    void noFolderAfterTheContextIsGone() {
        int answers = 0;
        auto context = std::make_unique<QObject>();
        FileImportService::pickDirectory(nullptr, {QStringLiteral("Importordner")}, context.get(),
                                         [&](std::optional<QString>) { ++answers; });
        QTRY_VERIFY(openFileDialog());
        QCOMPARE(openFileDialog()->windowTitle(), QStringLiteral("Importordner"));
        context.reset();
        openFileDialog()->setDirectory(m_dir.path());
        static_cast<QDialog*>(openFileDialog())->accept();
        // Waits for the dialog to go and then drains the event loop, so that a late answer would
        // have been counted by now.
        QTRY_VERIFY(!openFileDialog());
        QCoreApplication::processEvents();
        QCOMPARE(answers, 0);
    }

    // The parent window closes under the open dialog: one answer, nothing.
    void parentGoneAnswersOnce() {
        // Held in an optional so that the pick can start inside the block, where the parent lives,
        // and its answer can still be taken after the parent is destroyed.
        std::optional<Pending<std::optional<QStringList>>> picked;
        {
            QWidget parent;
            parent.show();
            picked.emplace([&](QObject* context, Callback<std::optional<QStringList>> done) {
                FileImportService::pickFiles(&parent, {}, context, done);
            });
            QTRY_VERIFY(openFileDialog());
        }
        QVERIFY(!picked->take().has_value());
    }

private:
    // Lives as long as the test object, and files of earlier tests stay in it. A new test should
    // use names of its own.
    QTemporaryDir m_dir;
};

ORV_TEST_MAIN(TestFilePickers)

} // namespace tst_file_pickers

#include "tst_file_pickers.moc"

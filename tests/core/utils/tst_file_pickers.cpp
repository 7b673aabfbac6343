#include <QApplication>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QtTest>

#include "core/services/system/ui/file_import_service.h"
#include "support/test_main.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_file_pickers {

namespace {

QFileDialog* openDialog() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
            return d;
    }
    return nullptr;
}

void touch(const QString& path) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

} // namespace

class TestFilePickers : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(m_dir.isValid()); }

    void filterNamesTheGroup() {
        QCOMPARE(FileImportService::nameFilter({{"png", "jpg", "jpeg"}, QStringLiteral("Logo")}),
                 QStringLiteral("Logo (*.png *.jpg *.jpeg)"));
        QCOMPARE(FileImportService::nameFilter({}), QStringLiteral("Dateien auswählen (*)"));
    }

    void pickSeveralFiles() {
        touch(m_dir.filePath(QStringLiteral("a.docx")));
        touch(m_dir.filePath(QStringLiteral("b.PDF")));
        QObject context;
        std::optional<std::optional<QStringList>> answer;
        FileImportService::pickFiles(nullptr, {{"docx", "pdf"}, QStringLiteral("Vorlage")}, &context,
                                     [&](std::optional<QStringList> files) { answer = files; });
        QTRY_VERIFY(openDialog());
        QFileDialog* dialog = openDialog();
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFiles);
        QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("Vorlage (*.docx *.pdf)")});
        dialog->setDirectory(m_dir.path());
        dialog->selectFile(QStringLiteral("\"a.docx\" \"b.PDF\""));
        static_cast<QDialog*>(dialog)->accept();
        QTRY_VERIFY(answer.has_value());
        QVERIFY(answer->has_value());
        QStringList files = **answer;
        files.sort();
        QCOMPARE(files, (QStringList{m_dir.filePath(QStringLiteral("a.docx")),
                                     m_dir.filePath(QStringLiteral("b.PDF"))}));
    }

    // The save dialog proposes the name in the one group and hands back
    // the path as chosen.
    void saveDialogProposesTheName() {
        QObject context;
        std::optional<std::optional<QString>> answer;
        FileImportService::pickSaveFile(nullptr, {{"pdf"}, QStringLiteral("PDF")},
                                        QStringLiteral("Quittung_7.pdf"), &context,
                                        [&](std::optional<QString> file) { answer = file; });
        QTRY_VERIFY(openDialog());
        QFileDialog* dialog = openDialog();
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("PDF (*.pdf)")});
        QCOMPARE(QFileInfo(dialog->selectedFiles().value(0)).fileName(), QStringLiteral("Quittung_7.pdf"));
        dialog->setDirectory(m_dir.path());
        dialog->selectFile(QStringLiteral("Quittung_7.pdf"));
        static_cast<QDialog*>(dialog)->accept();
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(*answer, std::optional<QString>(m_dir.filePath(QStringLiteral("Quittung_7.pdf"))));
    }

    void cancelGivesNothing() {
        QObject context;
        std::optional<std::optional<QString>> answer;
        FileImportService::pickSingleFile(nullptr, {{"png"}, QStringLiteral("Logo")}, &context,
                                          [&](std::optional<QString> file) { answer = file; });
        QTRY_VERIFY(openDialog());
        openDialog()->reject();
        QTRY_VERIFY(answer.has_value());
        QVERIFY(!answer->has_value());
    }

    // A typed name can get past the filter; such a file is not handed out.
    void fileOfAnotherTypeIsNotHandedOut() {
        touch(m_dir.filePath(QStringLiteral("notes.txt")));
        QObject context;
        std::optional<std::optional<QString>> answer;
        FileImportService::pickSingleFile(nullptr, {{"png"}, QStringLiteral("Logo")}, &context,
                                          [&](std::optional<QString> file) { answer = file; });
        QTRY_VERIFY(openDialog());
        openDialog()->setDirectory(m_dir.path());
        openDialog()->selectFile(m_dir.filePath(QStringLiteral("notes.txt")));
        static_cast<QDialog*>(openDialog())->accept();
        QTRY_VERIFY(answer.has_value());
        QVERIFY(!answer->has_value());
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
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("Fotos 2024")));
        QWidget window;
        window.show();
        QObject context;
        std::optional<std::optional<QString>> answer;
        FileImportService::pickDirectory(&window, {}, &context,
                                         [&](std::optional<QString> folder) { answer = folder; });
        QVERIFY(!answer.has_value());
        QTRY_VERIFY(openDialog());
        QFileDialog* dialog = openDialog();
        QVERIFY(!answer.has_value()); // nothing blocked: the loop ran with the dialog open
        QCOMPARE(dialog->windowTitle(), QString::fromUtf8("Ordner auswählen"));
        QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
        QVERIFY(dialog->testOption(QFileDialog::ShowDirsOnly));
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        dialog->setDirectory(m_dir.path());
        if (choose.isEmpty()) {
            dialog->reject();
        } else {
            dialog->selectFile(m_dir.filePath(choose));
            static_cast<QDialog*>(dialog)->accept();
        }
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(answer->has_value(), answered);
        if (answered)
            QCOMPARE(**answer, m_dir.filePath(choose));
    }

    void noFolderAfterTheContextIsGone() {
        int answers = 0;
        auto context = std::make_unique<QObject>();
        FileImportService::pickDirectory(nullptr, {QStringLiteral("Importordner")}, context.get(),
                                         [&](std::optional<QString>) { ++answers; });
        QTRY_VERIFY(openDialog());
        QCOMPARE(openDialog()->windowTitle(), QStringLiteral("Importordner"));
        context.reset();
        openDialog()->setDirectory(m_dir.path());
        static_cast<QDialog*>(openDialog())->accept();
        QTRY_VERIFY(!openDialog());
        QCoreApplication::processEvents();
        QCOMPARE(answers, 0);
    }

    // The parent window closes under the open dialog: one answer, nothing.
    void parentGoneAnswersOnce() {
        QObject context;
        int answers = 0;
        std::optional<QStringList> last{QStringList{}};
        {
            QWidget parent;
            parent.show();
            FileImportService::pickFiles(&parent, {}, &context, [&](std::optional<QStringList> files) {
                ++answers;
                last = files;
            });
            QTRY_VERIFY(openDialog());
        }
        QTRY_COMPARE(answers, 1);
        QVERIFY(!last.has_value());
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(answers, 1);
    }

private:
    QTemporaryDir m_dir;
};

ORV_TEST_MAIN(TestFilePickers)

} // namespace tst_file_pickers

#include "tst_file_pickers.moc"

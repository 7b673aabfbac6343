/*
 * Checks the prompts around editing a document: saving over someone's change, a conflict on
 * opening, choosing among several files, confirming a sync, a failed sync, and naming a blank
 * office document. A test shows a prompt in a DialogWindow, passes it a callback from Answers,
 * acts as the user would and compares the answers collected. Closing a prompt without a choice
 * gives an empty optional or false, except that the save dialog ignores a click beside it. Answers
 * may come through the event loop, so they are mostly awaited, and qWait(0) lets pending events
 * run before a test claims that nothing more happened.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "core/components/widgets/app_text_field.h"
#include "core/components/widgets/list_tile_row.h"
#include "core/l10n/app_locale.h"
#include "core/widgets/elided_label.h"
#include "dialog_window.h"
#include "modules/document/presentation/dialogs/document_conflict_dialogs.h"
#include "modules/document/presentation/dialogs/empty_office_document_dialogs.h"
#include "support/meta_types.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;

// Needed for the columns that hold a choice. It has to stand at global scope and before the first
// addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(orv::DocumentConflictChoice)

// Its own namespace: the tests of an area are compiled together.
namespace tst_edit_dialogs {

namespace {

using Choice = DocumentConflictChoice;

// The answers a prompt gave, in order.
// Kept apart from the test's stack: a prompt may answer while the window
// goes at the end of a test.
template <class T> struct Answers {
    // Owned jointly by this struct and the callbacks made from it, so a callback that runs after
    // the struct is gone still appends to a living list.
    std::shared_ptr<QList<T>> list = std::make_shared<QList<T>>();
    // Bound to the list above, so it has to stay declared after it.
    QList<T>& given = *list;
    Callback<T> callback() {
        // Captures the pointer by value, not this: that copy is what keeps the list alive for a
        // late answer.
        return [list = list](T value) { list->append(std::move(value)); };
    }
};

// An empty document stands for an item without a server version to describe. The path has folders
// in it so that the tests can tell a dialog showing the file's name from one showing the whole
// path.
DocumentSyncItem syncItem(std::optional<DocumentModel> document) {
    DocumentSyncItem item;
    item.tenantId = 1;
    item.documentId = 4;
    item.file = QStringLiteral("/tmp/copies/4/Protokoll.docx");
    item.document = std::move(document);
    return item;
}

} // namespace

class EditDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void saveDialogNamesTheLastChanger_data() {
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<QString>("shown");
        // A missing name and one of nothing but white space both fall back to the general phrase,
        // in the user's language. A real name is trimmed, so its outer blanks don't end up in the
        // sentence.
        QTest::newRow("none") << std::optional<QString>() << AppLanguage::de << "einer anderen Person";
        QTest::newRow("blank") << std::optional<QString>(" \t") << AppLanguage::de << "einer anderen Person";
        QTest::newRow("blank, English")
            << std::optional<QString>("  ") << AppLanguage::en << "another person";
        QTest::newRow("named") << std::optional<QString>(" Rita Gubler ") << AppLanguage::de << "Rita Gubler";
    }
    void saveDialogNamesTheLastChanger() {
        QFETCH(std::optional<QString>, name);
        QFETCH(AppLanguage, language);
        QFETCH(QString, shown);
        DialogWindow w;
        // Set before the prompt is shown, so that its texts are in this language from the start.
        w.ui.scopes.scope().read(appLocaleProvider).set(language);
        Answers<std::optional<Choice>> answers;
        showDocumentSaveDialog(w.page, name, answers.callback());
        AppDialog* dialog = w.dialog();
        QVERIFY(dialog);
        // The name sits inside the sentence: German has a verb after it, English only the full
        // stop. Comparing lead and end as well shows that the name is placed by the translation.
        const QString lead = language == AppLanguage::de
                                 ? QStringLiteral("Die letzte Änderung an diesem Dokument wurde von ")
                                 : QStringLiteral("The last change to this document was made by ");
        const QString end =
            language == AppLanguage::de ? QStringLiteral(" vorgenommen.") : QStringLiteral(".");
        // The labels are joined with a bar and then cut at the blank line, so the check works
        // whether the two paragraphs share a label or not, as long as a blank line parts them.
        const QStringList paragraphs = bodyTexts(dialog).join(u'|').split(QStringLiteral("\n\n"));
        QCOMPARE(paragraphs.size(), 2);
        QCOMPARE(paragraphs[0], lead + shown + end);
        w.keep(QStringLiteral("save-") + QTest::currentDataTag());
        // Given the file whose save it is, the question names it.
        QVERIFY(!dialog->body()->findChild<QLabel*>(u"saveFileName"_qs));
        // The first dialog has to be gone before the second is asked for, because dialog() gives
        // null unless exactly one is open.
        buttonOf(dialog, language == AppLanguage::de ? u"Später"_qs : u"Later"_qs)->click();
        QTRY_VERIFY(w.dialogs().isEmpty());
        // The full path goes in, but only the last part, "Protokoll.docx", is expected on the
        // label.
        showDocumentSaveDialog(w.page, name, answers.callback(), u"/tmp/doc_1/Protokoll.docx"_qs);
        QTRY_VERIFY(w.dialog());
        auto* file = w.dialog()->body()->findChild<QLabel*>(u"saveFileName"_qs);
        QVERIFY(file);
        QCOMPARE(file->text(),
                 language == AppLanguage::de ? u"Datei: Protokoll.docx"_qs : u"File: Protokoll.docx"_qs);
    }

    void saveDialogAnswersItsTwoButtons() {
        DialogWindow w;
        // Putting the question off keeps the local draft; only the second button leads to an
        // upload over the server's version.
        for (const auto& [label, expected] :
             {std::pair{QStringLiteral("Später"), Choice::keepDraft},
              std::pair{QStringLiteral("Jetzt überschreiben"), Choice::uploadLocal}}) {
            Answers<std::optional<Choice>> answers;
            showDocumentSaveDialog(w.page, QStringLiteral("Rita"), answers.callback());
            AppDialog* dialog = w.dialog();
            QVERIFY(dialog);
            QCOMPARE(dialog->titleLabel() != nullptr, true);
            QCOMPARE(buttonTexts(dialog), (QStringList{"Später", "Jetzt überschreiben"}));
            clickBeside(dialog);
            // Lets a close that was merely queued take effect first; without it the next check
            // could pass too early.
            QTest::qWait(0);
            QCOMPARE(w.dialog(), dialog); // a click beside it does nothing
            QVERIFY(answers.given.isEmpty());
            buttonOf(dialog, label)->click();
            QTRY_COMPARE(answers.given.size(), 1);
            QCOMPARE(answers.given[0], std::optional<Choice>(expected));
            // The window is used again for the next button, and dialog() would give null if the
            // old prompt were still open.
            QTRY_VERIFY(w.dialogs().isEmpty());
        }
    }

    void conflictDialogGivesFourChoices_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<std::optional<Choice>>("expected");
        QTest::newRow("cancel") << "Abbrechen" << std::optional(Choice::cancel);
        QTest::newRow("keep") << "Lokal behalten" << std::optional(Choice::keepDraft);
        QTest::newRow("server") << "Server-Version übernehmen" << std::optional(Choice::useServer);
        QTest::newRow("upload") << "Meine Version hochladen" << std::optional(Choice::uploadLocal);
        // An empty label means a click beside the dialog. It answers an empty optional, which is
        // not the same as Choice::cancel from "Abbrechen", so a caller can receive either and has
        // to handle both.
        QTest::newRow("beside") << QString() << std::optional<Choice>();
    }
    void conflictDialogGivesFourChoices() {
        QFETCH(QString, label);
        QFETCH(std::optional<Choice>, expected);
        DialogWindow w;
        Answers<std::optional<Choice>> answers;
        showConflictDialogWhenOpenDocument(w.page, answers.callback());
        AppDialog* dialog = w.dialog();
        QVERIFY(dialog);
        // Compares the order of the buttons as well as their texts.
        QCOMPARE(buttonTexts(dialog), (QStringList{"Abbrechen", "Lokal behalten", "Server-Version übernehmen",
                                                   "Meine Version hochladen"}));
        QVERIFY(bodyTexts(dialog).contains(
            "Die lokale Datei enthält Änderungen und kann nicht automatisch synchronisiert werden."));
        if (label.isEmpty())
            clickBeside(dialog);
        else
            buttonOf(dialog, label)->click();
        QTRY_COMPARE(answers.given.size(), 1);
        QCOMPARE(answers.given[0], expected);
    }

    // Several files in a copy's folder: the question names each with its
    // state and time and chooses none beforehand. "Öffnen" answers the file
    // whose row was clicked; "Abbrechen" and a click beside answer nothing.
    // The texts follow the user's language.
    void fileChoiceNamesEachFile_data() {
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<int>("row");           // clicked before the action; -1: none
        QTest::addColumn<QString>("action");    // "open", "cancel" or "beside"
        QTest::addColumn<QStringList>("texts"); // title, cancel, open, first row's subtitle
        // The files are stamped 08:00 UTC on 5 March and shown as 09:00, so the test needs a local
        // time zone one hour ahead of UTC on that day.
        const QStringList de{"Welche Datei öffnen?", "Abbrechen", "Öffnen",
                             "Lokal geändert · 05.03.2024 09:00"};
        QTest::newRow("first") << AppLanguage::de << 0 << "open" << de;
        QTest::newRow("second") << AppLanguage::de << 1 << "open" << de;
        // Clicking a row only marks it: cancelling afterwards must answer nothing, not the marked
        // file.
        QTest::newRow("chosen, then cancelled") << AppLanguage::de << 1 << "cancel" << de;
        QTest::newRow("beside") << AppLanguage::de << -1 << "beside" << de;
        QTest::newRow("English") << AppLanguage::en << 0 << "open"
                                 << QStringList{"Which file to open?", "Cancel", "Open",
                                                "Locally modified · Mar 5, 2024 09:00"};
        QTest::newRow("French") << AppLanguage::fr << 1 << "open"
                                << QStringList{"Quel fichier ouvrir ?", "Annuler", "Ouvrir",
                                               "Modifié localement · 5 mars 2024 09:00"};
        QTest::newRow("Italian") << AppLanguage::it << 0 << "open"
                                 << QStringList{"Quale file aprire?", "Annulla", "Apri",
                                                "Modificato localmente · 5 mar 2024 09:00"};
    }
    void fileChoiceNamesEachFile() {
        QFETCH(AppLanguage, language);
        QFETCH(int, row);
        QFETCH(QString, action);
        QFETCH(QStringList, texts);
        // Declared before the window, so the files are still there until the window and its
        // dialogs are gone.
        QTemporaryDir dir;
        QList<DocumentSyncItem> files;
        for (const auto& [name, state] :
             {std::pair{QStringLiteral("Memo.docx"), DocumentSyncState::localNewer},
              std::pair{QStringLiteral("Brief.docx"), DocumentSyncState::synced}}) {
            DocumentSyncItem item = syncItem(std::nullopt);
            item.file = dir.filePath(name);
            item.state = state;
            QFile file(item.file);
            // The file has to exist because its modification time is shown. The flush comes before
            // setFileTime, since a byte still buffered would be written on closing and move the
            // time again. The chain stops at the first step that fails.
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("x") == 1 && file.flush() &&
                    file.setFileTime(QDateTime(QDate(2024, 3, 5), QTime(8, 0), Qt::UTC),
                                     QFileDevice::FileModificationTime));
            files.append(item);
        }
        DialogWindow w;
        w.ui.scopes.scope().read(appLocaleProvider).set(language);
        Answers<std::optional<QString>> answers;
        showOpenFileChoiceDialog(w.page, files, answers.callback());
        AppDialog* dialog = w.dialog();
        QVERIFY(dialog);
        if (language == AppLanguage::de)
            w.keep(QStringLiteral("open-file-choice"));
        QCOMPARE(dialog->titleLabel()->text(), texts[0]);
        QCOMPARE(buttonTexts(dialog), (QStringList{texts[1], texts[2]}));
        const QList<ListTileRow*> rows = dialog->body()->findChildren<ListTileRow*>();
        // The rows are expected in the order in which the files were passed, which is what lets
        // the same index pick both the row and the file below.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0]->titleLabel()->text(), u"Memo.docx"_qs);
        QCOMPARE(rows[1]->titleLabel()->text(), u"Brief.docx"_qs);
        QCOMPARE(rows[0]->subtitleLabel()->text(), texts[3]);
        QAbstractButton* open = buttonOf(dialog, texts[2]);
        // Without a chosen row there is no file to answer with, so "Öffnen" stays disabled until
        // one is clicked.
        QVERIFY(!open->isEnabled());
        if (row >= 0) {
            QTest::mouseClick(rows[row], Qt::LeftButton);
            QVERIFY(open->isEnabled());
        }
        if (action == u"open"_qs)
            QTest::mouseClick(open, Qt::LeftButton);
        else if (action == u"cancel"_qs)
            buttonOf(dialog, texts[1])->click();
        else
            clickBeside(dialog);
        QTRY_COMPARE(answers.given.size(), 1);
        // The answer is the full path, although the row shows only the name. files[row] is
        // evaluated for "open" alone, so the -1 of the "beside" row is never used as an index.
        QCOMPARE(answers.given[0],
                 action == u"open"_qs ? std::optional<QString>(files[row].file) : std::optional<QString>());
        QTRY_VERIFY(w.dialogs().isEmpty());
    }

    // A prompt of a screen that is gone shows nothing and still answers,
    // so the operation waiting for it goes on; one whose screen goes while
    // it is open answers then.
    void promptsOfAGoneScreenAnswerNoChoice() {
        DialogWindow w;
        Answers<std::optional<Choice>> open;
        DocumentModel document;
        document.changedUserName = QStringLiteral("Rita");
        // The page is given twice: once when the prompt is made and once when it is called. The
        // part further down gives two different widgets to tell these roles apart.
        documentOpenConflictPrompt(w.page)(document, u"Brief.docx"_qs, w.page, open.callback());
        Answers<std::optional<Choice>> save;
        documentSavePrompt(w.page)(document, u"Brief.docx"_qs, w.page, save.callback());
        // One question at a time: the second waits for the first's answer,
        // and answers too when its screen goes while it waits.
        QCOMPARE(w.dialogs().size(), 1);
        // The two comparisons after this don't wait, so both prompts have to answer while the page
        // is being deleted, the open one and the one still in the queue.
        delete w.page.data();
        QCOMPARE(open.given, (QList<std::optional<Choice>>{std::nullopt}));
        QCOMPARE(save.given, (QList<std::optional<Choice>>{std::nullopt}));

        Answers<std::optional<Choice>> late;
        // w.page is null by now. The prompt was made for the page that is gone, so it answers
        // nothing even though the window passed to the call still lives.
        documentSavePrompt(w.page)(document, u"Brief.docx"_qs, w.window.get(), late.callback());
        showConflictDialogWhenOpenDocument(nullptr, late.callback());
        QTRY_COMPARE(late.given.size(), 2);
        QCOMPARE(late.given, (QList<std::optional<Choice>>{std::nullopt, std::nullopt}));
        QVERIFY(w.dialogs().isEmpty());
        // Another round of events shows that neither prompt answers a second time.
        QTest::qWait(0);
        QCOMPARE(late.given.size(), 2);
    }

    void syncConfirmationFollowsTheChoice_data() {
        QTest::addColumn<Choice>("choice");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("icon");
        // Only uploadLocal is worded as overwriting the server's version. The other three choices,
        // cancel among them, share the texts for taking the server's version over.
        QTest::newRow("upload") << Choice::uploadLocal << "Server-Version überschreiben?"
                                << "Hochladen"
                                << "cloud_upload";
        QTest::newRow("server") << Choice::useServer << "Server-Version übernehmen?"
                                << "Übernehmen"
                                << "cloud_download";
        QTest::newRow("keep") << Choice::keepDraft << "Server-Version übernehmen?"
                              << "Übernehmen"
                              << "cloud_download";
        QTest::newRow("cancel") << Choice::cancel << "Server-Version übernehmen?"
                                << "Übernehmen"
                                << "cloud_download";
    }
    void syncConfirmationFollowsTheChoice() {
        QFETCH(Choice, choice);
        QFETCH(QString, title);
        QFETCH(QString, button);
        QFETCH(QString, icon);
        DialogWindow w;
        DocumentModel document;
        document.createdUserName = QStringLiteral("Rita Gubler");
        // 00:30 UTC on this day is shown as 02:30: summer time still holds in central Europe until
        // 01:00 UTC, so local time is two hours ahead.
        document.createdAt = QStringLiteral("2024-10-27T00:30:00.000Z");
        Answers<bool> answers;
        DocumentSyncOverviewConfirmationDialogs().showSyncConfirmDialog(w.page, syncItem(document), choice,
                                                                        answers.callback());
        AppDialog* dialog = w.dialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->titleLabel()->text(), title);
        QCOMPARE(buttonTexts(dialog), (QStringList{"Abbrechen", button}));
        // The icon is compared by the name kept in the button's property, so no pixels are needed.
        QCOMPARE(buttonOf(dialog, button)->property("iconName").toString(), icon);
        // Without a change time the creation time stands in.
        const QStringList texts = bodyTexts(dialog);
        const int heading = texts.indexOf("Zuletzt bearbeitet:");
        // Greater than 0 and not merely found: at least one text, the explanation, has to stand
        // above the heading.
        QVERIFY(heading > 0);
        // Takes everything below the heading, so an extra line would fail as well as a missing
        // one.
        QCOMPARE(texts.mid(heading + 1), (QStringList{"Rita Gubler", "27.10.2024 02:30"}));
        w.keep(QStringLiteral("sync-confirm-") + QTest::currentDataTag());
        buttonOf(dialog, button)->click();
        QTRY_COMPARE(answers.given, QList<bool>{true});
    }

    void syncConfirmationWithoutServerDocument() {
        DialogWindow w;
        Answers<bool> answers;
        // Without a server document there is nobody and no time to name, so the explanation is the
        // body's only text and the "Zuletzt bearbeitet:" heading is left out.
        DocumentSyncOverviewConfirmationDialogs().showSyncConfirmDialog(
            w.page, syncItem(std::nullopt), Choice::uploadLocal, answers.callback());
        AppDialog* dialog = w.dialog();
        QVERIFY(dialog);
        QCOMPARE(
            bodyTexts(dialog),
            QStringList{"Ihre lokale Version wird hochgeladen und ersetzt die aktuelle Server-Version."});
        // This prompt answers a plain bool, so a click beside it counts as a no instead of giving
        // an empty answer.
        clickBeside(dialog);
        QTRY_COMPARE(answers.given, QList<bool>{false});

        // One of several files of its document: the file is named.
        Answers<bool> named;
        // The last argument asks for the file to be named. The item is the same as before, so the
        // extra line can come only from that argument.
        DocumentSyncOverviewConfirmationDialogs().showSyncConfirmDialog(
            w.page, syncItem(std::nullopt), Choice::uploadLocal, named.callback(), true);
        QTRY_VERIFY(w.dialog());
        QCOMPARE(bodyTexts(w.dialog()),
                 (QStringList{"Ihre lokale Version wird hochgeladen und ersetzt die aktuelle Server-Version.",
                              "Datei: Protokoll.docx"}));
        clickBeside(w.dialog());
        QTRY_COMPARE(named.given, QList<bool>{false});

        // The change time wins over the creation time.
        DocumentModel document;
        document.createdAt = QStringLiteral("2024-01-01T08:00:00.000Z");
        // 01:30 UTC is shown as 02:30, the same local time as 00:30 UTC in the test above: the
        // clocks went back at 01:00 UTC, leaving one hour of difference instead of two.
        document.changedAt = QStringLiteral("2024-10-27T01:30:00.000Z");
        Answers<bool> second;
        DocumentSyncOverviewConfirmationDialogs().showSyncConfirmDialog(w.page, syncItem(document),
                                                                        Choice::useServer, second.callback());
        QTRY_VERIFY(w.dialog());
        const QStringList texts = bodyTexts(w.dialog());
        // No user name is set on this document, so the time follows the heading directly, with no
        // empty line in its place.
        QCOMPARE(texts.mid(texts.indexOf("Zuletzt bearbeitet:") + 1), QStringList{"27.10.2024 02:30"});
        buttonOf(w.dialog(), "Abbrechen")->click();
        QTRY_COMPARE(second.given, QList<bool>{false});
    }

    void failedDialogNamesTheFile() {
        DialogWindow w;
        // German puts the file's name first and Italian puts it last, so the two rounds show that
        // the name is filled into the translated sentence. Only the name appears, not the path.
        for (const auto& [language, message] :
             {std::pair{AppLanguage::de,
                        QStringLiteral("Protokoll.docx konnte nicht synchronisiert werden.")},
              std::pair{AppLanguage::it,
                        QStringLiteral("Non è stato possibile sincronizzare Protokoll.docx.")}}) {
            w.ui.scopes.scope().read(appLocaleProvider).set(language);
            // Unit carries no choice; what counts is that the callback runs once when the message
            // is closed.
            Answers<Unit> closed;
            DocumentSyncOverviewConfirmationDialogs().showFailedDialog(w.page, syncItem(std::nullopt),
                                                                       closed.callback());
            AppDialog* dialog = w.dialog();
            QVERIFY(dialog);
            QCOMPARE(bodyTexts(dialog), QStringList{message});
            QCOMPARE(buttonTexts(dialog), QStringList{"OK"});
            buttonOf(dialog, "OK")->click();
            QTRY_COMPARE(closed.given.size(), 1);
            QTRY_VERIFY(w.dialogs().isEmpty());
        }
    }

    // --- blank office documents ---

    void typeDialogDismissedEndsTheSequence() {
        DialogWindow w;
        Answers<std::optional<EmptyOfficeDocumentDialogResult>> answers;
        // Starts a sequence of two dialogs, type and then name, with one callback for the whole.
        // Leaving at the first step must therefore answer at once and not open the second.
        EmptyOfficeDocumentDialog::show(w.page, answers.callback());
        AppDialog* dialog = w.dialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->titleLabel()->text(), QStringLiteral("Dokumenttyp auswählen"));
        QCOMPARE(dialog->body()->findChildren<ListTileRow*>().size(), 3);
        clickBeside(dialog);
        QTRY_COMPARE(answers.given.size(), 1);
        QVERIFY(!answers.given[0]);
        // Gives a name dialog that was queued by mistake the chance to open before the next check
        // looks for it.
        QTest::qWait(0);
        QVERIFY(w.dialogs().isEmpty());
    }

    // The type dialog has its own way out besides a click beside it.
    void typeDialogCancelledEndsTheSequence() {
        DialogWindow w;
        Answers<std::optional<EmptyOfficeDocumentDialogResult>> answers;
        EmptyOfficeDocumentDialog::show(w.page, answers.callback());
        AppDialog* dialog = w.dialog();
        QVERIFY(dialog);
        // Checked for null, visibility and being enabled before use, because click() on a disabled
        // button does nothing and the test would then fail only after a long wait.
        QAbstractButton* cancel = buttonOf(dialog, "Abbrechen");
        QVERIFY(cancel && cancel->isVisible() && cancel->isEnabled());
        w.keep(QStringLiteral("blank-type"));
        cancel->click();
        cancel->click(); // a second quick press counts for nothing
        QTRY_COMPARE(answers.given.size(), 1);
        QVERIFY(!answers.given[0]);
        // The second click may have queued another answer; running the events first makes the
        // count below mean something.
        QTest::qWait(0);
        QCOMPARE(answers.given.size(), 1);
        QVERIFY(w.dialogs().isEmpty());
    }

    void nameDialogAnswers_data() {
        // Serves as the row's position in the type dialog and as the number of the type in the
        // answer, so the order of the rows and the values of the enum have to agree.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("trimmed") << 0 << "  Bericht 2024  " << std::optional<QString>("Bericht 2024")
                                 << ".docx";
        // A blank name answers nothing and ends the sequence. This differs from a name with
        // forbidden characters, which keeps the dialog open.
        QTest::newRow("blanks") << 1 << "   " << std::optional<QString>() << ".xlsx";
        QTest::newRow("slides") << 2 << "Vortrag" << std::optional<QString>("Vortrag") << ".pptx";
    }
    void nameDialogAnswers() {
        QFETCH(int, type);
        QFETCH(QString, typed);
        QFETCH(std::optional<QString>, expected);
        QFETCH(QString, suffix);
        DialogWindow w;
        Answers<std::optional<EmptyOfficeDocumentDialogResult>> answers;
        EmptyOfficeDocumentDialog::show(w.page, answers.callback());
        QVERIFY(w.dialog());
        ListTileRow* row = w.dialog()->body()->findChildren<ListTileRow*>()[type];
        QTest::mouseClick(row, Qt::LeftButton);
        // Between the two steps there may be no dialog or two, and dialog() is null then, so the
        // pointer is tested before the title is read.
        QTRY_VERIFY(w.dialog() && w.dialog()->titleLabel()->text() == QStringLiteral("Dokumentname"));
        AppDialog* dialog = w.dialog();
        auto* field = dialog->body()->findChild<AppTextField*>();
        QVERIFY(field);
        QCOMPARE(field->label(), QStringLiteral("Name"));
        QCOMPARE(dialog->body()->findChild<QLabel*>("documentNameSuffix")->text(), suffix);
        // Typing starts only once the field has the focus, as it would for a user.
        QTRY_VERIFY(field->lineEdit()->hasFocus());
        QTest::keyClicks(field->lineEdit(), typed);
        w.keep(QStringLiteral("blank-name-") + QTest::currentDataTag());
        QAbstractButton* create = buttonOf(dialog, "Erstellen");
        create->click();
        create->click(); // a second quick press counts for nothing
        QTRY_COMPARE(answers.given.size(), 1);
        if (expected) {
            QVERIFY(answers.given[0]);
            QCOMPARE(int(answers.given[0]->type), type);
            // The answer holds the name alone; the suffix is shown beside the field but isn't part
            // of it.
            QCOMPARE(answers.given[0]->name, *expected);
        } else {
            QVERIFY(!answers.given[0]);
        }
        QTest::qWait(0);
        QCOMPARE(answers.given.size(), 1);
    }

    // A name that cannot be a file name keeps the dialog open and says why.
    void nameDialogRefusesAnUnusableName() {
        DialogWindow w;
        Answers<std::optional<QString>> answers;
        // Opens the second step on its own, so the answer is just the name, without a type.
        EmptyOfficeDocumentNameDialog::show(w.page, "Name", "Dokumentname", OfficeDocumentType::word,
                                            answers.callback());
        AppDialog* dialog = w.dialog();
        QVERIFY(dialog);
        auto* field = dialog->body()->findChild<AppTextField*>();
        QTest::keyClicks(field->lineEdit(), "a/b");
        QTest::keyClick(field->lineEdit(), Qt::Key_Return);
        QTest::qWait(0);
        // Only the start is compared, because the message goes on after the colon.
        QVERIFY(field->errorText().startsWith("Der Dateiname enthält verbotene Zeichen: "));
        w.keep(QStringLiteral("blank-name-refused"));
        // The same object as before: the dialog stayed open and wasn't replaced by a new one.
        QCOMPARE(w.dialog(), dialog);
        QVERIFY(answers.given.isEmpty());
        // Changing the text clears the error at once, before the name is handed in again. The
        // corrected name then gives the single answer, so the refused try left none behind.
        field->lineEdit()->setText("ab");
        QVERIFY(field->errorText().isEmpty());
        buttonOf(dialog, "Erstellen")->click();
        QTRY_COMPARE(answers.given, (QList<std::optional<QString>>{QStringLiteral("ab")}));
    }
};

ORV_TEST_MAIN(EditDialogsTest)

} // namespace tst_edit_dialogs

#include "tst_edit_dialogs.moc"

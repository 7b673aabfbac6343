/*
 * Drives the template dialog of a root folder in a shown window, and checks both what the dialog
 * shows and what the sample back end holds afterwards. Each test builds its own screen object,
 * opens the dialog with it, acts through header buttons, tile menus and the prompts on top, then
 * reads tiles, messages, requests or stored records. The dialog must be opened before the tile and
 * button helpers are used, since they reach through pointers that opening sets. Loads and commands
 * finish in the event loop, so their results are awaited with the QTRY macros, while plain checks
 * cover what must already hold. Canned answers are installed before the step that triggers the
 * request.
 */
#include <QDir>
#include <QFileDialog>
#include <QToolButton>
#include <QtTest>

#include "core/components/widgets/app_text_field.h"
#include "core/components/widgets/failed_load_view.h"
#include "core/components/widgets/list_tile_row.h"
#include "modules/document/presentation/template_dialogs/document_template_dialog.h"
#include "modules/document/presentation/template_dialogs/template_share_dialog.h"
#include "modules/document/services/helpers/file_name_validator_helper.h"
#include "shared/controls/context_menu/widgets/super_context_menu_popup.h"
#include "shared/controls/document_tile/widgets/document_tile.h"
#include "support/failed_loads.h"
#include "support/meta_types.h"
#include "support/open_dialogs.h"
#include "support/test_main.h"
#include "template_dialog_screen.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_document_template_dialog {

namespace {

// The template dialog of one root folder on the sample back end.
struct TemplatesScreen : TemplateDialogScreen {
    // Turns null by itself once the dialog is destroyed, so a test can look at it after a close
    // without a dangling pointer.
    QPointer<AppDialog> dialog;
    // Set anew by each open; it becoming null is how a test sees that the dialog's content is
    // really gone.
    QPointer<DocumentTemplateContent> content;
    // Set by the close callback and not reset by a later open, so in a test that opens twice it
    // can only tell about the first close.
    bool closed = false;

    // Returns without waiting for the load, which lets a test watch a first load fail. The default
    // title is the folder name that the expected dialog titles are built from.
    void open(int rootFolderId, const QString& title = QStringLiteral("Pfarrei Nord")) {
        dialog = DocumentTemplateDialog::show(w.page, *scope, rootFolderId, kTenant, title,
                                              [this] { closed = true; });
        content = dialog->findChild<DocumentTemplateContent*>();
        QVERIFY(content);
    }
    // Settled means at least one tile or the visible empty message. Tests of a failed first load
    // call open instead and wait for the failure view themselves.
    void openSettled(int rootFolderId) {
        open(rootFolderId);
        QTRY_VERIFY(content->tiles().size() > 0 || content->message()->isVisible());
    }
    // Finds the button by its object name, not its text, so it works in either language; null if
    // the dialog has no such button.
    QToolButton* headerButton(const char* name) const {
        return dialog->findChild<QToolButton*>(QString::fromLatin1(name));
    }
    // Index of the first tile with exactly this title, or -1. The same index is used for the
    // tile's "more" button, so both follow the order of the content's tiles.
    int tileOf(const QString& title) const {
        const QList<DocumentTile*> tiles = content->tiles();
        for (int i = 0; i < tiles.size(); ++i)
            if (tiles[i]->titleLabel()->text() == title)
                return i;
        return -1;
    }
    // Clicks the tile's "more" button; the menu that opened.
    SuperContextMenuPopup* menuOf(const QString& title) {
        const int i = tileOf(title);
        if (i < 0)
            return nullptr;
        content->moreButton(i)->click();
        // Searches the whole window, so a menu opened earlier must be gone before the next one is
        // asked for, or the old one could be returned.
        return w.window->findChild<SuperContextMenuPopup*>();
    }
    // Keeps the order of the entries, so a position in this list is also the position of the entry
    // to click.
    static QStringList labels(const SuperContextMenuPopup* menu) {
        QStringList out;
        for (SuperContextMenuEntry* e : menu->entries())
            out << e->look().label;
        return out;
    }
    void choose(const QString& tile, const QString& entry) {
        SuperContextMenuPopup* menu = menuOf(tile);
        QVERIFY(menu);
        const int i = int(labels(menu).indexOf(entry));
        // On failure the message lists the labels the menu did offer.
        QVERIFY2(i >= 0, qPrintable(labels(menu).join(u", ")));
        menu->entries()[i]->click();
        // Waits until the menu is gone so that the next search for a popup cannot find this one.
        QTRY_VERIFY(!w.window->findChild<SuperContextMenuPopup*>());
    }

    // The tenant's templates in the root folder as the server keeps them.
    QList<document::ProtoDocument> stored(int rootFolderId) {
        // Reads the store directly, not through the dialog, so a test can tell a stored change
        // from one that is merely shown. The list holds copies and stays usable when the records
        // change later.
        return backEnd.store.withRecords([&](devserver::Records& records) {
            QList<document::ProtoDocument> out;
            for (const auto& [id, any] : records.all(kTenant, devserver::FileTransfers::documentKind)) {
                // A record counts only if it unpacks as a document, lies directly in this folder,
                // is not flagged deleted and has the type "template". A deleted template thus
                // reads as gone even while its record remains.
                document::ProtoDocument d;
                if (any.UnpackTo(&d) && d.folder_id() == rootFolderId && !d.deleted() &&
                    d.type() == "template")
                    out.append(d);
            }
            return out;
        });
    }
    // The name is compared without the file ending: an uploaded Brief.dotx is found as "Brief",
    // with "dotx" in the record's ending field. Nothing found gives an empty optional.
    std::optional<document::ProtoDocument> storedNamed(int rootFolderId, const std::string& name) {
        for (const auto& d : stored(rootFolderId))
            if (d.name() == name)
                return d;
        return std::nullopt;
    }

    // Picks the file in the import's file dialog.
    void pick(const QString& path) {
        // Returns once the file dialog is gone; the upload it starts may still be running, so
        // callers wait for the record or the error.
        headerButton("document-template-import")->click();
        QTRY_VERIFY(openFileDialog());
        openFileDialog()->setDirectory(QFileInfo(path).absolutePath());
        openFileDialog()->selectFile(path);
        // accept is protected in QFileDialog but public in QDialog, hence the cast. The call is
        // virtual, so the file dialog's own accept still runs.
        static_cast<QDialog*>(openFileDialog())->accept();
        QTRY_VERIFY(!openFileDialog());
    }

    // First of the other root folders whose templates loaded successfully and are none; 0 if there
    // is none. The value check comes first because a failed load has no list to look at.
    int emptyRoot() {
        for (int root : otherRoots) {
            auto& holder = settled(scope->read(templatesByRootFolderProvider, RootFolderKey{root, kTenant}));
            if (holder.state().hasValue() && holder.state().value().isEmpty())
                return root;
        }
        return 0;
    }
};

// Creates the parent folders too, since the tests write into a subfolder that does not exist yet.
// The bytes are arbitrary: no test compares them. The file is closed on return, so the picker
// finds it complete.
void writeFile(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("PK template bytes");
}

} // namespace

// The test slots share no screen, so they can run alone or in any order; a slot ending in _data
// supplies the rows for the slot of the same name.
class DocumentTemplateDialogTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test and points the standard paths at test locations, away from
    // the user's own settings and data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The two languages place the folder name differently, German before the word for templates
    // and French after it, so a title glued together in one fixed order would fail a row.
    void titleFollowsTheLanguage_data() {
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("importTooltip");
        QTest::newRow("de") << AppLanguage::de << "Pfarrei Nord – Vorlagen"
                            << "Vorlage importieren";
        QTest::newRow("fr") << AppLanguage::fr << "Modèles de Pfarrei Nord"
                            << "Importer un modèle";
    }
    void titleFollowsTheLanguage() {
        QFETCH(AppLanguage, language);
        TemplatesScreen s;
        // Set before opening, so this covers the language a dialog starts with, not a switch while
        // it is open.
        s.setLanguage(language);
        s.open(s.templateRoot);
        auto* title = s.dialog->findChild<ElidedLabel*>(QStringLiteral("document-template-title"));
        QVERIFY(title);
        QTEST(title->text(), "title");
        QTEST(s.headerButton("document-template-import")->toolTip(), "importTooltip");
        const QRect panel = s.dialog->panel()->geometry();
        // The same size is expected in each row: a longer title must not widen the panel.
        QCOMPARE(panel.size(), QSize(900, 450));
    }

    // An empty root folder says so and a failed load says why; the header
    // actions stay usable either way.
    void emptyAndFailedListsKeepTheActions() {
        TemplatesScreen s;
        const int empty = s.emptyRoot();
        QVERIFY(empty != 0);
        s.open(empty);
        QTRY_VERIFY(s.content->message()->isVisible());
        QCOMPARE(s.content->message()->text(), QStringLiteral("Keine Vorlagen vorhanden"));
        s.w.keep(QStringLiteral("templates-empty"));
        for (const char* b :
             {"document-template-import", "document-template-blank", "document-template-close"})
            QVERIFY(s.headerButton(b)->isEnabled());
        s.headerButton("document-template-close")->click();
        QTRY_VERIFY(s.closed);

        // Installed only after the first dialog has closed, so the empty list above came from the
        // store, and before the next open, so that its first load meets the failure.
        s.answerStream(communicator::DOC_QUERY_STREAM_DOCUMENTS_BY_FOLDER,
                       Reply::failure(grpc::StatusCode::UNAVAILABLE, "Connection refused"));
        s.open(s.templateRoot);
        QPointer<FailedLoadView> failure;
        // The view is looked up again on each poll because it does not exist until the load has
        // failed.
        QTRY_VERIFY((failure = s.content->findChild<FailedLoadView*>()) && failure->isVisible());
        // The second sentence stands for the UNAVAILABLE status; the raw "Connection refused" must
        // not reach the user.
        QCOMPARE(failure->text(), QStringLiteral("Die Vorlagen konnten nicht geladen werden.\n"
                                                 "Der Server ist nicht erreichbar."));
        QCOMPARE(failure->retryButton()->text(), QStringLiteral("Erneut versuchen"));
        QVERIFY(s.content->tiles().isEmpty());
        QVERIFY(s.headerButton("document-template-import")->isEnabled());
        QVERIFY(s.headerButton("document-template-blank")->isEnabled());
    }

    // A failed load says the dialog's sentence and why, in place of the
    // list at the first load and in a row above it at a reload (the list
    // stays); "Erneut versuchen" loads again and shows the templates.
    void aFailedLoadSaysWhyAndLoadsAgain_data() {
        QTest::addColumn<bool>("reload");
        QTest::addColumn<Reply>("answer");
        QTest::addColumn<QString>("text");
        // A refusal in an error envelope shows the server's own words, whereas the unreachable row
        // below expects a fixed sentence in place of the transport's text.
        QTest::newRow("first load refused")
            << false << Reply::errorEnvelope(communicator::AUTH_FORBIDDEN, "Kein Leserecht")
            << QStringLiteral("Die Vorlagen konnten nicht geladen werden.\nKein Leserecht");
        QTest::newRow("first load unreachable")
            << false << Reply::failure(grpc::StatusCode::UNAVAILABLE, "Connection refused")
            << QStringLiteral("Die Vorlagen konnten nicht geladen werden.\nDer Server ist nicht erreichbar.");
        // In the row above the list the sentence and the reason are joined by a space, not a line
        // break.
        QTest::newRow("reload refused")
            << true << Reply::errorEnvelope(communicator::AUTH_FORBIDDEN, "Kein Leserecht")
            << QStringLiteral("Die Vorlagen konnten nicht geladen werden. Kein Leserecht");
    }
    void aFailedLoadSaysWhyAndLoadsAgain() {
        QFETCH(bool, reload);
        QFETCH(Reply, answer);
        QFETCH(QString, text);
        TemplatesScreen s;
        // Taken from the store up front: it gives the expected tile count and later the records
        // for the answer that succeeds.
        const QList<document::ProtoDocument> stored = s.stored(s.templateRoot);
        QVERIFY(!stored.isEmpty());
        if (reload) {
            s.openSettled(s.templateRoot);
            QCOMPARE(s.content->tiles().size(), stored.size());
        }
        // For a reload this must follow the settled open, otherwise the first load would already
        // get the failure and there would be no tiles to keep.
        s.answerStream(communicator::DOC_QUERY_STREAM_DOCUMENTS_BY_FOLDER, answer);
        // The reload goes through the provider with the same root folder and tenant as the dialog,
        // so it refreshes the list the dialog is showing.
        if (reload)
            s.scope
                ->read(templatesByRootFolderProvider, RootFolderKey{s.templateRoot, TemplatesScreen::kTenant})
                .refresh();
        else
            s.open(s.templateRoot);
        QPointer<FailedLoadView> failure;
        QTRY_VERIFY((failure = shownFailure(s.content)));
        QCOMPARE(failure->text(), text);
        QCOMPARE(failure->retryButton()->text(), QStringLiteral("Erneut versuchen"));
        // What the dialog had stays.
        QCOMPARE(s.content->tiles().size(), reload ? stored.size() : 0);
        // Counting is not enough, as tiles could exist but be hidden behind the failure. After a
        // failed first load the loop has nothing to check.
        for (DocumentTile* tile : s.content->tiles())
            QVERIFY(tile->isVisible());

        // Replaces the failing answer before the retry is clicked, with one stream item for each
        // stored template, so the tile count must come back to the stored count.
        std::vector<communicator::ProtoQuery> items;
        for (const document::ProtoDocument& d : stored)
            items.push_back(streamItem(d));
        s.answerStream(communicator::DOC_QUERY_STREAM_DOCUMENTS_BY_FOLDER, Reply::stream(std::move(items)));
        QTest::mouseClick(failure->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(s.content->tiles().size(), stored.size());
        QTRY_VERIFY(!failure->isVisible());
        QTRY_VERIFY(s.content->tiles().first()->isVisible());
        QVERIFY(!shownFailure(s.content));
    }

    // A link shows its mark and what it is; its tooltip names the source's
    // root folder once known; its menu offers no sharing, a source's does
    // and opens the links dialog.
    void aLinkedTemplateIsMarked() {
        TemplatesScreen s;
        s.openSettled(s.linkedRoot);
        // The link is found by id, and its position is then used for the tiles, which relies on
        // both lists having the same order.
        const QList<DocumentModel> shown = s.content->templates();
        int linked = -1;
        for (int i = 0; i < shown.size(); ++i)
            if (shown[i].id == s.linkedTemplateId)
                linked = i;
        QVERIFY(linked >= 0);
        DocumentTile* tile = s.content->tiles()[linked];
        // A template without an ending is expected to show nothing after the bullet.
        QCOMPARE(tile->subtitleLabel()->text(),
                 u"Verlinkte Vorlage • "_qs + shown[linked].ext.value_or(QString()));
        auto* mark = tile->findChild<LinkedTemplateIcon*>();
        QVERIFY(mark);
        // Awaited because the second line needs the source's root folder, which is fetched
        // separately.
        QTRY_COMPARE(mark->toolTip(), QStringLiteral("Verlinkte Vorlage\nOriginal: Vorlagen"));
        QVERIFY(!s.net.requestsOf(communicator::DOC_QUERY_ROOT_FOLDER_BY_DOCUMENT_ID).empty());
        QCOMPARE(s.net.requestsOf(communicator::DOC_QUERY_ROOT_FOLDER_BY_DOCUMENT_ID).front().query->get_id(),
                 s.templateId); // asked for the source, not the link
        // Exactly one mark in the whole list: the source templates beside the link must not carry
        // one.
        int marks = 0;
        for (DocumentTile* t : s.content->tiles())
            marks += t->findChild<LinkedTemplateIcon*>() ? 1 : 0;
        QCOMPARE(marks, 1);
        s.w.keep(QStringLiteral("templates-linked"));

        SuperContextMenuPopup* menu = s.menuOf(tile->titleLabel()->text());
        QVERIFY(menu);
        QCOMPARE(TemplatesScreen::labels(menu),
                 (QStringList{u"Öffnen"_qs, u"Umbenennen"_qs, u"Herunterladen"_qs, u"Kopieren"_qs,
                              u"Löschen"_qs}));
        QCOMPARE(menu->panelGeometry().width(), 220);
        // Closed and awaited before the next menu is opened, since the popup is looked up across
        // the window.
        menu->close();
        QTRY_VERIFY(!s.w.window->findChild<SuperContextMenuPopup*>());

        s.choose(QStringLiteral("Brief an Mitglieder"), QStringLiteral("Vorlagenfreigabe verwalten"));
        QTRY_VERIFY(s.w.window->findChild<TemplateShareContent*>());
        QVERIFY(s.dialog); // the template dialog stays beneath
    }

    // The picker offers the template types only; a cancel does nothing; the
    // picked file is uploaded under its own name, never its folders'; a name
    // the server cannot take is refused here. Deleting asks first.
    void importUploadsThePickedFile() {
        TemplatesScreen s;
        // Starting from an empty folder makes the later counts exact: one stored template and one
        // upload ticket can only be this test's own.
        const int root = s.emptyRoot();
        s.openSettled(root);
        s.headerButton("document-template-import")->click();
        QTRY_VERIFY(openFileDialog());
        QCOMPARE(openFileDialog()->nameFilters(),
                 QStringList{u"Vorlage auswählen (*.doc *.docx *.dot *.dotx *.xls *.xlsx *.pdf)"_qs});
        openFileDialog()->reject();
        QTRY_VERIFY(!openFileDialog());
        QVERIFY(s.net.requestsOf(communicator::DOC_QUERY_UPLOAD_TICKET).empty());

        QTemporaryDir home;
        // The subfolder shares its first letters with the file, and only "Brief" may end up as the
        // name, with "dotx" as the ending.
        const QString brief = home.filePath(QStringLiteral("Briefe/Brief.dotx"));
        writeFile(brief);
        s.pick(brief);
        QTRY_VERIFY(s.storedNamed(root, "Brief").has_value());
        const document::ProtoDocument record = *s.storedNamed(root, "Brief");
        QCOMPARE(record.type(), "template");
        QCOMPARE(record.ending(), "dotx");
        QCOMPARE(int(record.folder_id()), root);
        QTRY_COMPARE(s.infos(), QStringList{u"Vorlage wurde hochgeladen."_qs});
        QTRY_VERIFY(s.tileOf(QStringLiteral("Brief")) >= 0);

        // Points at the start of a name are refused before any upload.
        const QString dotted = home.filePath(QStringLiteral("Briefe/..dotx"));
        writeFile(dotted);
        s.pick(dotted);
        QTRY_COMPARE(s.errors().size(), 1);
        QCOMPARE(s.errors()[0], fileNameValidationErrorText(FileNameValidationError::invalidDots,
                                                            AppLocalizations::of(AppLanguage::de)));
        // After the refusal no message left on the bus may be of the persistent kind.
        for (const AppMessage& m : s.scope->read(appMessageBusProvider).state())
            QVERIFY(!m.persistent);
        // Still the one template and the one ticket of the first import, so the refused file
        // requested nothing.
        QCOMPARE(s.stored(root).size(), 1);
        QCOMPARE(s.net.requestsOf(communicator::DOC_QUERY_UPLOAD_TICKET).size(), size_t(1));

        s.choose(QStringLiteral("Brief"), QStringLiteral("Löschen"));
        // The question counts as open only when the top dialog is another one than the template
        // dialog.
        QTRY_VERIFY(s.top() && s.top() != s.dialog);
        QVERIFY(bodyTexts(s.top()).contains(u"Soll \"Brief\" gelöscht werden?"_qs));
        QCOMPARE(buttonTexts(s.top()), (QStringList{u"Abbrechen"_qs, u"Löschen"_qs}));
        s.press(QStringLiteral("Abbrechen"));
        QTRY_COMPARE(s.top(), s.dialog.data());
        // Going back to the template dialog is awaited first, so this looks at the store after the
        // cancel has been handled.
        QVERIFY(s.storedNamed(root, "Brief"));
        s.choose(QStringLiteral("Brief"), QStringLiteral("Löschen"));
        QTRY_VERIFY(s.top() != s.dialog);
        s.press(QStringLiteral("Löschen"));
        QTRY_VERIFY(!s.storedNamed(root, "Brief"));
        QTRY_VERIFY(s.content->message()->isVisible()); // the list reloaded, empty again
    }

    // Blanks change nothing; a name with a forbidden character is refused
    // before anything is sent; a good one renames.
    void renameChecksTheName() {
        TemplatesScreen s;
        s.openSettled(s.linkedRoot);
        s.choose(QStringLiteral("Budgetvorlage"), QStringLiteral("Umbenennen"));
        QTRY_VERIFY(s.top() != s.dialog);
        // The prompt starts with the current name. Answering replaces the whole text, so the new
        // name is not appended to it.
        QCOMPARE(s.top()->findChild<QLineEdit*>()->text(), QStringLiteral("Budgetvorlage"));
        s.answerPrompt(QStringLiteral("   "));
        QTRY_COMPARE(s.top(), s.dialog.data());

        s.choose(QStringLiteral("Budgetvorlage"), QStringLiteral("Umbenennen"));
        QTRY_VERIFY(s.top() != s.dialog);
        s.answerPrompt(QStringLiteral("a:b"));
        QTRY_COMPARE(s.errors().size(), 1);
        QVERIFY(s.errors()[0].startsWith(QStringLiteral("Der Dateiname enthält verbotene Zeichen")));
        // Checked after both the blank and the forbidden answer, so it proves that neither of them
        // sent a lookup or a command.
        QVERIFY(s.net.requestsOf(communicator::DOC_QUERY_DOCUMENT_BY_ID).empty());
        QVERIFY(s.net.requestsOf(communicator::DOC_COMMAND_DOCUMENT).empty());

        s.choose(QStringLiteral("Budgetvorlage"), QStringLiteral("Umbenennen"));
        QTRY_VERIFY(s.top() != s.dialog);
        // The spaces around the name are there to be trimmed: the store must hold "Jahresbudget"
        // exactly.
        s.answerPrompt(QStringLiteral("  Jahresbudget "));
        QTRY_VERIFY(s.storedNamed(s.linkedRoot, "Jahresbudget"));
        QTRY_VERIFY(s.tileOf(QStringLiteral("Jahresbudget")) >= 0);
        // The old title must be gone as well, which tells a rename from an added copy.
        QCOMPARE(s.tileOf(QStringLiteral("Budgetvorlage")), -1);
    }

    // The blank template asks with the template words, then the server
    // stores a template of that kind in the root folder and the copy opens.
    void aBlankTemplateIsCreated() {
        TemplatesScreen s;
        const int root = s.emptyRoot();
        s.openSettled(root);
        s.headerButton("document-template-blank")->click();
        QTRY_VERIFY(s.top() != s.dialog);
        QCOMPARE(s.top()->titleLabel()->text(), QStringLiteral("Vorlagentyp auswählen"));
        // Picks the second type in the list, which the check of the stored ending below ties to
        // "xlsx".
        QTest::mouseClick(s.top()->body()->findChildren<ListTileRow*>()[1], Qt::LeftButton);
        // The title is compared too, because the type chooser also differs from the template
        // dialog and would satisfy the first half at once.
        QTRY_VERIFY(s.top() != s.dialog && s.top()->titleLabel()->text() == QStringLiteral("Dateiname"));
        auto* field = s.top()->body()->findChild<AppTextField*>();
        QVERIFY(field);
        QCOMPARE(field->label(), QStringLiteral("Dateiname"));
        QTest::keyClicks(field->lineEdit(), QStringLiteral("Kollekten"));
        s.press(QStringLiteral("Erstellen"));
        QTRY_VERIFY(s.storedNamed(root, "Kollekten"));
        QCOMPARE(s.storedNamed(root, "Kollekten")->ending(), "xlsx");
        // Creating also opens the new template, once and without a click on its tile.
        QTRY_COMPARE(s.opened.size(), 1);
        QTRY_VERIFY(s.tileOf(QStringLiteral("Kollekten")) >= 0);
    }

    // A click on a tile opens the template as a working copy.
    void aTileOpensTheTemplate() {
        TemplatesScreen s;
        s.openSettled(s.linkedRoot);
        DocumentTile* tile = s.content->tiles()[s.tileOf(QStringLiteral("Brief an Mitglieder"))];
        // Clicks the tile itself near its left end at half height, not its "more" button.
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(40, tile->height() / 2));
        QTRY_COMPARE(s.opened.size(), 1);
        QVERIFY(s.opened[0].contains(QStringLiteral("Brief an Mitglieder")));
    }

    // A copy still running when the dialog closes reaches nothing of it.
    void closingWhileACommandRunsLeavesNothingLate() {
        TemplatesScreen s;
        // The reply is marked as held, so the gateway keeps it back until the test releases it.
        // That guarantees the copy is still running when the dialog closes, without depending on
        // timing.
        s.answerCommand(communicator::DOC_COMMAND_DOCUMENT,
                        [](devserver::Records&, const devserver::StoreCall&) {
                            Reply reply = Reply::errorEnvelope(communicator::SYSTEM_INTERNAL_ERROR, "später");
                            reply.held();
                            return devserver::StoreAnswer{reply, {}};
                        });
        s.openSettled(s.linkedRoot);
        s.choose(QStringLiteral("Budgetvorlage"), QStringLiteral("Kopieren"));
        // Waits until the command has reached the gateway; closing earlier could leave nothing
        // running to test.
        QTRY_COMPARE(s.net.gateway.heldCount(), 1);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // Sent straight to the dialog, so the close does not depend on which widget has the
        // keyboard focus.
        QApplication::sendEvent(s.dialog, &escape);
        QTRY_VERIFY(s.closed);
        // The content must be destroyed, not just hidden, before the reply is released; only then
        // does the late answer arrive with no dialog left to receive it.
        QTRY_VERIFY(!s.content);
        QCOMPARE(s.net.gateway.releaseHeld(), 1);
        QTRY_COMPARE(s.errors(), QStringList{u"später"_qs}); // the data side still reports
    }
};

ORV_TEST_MAIN(DocumentTemplateDialogTest)

} // namespace tst_document_template_dialog

#include "tst_document_template_dialog.moc"

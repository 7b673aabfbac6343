/*
 * The tests run the document commands of a result view from the selection to their effects:
 * notices, dialogs, requests, server records, local files and the clipboard. CommandsFixture joins
 * a sample back end, a window and the commands. A test usually seeds a document, selects folder
 * and document, calls a command, answers its dialog and then compares what was sent and stored.
 * The selection has to be in place before the command runs. Effects that arrive through the event
 * loop are awaited, while refusals are checked right after the call.
 */
#include <algorithm>

#include <QClipboard>
#include <QGuiApplication>
#include <QtTest>

#include "core/components/widgets/app_text_field.h"
#include "core/components/widgets/list_tile_row.h"
#include "core/errors/error_bus.h"
#include "core/theme/ui/build_context.h"
#include "core/widgets/elided_label.h"
#include "modules/document/actions/actions_fixture.h"
#include "modules/document/edit_dialogs/dialog_window.h"
#include "modules/document/mappers/document_mapper.h"
#include "modules/document/presentation/result_list/document_result_commands.h"
#include "modules/document/services/sync_overview/document_sync_overview_helpers.h"
#include "modules/document/state/tree/document_result_list_selection.h"
#include "modules/document/state/tree/document_tree_ui.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_document_result_commands {

namespace {

// Taken from the fixture so that the seeded records and the selection state read here belong to
// the same tenant.
constexpr int kTenant = SyncFixture::kTenant;
constexpr int kFolder = 3; // where the fixture seeds its documents
// Upper limit in milliseconds, not a fixed delay: the waiting macros go on as soon as their
// condition holds, so a generous value costs time only when a test fails.
constexpr int kWait = 30000;
const char* const kFolderKind = "folder";

// The commands of a result view shown in a window, over the sample back
// end, signed in to the fixture's tenant.
struct CommandsFixture {
    ActionsFixture f;
    DialogWindow w; // after f: the window goes first
    // Built with the page and not deleted here. A test that deletes the page must not use this
    // pointer afterwards.
    DocumentResultCommands* commands = nullptr;
    QStringList errors; // shown on the error bus

    // The steps run in a fixed order: settings override, optional change of the folder record,
    // error listener, commands. Overrides and records must be in place before the commands or the
    // tree read them, otherwise a test would work with the default settings or a writable folder.
    explicit CommandsFixture(bool readOnlyFolder = false) {
        f.scope->overrideWith(documentActionsSettingsProvider, [this](AppScope&) {
            // Files go to the fixture's scratch directory, with the fixture's timing, and the
            // callback reports its tenant as the current one.
            return std::make_unique<DocumentActionsSettings>(DocumentActionsSettings{
                f.scratch.path(), ActionsFixture::kTiming, [] { return std::optional<int>(kTenant); }});
        });
        if (readOnlyFolder) {
            // The stored folder is read, changed and written back whole, so only its right differs
            // from the sample data. A right of 0 is what makes the folder read-only for the
            // commands.
            f.backEnd.store.withRecords([](devserver::Records& records) {
                auto folder = records.get<document::ProtoDocumentFolder>(kTenant, kFolderKind, kFolder);
                folder->set_right(0);
                records.put(kTenant, kFolderKind, kFolder, wire::pack(*folder));
            });
        }
        ErrorBus& bus = f.scope->read(errorBusProvider);
        // The page is the connection's context, so the listener ends with the page. The bus is
        // read from the scope once and captured by reference, which holds because the scope
        // belongs to f and f outlives the window.
        QObject::connect(&bus, &StateHolder::changed, w.page, [this, &bus] {
            // A change can also leave the bus without a message; only states that hold one are
            // recorded.
            if (bus.state())
                errors.append(bus.state()->message);
        });
        commands = new DocumentResultCommands(*f.scope, w.page);
    }

    // Loading runs through the event loop, so the call waits until the state is no longer loading
    // and has a value. A timeout ends the program with qFatal, because the QTest checks leave a
    // function by a plain return and cannot be used where a reference must be returned.
    DocumentTreeUi& tree() {
        DocumentTreeUi& t = f.scope->read(documentTreeUiProvider, kTenant);
        if (!QTest::qWaitFor([&] { return !t.state().isLoading() && t.state().hasValue(); }, kWait))
            qFatal("the tree was not built");
        return t;
    }
    // The choice is made in two places, the tree's controller and the UI state, and both are set
    // here so that they agree. The key must name a node of the built tree, since the result of
    // getNode is dereferenced unchecked.
    void selectNode(const DocumentTreeUi::Key& key) {
        DocumentTreeUi& t = tree();
        DocumentTreeController& controller = *t.tree()->treeController;
        controller.selectNode(key);
        t.setSelectedNode(*controller.getNode(key));
    }
    void selectFolder() { selectNode({kFolder, DocumentTreeNodeType::folder}); }
    // The document selection is held per tenant and apart from the tree. This lets a test select a
    // document while no folder is selected, or the other way round.
    void selectDocument(const DocumentModel& d) {
        f.scope->read(documentResultListSelectionProvider, kTenant).select(d);
    }

    // Requests without a command add 0, so reads do not count. Tests take the number before a call
    // and compare it afterwards, which keeps whatever the setup sent out of the result.
    int commandsSent() const {
        int n = 0;
        for (const RecordedRequest& r : f.net.gateway.requests())
            n += r.command.has_value();
        return n;
    }
    QStringList infos() { return f.notices(AppMessageType::info); }
    QStringList warnings() { return f.notices(AppMessageType::warning); }
    AppDialog* dialog() const { return w.dialog(); }
};

using Command = void (DocumentResultCommands::*)();

// Data rows name a command by a string, and this table turns it into a member pointer. Each key
// used in a row must be listed: QMap::value gives a null pointer for an unknown key, and calling
// through that is undefined. "drop" is not listed, as dropFiles takes an argument and does not fit
// the pointer type.
QMap<QString, Command> commandTable() {
    return {{u"open"_qs, &DocumentResultCommands::_cmdOpenSelected},
            {u"import"_qs, &DocumentResultCommands::_cmdAddSelected},
            {u"blank"_qs, &DocumentResultCommands::_cmdCreateEmptyDocument},
            {u"template"_qs, &DocumentResultCommands::_cmdCreateDocumentFromTemplate},
            {u"inProgress"_qs, &DocumentResultCommands::_cmdInProgress},
            {u"copy"_qs, &DocumentResultCommands::_cmdCopySelected},
            {u"rename"_qs, &DocumentResultCommands::_cmdRenameSelected},
            {u"delete"_qs, &DocumentResultCommands::_cmdDeleteSelected},
            {u"download"_qs, &DocumentResultCommands::_cmdDownloadSelected},
            {u"web"_qs, &DocumentResultCommands::_cmdToggleWebVisibilitySelected},
            {u"link"_qs, &DocumentResultCommands::_cmdCopySelectedDocumentDownloadLink},
            {u"local"_qs, &DocumentResultCommands::_cmdOpenLocalDocumentLocation}};
}

} // namespace

class DocumentResultCommandsTest : public QObject {
    Q_OBJECT

private slots:
    // Switches the standard locations to test directories before the first fixture is made, so the
    // tests do not write into the user's own data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // What each command says when its document or folder is missing, and
    // that it then sends nothing and opens nothing.
    void preconditions_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("withDocument");
        QTest::addColumn<bool>("withFolder");
        // Names the one place where the text must appear: the error bus, an info notice or a
        // warning notice. The same text can use different ones, as the missing document does for
        // open, local file and copy.
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("text");
        const QString noDoc = u"Kein Dokument ausgewählt."_qs;
        QTest::newRow("open, no document") << u"open"_qs << false << true << u"errorBus"_qs << noDoc;
        QTest::newRow("local file, no document") << u"local"_qs << false << true << u"warning"_qs << noDoc;
        // These six share text and channel, so the loop makes one row for each, such as "copy, no
        // document".
        for (const char* c : {"copy", "rename", "delete", "download", "web", "link"})
            QTest::addRow("%s, no document", c)
                << QString::fromLatin1(c) << false << true << u"info"_qs << noDoc;
        QTest::newRow("open, no folder")
            << u"open"_qs << true << false << u"errorBus"_qs << u"Kein Ordner ausgewählt."_qs;
        QTest::newRow("web, no folder")
            << u"web"_qs << true << false << u"info"_qs << u"Kein Ordner ausgewählt."_qs;
        for (const char* c : {"copy", "rename", "delete"})
            QTest::addRow("%s, no folder", c)
                << QString::fromLatin1(c) << true << false << u"info"_qs << u"Zielordner nicht verfügbar."_qs;
        // The three creating commands need just a target folder. A document is selected in these
        // rows to show that it does not stand in for one.
        for (const char* c : {"import", "blank", "template"})
            QTest::addRow("%s, no folder", c) << QString::fromLatin1(c) << true << false << u"info"_qs
                                              << u"Bitte zuerst einen Zielordner auswählen."_qs;
        QTest::newRow("in progress, no folder")
            << u"inProgress"_qs << true << false << u"info"_qs << u"Bitte einen Ordner auswählen"_qs;
    }
    void preconditions() {
        QFETCH(QString, command);
        QFETCH(bool, withDocument);
        QFETCH(bool, withFolder);
        QFETCH(QString, channel);
        QFETCH(QString, text);
        CommandsFixture c;
        // Seeded in every row, so "no document" means that none is selected, not that the folder
        // is empty.
        const DocumentModel d = c.f.seed(u"Angebot"_qs, u"docx"_qs, "bytes");
        c.tree();
        // A tenant node selected: no folder key.
        c.selectNode(withFolder ? DocumentTreeUi::Key{kFolder, DocumentTreeNodeType::folder}
                                : DocumentTreeUi::Key{kTenant, DocumentTreeNodeType::tenant});
        if (withDocument)
            c.selectDocument(d);
        // Taken after seeding and selecting, directly before the call, so the difference belongs
        // to the command alone.
        const int sent = c.commandsSent();
        (c.commands->*commandTable().value(command))();
        const QStringList expected{text};
        // All three channels are compared, the unused ones with an empty list. A message sent to
        // the wrong place, or to two places, therefore fails. There is no waiting here: a refusal
        // has to be reported within the call itself.
        QCOMPARE(channel == u"errorBus"_qs ? c.errors : QStringList(),
                 channel == u"errorBus"_qs ? expected : QStringList());
        QCOMPARE(c.infos(), channel == u"info"_qs ? expected : QStringList());
        QCOMPARE(c.warnings(), channel == u"warning"_qs ? expected : QStringList());
        QVERIFY(c.w.dialogs().isEmpty());
        // An unchanged count shows that the command stopped at its precondition and did not merely
        // complain and carry on.
        QCOMPARE(c.commandsSent(), sent);
    }

    // A folder the user may only read takes no change: the changing
    // commands say so and send nothing; the others still work.
    void readOnlyFolder_data() {
        QTest::addColumn<QString>("command");
        for (const char* c : {"import", "blank", "template", "copy", "rename", "delete", "web", "drop"})
            QTest::newRow(c) << QString::fromLatin1(c);
    }
    void readOnlyFolder() {
        QFETCH(QString, command);
        // The folder's right is taken away before the tree is first built, so the selected node
        // already carries the reduced right.
        CommandsFixture c(true);
        const DocumentModel d = c.f.seed(u"Angebot"_qs, u"docx"_qs, "bytes");
        c.selectFolder();
        c.selectDocument(d);
        QTemporaryDir dir;
        const QString file = dir.filePath(u"Neu.txt"_qs);
        // The file really exists, so a refused drop can only be due to the folder and not to an
        // unreadable file.
        WorkingCopyFixture::write(file, "neu");
        const int sent = c.commandsSent();
        if (command == u"drop"_qs)
            c.commands->dropFiles({file});
        else
            (c.commands->*commandTable().value(command))();
        // The whole list is compared: one notice, and nothing said in addition.
        QCOMPARE(c.infos(), QStringList{u"Keine Schreibberechtigung für diesen Ordner."_qs});
        QVERIFY(c.w.dialogs().isEmpty());
        QCOMPARE(c.commandsSent(), sent);
        // A drop would send file content, so uploads are counted besides the commands.
        QCOMPARE(c.f.puts(), 0);

        // Reading commands are not held back.
        c.commands->_cmdCopySelectedDocumentDownloadLink();
        // The refusal above was the first notice; the second can only come from the link command
        // getting through.
        QTRY_COMPARE_WITH_TIMEOUT(c.infos().size(), 2, kWait);
    }

    // Files are imported one after the other; a bad name or an unreadable
    // item is told and skipped, the rest still go.
    void importFiles() {
        CommandsFixture c;
        c.selectFolder();
        QTemporaryDir dir;
        const QString first = dir.filePath(u"Erstes.txt"_qs);
        // The colon is one of the characters listed in the expected error, so this item is turned
        // away for its name.
        const QString bad = dir.filePath(u"Zweites:neu.txt"_qs);
        const QString folder = dir.filePath(u"Ordner"_qs);
        const QString third = dir.filePath(u"Drittes.txt"_qs);
        WorkingCopyFixture::write(first, "eins");
        WorkingCopyFixture::write(bad, "zwei");
        // A directory under an acceptable name passes the name check and fails only when its
        // content is wanted, which gives the second kind of error.
        QVERIFY(QDir().mkpath(folder));
        WorkingCopyFixture::write(third, "drei");
        // Traced in order: the first file is uploaded, the second is refused for its name, the
        // directory fails as an upload, the last file is uploaded. That makes two uploads and two
        // errors, with the good files at both ends to show that neither error stops the run.
        c.commands->dropFiles({first, bad, folder, third});
        QTRY_COMPARE_WITH_TIMEOUT(c.f.puts(), 2, kWait);
        // The second success notice belongs to the last item. As the items go one after the other,
        // both errors must have been reported by then and can be compared without waiting.
        QTRY_COMPARE_WITH_TIMEOUT(c.infos().count(u"Dokument wurde hochgeladen."_qs), 2, kWait);
        QCOMPARE(c.errors, (QStringList{u"Der Dateiname enthält verbotene Zeichen: \\ / : * ? \" < > |"_qs,
                                        u"Upload von \"Ordner\" fehlgeschlagen."_qs}));
        // The repository answers through a callback; await runs the query and hands back its
        // result, so the stored documents can be checked in line. It asks the server side and does
        // not rely on the notices.
        const QList<DocumentModel> stored =
            WorkingCopyFixture::await<RepoResult<QList<DocumentModel>>>(
                [&](QObject* ctx, Callback<RepoResult<QList<DocumentModel>>> done) {
                    c.f.net.repository->queryDocumentsByFolder(kTenant, kFolder, ctx, done);
                })
                .data()
                .value();
        QStringList names;
        for (const DocumentModel& d : stored)
            names << d.displayName();
        // Only membership is tested, because the folder may hold other documents and their order
        // is not part of the rule.
        QVERIFY(names.contains(u"Erstes.txt"_qs) && names.contains(u"Drittes.txt"_qs));
    }

    // Names at the edges of the rules.
    void importNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error"); // empty: uploaded
        // The limit applies to the complete name with its extension: 251 letters plus the four
        // characters of ".txt" make 255 and pass, while 252 plus four make 256 and fail. QString
        // counts UTF-16 units, hence "units".
        QTest::newRow("255 units") << QString(251, u'a') + u".txt"_qs << QString();
        QTest::newRow("256 units") << QString(252, u'a') + u".txt"_qs
                                   << u"Der Dateiname ist zu lang (maximal 255 Zeichen)."_qs;
        // Three blanks are not an empty string, yet they must be treated like one.
        QTest::newRow("blanks") << u"   "_qs << u"Der Dateiname darf nicht leer sein."_qs;
    }
    void importNames() {
        QFETCH(QString, name);
        QFETCH(QString, error);
        CommandsFixture c;
        c.selectFolder();
        QTemporaryDir dir;
        // Names longer than the file system allows are not written: the
        // check comes before the file is read.
        const QString path = dir.filePath(name);
        if (error.isEmpty())
            WorkingCopyFixture::write(path, "x");
        // Called directly with folder and tenant, which leaves out the command and the drop
        // handling, so the name rules are tested alone.
        c.commands->_importFiles({path}, kFolder, kTenant);
        if (error.isEmpty()) {
            QTRY_COMPARE_WITH_TIMEOUT(c.f.puts(), 1, kWait);
            QVERIFY(c.errors.isEmpty());
        } else {
            // A bad name is reported during the call, so the error can be compared at once; an
            // upload, in the branch above, has to be awaited.
            QCOMPARE(c.errors, QStringList{error});
            QCOMPARE(c.f.puts(), 0);
        }
    }

    // A file is read as it is sent, not taken into memory first (a dropped
    // video need not fit there): what the file holds when the upload goes
    // out is what the server gets.
    void importReadsAsItSends() {
        CommandsFixture c;
        c.selectFolder();
        QTemporaryDir dir;
        const QString path = dir.filePath(u"Film.mp4"_qs);
        WorkingCopyFixture::write(path, "as dropped");
        // The call returns before any content is read. No event loop runs between it and the next
        // write, so the file is replaced before the upload can go on.
        c.commands->_importFiles({path}, kFolder, kTenant);
        // The upload ticket is still to come: the file is not read yet.
        WorkingCopyFixture::write(path, "as it is when sent, longer");
        QTRY_COMPARE_WITH_TIMEOUT(c.f.puts(), 1, kWait);
        // The success notice marks the end of the import, so the query below runs when the new
        // document can be expected in the folder.
        QTRY_COMPARE_WITH_TIMEOUT(c.infos().count(u"Dokument wurde hochgeladen."_qs), 1, kWait);
        const QList<DocumentModel> stored =
            WorkingCopyFixture::await<RepoResult<QList<DocumentModel>>>(
                [&](QObject* ctx, Callback<RepoResult<QList<DocumentModel>>> done) {
                    c.f.net.repository->queryDocumentsByFolder(kTenant, kFolder, ctx, done);
                })
                .data()
                .value();
        const auto film = std::find_if(stored.cbegin(), stored.cend(), [](const DocumentModel& d) {
            return d.displayName() == u"Film.mp4"_qs;
        });
        // Checked before the iterator is dereferenced below.
        QVERIFY(film != stored.cend());
        // The first content has 10 bytes and the second 26, so both a copy kept from the drop and
        // a length taken then would show up as a difference.
        QCOMPARE(c.f.serverBytes(*film), QByteArray("as it is when sent, longer"));
    }

    // Closing the view while an upload is held sends no further file.
    void importEndsWithTheView() {
        CommandsFixture c;
        c.selectFolder();
        QTemporaryDir dir;
        const QString first = dir.filePath(u"Eins.txt"_qs);
        const QString second = dir.filePath(u"Zwei.txt"_qs);
        WorkingCopyFixture::write(first, "1");
        WorkingCopyFixture::write(second, "2");
        // The server takes the upload but keeps its reply back, which stops the import between its
        // first and second file.
        c.f.net.rest.setHoldReplies(devserver::FileTransfers::uploadPath, true);
        c.commands->_importFiles({first, second}, kFolder, kTenant);
        // One held reply shows that the first file is under way and that the second was not sent
        // alongside it.
        QTRY_COMPARE_WITH_TIMEOUT(c.f.net.rest.heldCount(), 1, kWait);
        // Deleting the page stands for closing the view. From here on neither the page nor the
        // commands may be used, while the fixture's back end and notices remain available.
        delete c.w.page.data();
        // Holding is switched off before the held reply is released. In this order a wrongly sent
        // second file would be answered normally and counted by puts below.
        c.f.net.rest.setHoldReplies(devserver::FileTransfers::uploadPath, false);
        c.f.net.rest.releaseHeld();
        QTRY_COMPARE_WITH_TIMEOUT(c.infos().size(), 1, kWait); // the actions' own notice
        // Compared after the notice for the first file has arrived, so the import has had its
        // reply and its chance to go on.
        QCOMPARE(c.f.puts(), 1);
        QVERIFY(c.errors.isEmpty());
    }

    // Rename: cancelled sends nothing, an unusable name is told and sends
    // nothing, a good one is saved.
    void rename_data() {
        // An empty text stands for pressing "Abbrechen", so confirming an empty name is not
        // covered by these rows.
        QTest::addColumn<QString>("entered"); // empty: cancelled
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("serverName");
        QTest::newRow("cancelled") << QString() << QString() << u"Protokoll"_qs;
        QTest::newRow("slash") << u"a/b"_qs
                               << u"Der Dateiname enthält verbotene Zeichen: \\ / : * ? \" < > |"_qs
                               << u"Protokoll"_qs;
        QTest::newRow("renamed") << u"Protokoll neu"_qs << QString() << u"Protokoll neu"_qs;
    }
    void rename() {
        QFETCH(QString, entered);
        QFETCH(QString, error);
        QFETCH(QString, serverName);
        CommandsFixture c;
        const DocumentModel d = c.f.seed(u"Protokoll"_qs, u"docx"_qs, "bytes");
        c.selectFolder();
        c.selectDocument(d);
        const int sent = c.commandsSent();
        c.commands->_cmdRenameSelected();
        // The dialog is awaited rather than expected on return; only then can its field and
        // buttons be looked up.
        QTRY_VERIFY(c.dialog());
        AppTextField* field = c.dialog()->findChild<AppTextField*>();
        QVERIFY(field);
        if (entered.isEmpty()) {
            buttonOf(c.dialog(), u"Abbrechen"_qs)->click();
        } else {
            // The text replaces the current name, and the extension is not part of it: "Protokoll
            // neu" is entered and stored as it stands.
            field->setText(entered);
            buttonOf(c.dialog(), u"OK"_qs)->click();
        }
        // The expected server name picks the way to wait. A changed name is awaited in the record.
        // For the cancelled and the refused row nothing will change there, so the closing of the
        // dialog is the sign that the answer was handled.
        if (serverName != u"Protokoll"_qs) {
            QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(c.f.serverRecord(d)->name()), serverName, kWait);
        } else {
            QTRY_VERIFY(c.w.dialogs().isEmpty());
            // Holds for "a/b" as well: OK closes the dialog, then the name is refused before a
            // command goes out.
            QCOMPARE(c.commandsSent(), sent);
            QCOMPARE(QString::fromStdString(c.f.serverRecord(d)->name()), serverName);
        }
        QCOMPARE(c.errors, error.isEmpty() ? QStringList() : QStringList{error});
    }

    // Delete asks first; only a confirmation deletes.
    void deleteAsks_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("cancelled") << u"Abbrechen"_qs << false;
        QTest::newRow("confirmed") << u"Löschen"_qs << true;
    }
    void deleteAsks() {
        QFETCH(QString, answer);
        QFETCH(bool, deleted);
        CommandsFixture c;
        const DocumentModel d = c.f.seed(u"Alt"_qs, u"docx"_qs, "bytes");
        c.selectFolder();
        c.selectDocument(d);
        // Counted before the command, so a deletion sent ahead of the answer would show in the
        // cancelled row.
        const int sent = c.commandsSent();
        c.commands->_cmdDeleteSelected();
        QTRY_VERIFY(c.dialog());
        QCOMPARE(c.dialog()->titleLabel()->text(), u"Wirklich löschen?"_qs);
        // The data row holds the button's label, so one call serves both answers.
        buttonOf(c.dialog(), answer)->click();
        if (deleted) {
            // Deletion is judged by the server's record being gone, not by a notice.
            QTRY_VERIFY_WITH_TIMEOUT(!c.f.serverRecord(d), kWait);
        } else {
            // Once the dialog has closed the answer has been taken, and the unchanged count and
            // the remaining record can be checked.
            QTRY_VERIFY(c.w.dialogs().isEmpty());
            QCOMPARE(c.commandsSent(), sent);
            QVERIFY(c.f.serverRecord(d));
        }
    }

    // Opening a copy that changed here and on the server asks first:
    // "Abbrechen" opens nothing, "Meine Version hochladen" uploads and then
    // opens the copy.
    void openAsksOnConflict_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("opened");
        QTest::newRow("cancel") << u"Abbrechen"_qs << false;
        QTest::newRow("upload mine") << u"Meine Version hochladen"_qs << true;
    }
    void openAsksOnConflict() {
        QFETCH(QString, answer);
        QFETCH(bool, opened);
        CommandsFixture c;
        const DocumentModel d = c.f.seed(u"Konflikt"_qs, u"docx"_qs, "server 1");
        // Opens the document once to get a local working copy; without that first copy there would
        // be no common state from which both sides could differ.
        const std::optional<QString> file = c.f.openCopy(d);
        QVERIFY(file);
        // Both sides now move away from "server 1": the local file to "mine", the server to
        // "theirs". A change on one side only would not be a conflict.
        WorkingCopyFixture::write(*file, "mine");
        c.f.serverEdit(d, "theirs");
        // Forgets the opening made during setup, so the list shows what the command opens.
        c.f.opened.clear();
        c.selectFolder();
        c.selectDocument(d);
        c.commands->_cmdOpenSelected();
        QTRY_VERIFY_WITH_TIMEOUT(c.dialog(), kWait);
        QCOMPARE(c.dialog()->titleLabel()->text(), u"Dokument wurde geändert"_qs);
        buttonOf(c.dialog(), answer)->click();
        if (opened) {
            // The server's content is compared as soon as the copy has been opened, without a
            // further wait. This holds only if the upload is finished before the opening, which is
            // the order the test demands.
            QTRY_COMPARE_WITH_TIMEOUT(c.f.opened, QStringList{*file}, kWait);
            QCOMPARE(c.f.serverBytes(d), QByteArray("mine"));
        } else {
            QTRY_VERIFY(c.w.dialogs().isEmpty());
            // Cancelling must leave both sides alone: no upload, no opening, and "theirs" still on
            // the server.
            QCOMPARE(c.f.puts(), 0);
            QVERIFY(c.f.opened.isEmpty());
            QCOMPARE(c.f.serverBytes(d), QByteArray("theirs"));
        }
    }

    // Opening a document whose copy's folder holds a draft beside the
    // synchronised copy asks which file to open, naming both: the file
    // whose row the user clicks opens as it is, and nothing goes up or
    // away, even when a colleague changed the server version meanwhile.
    // The draft, changed here and there ("Konflikt"), is the conflict's
    // question first, naming the draft, its time and the server's version;
    // its answer acts on the draft alone.
    void openAsksWhichFile_data() {
        // The two columns follow the two questions in their order. An empty answer means that no
        // conflict question is expected, as with the synchronised copy.
        QTest::addColumn<QString>("row");    // "draft", "synced" or nothing: cancelled
        QTest::addColumn<QString>("answer"); // to the conflict's question about the draft
        QTest::newRow("draft, kept") << u"draft"_qs << u"Lokal behalten"_qs;
        QTest::newRow("draft, uploaded") << u"draft"_qs << u"Meine Version hochladen"_qs;
        QTest::newRow("draft, server's version") << u"draft"_qs << u"Server-Version übernehmen"_qs;
        QTest::newRow("draft, cancelled") << u"draft"_qs << u"Abbrechen"_qs;
        QTest::newRow("synchronised copy") << u"synced"_qs << QString();
        QTest::newRow("cancelled") << QString() << QString();
    }
    void openAsksWhichFile() {
        QFETCH(QString, row);
        QFETCH(QString, answer);
        CommandsFixture c;
        const DocumentModel d = c.f.seed(u"Sitzungsnotizen"_qs, u"docx"_qs, "server 1");
        const std::optional<QString> file = c.f.openCopy(d);
        QVERIFY(file);
        // Puts a second file beside the copy: a draft with the content "Entwurf". The result gives
        // both paths and the document as it is after the renaming, which is the one to select
        // below.
        const SyncFixture::DraftBeside two =
            c.f.draftBeside(c.f.mine(), d, *file, "Protokoll", true, "Entwurf");
        c.f.serverEdit(d, "theirs");
        const QString folder = QFileInfo(*file).absolutePath();
        // File names mapped to contents, taken after the setup and before the command. The
        // comparison at the end uses it to show that opening changed nothing in the folder.
        const QMap<QString, QByteArray> before = WorkingCopyFixture::copiesIn(folder);
        c.f.opened.clear();
        // Preparing the copy and the draft caused transfers of its own; clearing them lets the
        // upload and download counts below be exact.
        c.f.net.rest.clearRequests();
        c.selectFolder();
        c.selectDocument(two.renamed);
        c.commands->_cmdOpenSelected();
        QTRY_VERIFY_WITH_TIMEOUT(c.dialog(), kWait);
        QCOMPARE(c.dialog()->titleLabel()->text(), u"Welche Datei öffnen?"_qs);
        // Names are collected in the order shown, because the position is needed for the click. A
        // sorted copy is compared, so the test does not fix the order of the two rows.
        QStringList names;
        for (ListTileRow* r : c.dialog()->body()->findChildren<ListTileRow*>())
            names << r->titleLabel()->text();
        QStringList sorted = names;
        sorted.sort();
        QCOMPARE(sorted, (QStringList{u"Protokoll.docx"_qs, u"Sitzungsnotizen.docx"_qs}));
        // Stays empty for the cancelled row, which sends the test into the branch that opens
        // nothing.
        const QString chosen = row == u"draft"_qs ? two.draft : row == u"synced"_qs ? two.synced : QString();
        if (chosen.isEmpty()) {
            buttonOf(c.dialog(), u"Abbrechen"_qs)->click();
            QTRY_VERIFY(c.w.dialogs().isEmpty());
            // An opening that must not happen cannot be awaited, so the event loop gets 100 ms in
            // which a wrong one could appear.
            QTest::qWait(100);
            QVERIFY(c.f.opened.isEmpty());
        } else {
            // The names came from the same findChildren call, so a position in that list is also
            // the position of the row widget.
            const int index = int(names.indexOf(QFileInfo(chosen).fileName()));
            // Clicking the row only chooses the file; the button on the next line confirms the
            // choice.
            QTest::mouseClick(c.dialog()->body()->findChildren<ListTileRow*>().at(index), Qt::LeftButton);
            buttonOf(c.dialog(), u"Öffnen"_qs)->click();
            if (!answer.isEmpty()) {
                // Waits for the title and not just for a dialog, since the first question may
                // still be the current one for a moment.
                QTRY_VERIFY_WITH_TIMEOUT(
                    c.dialog() && c.dialog()->titleLabel()->text() == u"Dokument wurde geändert"_qs, kWait);
                AppDialog* conflict = c.dialog();
                // Localizations are taken from the dialog itself, so the expected dates are
                // formatted in the language it is shown in.
                const AppLocalizations& l10n = BuildContextX::l10n(conflict);
                // The expected version line is built from the server's present record, which
                // includes the colleague's edit.
                const DocumentModel server = DocumentMapper::mapDocument(*c.f.serverRecord(d));
                auto* file = conflict->body()->findChild<QLabel*>(u"conflictFile"_qs);
                auto* version = conflict->body()->findChild<QLabel*>(u"conflictServerVersion"_qs);
                QVERIFY(file && version);
                // Name and time must be those of the chosen draft; the synchronised copy beside it
                // would give another name.
                QCOMPARE(file->text(),
                         u"Datei: "_qs + QFileInfo(chosen).fileName() + u" · "_qs +
                             DocumentSyncOverviewHelpers::formatDate(
                                 *DocumentSyncOverviewHelpers::safeLastModifiedUtc(chosen), l10n));
                QString serverVersion = DocumentSyncOverviewHelpers::formatDate(*server.updatedAtUtc(), l10n);
                // The editor's name is added only if the record has one; otherwise the line ends
                // with the date.
                if (const std::optional<QString> editor = server.lastEditorUserName())
                    serverVersion += u" · "_qs + *editor;
                QCOMPARE(version->text(), u"Server-Version: "_qs + serverVersion);
                // The data tag gives each row its own name. This happens before the click, while
                // the question is still open.
                c.w.keep(u"open-conflict-"_qs + QString::fromUtf8(QTest::currentDataTag()));
                buttonOf(conflict, answer)->click();
            }
            if (answer == u"Abbrechen"_qs) {
                QTRY_VERIFY(c.w.dialogs().isEmpty());
                QVERIFY(c.f.opened.isEmpty());
            } else if (answer == u"Server-Version übernehmen"_qs) {
                // Only the draft goes; the synchronised copy then comes down.
                QTRY_COMPARE_WITH_TIMEOUT(c.f.opened, QStringList{two.synced}, kWait);
                // One download and no upload: the draft is gone, and the synchronised copy has
                // been brought up to "theirs" and opened in its place.
                QCOMPARE(c.f.gets(), 1);
                QCOMPARE(c.f.puts(), 0);
                QCOMPARE(WorkingCopyFixture::copiesIn(folder),
                         (QMap<QString, QByteArray>{{QFileInfo(two.synced).fileName(), "theirs"}}));
                // Leaves early because the checks at the end expect no download and an unchanged
                // folder, which does not hold for this answer.
                return;
            } else {
                QTRY_COMPARE_WITH_TIMEOUT(c.f.opened, QStringList{chosen}, kWait);
                // Reached when the draft is kept, the draft is uploaded or the synchronised copy
                // is chosen. In each case the document must be watched for later changes after
                // opening.
                QVERIFY(c.f.workingCopies().watchManager().isWatching(d.id));
            }
        }
        // Of the remaining rows just this answer sends anything: one upload, after which the
        // server holds "Entwurf". In the others it keeps "theirs", even if the opened file differs
        // from it.
        const bool uploaded = answer == u"Meine Version hochladen"_qs;
        QCOMPARE(c.f.puts(), uploaded ? 1 : 0);
        QCOMPARE(c.f.gets(), 0);
        QCOMPARE(c.f.serverBytes(d), uploaded ? QByteArray("Entwurf") : QByteArray("theirs"));
        // Also holds after the upload: sending the draft neither renames nor removes a file in the
        // folder.
        QCOMPARE(WorkingCopyFixture::copiesIn(folder), before);
    }

    // The link goes to the clipboard and the user hears of it; without a
    // link the clipboard stays as it was.
    void copyLink() {
        CommandsFixture c;
        const DocumentModel d = c.f.seed(u"Link"_qs, u"pdf"_qs, "bytes");
        c.selectFolder();
        c.selectDocument(d);
        // A known text is put there first, so an old link left in the clipboard cannot pass for a
        // new one.
        QGuiApplication::clipboard()->setText(u"before"_qs);
        c.commands->_cmdCopySelectedDocumentDownloadLink();
        QTRY_VERIFY_WITH_TIMEOUT(c.infos().contains(u"Download-Link wurde kopiert."_qs), kWait);
        const QString link = QGuiApplication::clipboard()->text();
        // Only the beginning is checked, which fits both http and https; the rest of the link is
        // up to the server.
        QVERIFY(link.startsWith(u"http"_qs));

        // Reset again, because the link from the first call would otherwise hide whether the
        // failing call touched the clipboard.
        QGuiApplication::clipboard()->setText(u"before"_qs);
        // The server no longer hands out links.
        c.f.backEnd.store.onQuery(
            communicator::DOC_QUERY_DOWNLOAD_TICKET, [](devserver::Records&, const devserver::StoreCall&) {
                return devserver::StoreAnswer::error(communicator::DATA_NOT_FOUND, "Dokument fehlt");
            });
        c.commands->_cmdCopySelectedDocumentDownloadLink();
        // The error notice is awaited first, so the clipboard is compared after the failure has
        // been handled and not while the query is still running.
        QTRY_VERIFY_WITH_TIMEOUT(!c.f.notices(AppMessageType::error).isEmpty(), kWait);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"before"_qs);
        // The count stays at the one from the first call, so the failure is not followed by a
        // message of success.
        QCOMPARE(c.infos().count(u"Download-Link wurde kopiert."_qs), 1);
    }
};

ORV_TEST_MAIN(DocumentResultCommandsTest)

} // namespace tst_document_result_commands

#include "tst_document_result_commands.moc"

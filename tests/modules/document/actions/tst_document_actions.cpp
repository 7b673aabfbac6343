/*
 * Drives a scope's document actions end to end: a document is seeded on the fixture's servers,
 * opened as a local working copy, changed, and then the server's bytes, the upload count, the
 * notices and the sync status are compared. Edits reach the code in two ways. Where the watch is
 * under test, the document is opened, the test waits until the watch is armed, and an editor's
 * save sets off the upload. Where an action is called directly, the copy is mostly opened and
 * unwatched first, so that the test's own writes upload nothing. Callbacks are awaited, and
 * results that arrive later are polled with a time limit.
 */
#include <QtTest>

#include "actions_fixture.h"
#include "core/l10n/app_localizations.h"
#include "modules/document/services/command_bar/document_main_command_bar.h"
#include "modules/document/services/sync_overview/document_sync_overview_helpers.h"
#include "support/editor_simulator.h"
#include "support/log_recorder.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_document_actions {

namespace {

using Choice = DocumentConflictChoice;
// Upper limit in milliseconds for the polling macros and the signal waits. They return as soon as
// their condition holds, so the full time is spent just where a test fails.
constexpr int kWait = 30000;
// What a seeded document holds at first, and so what its first opening downloads. v2 stands for a
// change made on the server after that, so a comparison with one of them tells whose content
// survived.
const QByteArray v1 = "server version 1";
const QByteArray v2 = "server version 2, by a colleague";

// Compares canonical paths, in which links and ".." are resolved, so a path that merely begins
// with the folder's text does not pass. A missing file has an empty canonical path and counts as
// outside. The added slash keeps neighbours apart: /store/12 is no prefix match for
// /store/123/a.txt once it reads /store/12/.
bool isInside(const QString& path, const QString& folder) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return !canonical.isEmpty() && canonical.startsWith(QFileInfo(folder).canonicalFilePath() + u'/');
}

} // namespace

// Qt Test runs the private slots as test functions. A slot ending in _data fills the table for the
// slot of the same name, which then runs once per row. The tests share no state through members:
// each builds its own fixture, so a row cannot see the copies, notices or upload counts of the row
// before.
class DocumentActionsTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before the tests and points the standard paths to Qt's test locations, so that code
    // asking for them does not land in the real user's folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Opening gives a watched copy; each save of the editor goes up once
    // and is reported.
    void openAndSave() {
        // Brings up the servers, an empty store and a signed-in scope for this test alone. It has
        // to outlive the references taken from the scope below.
        ActionsFixture f;
        const DocumentModel d = f.seed(u"Angebot"_qs, u"docx"_qs, v1);
        const std::optional<QString> file = f.openDocument(d);
        QVERIFY(file);
        // Compares the whole list, so a second call of the default application or another path
        // than the one returned would fail here.
        QCOMPARE(f.opened, QStringList{*file});
        QCOMPARE(WorkingCopyFixture::read(*file), v1);
        QVERIFY(f.workingCopies().watchManager().isWatching(d.id));
        // No execute bit may be set for owner, group, others or the current user: the content
        // comes from a server and is meant to be opened, not run.
        QVERIFY(!(QFileInfo(*file).permissions() &
                  (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther | QFile::ExeUser)));

        DocumentSyncStatusNotifier& status = f.scope->read(documentSyncStatusProvider, SyncFixture::kTenant);
        // Lets the first load settle before the spy is attached. Otherwise the change of state
        // from that load would be counted, and the check on statusChanged below would hold without
        // a save.
        f.status();
        QSignalSpy statusChanged(&status, &StateHolder::changed);
        // The edit waits until the watch reports itself armed, so that the result does not hang on
        // how a write during the set-up would be taken.
        QTRY_VERIFY_WITH_TIMEOUT(f.workingCopies().watchManager().isArmed(d.id), kWait);
        EditorSimulator(*file).writeViaRename("my edit");
        // The upload count and the notice are awaited one after the other: the server can have
        // counted the upload before the client has handled the reply and reported it.
        QTRY_COMPARE_WITH_TIMEOUT(f.puts(), 1, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(f.notices(AppMessageType::info).contains(u"Dokument wurde gespeichert."_qs),
                                 kWait);
        QCOMPARE(f.serverBytes(d), QByteArray("my edit"));
        // The sync record must carry the hash of the bytes just sent. With the hash of v1 still in
        // it, the saved copy would look like a local change.
        QCOMPARE(*f.mine().readMetadata(d).value()->localSyncedHash, WorkingCopyFixture::sha("my edit"));
        QVERIFY(statusChanged.count() > 0);
        QCOMPARE(f.status().items.first().state, DocumentSyncState::synced);
        // Counts the questions put through the record prompts. A plain save with nobody else's
        // change on the server must not raise one.
        QCOMPARE(f.asked, 0);
    }

    // The default application refuses: the watch ends, the copy stays.
    void refusingOpener() {
        ActionsFixture f;
        const DocumentModel d = f.seed(u"Angebot"_qs, u"docx"_qs, v1);
        // Takes effect although the scope already exists, because the recording opener holds a
        // reference to this field and reads it when a file is opened.
        f.openAnswer = DocumentOpenResultKind::noAppToOpen;
        // Created after the seeding, right before the opening, so that the single warning expected
        // below belongs to the refused file.
        LogRecorder log;
        // The opening yields no path even though the download succeeded. The checks at the end
        // show that the file and its sync record are there all the same.
        QVERIFY(!f.openDocument(d));
        QCOMPARE(f.opened.size(), 1);
        QCOMPARE(f.notices(AppMessageType::error), QStringList{u"Dokument konnte nicht geöffnet werden."_qs});
        const QList<DebugLogEntry> warnings = log.at(LogLevel::warning);
        QCOMPARE(warnings.size(), 1);
        QCOMPARE(warnings.first().message, u"Native document opener rejected the file"_qs);
        QCOMPARE(warnings.first().source, u"DocumentActions/openLocalFile"_qs);
        QVERIFY(!f.workingCopies().watchManager().isWatching(d.id));
        QCOMPARE(WorkingCopyFixture::read(f.mine().getIfExists(d).value().value()), v1);
        QVERIFY(f.mine().readMetadata(d).value());
    }

    // Only documents go to the default application, and every copy stays
    // inside its document's folder whatever the server calls it.
    void namesAndTypes_data() {
        // The server's name and type for the document, and whether its copy may reach the default
        // application. The same flag decides whether a path is returned and whether the watch
        // runs.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<bool>("opens");
        // The type is in capitals here: the check of allowed types must not depend on case.
        QTest::newRow("word") << u"Brief"_qs << u"DOCX"_qs << true;
        QTest::newRow("pdf") << u"Scan"_qs << u"pdf"_qs << true;
        QTest::newRow("shell script") << u"run"_qs << u"sh"_qs << false;
        QTest::newRow("desktop launcher") << u"x"_qs << u"desktop"_qs << false;
        QTest::newRow("program") << u"a"_qs << u"exe"_qs << false;
        // The harmless ending sits in the name, the real one in the type. Judging the name alone
        // would let a.pdf.exe through.
        QTest::newRow("pdf, then exe") << u"a.pdf"_qs << u"exe"_qs << false;
        // From here on the types are fine and the names are the danger: used unchanged in a path,
        // they would lead out of the document's folder.
        QTest::newRow("parent folders") << u"../../../escape"_qs << u"txt"_qs << true;
        QTest::newRow("backslashes") << u"..\\..\\escape"_qs << u"txt"_qs << true;
        QTest::newRow("absolute") << u"/tmp/evil"_qs << u"pdf"_qs << true;
    }
    void namesAndTypes() {
        QFETCH(QString, name);
        QFETCH(QString, ext);
        QFETCH(bool, opens);
        ActionsFixture f;
        const DocumentModel d = f.seed(name, ext, v1);
        const std::optional<QString> file = f.openDocument(d);
        QCOMPARE(file.has_value(), opens);
        // A type that is not allowed does not reach the opener at all, unlike the refusal in
        // refusingOpener, where the opener is called once and answers no.
        QCOMPARE(f.opened.size(), opens ? 1 : 0);
        // Asked from the store and not taken from the opening, since a document that is not opened
        // returns no path but has still been downloaded, as the comparison with v1 below shows.
        const QString copy = f.mine().getIfExists(d).value().value();
        const QString folder = f.mine().getDocumentDirectory(d).value().value();
        QVERIFY2(isInside(copy, folder), qPrintable(copy));
        if (file)
            QVERIFY(isInside(*file, folder));
        QCOMPARE(WorkingCopyFixture::read(copy), v1);
        QCOMPARE(f.workingCopies().watchManager().isWatching(d.id), opens);
        // Catches what the folder check cannot: a further file written somewhere else while the
        // copy itself lies in the right place.
        QCOMPARE(f.store.snapshotOutsideStore(), f.store.before);
    }

    // Templates: each save goes up as a template and keeps the copy; a
    // deferred save is silent.
    void templateSaves() {
        ActionsFixture f;
        const DocumentModel d = f.seed(u"Vorlage"_qs, u"dotx"_qs, v1);
        // Opened as a template. No answer for questions on saving is given, so the prompt answers
        // without a choice, which is what defers the save further down.
        const std::optional<QString> file = f.openDocument(d, true);
        QVERIFY(file);
        EditorSimulator editor(*file);
        for (int save = 1; save <= 2; ++save) {
            // Waits again in the second round, so that the second write meets an armed watch and
            // does not fall into the handling of the first.
            QTRY_VERIFY_WITH_TIMEOUT(f.workingCopies().watchManager().isArmed(d.id), kWait);
            editor.writeInPlace("template edit " + QByteArray::number(save));
            // Both rounds produce the same text, so its occurrences are counted: in round 2 the
            // wait ends at two notices, where a mere search would already be satisfied by the one
            // from round 1.
            QTRY_COMPARE_WITH_TIMEOUT(f.notices(AppMessageType::info).count(u"Vorlage wurde gespeichert."_qs),
                                      save, kWait);
            // One upload per save: a watch that took a single write for two changes would be ahead
            // of the round's number here.
            QCOMPARE(f.puts(), save);
        }
        QCOMPARE(WorkingCopyFixture::read(*file), QByteArray("template edit 2"));
        QCOMPARE(f.serverBytes(d), QByteArray("template edit 2"));

        // A colleague changed it; the user defers the save.
        f.serverEdit(d, v2);
        DocumentSyncStatusNotifier& status = f.scope->read(documentSyncStatusProvider, SyncFixture::kTenant);
        f.status();
        QSignalSpy statusChanged(&status, &StateHolder::changed);
        // The number of info notices before the deferred save. Comparing with it shows that
        // deferring added none, whatever the earlier saves reported.
        const int infos = int(f.notices(AppMessageType::info).size());
        // Attached after the two uploads, so it counts the deferred save alone.
        QSignalSpy started(&f.workingCopies().watchManager(),
                           &LocalDocumentWatchManager::notificationStarted);
        // The server now holds v2 while the copy's last sync was "template edit 2", so this save
        // raises the question, and the empty answer leaves both sides as they are.
        editor.writeInPlace("deferred edit");
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, kWait);
        // The status has to be refreshed although nothing went up. Waiting for it also gives the
        // question time to be asked and answered before the counts are read.
        QTRY_VERIFY_WITH_TIMEOUT(statusChanged.count() > 0, kWait);
        QCOMPARE(f.asked, 1);
        QCOMPARE(f.puts(), 2);
        QCOMPARE(f.notices(AppMessageType::info).size(), infos);
        QCOMPARE(WorkingCopyFixture::read(*file), QByteArray("deferred edit"));
        // Both sides differ from the last synchronised content, "deferred edit" here and v2 on the
        // server, which makes it a conflict and not just a newer local file.
        QCOMPARE(f.status().items.first().state, DocumentSyncState::conflict);
    }

    // A save during the upload of the previous one goes up after it,
    // without asking about the user's own version.
    void saveDuringUpload() {
        ActionsFixture f;
        const DocumentModel d = f.seed(u"Angebot"_qs, u"docx"_qs, v1);
        const std::optional<QString> file = f.openDocument(d);
        QVERIFY(file);
        QTRY_VERIFY_WITH_TIMEOUT(f.workingCopies().watchManager().isArmed(d.id), kWait);
        EditorSimulator editor(*file);
        // With the reply held back, the first upload has reached the server while the client still
        // counts it as running. That gives the second save a fixed moment to fall into.
        f.net.rest.setHoldReplies(devserver::FileTransfers::uploadPath, true);
        // Set up before the first save, since it writes at the moment a reply is held. Registered
        // later, it could miss that moment.
        editor.writeWhenHeld(f.net.rest, devserver::FileTransfers::uploadPath, "edit two, during the upload");
        editor.writeViaRename("edit one");
        QTRY_COMPARE_WITH_TIMEOUT(f.net.rest.heldCount(), 1, kWait);
        // The second edit must be on the disk before the reply is let go, or it would be an
        // ordinary save after a finished upload.
        QTRY_COMPARE_WITH_TIMEOUT(WorkingCopyFixture::read(*file), QByteArray("edit two, during the upload"),
                                  kWait);
        // Holding is switched off before the release: the release lets the second upload start,
        // and its reply would otherwise be held as well.
        f.net.rest.setHoldReplies(devserver::FileTransfers::uploadPath, false);
        f.net.rest.releaseHeld();
        QTRY_COMPARE_WITH_TIMEOUT(f.puts(), 2, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(f.notices(AppMessageType::info).count(u"Dokument wurde gespeichert."_qs), 2,
                                  kWait);
        // The server's version has moved on since the copy was opened, but through the user's own
        // first upload. Taking that for a colleague's change would ask here.
        QCOMPARE(f.asked, 0);
        QCOMPARE(f.serverBytes(d), QByteArray("edit two, during the upload"));
        QCOMPARE(f.status().items.first().state, DocumentSyncState::synced);
    }

    // The copy written with the content last synchronised is no edit of
    // the user's: the client's own download of a colleague's version over
    // the copy an editor holds open (the document opened again), or an
    // editor's save that changed nothing. The watch hands it on; nothing
    // goes up, nobody is asked (a question here could discard the copy
    // under the editor), and the copy stays.
    void syncedContentIsNoSave_data() {
        QTest::addColumn<bool>("download");
        QTest::newRow("the client's download of a colleague's version") << true;
        QTest::newRow("an editor's save without a change") << false;
    }
    void syncedContentIsNoSave() {
        QFETCH(bool, download);
        ActionsFixture f;
        const DocumentModel d = f.seed(u"Angebot"_qs, u"docx"_qs, v1);
        // Any question on saving would be answered with useServer, the choice that gives up the
        // local file, so a question asked by mistake is met with the costly answer.
        const std::optional<QString> file = f.openDocument(d, false, Choice::useServer);
        QVERIFY(file);
        LocalDocumentWatchManager& watch = f.workingCopies().watchManager();
        QTRY_VERIFY_WITH_TIMEOUT(watch.isArmed(d.id), kWait);
        // Attached before the write, so that a quick hand-over is not missed.
        QSignalSpy handedOn(&watch, &LocalDocumentWatchManager::notificationStarted);
        QByteArray expected = v1;
        if (download) {
            expected = "a colleague's version";
            f.serverEdit(d, expected);
            // The model is built anew from the server's record, because d still describes the
            // document before the colleague's change, and the copy is to be stored with the newer
            // change time.
            const DocumentModel server = DocumentMapper::mapDocument(*f.serverRecord(d));
            const Result<QString> stored =
                WorkingCopyFixture::await<Result<QString>>([&](QObject* c, Callback<Result<QString>> done) {
                    f.mine().saveDocument(server, expected, documentChangeTime(server), c, done);
                });
            QVERIFY(stored);
            // The download must have replaced the very file that was opened. A file written beside
            // it would not test what the watch makes of a change under the editor.
            QCOMPARE(QFileInfo(stored.value()), QFileInfo(*file));
        } else {
            // Replaces the file by a new one with the same bytes: the watch has something to
            // notice, while the content still equals the last synchronised one.
            EditorSimulator(*file).writeViaRename(v1);
        }
        // Makes the watch look at the files now, so that the test does not depend on when the
        // system reports the change.
        watch.checkNow();
        // Both halves are needed. The signal shows that the change was handed on, and the absence
        // of pending work that its handling has ended. Checked earlier, the zero counts below
        // would hold simply because nothing had happened yet.
        QTRY_VERIFY_WITH_TIMEOUT(!handedOn.isEmpty() && !watch.hasPendingWork(d.id), kWait);
        QCOMPARE(f.asked, 0);
        QCOMPARE(f.puts(), 0);
        QCOMPARE(WorkingCopyFixture::read(*file), expected);
        QCOMPARE(f.notices(AppMessageType::error), QStringList());
        QCOMPARE(f.status().items.first().state, DocumentSyncState::synced);
    }

    // The upload went through but its sync record could not be written:
    // the user hears of it, and the next save uploads again.
    void metadataWriteFails() {
        ActionsFixture f;
        const DocumentModel d = f.seed(u"Angebot"_qs, u"docx"_qs, v1);
        // The lost record may make the second save look like a conflict. The answer uploadLocal
        // lets it go up in that case too.
        const std::optional<QString> file = f.openDocument(d, false, Choice::uploadLocal);
        QVERIFY(file);
        const QString metadataPath = QFileInfo(*file).dir().filePath(u"metadata.json"_qs);
        QTRY_VERIFY_WITH_TIMEOUT(f.workingCopies().watchManager().isArmed(d.id), kWait);
        f.net.rest.setHoldReplies(devserver::FileTransfers::uploadPath, true);
        EditorSimulator(*file).writeInPlace("edit one");
        // From here the server has the upload and the client waits for the reply, so it has not
        // yet come to writing its record.
        QTRY_COMPARE_WITH_TIMEOUT(f.net.rest.heldCount(), 1, kWait);
        // The record's place is taken while the upload runs.
        QVERIFY(QFile::remove(metadataPath));
        // Turns metadata.json into a folder with a file in it. A record file of that name can then
        // not be written until the folder is gone.
        WorkingCopyFixture::write(metadataPath + u"/blocker"_qs, "x");
        f.net.rest.setHoldReplies(devserver::FileTransfers::uploadPath, false);
        f.net.rest.releaseHeld();
        // This notice is of the type info, not error, so it is looked for there.
        QTRY_VERIFY_WITH_TIMEOUT(
            f.notices(AppMessageType::info).contains(u"Dokument konnte nicht gespeichert werden."_qs), kWait);
        // The failed record must not lead to a second upload by itself. The edit stays on the
        // disk, and success is not reported.
        QCOMPARE(f.puts(), 1);
        QCOMPARE(WorkingCopyFixture::read(*file), QByteArray("edit one"));
        QVERIFY(!f.notices(AppMessageType::info).contains(u"Dokument wurde gespeichert."_qs));

        // Frees the record's place again, so that the next save can complete both the upload and
        // the record.
        QVERIFY(QDir(metadataPath).removeRecursively());
        EditorSimulator(*file).writeInPlace("edit two");
        QTRY_COMPARE_WITH_TIMEOUT(f.puts(), 2, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(f.notices(AppMessageType::info).contains(u"Dokument wurde gespeichert."_qs),
                                 kWait);
        QCOMPARE(f.serverBytes(d), QByteArray("edit two"));
    }

    // One row per answer to a conflict, with the outcome to expect. The choice travels as a number
    // and is cast back in the test. cancel and keepDraft leave the same files behind and differ in
    // the result alone: conflict stays open, keptLocal is settled for now.
    void resolveConflict_data() {
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("serverGone");
        QTest::addColumn<DocumentSyncResult>("result");
        QTest::addColumn<bool>("copyKept");
        QTest::addColumn<QByteArray>("serverAfter");
        QTest::addColumn<bool>("savedSinceListed");
        QTest::newRow("cancel") << int(Choice::cancel) << false << DocumentSyncResult::conflict << true << v2
                                << false;
        QTest::newRow("keepDraft") << int(Choice::keepDraft) << false << DocumentSyncResult::keptLocal << true
                                   << v2 << false;
        QTest::newRow("uploadLocal") << int(Choice::uploadLocal) << false << DocumentSyncResult::synced
                                     << true << QByteArray("local draft") << false;
        // Taking the server's version removes the local file, hence copyKept is false. No fresh
        // download takes its place.
        QTest::newRow("useServer") << int(Choice::useServer) << false << DocumentSyncResult::synced << false
                                   << v2 << false;
        // With the record gone there is no server version to fall back on, so the local file has
        // to stay. The server's bytes are not compared in this row.
        QTest::newRow("useServer, gone on the server")
            << int(Choice::useServer) << true << DocumentSyncResult::failed << true << QByteArray() << false;
        // The editor saved after the list was shown: that save is not what
        // the user chose to discard.
        QTest::newRow("useServer, saved since listed")
            << int(Choice::useServer) << false << DocumentSyncResult::keptLocal << true << v2 << true;
    }
    void resolveConflict() {
        QFETCH(int, choice);
        QFETCH(bool, serverGone);
        QFETCH(DocumentSyncResult, result);
        QFETCH(bool, copyKept);
        QFETCH(QByteArray, serverAfter);
        QFETCH(bool, savedSinceListed);
        ActionsFixture f;
        const DocumentModel d = f.seed(u"Angebot"_qs, u"docx"_qs, v1);
        // Opened and then unwatched, so that the direct writes below stay on the disk and do not
        // go up before the conflict is resolved.
        const std::optional<QString> file = f.openCopy(d);
        QVERIFY(file);
        WorkingCopyFixture::write(*file, "local draft");
        // The copy was changed first and now the server as well, which gives the conflict that the
        // rows resolve in different ways.
        f.serverEdit(d, v2);
        if (serverGone)
            QVERIFY(f.backEnd.store.withRecords([&](devserver::Records& records) {
                return records.remove(SyncFixture::kTenant, devserver::FileTransfers::documentKind, d.id);
            }));
        // Taken before the later save on purpose: the item carries the signature of "local draft",
        // the file as the user saw it when choosing.
        const DocumentSyncItem listed = f.item(d, *file);
        const QByteArray kept = savedSinceListed ? QByteArray("saved after the list") : "local draft";
        if (savedSinceListed) {
            WorkingCopyFixture::write(*file, kept);
            // Sets the file time five seconds ahead, so that it differs from the listed one even
            // on a file system that stores times coarsely.
            QFile touched(*file);
            QVERIFY(touched.open(QIODevice::ReadWrite) &&
                    touched.setFileTime(QDateTime::currentDateTimeUtc().addSecs(5),
                                        QFileDevice::FileModificationTime));
        }
        const DocumentSyncResult answered = f.overview([&](QObject* c, Callback<DocumentSyncResult> done) {
            f.workingCopies().resolveConflict(listed, Choice(choice), c, done);
        });
        // In the row with the later save, useServer answers keptLocal: the file no longer matches
        // the listed signature, so it is not the one that was given up.
        QCOMPARE(answered, result);
        QCOMPARE(QFileInfo::exists(*file), copyKept);
        if (copyKept)
            QCOMPARE(WorkingCopyFixture::read(*file), kept);
        if (!serverGone)
            QCOMPARE(f.serverBytes(d), serverAfter);
    }

    // The overview's upload sends the local file's own name (of the
    // document's type: another one is never uploaded as the document).
    void syncDocumentNames_data() {
        // The name is split at its last dot. Offer.final.docx gives Offer.final and docx. Split at
        // the first dot, it would lose ".final", and .profile.docx would be left without a name.
        QTest::addColumn<QString>("localName");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ending");
        QTest::newRow("two dots") << u"Offer.final.docx"_qs << u"Offer.final"_qs << u"docx"_qs;
        QTest::newRow("leading dot") << u".profile.docx"_qs << u".profile"_qs << u"docx"_qs;
    }
    void syncDocumentNames() {
        QFETCH(QString, localName);
        QFETCH(QString, name);
        QFETCH(QString, ending);
        ActionsFixture f;
        const DocumentModel d = f.seed(u"Offer"_qs, u"docx"_qs, v1);
        const std::optional<QString> file = f.openCopy(d);
        QVERIFY(file);
        // Stays in the document's folder and keeps the type, so the file is still acceptable as
        // this document's content under its new name.
        const QString renamed = QFileInfo(*file).dir().filePath(localName);
        QVERIFY(QFile::rename(*file, renamed));
        WorkingCopyFixture::write(renamed, "renamed here");
        const DocumentSyncResult answered = f.overview([&](QObject* c, Callback<DocumentSyncResult> done) {
            // The model still says "Offer" and only the item's file has the new name. The record
            // checked below must therefore have got its name from the file.
            f.workingCopies().syncDocument(f.item(d, renamed), c, done);
        });
        QCOMPARE(answered, DocumentSyncResult::synced);
        const auto record = f.serverRecord(d);
        QCOMPARE(QString::fromStdString(record->name()), name);
        QCOMPARE(QString::fromStdString(record->ending()), ending);
        QCOMPARE(f.serverBytes(d), QByteArray("renamed here"));
        QCOMPARE(*f.mine().readMetadata(d).value()->localSyncedHash, WorkingCopyFixture::sha("renamed here"));
    }

    // "Lokal hochladen" on the row of a draft beside a synchronised copy
    // that was saved later: the draft goes up, the other file stays as it
    // is. Opening the document then asks which file to open, naming both;
    // with the draft chosen, the editor's next save goes up with the
    // draft's text in it, and the other file is left alone.
    void uploadedDraftThenOpened() {
        ActionsFixture f;
        const DocumentModel d = f.seed(u"Brief"_qs, u"docx"_qs, v1);
        const std::optional<QString> copy = f.openCopy(d);
        QVERIFY(copy);
        const QByteArray draft = "the draft under the new name";
        // Leaves two files in the document's folder: the synchronised copy, still holding v1, and
        // the draft under the new name. The returned model describes the document as renamed.
        const SyncFixture::DraftBeside two = f.draftBeside(f.mine(), d, *copy, "Memo", false, draft);
        const DocumentSyncResult uploaded = f.overview([&](QObject* c, Callback<DocumentSyncResult> done) {
            f.workingCopies().syncDocument(f.item(two.renamed, two.draft), c, done);
        });
        QCOMPARE(uploaded, DocumentSyncResult::synced);
        QCOMPARE(f.serverBytes(d), draft);
        // Uploading the draft's row must not touch the other file, neither by removing it nor by
        // bringing it up to date.
        QCOMPARE(WorkingCopyFixture::read(two.synced), v1);

        // Answers the question which file to open. It captures two by reference, which is fine as
        // long as the opening happens within this test.
        f.fileChoice = [&](const QStringList&) { return std::optional<QString>(two.draft); };
        const std::optional<QString> opened = f.openDocument(two.renamed);
        QVERIFY(opened);
        QTRY_VERIFY_WITH_TIMEOUT(f.workingCopies().watchManager().isArmed(d.id), kWait);
        // Built from what the opened file really holds. Had the opening put other content there,
        // the server comparison below would show it.
        const QByteArray saved = WorkingCopyFixture::read(*opened) + " and more";
        EditorSimulator(*opened).writeInPlace(saved);
        // The first upload was the one from the overview, so the editor's save brings the count to
        // two.
        QTRY_COMPARE_WITH_TIMEOUT(f.puts(), 2, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(f.notices(AppMessageType::info).contains(u"Dokument wurde gespeichert."_qs),
                                 kWait);
        QCOMPARE(f.serverBytes(d), draft + " and more");
        QCOMPARE(WorkingCopyFixture::read(two.draft), draft + " and more");
        QCOMPARE(WorkingCopyFixture::read(two.synced), v1);
        // One inner list means that the question was put once, and its two names that both files
        // were offered.
        QCOMPARE(f.filesAsked, (QList<QStringList>{{u"Brief.docx"_qs, u"Memo.docx"_qs}}));
        QCOMPARE(*opened, two.draft);
        // Counts the conflict questions, not the question which file to open: the save after the
        // upload finds the server at the version just sent.
        QCOMPARE(f.asked, 0);
    }

    // A file of another type beside the copy (an editor's "save as") is
    // never the document's content: neither its save in the editor nor
    // "Lokal hochladen" of its row sends it. The user is told why; the file
    // and the copy stay as they are, and the record keeps its type.
    void otherTypeNeverUploaded_data() {
        // The two ways by which such a file could be sent: the watch after a save, or the overview
        // on request. Both must stop at the same rule and give the same notice.
        QTest::addColumn<bool>("viaOverview");
        QTest::newRow("saved in its editor") << false;
        QTest::newRow("Lokal hochladen of its row") << true;
    }
    void otherTypeNeverUploaded() {
        QFETCH(bool, viaOverview);
        ActionsFixture f;
        const DocumentModel d = f.seed(u"Memo"_qs, u"docx"_qs, v1);
        const std::optional<QString> copy = f.openCopy(d);
        QVERIFY(copy);
        // Lies in the same folder as the copy and differs from it in the ending alone, as after
        // saving in another format from the editor.
        const QString other = QFileInfo(*copy).dir().filePath(u"Memo.odt"_qs);
        WorkingCopyFixture::writeDated(other, "saved as odt", 5);
        QByteArray saved = "saved as odt";
        if (viaOverview) {
            const DocumentSyncResult answered =
                f.overview([&](QObject* c, Callback<DocumentSyncResult> done) {
                    f.workingCopies().syncDocument(f.item(d, other), c, done);
                });
            // A result of its own, apart from failed: nothing went wrong on the way, the file was
            // turned down for its type.
            QCOMPARE(answered, DocumentSyncResult::refused);
        } else {
            // Opens the other file from its row, which puts it under the watch of document d. The
            // save that follows is therefore seen and has to be turned down later, on its way to
            // the upload.
            WorkingCopyFixture::await<Unit>([&](QObject* c, Callback<Unit> done) {
                f.workingCopies().openSyncItemForEdit(f.item(d, other), f.recordPrompt(std::nullopt),
                                                      SyncFixture::kTenant, c, done);
            });
            QTRY_VERIFY_WITH_TIMEOUT(f.workingCopies().watchManager().isArmed(d.id), kWait);
            saved = "saved as odt, and again";
            EditorSimulator(other).writeInPlace(saved);
        }
        const QString why = u"„Memo.odt“ wird nicht hochgeladen: Die Endung .odt passt nicht zum Dokument "
                            u"(.docx). Die Datei bleibt im Ordner der Arbeitskopie."_qs;
        // Awaited before the counts are read: once the user has been told, the file has been dealt
        // with, and an upload count of zero means something. On failure the notices that did
        // arrive are printed.
        QTRY_VERIFY2_WITH_TIMEOUT(f.notices(AppMessageType::error).contains(why),
                                  qPrintable(f.notices(AppMessageType::error).join(u" | "_qs)), kWait);
        QCOMPARE(f.puts(), 0);
        QCOMPARE(f.serverBytes(d), v1);
        QCOMPARE(QString::fromStdString(f.serverRecord(d)->ending()), u"docx"_qs);
        QCOMPARE(WorkingCopyFixture::read(*copy), v1);
        QCOMPARE(WorkingCopyFixture::read(other), saved);
    }

    // A file beside the tracked copy is never moved over it nor uploaded by
    // its save. After "Lokal hochladen" of the draft, the older file chosen
    // in the open question and saved stays beside: the draft stays on the
    // disk and the server, and the user is told. Only a save under the
    // copy's recorded earlier name (an editor that held it before the
    // rename), while the copy is unchanged since its sync, takes the copy's
    // place and goes up.
    void fileBesideNotFolded_data() {
        // Tells the two set-ups apart. Both end with a tracked copy and a path beside it that the
        // editor saves to, but just the recorded earlier name may take the copy's place.
        QTest::addColumn<bool>("earlierName");
        QTest::newRow("older file after the draft went up") << false;
        QTest::newRow("earlier name right after a rename") << true;
    }
    void fileBesideNotFolded() {
        QFETCH(bool, earlierName);
        ActionsFixture f;
        const DocumentModel d = f.seed(u"Brief"_qs, u"docx"_qs, v1);
        QString tracked;
        QString beside;
        QByteArray trackedBytes;
        // The document under its new name, used by the row with the earlier name. The other row
        // replaces it with the model that comes with the draft.
        DocumentModel renamed = d.copyWith({.name = u"Memo"_qs});
        if (earlierName) {
            const std::optional<QString> opened = f.openDocument(d);
            QVERIFY(opened);
            QTRY_VERIFY_WITH_TIMEOUT(f.workingCopies().watchManager().isArmed(d.id), kWait);
            f.renameOnServer(d, "Memo");
            // Moves the copy to the new name while it is open and watched. The path returned by
            // the opening still has the old name, which is where an editor that held the file
            // would save.
            WorkingCopyFixture::await<Unit>([&](QObject* c, Callback<Unit> done) {
                f.workingCopies().followRename(d, renamed, false, c, done);
            });
            beside = *opened;
            tracked = f.mine().getDocumentFile(renamed).value();
            QVERIFY(QFileInfo::exists(tracked));
            trackedBytes = v1;
        } else {
            const std::optional<QString> copy = f.openCopy(d);
            QVERIFY(copy);
            const QByteArray draft = "the draft under the new name";
            const SyncFixture::DraftBeside two = f.draftBeside(f.mine(), d, *copy, "Memo", false, draft);
            renamed = two.renamed;
            const DocumentSyncResult uploaded =
                f.overview([&](QObject* c, Callback<DocumentSyncResult> done) {
                    f.workingCopies().syncDocument(f.item(two.renamed, two.draft), c, done);
                });
            QCOMPARE(uploaded, DocumentSyncResult::synced);
            QCOMPARE(f.serverBytes(d), draft);
            f.fileChoice = [&](const QStringList&) { return std::optional<QString>(two.synced); };
            const std::optional<QString> opened = f.openDocument(two.renamed);
            // The older file is opened as chosen, although the draft is the tracked copy since its
            // upload. Being open does not make it the copy.
            QCOMPARE(opened, std::optional<QString>(two.synced));
            QTRY_VERIFY_WITH_TIMEOUT(f.workingCopies().watchManager().isArmed(d.id), kWait);
            tracked = two.draft;
            beside = two.synced;
            trackedBytes = draft;
        }
        // The rows start from different counts, since the draft has already gone up in one of
        // them. The checks below compare with this number.
        const int putsBefore = f.puts();
        const QByteArray edit = "the older text, edited";
        EditorSimulator(beside).writeInPlace(edit);
        // The save under the earlier name is folded in: its text goes up, the tracked copy takes
        // it over and the file under the old name disappears. The three are awaited, as they
        // happen one after another.
        if (earlierName) {
            QTRY_COMPARE_WITH_TIMEOUT(f.puts(), putsBefore + 1, kWait);
            QTRY_COMPARE_WITH_TIMEOUT(f.serverBytes(d), edit, kWait);
            QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(beside), kWait);
            QCOMPARE(WorkingCopyFixture::read(tracked), edit);
            return;
        }
        const QString told =
            u"„Brief.docx“ wurde gespeichert, aber nicht hochgeladen: Die Datei liegt neben der "
            u"Arbeitskopie „Memo.docx“ und ersetzt sie nicht. Hochladen lässt sie sich über "
            u"„Dokumente in Arbeit“."_qs;
        QTRY_VERIFY2_WITH_TIMEOUT(f.notices(AppMessageType::error).contains(told),
                                  qPrintable(f.notices(AppMessageType::error).join(u" | "_qs)), kWait);
        // Read after the notice has arrived, when the save has been handled. The draft must still
        // be what the server and the tracked file hold, and the edit must still lie in its own
        // file.
        QCOMPARE(f.puts(), putsBefore);
        QCOMPARE(f.serverBytes(d), trackedBytes);
        QCOMPARE(WorkingCopyFixture::read(tracked), trackedBytes);
        QCOMPARE(WorkingCopyFixture::read(beside), edit);
        QCOMPARE(f.asked, 0);
    }

    // A file that holds an earlier version of the document as the client
    // synchronised it is no local change: after "Lokal hochladen" of the
    // draft, the file beside it (the version before) reads as older, the
    // draft as synchronised. Edited, the older file is a local change again.
    void olderVersionIsNoLocalChange() {
        ActionsFixture f;
        const DocumentModel d = f.seed(u"Brief"_qs, u"docx"_qs, v1);
        const std::optional<QString> copy = f.openCopy(d);
        QVERIFY(copy);
        // Afterwards the older file holds v1, the content synchronised when the document was
        // opened, and the draft holds what goes up next.
        const SyncFixture::DraftBeside two = f.draftBeside(f.mine(), d, *copy, "Memo", false, "the draft");
        const DocumentSyncResult uploaded = f.overview([&](QObject* c, Callback<DocumentSyncResult> done) {
            f.workingCopies().syncDocument(f.item(two.renamed, two.draft), c, done);
        });
        QCOMPARE(uploaded, DocumentSyncResult::synced);
        // Builds one line per item from the file name and the status text as the overview words
        // it. Sorting makes the comparison independent of the order in which the items come.
        const auto shown = [&f] {
            QStringList rows;
            for (const DocumentSyncItem& item : f.status().items)
                rows.append(QFileInfo(item.file).fileName() + u": "_qs +
                            DocumentSyncOverviewHelpers::statusText(item, AppLocalizations::german()));
            rows.sort();
            return rows;
        };
        QCOMPARE(shown(), (QStringList{u"Brief.docx: Ältere Version"_qs, u"Memo.docx: Synchron"_qs}));
        // Nor is it counted as one: the summary and the badge of "In Arbeit".
        const auto counted = [&f] {
            // The order of the numbers is local newer, server newer, conflict, so {1, 0, 0} below
            // means one local change.
            const DocumentSyncStatus s = f.status();
            return QList<int>{s.localNewerCount, s.serverNewerCount, s.conflictCount};
        };
        QCOMPARE(counted(), (QList<int>{0, 0, 0}));
        // With nothing to report the badge has no value at all, which is not the same as a badge
        // showing zero.
        QCOMPARE(documentSyncIssueBadgeCount(f.scope->read(documentSyncStatusProvider, SyncFixture::kTenant)),
                 std::nullopt);

        // The new text matches no version that was synchronised, so the file stops being an older
        // version and counts as a change of the user's.
        WorkingCopyFixture::writeDated(two.synced, "the older text, edited", 10);
        // The copy is no longer watched and the test wrote the file itself, so the status has to
        // be told to look again.
        f.scope->read(documentSyncStatusProvider, SyncFixture::kTenant).refresh();
        QCOMPARE(shown(), (QStringList{u"Brief.docx: Lokal geändert"_qs, u"Memo.docx: Synchron"_qs}));
        QCOMPARE(counted(), (QList<int>{1, 0, 0}));
    }

    // Overview items without server record or without copy.
    void overviewEdges() {
        ActionsFixture f;
        const DocumentModel d = f.seed(u"Angebot"_qs, u"docx"_qs, v1);

        // Without a server record the copy opens, unwatched.
        const QString stray = f.store.root.filePath(u"stray.txt"_qs);
        // Lies in the store's root and not in the document's folder, so the document itself still
        // has no copy in the steps that follow.
        WorkingCopyFixture::write(stray, "stray");
        WorkingCopyFixture::await<Unit>([&](QObject* c, Callback<Unit> done) {
            f.workingCopies().openSyncItemForEdit(f.item(d, stray, false), f.recordPrompt(std::nullopt),
                                                  SyncFixture::kTenant, c, done);
        });
        QCOMPARE(f.opened, QStringList{stray});
        QVERIFY(!f.workingCopies().watchManager().isWatching(d.id));

        WorkingCopyFixture::await<Unit>([&](QObject* c, Callback<Unit> done) {
            f.workingCopies().openLocalDocumentLocation(d, c, done);
        });
        // Compares the complete list: asking for the folder gives this one notice, and opening the
        // stray file before it gave none.
        QCOMPARE(f.notices(AppMessageType::info), QStringList{u"Keine lokale Datei vorhanden."_qs});
        QVERIFY(f.shownFolders.isEmpty());

        // Finishing a document without a copy succeeds: there is nothing to remove and nothing
        // that could be lost.
        QVERIFY(WorkingCopyFixture::await<bool>([&](QObject* c, Callback<bool> done) {
            f.workingCopies().finishLocalDocumentWork(d.id, SyncFixture::kTenant, c, done);
        }));

        // With a copy, its folder is shown and the copy watched when opened.
        const std::optional<QString> file = f.openDocument(d);
        QVERIFY(file);
        WorkingCopyFixture::await<Unit>([&](QObject* c, Callback<Unit> done) {
            f.workingCopies().openLocalDocumentLocation(d, c, done);
        });
        QCOMPARE(f.shownFolders, QStringList{QFileInfo(*file).absolutePath()});
    }

    // Finishing removes only what is synchronised, unless the user
    // confirmed the loss of the files as they were listed: a file changed
    // after that stays.
    void finishWork_data() {
        // Traced for the edits: confirmed with the signatures from after the change, they match
        // the file and it goes. Confirmed with those from before, they do not match and it stays.
        // Not asked at all, the edit is not synchronised and it stays too.
        QTest::addColumn<QString>("change"); // what happens to the copy after the overview was built
        QTest::addColumn<QString>(
            "listed"); // confirmed as listed: "" (not asked), "before" or "after" the change
        QTest::addColumn<bool>("removed");
        QTest::newRow("synced") << u"none"_qs << QString() << true;
        QTest::newRow("edited since") << u"edit"_qs << QString() << false;
        QTest::newRow("edited, confirmed as listed") << u"edit"_qs << u"after"_qs << true;
        QTest::newRow("edited after the question, confirmed") << u"edit"_qs << u"before"_qs << false;
        // The bytes are the synchronised ones, yet the copy stays, because a save that the watch
        // has just noticed has not been dealt with.
        QTest::newRow("saved just now, same bytes") << u"touch"_qs << QString() << false;
    }
    void finishWork() {
        QFETCH(QString, change);
        QFETCH(QString, listed);
        QFETCH(bool, removed);
        ActionsFixture f;
        const DocumentModel d = f.seed(u"Angebot"_qs, u"docx"_qs, v1);
        const std::optional<QString> file = f.openDocument(d);
        QVERIFY(file);
        // Builds the overview while the copy is still unchanged, so that the changes below happen
        // behind its back, as they can with an open list.
        QCOMPARE(f.status().items.size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(f.workingCopies().watchManager().isArmed(d.id), kWait);
        QSignalSpy seen(&f.workingCopies().watchManager(), &LocalDocumentWatchManager::changeDetected);
        // The files by name with their signatures, as a question to the user would have listed
        // them before the change.
        const CopySignatures before{{QFileInfo(*file).fileName(), FileSignature::of(*file)}};
        if (change == u"edit"_qs) {
            // Changed without the watch taking it up (no save on its way).
            WorkingCopyFixture::writeDated(*file, "edited after the overview", 5);
            f.workingCopies().watchManager().noteOwnWrite(d.id);
        } else if (change == u"touch"_qs) {
            EditorSimulator(*file).writeViaRename(v1);
            // Goes on as soon as the watch has noticed the save, so that the finishing comes upon
            // it before its waiting time is over.
            QVERIFY(seen.wait(kWait));
        }
        // Left without a value, it means that the user was not asked. That is a different case
        // from a confirmation whose signatures no longer match.
        std::optional<CopySignatures> confirmed;
        if (listed == u"before"_qs)
            confirmed = before;
        else if (listed == u"after"_qs)
            confirmed = CopySignatures{{QFileInfo(*file).fileName(), FileSignature::of(*file)}};
        const bool answered = WorkingCopyFixture::await<bool>([&](QObject* c, Callback<bool> done) {
            f.workingCopies().finishLocalDocumentWork(d.id, SyncFixture::kTenant, c, done, confirmed);
        });
        QCOMPARE(answered, removed);
        QCOMPARE(QFileInfo::exists(*file), !removed);
        // The two refusals are worded differently: after a confirmation the changed file is named,
        // without one the notice just says that the copy could not be removed.
        const QStringList errors = f.notices(AppMessageType::error);
        if (removed)
            QCOMPARE(errors, QStringList());
        else if (listed == u"before"_qs)
            QCOMPARE(errors, QStringList{u"Nicht entfernt, da seit der Rückfrage geändert: Angebot.docx"_qs});
        else
            QCOMPARE(errors, QStringList{u"Die lokale Arbeitskopie konnte nicht entfernt werden."_qs});
        // A watch left running on a removed copy would outlive the work it was started for.
        if (removed)
            QVERIFY(!f.workingCopies().watchManager().isWatching(d.id));
    }

    // Signing out with a save on its way: nothing runs after the reset and
    // the edit waits for the same user only.
    void signOut_data() {
        // The state depends on how far the save had come. Not yet sent, the server still has v1
        // and the copy is simply newer. Sent but unanswered, the server has new content that no
        // record on this side knows of, so both sides appear changed.
        QTest::addColumn<bool>("uploadInFlight");
        QTest::addColumn<DocumentSyncState>("stateAfter");
        QTest::newRow("pending notification") << false << DocumentSyncState::localNewer;
        QTest::newRow("upload in flight") << true << DocumentSyncState::conflict;
    }
    void signOut() {
        QFETCH(bool, uploadInFlight);
        QFETCH(DocumentSyncState, stateAfter);
        ActionsFixture f;
        const DocumentModel d = f.seed(u"Angebot"_qs, u"docx"_qs, v1);
        const std::optional<QString> file = f.openDocument(d);
        QVERIFY(file);
        QTRY_VERIFY_WITH_TIMEOUT(f.workingCopies().watchManager().isArmed(d.id), kWait);
        QSignalSpy seen(&f.workingCopies().watchManager(), &LocalDocumentWatchManager::changeDetected);
        if (uploadInFlight)
            f.net.rest.setHoldReplies(devserver::FileTransfers::uploadPath, true);
        EditorSimulator(*file).writeInPlace("unsaved at sign-out");
        // Fixes the moment of the sign-out: either the server has the upload and its reply is
        // held, or the watch has seen the change and not yet passed it on.
        if (uploadInFlight)
            QTRY_COMPARE_WITH_TIMEOUT(f.net.rest.heldCount(), 1, kWait);
        else
            QVERIFY(seen.wait(kWait));
        // Destroys the old scope, with its watch and its commands, before it builds the new one.
        // The held reply is let go after that, so it arrives when nobody of the old life is left
        // to handle it.
        f.newScope(SyncFixture::kMe);
        f.net.rest.setHoldReplies(devserver::FileTransfers::uploadPath, false);
        f.net.rest.releaseHeld();
        // Whatever was under way has ended: nothing of the old life shows.
        QTRY_COMPARE_WITH_TIMEOUT(f.net.rest.heldCount(), 0, kWait);
        // Turns the event loop once more, so that calls already queued would run now and show up
        // in the checks below.
        QTest::qWait(0);
        // The bus belongs to the new scope. A message here would mean that work of the old one had
        // reached into it.
        QVERIFY(f.scope->read(appMessageBusProvider).state().isEmpty());
        QCOMPARE(WorkingCopyFixture::read(*file), QByteArray("unsaved at sign-out"));
        const DocumentSyncStatus status = f.status();
        QCOMPARE(status.items.size(), 1);
        QCOMPARE(status.items.first().state, stateAfter);

        // The second sign-in is another user on the same store folder. The edit must not be listed
        // for that user, but it must not be deleted either.
        f.newScope(SyncFixture::kColleague);
        QVERIFY(f.status().items.isEmpty());
        QCOMPARE(WorkingCopyFixture::read(*file), QByteArray("unsaved at sign-out"));
    }

    // The texts follow the user's language.
    void languages_data() {
        // One notice in the four languages. It is the one for a missing local file, as it can be
        // raised without a server record or a copy.
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<QString>("text");
        QTest::newRow("de") << AppLanguage::de << u"Keine lokale Datei vorhanden."_qs;
        QTest::newRow("en") << AppLanguage::en << u"No local file is available."_qs;
        QTest::newRow("fr") << AppLanguage::fr << u"Aucun fichier local n’est disponible."_qs;
        QTest::newRow("it") << AppLanguage::it << u"Non è disponibile alcun file locale."_qs;
    }
    void languages() {
        QFETCH(AppLanguage, language);
        QFETCH(QString, text);
        ActionsFixture f;
        // The fixture sets German as the system's language. The language set here has to win over
        // it, which the three other rows show.
        f.scope->read(appLocaleProvider).set(language);
        WorkingCopyFixture::await<Unit>([&](QObject* c, Callback<Unit> done) {
            // A document made up on the spot and not seeded, so that no copy exists and the notice
            // is certain to come.
            f.workingCopies().openLocalDocumentLocation(WorkingCopyFixture::document(77, u"x"_qs), c, done);
        });
        QCOMPARE(f.notices(AppMessageType::info), QStringList{text});
    }
};

ORV_TEST_MAIN(DocumentActionsTest)

} // namespace tst_document_actions

#include "tst_document_actions.moc"

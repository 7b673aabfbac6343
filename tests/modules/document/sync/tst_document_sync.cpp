/*
 * Drives the document sync coordinator through opening and saving working copies whose local file,
 * server record or both have changed, and checks the outcome by files on disk, server bytes,
 * messages and request counts. The usual order is to seed a document with v1, open it to get a
 * synchronised copy, change the copy or the server, and then open or save again. That order
 * matters, because the first open writes the sync record against which later changes are measured.
 * Every test method builds its own SyncFixture, so no server or store state passes from one data
 * row to the next.
 */
#include <QtTest>

#include "support/editor_simulator.h"
#include "support/test_main.h"
#include "sync_fixture.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_document_sync {

namespace {

using Choice = DocumentConflictChoice;
// The three contents differ, so comparing bytes is enough to tell which version a file or the
// server holds.
const QByteArray v1 = "server version 1";
const QByteArray v2 = "server version 2, changed by a colleague";
const QByteArray edit = "my local edit";

// No answer from the prompt.
constexpr int kNone = -1;

} // namespace

// Qt Test finds the private slots through the meta-object and runs a method once per row of its
// _data namesake. QVERIFY and QCOMPARE return from the slot when they fail, which is why an
// optional result is verified before it is dereferenced.
class DocumentSyncTest : public QObject {
    Q_OBJECT

private slots:
    // Crosses the state of the copy and the server with the user's answer. Column order must match
    // the order of the streamed values in the rows, and the types must match those in QFETCH.
    void openMatrix_data() {
        QTest::addColumn<bool>("copy");
        QTest::addColumn<bool>("localEdit");
        QTest::addColumn<bool>("serverEdit");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("downloadFails");
        QTest::addColumn<QByteArray>("opened"); // content of the answered file; empty: nothing opens
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("couldNotOpen");
        // Counts requests, not successes: a download that is answered with an error still counts
        // as 1.
        QTest::addColumn<int>("downloads");
        QTest::addColumn<int>("uploads");
        QTest::addColumn<QByteArray>("serverAfter");
        QTest::addColumn<bool>("copyKept"); // the working copy's folder still holds a file

        // clang-format off
        QTest::newRow("no copy: downloaded")          << false << false << false << kNone << false << v1   << false << false << 1 << 0 << v1   << true;
        // With no copy to fall back on, a failed download opens nothing, reports the error and
        // leaves no document file behind.
        QTest::newRow("no copy, download fails")      << false << false << false << kNone << true  << QByteArray() << false << true << 1 << 0 << v1 << false;
        QTest::newRow("unchanged: the copy")          << true  << false << false << kNone << false << v1   << false << false << 0 << 0 << v1   << true;
        // Opening never uploads a plain local edit: the draft opens as it is, no question is
        // asked, and the server keeps v1 until a save.
        QTest::newRow("local changes only")           << true  << true  << false << kNone << false << edit << false << false << 0 << 0 << v1   << true;
        QTest::newRow("server changes only")          << true  << false << true  << kNone << false << v2   << false << false << 1 << 0 << v2   << true;
        // Closing the prompt and choosing cancel have the same outcome: nothing opens, nothing is
        // transferred, no error is reported, and the edit stays on disk.
        QTest::newRow("both, prompt closed")          << true  << true  << true  << kNone << false << QByteArray() << true << false << 0 << 0 << v2 << true;
        QTest::newRow("both, cancel")                 << true  << true  << true  << int(Choice::cancel) << false << QByteArray() << true << false << 0 << 0 << v2 << true;
        // Opens the draft although the server holds v2. No bytes move, so the conflict remains and
        // the state check below has to allow for it.
        QTest::newRow("both, keepDraft")              << true  << true  << true  << int(Choice::keepDraft) << false << edit << true << false << 0 << 0 << v2 << true;
        // The draft replaces the colleague's v2 on the server, so the server ends with the edit
        // after one upload and no download.
        QTest::newRow("both, uploadLocal")            << true  << true  << true  << int(Choice::uploadLocal) << false << edit << true << false << 0 << 1 << edit << true;
        QTest::newRow("both, useServer")              << true  << true  << true  << int(Choice::useServer) << false << v2 << true << false << 1 << 0 << v2 << true;
        // The draft is already discarded when the download fails, so neither the edit nor v2 is
        // left in the folder. This is the one row where an existing copy does not survive.
        QTest::newRow("both, useServer, no download") << true << true  << true  << int(Choice::useServer) << true << QByteArray() << true << true << 1 << 0 << v2 << false;
        // clang-format on
    }
    void openMatrix() {
        QFETCH(bool, copy);
        QFETCH(bool, localEdit);
        QFETCH(bool, serverEdit);
        QFETCH(int, answer);
        QFETCH(bool, downloadFails);
        QFETCH(QByteArray, opened);
        QFETCH(bool, asked);
        QFETCH(bool, couldNotOpen);
        QFETCH(int, downloads);
        QFETCH(int, uploads);
        QFETCH(QByteArray, serverAfter);
        QFETCH(bool, copyKept);

        SyncFixture f;
        const DocumentModel d = f.seed(u"Protokoll"_qs, u"docx"_qs, v1);
        if (copy) {
            // The copy comes from a real open rather than from a planted file, so its sync record
            // matches v1 and the edit written afterwards counts as a local change.
            const auto first = f.open(d);
            QVERIFY(first);
            if (localEdit)
                EditorSimulator(first->file).writeInPlace(edit);
        }
        // Has to follow the first open. Done earlier, that open would fetch v2 and the row would
        // have no server change left to detect.
        if (serverEdit)
            f.serverEdit(d, v2);
        // Drops the download and messages of the preparing open, so the counts below belong to the
        // open under test alone.
        f.net.rest.clearRequests();
        f.messages.clear();
        // The queued reply answers the next download request in place of the stored bytes, so it
        // must be queued after the preparing open.
        if (downloadFails)
            f.net.rest.enqueue(devserver::FileTransfers::downloadPath, HttpReply::text(500, "broken"));

        const auto result = f.open(d, answer == kNone ? std::nullopt : std::optional<Choice>(Choice(answer)));
        QCOMPARE(bool(result), !opened.isEmpty());
        if (result) {
            QVERIFY(!result->hasConflict);
            QCOMPARE(WorkingCopyFixture::read(result->file), opened);
            // The trailing slash keeps a sibling folder whose name merely starts with this
            // folder's name from passing.
            QVERIFY(result->file.startsWith(f.store.folderOf(d) + u'/'));
            // What opens is in sync or holds the kept edit; nothing is lost.
            const DocumentSyncState state = f.stateOf(d);
            // Two cases may open a file that is not in sync: a conflict answered with keepDraft,
            // and a local edit while the server stayed unchanged. Elsewhere the opened file must
            // match the server.
            QVERIFY2(state == DocumentSyncState::synced || answer == int(Choice::keepDraft) ||
                         (localEdit && !serverEdit),
                     qPrintable(documentSyncStateName(state)));
        }
        QCOMPARE(f.asked, asked ? 1 : 0);
        QCOMPARE(f.messages.contains(u"could not open"_qs), couldNotOpen);
        QCOMPARE(f.gets(), downloads);
        QCOMPARE(f.puts(), uploads);
        QCOMPARE(f.serverBytes(d), serverAfter);
        // Filters by the document's name because the folder can also hold metadata.json, which
        // must not count as a kept copy.
        QCOMPARE(!WorkingCopyFixture::filesIn(f.store.folderOf(d)).filter(u"Protokoll"_qs).isEmpty(),
                 copyKept);
        // Covers the closed and cancelled prompts: no file was returned, so the copy is looked up
        // through the store to prove that the edit is still there.
        if (copyKept && !result && localEdit)
            QCOMPARE(WorkingCopyFixture::read(f.store.manager.getIfExists(d).value().value()), edit);
        QCOMPARE(f.store.snapshotOutsideStore(), f.store.before);
    }

    // A draft beside a synchronised copy (the document renamed in between):
    // opening picks neither file. It asks which one to open, naming both,
    // and opens the chosen one as it is; nothing is uploaded, discarded or
    // downloaded, whatever the server did meanwhile. Only the draft chosen
    // while a colleague's version came (in conflict) is the conflict's
    // question, about the draft alone: uploading sends the draft, taking
    // the server's version discards only the draft, and the synchronised
    // copy then comes down.
    void openWithDraftBeside_data() {
        QTest::addColumn<bool>("draftUnderOldName");
        QTest::addColumn<bool>("serverEdit");
        QTest::addColumn<int>("answer");     // to a question about one file
        QTest::addColumn<QString>("chosen"); // "draft", "synced", or empty: the question closed
        const int upload = int(Choice::uploadLocal);
        const int server = int(Choice::useServer);
        // clang-format off
        QTest::newRow("draft under the new name, colleague's version, upload")     << false << true  << upload << u"draft"_qs;
        QTest::newRow("draft under the new name, colleague's version, use server") << false << true  << server << u"draft"_qs;
        QTest::newRow("draft under the old name, colleague's version, upload")     << true  << true  << upload << u"draft"_qs;
        // The synchronised file is chosen here, so the conflict question never comes up and the
        // useServer answer goes unused. The open must transfer nothing even though the server has
        // v2.
        QTest::newRow("draft under the old name, colleague's version, use server") << true  << true  << server << u"synced"_qs;
        QTest::newRow("draft under the new name, server unchanged")                << false << false << kNone  << u"draft"_qs;
        QTest::newRow("draft under the old name, server unchanged")                << true  << false << kNone  << u"synced"_qs;
        // The upload answer is a trap: if a conflict question came despite the closed file choice,
        // the draft would go up and the checks on server bytes and uploads would fail.
        QTest::newRow("question closed")                                           << false << true  << upload << QString();
        // clang-format on
    }
    void openWithDraftBeside() {
        QFETCH(bool, draftUnderOldName);
        QFETCH(bool, serverEdit);
        QFETCH(int, answer);
        QFETCH(QString, chosen);
        SyncFixture f;
        const DocumentModel d = f.seed(u"Brief"_qs, u"docx"_qs, v1);
        const auto first = f.open(d);
        QVERIFY(first);
        // Leaves Brief.docx and Memo.docx in one folder. With draftUnderOldName the draft is
        // Brief.docx and the synchronised copy Memo.docx; otherwise it is the reverse. The
        // variable d keeps the old name Brief, as a caller with an outdated record would.
        const SyncFixture::DraftBeside two =
            f.draftBeside(f.store.manager, d, first->file, "Memo", draftUnderOldName, edit);
        if (serverEdit)
            f.serverEdit(d, v2);
        const QByteArray serverBefore = f.serverBytes(d);
        const QString folder = f.store.folderOf(d);
        // Taken after all preparation, so comparing with it later shows whether the open touched
        // either file. A size of 2 confirms that both names really exist.
        const QMap<QString, QByteArray> before = WorkingCopyFixture::copiesIn(folder);
        QCOMPARE(before.size(), 2);
        f.net.rest.clearRequests();
        f.messages.clear();
        const QString pick = chosen == u"draft"_qs    ? two.draft
                             : chosen == u"synced"_qs ? two.synced
                                                      : QString();
        // Answers with the full path, although the names shown to it are bare file names. An empty
        // pick becomes nullopt, which stands for the closed question.
        f.fileChoice = [pick](const QStringList&) {
            return pick.isEmpty() ? std::nullopt : std::optional<QString>(pick);
        };

        const auto result = f.open(d, answer == kNone ? std::nullopt : std::optional<Choice>(Choice(answer)));
        // One question naming both files is expected. The fixture sorts the names, so the order in
        // which the coordinator lists them does not matter.
        QCOMPARE(f.filesAsked, (QList<QStringList>{{u"Brief.docx"_qs, u"Memo.docx"_qs}}));
        QCOMPARE(bool(result), !pick.isEmpty());
        // Only a chosen draft together with a server change leads to the second question. It must
        // name the draft alone, not the synchronised file beside it.
        if (pick == two.draft && serverEdit) {
            QCOMPARE(f.askedAbout, QStringList{two.draft});
            QVERIFY(result);
            QVERIFY(!result->hasConflict);
            if (answer == int(Choice::uploadLocal)) {
                QCOMPARE(f.serverBytes(d), edit);
                // Uploading changes the server and the sync record but neither local file, so the
                // synchronised copy still holds v1 beside the uploaded draft.
                QCOMPARE(WorkingCopyFixture::copiesIn(folder), before);
                QCOMPARE(f.puts(), 1);
                QCOMPARE(result->file, two.draft);
                // The record names the file whose bytes went up, whichever
                // name the server's record has.
                QCOMPARE(f.metadata(d)->fileName, std::optional(QFileInfo(two.draft).fileName()));
            } else {
                QCOMPARE(f.serverBytes(d), serverBefore);
                // In the row that gets here the draft is Memo.docx and the old copy Brief.docx.
                // Afterwards only Memo.docx is left, now with v2: the draft's bytes are gone and
                // the copy has moved to the current name.
                QCOMPARE(WorkingCopyFixture::copiesIn(folder),
                         (QMap<QString, QByteArray>{{u"Memo.docx"_qs, v2}}));
                QCOMPARE(f.gets(), 1);
                QCOMPARE(QFileInfo(result->file).fileName(), u"Memo.docx"_qs);
            }
            QVERIFY2(f.messages.isEmpty(), qPrintable(f.messages.join(u" | "_qs)));
            return;
        }
        // Reached when the synchronised file was picked, the question was closed, or the server
        // had not changed. In these cases the open is purely local.
        QCOMPARE(f.serverBytes(d), serverBefore);
        QCOMPARE(WorkingCopyFixture::copiesIn(folder), before);
        QCOMPARE(f.puts(), 0);
        QCOMPARE(f.gets(), 0);
        QCOMPARE(f.asked, 0);
        if (result) {
            QCOMPARE(result->file, pick);
            QVERIFY(!result->hasConflict);
            // The caller passed the record named Brief, so this proves that the result carries the
            // server's current record.
            QCOMPARE(result->document.name, std::optional<QString>(u"Memo"_qs));
        }
        QVERIFY2(f.messages.isEmpty(), qPrintable(f.messages.join(u" | "_qs)));
    }

    // A copy unchanged under an earlier name takes the current name; an
    // edited one opens as it is.
    void openRenamedDocument() {
        SyncFixture f;
        const DocumentModel d = f.seed(u"Alt"_qs, u"txt"_qs, v1);
        const auto first = f.open(d);
        QVERIFY(first);
        f.renameOnServer(d, "Neu");
        const auto renamed = f.open(d);
        QVERIFY(renamed);
        QCOMPARE(QFileInfo(renamed->file).fileName(), u"Neu.txt"_qs);
        QCOMPARE(WorkingCopyFixture::read(renamed->file), v1);
        // Still the single download of the first open: the unchanged copy was renamed locally
        // instead of being fetched again.
        QCOMPARE(f.gets(), 1);

        EditorSimulator(renamed->file).writeInPlace(edit);
        // The fixture's rename leaves change time and last editor alone, so the only content
        // change is the local edit. Hence the copy keeps the name Neu.txt, and the save below
        // succeeds without an answer to any question.
        f.renameOnServer(d, "Neuer");
        const auto edited = f.open(d);
        QVERIFY(edited);
        QCOMPARE(edited->file, renamed->file);
        QCOMPARE(WorkingCopyFixture::read(edited->file), edit);
        // Its upload goes under the server's name.
        QVERIFY(f.save(d, edited->file).isSuccess());
        QCOMPARE(f.serverBytes(d), edit);
        // The save was given d, which still says Alt, and a file called Neu.txt. Reading the
        // stored record shows that neither name overwrote Neuer.
        const auto stored = f.backEnd.store.withRecords([&](devserver::Records& records) {
            return records.get<document::ProtoDocument>(1, devserver::FileTransfers::documentKind, d.id);
        });
        QCOMPARE(QString::fromStdString(stored->name()), u"Neuer"_qs);
    }

    // Faults while opening: the copy that was there stays as it was.
    void openFaults_data() {
        QTest::addColumn<bool>("interrupt");
        QTest::newRow("download interrupted") << true;
        QTest::newRow("copy edited during the download") << false;
    }
    // The copy starts unchanged while the server has v2, so opening has to download. The fault
    // then hits during that download.
    void openFaults() {
        QFETCH(bool, interrupt);
        SyncFixture f;
        const DocumentModel d = f.seed(u"Plan"_qs, u"xlsx"_qs, v1);
        const auto first = f.open(d);
        QVERIFY(first);
        const LocalDocumentMetadata before = *f.metadata(d);
        f.serverEdit(d, v2);
        EditorSimulator editor(first->file);
        // The reply announces success with a body of 120 bytes, but the connection drops after 5,
        // so a good status alone must not let the partial file replace the copy.
        if (interrupt) {
            HttpReply broken = HttpReply::text(200, v2 + v2 + v2);
            broken.dropAfterBodyBytes = 5;
            f.net.rest.enqueue(devserver::FileTransfers::downloadPath, broken);
        } else {
            // Everything is armed before the open, which waits for its result. The download reply
            // is held, the editor writes meanwhile, and its signal releases the reply, so the edit
            // always falls between request and reply. Holding is switched off first so that later
            // replies pass.
            f.net.rest.setHoldReplies(devserver::FileTransfers::downloadPath, true);
            editor.writeWhenHeld(f.net.rest, devserver::FileTransfers::downloadPath, edit);
            connect(&editor, &EditorSimulator::wrote, &f.net.rest, [&f] {
                f.net.rest.setHoldReplies(devserver::FileTransfers::downloadPath, false);
                f.net.rest.releaseHeld();
            });
        }
        // Both faults must end in a refused open: the partial download is dropped, and a complete
        // one must not overwrite an edit made after it began.
        QVERIFY(!f.open(d));
        QCOMPARE(f.messages, QStringList{u"could not open"_qs});
        QCOMPARE(WorkingCopyFixture::read(first->file), interrupt ? v1 : edit);
        QCOMPARE(*f.metadata(d), before);
        // The exact list also rules out leftovers, such as a partial or renamed file beside the
        // copy.
        QCOMPARE(WorkingCopyFixture::filesIn(f.store.folderOf(d)),
                 (QStringList{u"Plan.xlsx"_qs, u"metadata.json"_qs}));
        QVERIFY(f.scratchIsEmpty());
    }

    // A server name that tries to leave its folder.
    void hostileServerName() {
        SyncFixture f;
        // Name and extension both carry parent steps, and the extension mixes slashes with
        // backslashes, so cleaning only one part or one separator would not be enough.
        const DocumentModel d = f.seed(u"../../../outside/evil"_qs, u"/../../x\\..\\y"_qs, v1);
        const auto opened = f.open(d);
        QVERIFY(opened);
        // Compares the whole directory, not a prefix, so a file in a subfolder of the document's
        // folder would fail as well.
        QCOMPARE(QFileInfo(opened->file).absolutePath(), f.store.folderOf(d));
        QCOMPARE(WorkingCopyFixture::read(opened->file), v1);
        QCOMPARE(f.store.snapshotOutsideStore(), f.store.before);
    }

    // When a save goes up at once and when the user is asked first.
    void saveCheck_data() {
        QTest::addColumn<int>("seededBy"); // 0: a record without times
        QTest::addColumn<bool>("dropRecordedTime");
        QTest::addColumn<bool>("failQuery");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("message");

        QTest::newRow("mine, unchanged: uploads") << SyncFixture::kMe << false << false << false << QString();
        // The server has not changed since the open, yet the save asks, because the last editor is
        // someone else. Matching times alone do not let a save through.
        QTest::newRow("another last editor")
            << SyncFixture::kColleague << false << false << true << QString();
        QTest::newRow("no server times") << 0 << false << false << true << QString();
        // Without a recorded server time there is nothing to compare the server's time with, so
        // the user is asked instead of the save assuming no change.
        QTest::newRow("no recorded server time") << SyncFixture::kMe << true << false << true << QString();
        QTest::newRow("check query fails")
            << SyncFixture::kMe << false << true << false << u"check failed"_qs;
    }
    void saveCheck() {
        QFETCH(int, seededBy);
        QFETCH(bool, dropRecordedTime);
        QFETCH(bool, failQuery);
        QFETCH(bool, asked);
        QFETCH(QString, message);

        SyncFixture f;
        DocumentModel d =
            f.seed(u"Brief"_qs, u"docx"_qs, v1, seededBy ? std::optional<int>(seededBy) : std::nullopt);
        const auto opened = f.open(d);
        QVERIFY(opened);
        EditorSimulator(opened->file).writeInPlace(edit);
        // Removes the time after the open has recorded it, leaving the rest of the sync record
        // intact, so the missing time alone causes the question.
        if (dropRecordedTime) {
            LocalDocumentMetadata m = *f.metadata(d);
            m.serverChangedAtUtc = std::nullopt;
            QVERIFY(f.store.manager.saveMetadata(d, m));
        }
        // Removing the record makes the query before the upload fail. The bytes are stored apart
        // from the record, so serverBytes can still show that they remained v1.
        if (failQuery) {
            f.backEnd.store.withRecords([&](devserver::Records& records) {
                records.remove(1, devserver::FileTransfers::documentKind, d.id);
            });
        }
        const LocalDocumentMetadata before = *f.metadata(d);
        // Asked: the user postpones.
        const RepoResult<DocumentModel> saved = f.save(d, opened->file, Choice::keepDraft);
        QCOMPARE(f.asked, asked ? 1 : 0);
        QCOMPARE(f.messages, message.isEmpty() ? QStringList() : QStringList{message});
        // Only a save that passes the check without a question uploads. A question ends postponed
        // by the keepDraft answer, and a failed query stops before any upload.
        const bool uploaded = !asked && !failQuery;
        QCOMPARE(saved.isSuccess(), uploaded);
        QCOMPARE(f.puts(), uploaded ? 1 : 0);
        QCOMPARE(f.serverBytes(d), uploaded ? edit : v1);
        if (uploaded) {
            // The recorded hash must move to the uploaded bytes; otherwise the next check would
            // still take the copy for a local change.
            QCOMPARE(f.metadata(d)->localSyncedHash, WorkingCopyFixture::sha(edit));
            QCOMPARE(f.stateOf(d), DocumentSyncState::synced);
        } else {
            QCOMPARE(*f.metadata(d), before);
            QCOMPARE(WorkingCopyFixture::read(opened->file), edit);
        }
        if (asked)
            QCOMPARE(saved.message().value(), DocumentSyncCoordinator::postponedText);
        if (failQuery)
            QCOMPARE(saved.message().value(), u"check failed"_qs);
    }

    // The server changed meanwhile (another editor): the user decides.
    // The answer is about the saved file only: another file of the folder
    // (a copy the user made beside it) stays as it is, whatever the answer.
    void saveAfterServerChange_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("fileBeside");
        for (const bool beside : {false, true}) {
            const QString suffix = beside ? u", a file beside"_qs : QString();
            QTest::newRow(qPrintable(u"keepDraft"_qs + suffix)) << int(Choice::keepDraft) << beside;
            QTest::newRow(qPrintable(u"cancel"_qs + suffix)) << int(Choice::cancel) << beside;
            QTest::newRow(qPrintable(u"closed"_qs + suffix)) << kNone << beside;
            QTest::newRow(qPrintable(u"uploadLocal"_qs + suffix)) << int(Choice::uploadLocal) << beside;
            QTest::newRow(qPrintable(u"useServer"_qs + suffix)) << int(Choice::useServer) << beside;
        }
    }
    void saveAfterServerChange() {
        QFETCH(int, answer);
        QFETCH(bool, fileBeside);
        SyncFixture f;
        const DocumentModel d = f.seed(u"Budget"_qs, u"xlsx"_qs, v1);
        const auto opened = f.open(d);
        QVERIFY(opened);
        // Not a name the document ever had, so it stands for a copy made by the user. It is
        // written after the open, and dated back so that the saved file is the newer one.
        const QString beside = QFileInfo(opened->file).dir().filePath(u"Budget Kopie.xlsx"_qs);
        const QByteArray besideBytes = "the copy the user keeps beside";
        if (fileBeside)
            WorkingCopyFixture::writeDated(beside, besideBytes, -20);
        EditorSimulator(opened->file).writeInPlace(edit);
        f.serverEdit(d, v2);
        const LocalDocumentMetadata before = *f.metadata(d);

        const auto saved =
            f.save(d, opened->file, answer == kNone ? std::nullopt : std::optional<Choice>(Choice(answer)));
        QCOMPARE(f.asked, 1);
        if (answer == int(Choice::uploadLocal)) {
            QVERIFY(saved.isSuccess());
            QCOMPARE(f.serverBytes(d), edit);
            // The file beside still holds content of its own.
            QCOMPARE(f.stateOf(d), fileBeside ? DocumentSyncState::localNewer : DocumentSyncState::synced);
            QVERIFY(f.messages.isEmpty());
        } else if (answer == int(Choice::useServer)) {
            // Unlike opening with the same answer, this leaves no file at the saved path: the
            // draft is removed, and the result reports that instead of a successful save.
            QCOMPARE(saved.message().value(), DocumentSyncCoordinator::discardedResultText);
            QCOMPARE(f.messages, QStringList{u"draft discarded"_qs});
            QVERIFY(!QFileInfo::exists(opened->file));
            QCOMPARE(f.serverBytes(d), v2);
            QCOMPARE(f.puts(), 0);
        } else {
            // Keeping the draft, cancelling and closing the prompt are one outcome for a save:
            // file and sync record stay untouched, so the conflict is still found next time.
            QCOMPARE(saved.message().value(), DocumentSyncCoordinator::postponedText);
            QCOMPARE(f.puts(), 0);
            QCOMPARE(WorkingCopyFixture::read(opened->file), edit);
            QCOMPARE(*f.metadata(d), before);
            QCOMPARE(f.stateOf(d), DocumentSyncState::conflict);
            QVERIFY(f.messages.isEmpty());
        }
        if (fileBeside)
            QCOMPARE(WorkingCopyFixture::read(beside), besideBytes);
    }

    // A failing upload leaves the sync record alone; the copy stays changed.
    void uploadFails_data() {
        QTest::addColumn<bool>("stall");
        QTest::newRow("HTTP 500") << false;
        QTest::newRow("stall time-out") << true;
    }
    void uploadFails() {
        QFETCH(bool, stall);
        // The short stall limit makes the silent server time out after 400 ms instead of the
        // fixture's default of 60 seconds. The HTTP 500 row fails at once and does not depend on
        // it.
        SyncFixture f(std::chrono::milliseconds(400));
        const DocumentModel d = f.seed(u"Liste"_qs, u"txt"_qs, v1);
        const auto opened = f.open(d);
        QVERIFY(opened);
        EditorSimulator(opened->file).writeInPlace(edit);
        const LocalDocumentMetadata before = *f.metadata(d);
        if (stall) {
            // The server takes the body and then says nothing.
            HttpReply silent = HttpReply::text(200, "{}");
            silent.hold = true;
            f.net.rest.enqueue(devserver::FileTransfers::uploadPath, silent);
        } else
            f.net.rest.enqueue(devserver::FileTransfers::uploadPath, HttpReply::text(500, "broken"));
        const auto saved = f.save(d, opened->file);
        QVERIFY(saved.isFailure());
        QCOMPARE(f.messages, QStringList{u"upload failed"_qs});
        // Had the record been updated before the upload was confirmed, the edit would look
        // synchronised and might never be sent. The state must stay localNewer so that a later
        // save can try again.
        QCOMPARE(*f.metadata(d), before);
        QCOMPARE(f.stateOf(d), DocumentSyncState::localNewer);
        QCOMPARE(WorkingCopyFixture::read(opened->file), edit);
        QVERIFY(f.scratchIsEmpty());
        // Lets go of the reply still held in the stall row before the fixture is torn down.
        f.net.rest.releaseHeld();
    }
};

// Names the class without its namespace, so it has to stay inside tst_document_sync.
ORV_TEST_GUILESS_MAIN(DocumentSyncTest)

} // namespace tst_document_sync

#include "tst_document_sync.moc"

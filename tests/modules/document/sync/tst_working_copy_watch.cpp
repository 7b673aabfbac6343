/*
 * Runs LocalDocumentWatchManager against real files in temporary folders and checks which writes
 * reach the change callback, how often and with what content. Most tests build a Watched, start
 * its watch, wait until the manager is armed, and then let an EditorSimulator write; arming comes
 * first because writes before it are not counted. The callback appends to a list that the test
 * polls while the event loop turns, and signal spies show the stages before the callback. The last
 * two tests replace the recording callback with a real save through the coordinator to the test
 * server.
 */
#include <QSignalSpy>
#include <QtTest>

#include "modules/document/services/working_copy/local_document_watch_manager.h"
#include "support/editor_simulator.h"
#include "support/test_main.h"
#include "sync_fixture.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_working_copy_watch {

namespace {

using Timing = LocalDocumentWatchManager::Timing;
// The first duration is how long a fresh watch settles before it is armed, the second how long a
// detected change waits before its notification comes due. Writes closer together than 250 ms are
// therefore expected to merge.
constexpr Timing kShort{std::chrono::milliseconds(150), std::chrono::milliseconds(250)};
// Milliseconds, and only an upper bound: the waits return as soon as their condition holds, so a
// large value costs time only when a test fails.
constexpr int kWait = 20000;

// What one callback saw.
struct Seen {
    // Read from disk inside the callback, so it shows what an upload started at that moment would
    // find, not what the file held when the change was noticed.
    QByteArray content;
    bool editCompleted = false;
};

// A watched working copy in a document folder of its own, with a callback
// that records what it saw and finishes at once or when released.
struct Watched {
    // The initializers depend on the member order: file is built from dir, and editor from file.
    // The copy and its metadata.json are written before any watch exists, so they belong to the
    // starting state and are not changes.
    explicit Watched(Timing timing = kShort)
        : manager(timing), file(dir.filePath(u"doc_5/Bericht.docx"_qs)), editor(file) {
        // Must match the folder name doc_5, because the recorder compares the file's folder with
        // the id of the record it is handed.
        document.id = 5;
        document.documentTenantId = 1;
        document.name = u"Bericht"_qs;
        document.ext = u"docx"_qs;
        WorkingCopyFixture::write(file, "as downloaded");
        WorkingCopyFixture::write(dir.filePath(u"doc_5/metadata.json"_qs), "{}");
    }

    // The returned callback keeps this and the list by pointer, so both must outlive the watch. A
    // failed QCOMPARE returns from the lambda without calling finished; the manager then still
    // counts the callback as running, and the test's later waits can fail as well.
    LocalDocumentWatchManager::ChangeCallback recorder(QList<Seen>* into) {
        return [this, into](const DocumentModel& d, const QString& f, bool completed,
                            std::function<void()> finished) {
            // The record and file given to watch come back together.
            QCOMPARE(QFileInfo(f).absolutePath(), dir.filePath(u"doc_%1"_qs.arg(d.id)));
            into->append(Seen{WorkingCopyFixture::read(f), completed});
            // Keeping finished instead of calling it makes the callback look like an upload still
            // on its way; releaseOne ends it later.
            if (holdCallbacks)
                pending.append(std::move(finished));
            else
                finished();
        };
    }
    bool watch() { return manager.watch(document, file, recorder(&seen)); }
    // Asks by document id, not by file, so one wait stands for all the files watched for that
    // document. Turning the event loop here is what lets the manager's timers run.
    bool armed() {
        return QTest::qWaitFor([&] { return manager.isArmed(document.id); }, kWait);
    }
    // The oldest held callback is taken out of the list before it is called, so a rerun that
    // starts at once can append its own entry without disturbing this one.
    void releaseOne() {
        if (!pending.isEmpty())
            pending.takeFirst()();
    }
    // Comparing the whole list checks number, order and content in one go, so an extra
    // notification shows up as an extra entry.
    QByteArrayList contents() const {
        QByteArrayList out;
        for (const Seen& s : seen)
            out.append(s.content);
        return out;
    }
    // Returns only once the manager has answered, so a test can check the final state directly
    // afterwards without polling.
    void dispose(bool finalize) {
        WorkingCopyFixture::await<Unit>([&](QObject* c, Callback<Unit> done) {
            manager.disposeDocument(document.id, finalize, c, done);
        });
    }

    // Declared first and therefore destroyed last: the folder is removed only after the manager
    // that watches it is gone.
    QTemporaryDir dir;
    LocalDocumentWatchManager manager;
    QString file;
    EditorSimulator editor;
    DocumentModel document;
    QList<Seen> seen;
    bool holdCallbacks = false;
    QList<std::function<void()>> pending;
};

// The ways an editor may put new content under a name. The last two can leave a different file at
// the same path, which a watch tied to the old file would lose.
enum class Save { inPlace, rename, recreate };

void save(EditorSimulator& editor, Save how, const QByteArray& bytes) {
    switch (how) {
    case Save::inPlace:
        editor.writeInPlace(bytes);
        break;
    case Save::rename:
        editor.writeViaRename(bytes);
        break;
    case Save::recreate:
        editor.deleteAndRecreate(bytes);
        break;
    }
}

} // namespace

} // namespace tst_working_copy_watch

// The macro specializes a Qt template and has to stand at global scope, which is why the namespace
// is closed above and opened again below. The test data column of type Save relies on it.
Q_DECLARE_METATYPE(tst_working_copy_watch::Save)

namespace tst_working_copy_watch {

class WorkingCopyWatchTest : public QObject {
    Q_OBJECT

private slots:
    // Each way of saving counts once, and the watch goes on afterwards.
    void savesOfEditors_data() {
        QTest::addColumn<Save>("how");
        QTest::newRow("in place") << Save::inPlace;
        QTest::newRow("temporary file renamed over") << Save::rename;
        QTest::newRow("deleted and recreated") << Save::recreate;
    }
    void savesOfEditors() {
        QFETCH(Save, how);
        Watched w;
        QVERIFY(w.watch());
        QVERIFY(w.armed());
        // Each save is awaited before the next one; without that, two saves within 250 ms would
        // merge and the counts of 1, 2 and 3 would not be reached.
        save(w.editor, how, "first save");
        QTRY_COMPARE_WITH_TIMEOUT(w.seen.size(), 1, kWait);
        save(w.editor, how, "second save, longer");
        QTRY_COMPARE_WITH_TIMEOUT(w.seen.size(), 2, kWait);
        // A plain write after two replacements shows that the watch has moved on to the file now
        // at the path, and not only noticed that the old one went away.
        save(w.editor, Save::inPlace, "third");
        QTRY_COMPARE_WITH_TIMEOUT(w.seen.size(), 3, kWait);
        QCOMPARE(w.contents(), (QByteArrayList{"first save", "second save, longer", "third"}));
        QVERIFY(!w.seen.first().editCompleted);
    }

    // Two writes in a burst make one notification with the last content.
    void burstIsOneNotification() {
        Watched w;
        // Counts notifications as they come due, independently of the callback, so a second one
        // for the same burst would be visible here.
        QSignalSpy due(&w.manager, &LocalDocumentWatchManager::notificationDue);
        QVERIFY(w.watch());
        QVERIFY(w.armed());
        w.editor.writeInPlace("a");
        w.editor.writeViaRename("bb, written right after");
        QTRY_COMPARE_WITH_TIMEOUT(w.seen.size(), 1, kWait);
        QCOMPARE(due.size(), 1);
        // That nothing more comes cannot be waited for directly, so a further save marks the end:
        // a late notification from the burst would add a third entry before or beside the
        // sentinel.
        w.editor.writeInPlace("sentinel");
        QTRY_COMPARE_WITH_TIMEOUT(w.seen.size(), 2, kWait);
        QCOMPARE(w.contents(), (QByteArrayList{"bb, written right after", "sentinel"}));
        QCOMPARE(due.size(), 2);
    }

    // What is not a save of the copy counts for nothing: writes while the
    // opening settles, lock files, the sync record, the client's own write.
    void notSaves_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("write while arming") << u"early"_qs;
        QTest::newRow("lock file") << u"lock"_qs;
        QTest::newRow("metadata.json") << u"metadata"_qs;
        QTest::newRow("own write") << u"own"_qs;
    }
    void notSaves() {
        QFETCH(QString, what);
        Watched w;
        // Needed besides the callback list: a wrongly counted write just before the sentinel would
        // merge with it into one callback that still reads "sentinel". Only the count of detected
        // changes, 2 instead of 1, would give it away.
        QSignalSpy changes(&w.manager, &LocalDocumentWatchManager::changeDetected);
        QVERIFY(w.watch());
        // Runs before the wait for arming, while the other cases act after it.
        if (what == u"early")
            w.editor.writeInPlace("written while the opening settles");
        QVERIFY(w.armed());
        if (what == u"lock") {
            w.editor.createLockFile();
            w.editor.removeLockFile();
        } else if (what == u"metadata") {
            WorkingCopyFixture::write(w.dir.filePath(u"doc_5/metadata.json"_qs), "{\"changed\":1}");
        } else if (what == u"own") {
            WorkingCopyFixture::write(w.file, "the client's own download, longer");
            // Told after the write, when the file already holds the client's content, and before
            // the sentinel, which must still count as a save by the editor.
            w.manager.noteOwnWrite(w.document.id);
        }
        w.editor.writeInPlace("sentinel");
        QTRY_COMPARE_WITH_TIMEOUT(w.seen.size(), 1, kWait);
        QCOMPARE(w.contents(), QByteArrayList{"sentinel"});
        QCOMPARE(changes.size(), 1);
    }

    void watchTwiceKeepsOnlyTheSecond() {
        Watched w;
        QList<Seen> first;
        // The same file and document get a callback with a list of its own, so it can be told
        // which of the two registrations receives the save.
        QVERIFY(w.manager.watch(w.document, w.file, w.recorder(&first)));
        QVERIFY(w.watch());
        QVERIFY(w.armed());
        w.editor.writeInPlace("saved");
        QTRY_COMPARE_WITH_TIMEOUT(w.seen.size(), 1, kWait);
        QVERIFY(first.isEmpty());
    }

    // Two files of one document's folder open in two editors: each keeps
    // its own watch, and each save is handed on with its own file. Ending
    // the document's work ends both.
    void secondFileKeepsTheFirstWatch() {
        Watched w;
        // Lies in the same doc_5 folder and is watched under the same id; only the file name tells
        // the two watches apart.
        const QString other = w.dir.filePath(u"doc_5/Bericht (Entwurf).docx"_qs);
        WorkingCopyFixture::write(other, "the draft");
        QList<Seen> second;
        QVERIFY(w.watch());
        QVERIFY(w.manager.watch(w.document, other, w.recorder(&second)));
        QVERIFY(w.armed());
        w.editor.writeInPlace("saved in the first editor");
        EditorSimulator(other).writeInPlace("saved in the second editor, longer");
        // The two notifications may come in either order. Each watch has its own list, so the
        // waits do not depend on it.
        QTRY_COMPARE_WITH_TIMEOUT(second.size(), 1, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(w.seen.size(), 1, kWait);
        QCOMPARE(w.seen.first().content, QByteArray("saved in the first editor"));
        QCOMPARE(second.first().content, QByteArray("saved in the second editor, longer"));
        w.dispose(false);
        QVERIFY(!w.manager.isWatching(w.document.id));
    }

    // A copy renamed while an editor holds its former name, then opened
    // again: under its new name, the new watch still hands on a save under
    // the former name; under the former name (a file there again), that
    // name gets a watch of its own and the copy's watch goes on.
    void renamedCopyOpenedAgain_data() {
        QTest::addColumn<bool>("underNewName");
        QTest::newRow("under its new name") << true;
        QTest::newRow("under its former name") << false;
    }
    void renamedCopyOpenedAgain() {
        QFETCH(bool, underNewName);
        Watched w;
        QVERIFY(w.watch());
        QVERIFY(w.armed());
        const QString memo = w.dir.filePath(u"doc_5/Memo.docx"_qs);
        QVERIFY(QFile::rename(w.file, memo));
        DocumentModel renamed = w.document;
        renamed.name = u"Memo"_qs;
        // Called after the file has moved on disk, with the former path first and the new one
        // second. The document id stays the same; only the record's name and the path change.
        w.manager.followRename(w.document.id, renamed, w.file, memo);
        // In the other case nothing exists at the former path until the editor's save below
        // creates it again.
        if (!underNewName)
            WorkingCopyFixture::write(w.file, "a file under the former name");
        QList<Seen> again;
        QVERIFY(w.manager.watch(renamed, underNewName ? memo : w.file, w.recorder(&again)));
        QVERIFY(w.armed());
        w.editor.writeViaRename("saved under the former name");
        QTRY_COMPARE_WITH_TIMEOUT(again.size(), 1, kWait);
        QCOMPARE(again.first().content, QByteArray("saved under the former name"));
        if (underNewName) {
            // Reopening the copy under its new name replaced its first watch, so the save under
            // the former name went to the new callback alone.
            QVERIFY(w.seen.isEmpty());
            return;
        }
        EditorSimulator(memo).writeInPlace("saved under the new name, longer");
        QTRY_COMPARE_WITH_TIMEOUT(w.seen.size(), 1, kWait);
        QCOMPARE(w.seen.first().content, QByteArray("saved under the new name, longer"));
        QCOMPARE(again.size(), 1);
    }

    // Renamed twice while open: an editor may hold any name the copy had
    // (opened under the first, opened again under the second), and a save
    // under each of them is handed on.
    void everyEarlierNameFollowed_data() {
        QTest::addColumn<QString>("savedUnder");
        QTest::newRow("the first name") << u"Bericht.docx"_qs;
        QTest::newRow("the second name") << u"Memo.docx"_qs;
    }
    void everyEarlierNameFollowed() {
        QFETCH(QString, savedUnder);
        Watched w;
        QVERIFY(w.watch());
        QVERIFY(w.armed());
        DocumentModel record = w.document;
        QString copy = w.file;
        // Each round starts from the result of the one before: Bericht.docx becomes Memo.docx,
        // then Memo.docx becomes Notiz.docx. At the end only Notiz.docx is on disk, and both
        // earlier names are free.
        for (const QString& name : {u"Memo"_qs, u"Notiz"_qs}) {
            const QString next = w.dir.filePath(u"doc_5/%1.docx"_qs.arg(name));
            QVERIFY(QFile::rename(copy, next));
            const DocumentModel renamed = record.copyWith({.name = name});
            w.manager.followRename(w.document.id, renamed, copy, next);
            record = renamed;
            copy = next;
        }
        const QString earlier = w.dir.filePath(u"doc_5/"_qs + savedUnder);
        // Asked while no file has that name, so the answer has to come from the renames the
        // manager was told of, not from the folder.
        QVERIFY(w.manager.isEditorsEarlierName(w.document.id, earlier));
        EditorSimulator(earlier).writeViaRename("saved under an earlier name");
        QTRY_COMPARE_WITH_TIMEOUT(w.contents(), QByteArrayList{"saved under an earlier name"}, kWait);
    }

    // Ending a watch drops a pending notification; finalize reports once
    // with editCompleted instead.
    void disposeDropsPending_data() {
        QTest::addColumn<bool>("finalize");
        QTest::newRow("finalize") << true;
        QTest::newRow("plain") << false;
    }
    void disposeDropsPending() {
        QFETCH(bool, finalize);
        // With an hour before a notification comes due, the save is certain to be still pending
        // when the watch is disposed; any callback seen must come from disposing.
        Watched w(Timing{std::chrono::milliseconds(100), std::chrono::hours(1)});
        QSignalSpy changes(&w.manager, &LocalDocumentWatchManager::changeDetected);
        QVERIFY(w.watch());
        QVERIFY(w.armed());
        w.editor.writeInPlace("pending save");
        QTRY_COMPARE_WITH_TIMEOUT(changes.size(), 1, kWait);
        w.dispose(finalize);
        QVERIFY(!w.manager.isWatching(w.document.id));
        QCOMPARE(w.seen.size(), finalize ? 1 : 0);
        if (finalize) {
            QCOMPARE(w.seen.first().content, QByteArray("pending save"));
            QVERIFY(w.seen.first().editCompleted);
        }
    }

    void deletedFileIsSkipped() {
        Watched w;
        QSignalSpy due(&w.manager, &LocalDocumentWatchManager::notificationDue);
        QSignalSpy started(&w.manager, &LocalDocumentWatchManager::notificationStarted);
        QVERIFY(w.watch());
        QVERIFY(w.armed());
        QVERIFY(QFile::remove(w.file));
        // The notification still comes due after the deletion, but none is started: the missing
        // file is noticed between the two signals. Finalizing makes no call either, as there is no
        // content to report.
        QTRY_COMPARE_WITH_TIMEOUT(due.size(), 1, kWait);
        QCOMPARE(started.size(), 0);
        w.dispose(true);
        QVERIFY(w.seen.isEmpty());
    }

    // One callback at a time: saves during a running one merge into one
    // rerun, and the final one waits for it.
    void oneCallbackAtATime() {
        Watched w;
        w.holdCallbacks = true;
        QSignalSpy due(&w.manager, &LocalDocumentWatchManager::notificationDue);
        QVERIFY(w.watch());
        QVERIFY(w.armed());
        w.editor.writeInPlace("1");
        QTRY_COMPARE_WITH_TIMEOUT(w.seen.size(), 1, kWait);
        w.editor.writeInPlace("22");
        QTRY_COMPARE_WITH_TIMEOUT(due.size(), 2, kWait);
        w.editor.writeInPlace("333");
        // Three notifications have come due while the first callback is held, yet the list still
        // has one entry. Releasing it brings a single rerun that reads "333"; "22" is not handed
        // on by itself.
        QTRY_COMPARE_WITH_TIMEOUT(due.size(), 3, kWait);
        QCOMPARE(w.seen.size(), 1);
        w.releaseOne();
        QTRY_COMPARE_WITH_TIMEOUT(w.seen.size(), 2, kWait);
        QCOMPARE(w.seen.last().content, QByteArray("333"));

        // Finalizing (twice) while the rerun runs: one final call after it,
        // and both answered once.
        int disposed = 0;
        QObject context;
        w.manager.disposeDocument(w.document.id, true, &context, [&](Unit) { ++disposed; });
        w.manager.disposeDocument(w.document.id, true, &context, [&](Unit) { ++disposed; });
        // Gives a final call or an answer that came too early the chance to show before the two
        // checks below.
        QCoreApplication::processEvents();
        QCOMPARE(w.seen.size(), 2);
        QCOMPARE(disposed, 0);
        w.releaseOne();
        QTRY_COMPARE_WITH_TIMEOUT(w.seen.size(), 3, kWait);
        QVERIFY(w.seen.last().editCompleted);
        // The final callback is held like the others, so both disposals are answered only after
        // this release. The count staying at 3 shows that the second request added no call of its
        // own.
        w.releaseOne();
        QTRY_COMPARE_WITH_TIMEOUT(disposed, 2, kWait);
        QCOMPARE(w.seen.size(), 3);
        QVERIFY(!w.manager.isWatching(w.document.id));
    }

    void disposeAllEndsEveryWatch() {
        Watched w;
        QList<Seen> seen;
        for (int id : {11, 12, 13}) {
            DocumentModel d = w.document;
            d.id = id;
            const QString file = w.dir.filePath(u"doc_%1/Datei.txt"_qs.arg(id));
            WorkingCopyFixture::write(file, "x");
            QVERIFY(w.manager.watch(d, file, w.recorder(&seen)));
        }
        WorkingCopyFixture::await<Unit>(
            [&](QObject* c, Callback<Unit> done) { w.manager.disposeAll(true, c, done); });
        for (int id : {11, 12, 13})
            QVERIFY(!w.manager.isWatching(id));
        // None of the files was saved after its watch began, so these three calls come from
        // finalizing alone: it reports a file even when no change is pending.
        QCOMPARE(seen.size(), 3);
        for (const Seen& s : seen)
            QVERIFY(s.editCompleted);
    }

    // The real durations: 3 s of settling, then one upload 2 s after the
    // last write, with the real server.
    void realTimings() {
        SyncFixture f;
        const DocumentModel d = f.seed(u"Bericht"_qs, u"docx"_qs, "as downloaded");
        const auto opened = f.open(d);
        QVERIFY(opened);
        LocalDocumentWatchManager manager{Timing{}};
        int saves = 0;
        QObject context;
        manager.watch(
            d, opened->file,
            [&](const DocumentModel& doc, const QString& file, bool, std::function<void()> finished) {
                f.coordinator.saveWithConflictHandling(
                    f.saveTexts, SyncFixture::kMe, doc, file, f.prompt(std::nullopt), f.messageSink(),
                    std::nullopt, &context, [&, finished](RepoResult<DocumentModel> saved) {
                        QVERIFY(saved.isSuccess());
                        ++saves;
                        // Called only once the save is answered, so the manager treats the whole
                        // upload as one running callback.
                        finished();
                    });
            });
        EditorSimulator editor(opened->file);
        editor.writeInPlace("written at once"); // while settling: no upload
        QTRY_VERIFY_WITH_TIMEOUT(manager.isArmed(d.id), kWait);
        editor.writeInPlace("the real save");
        editor.writeInPlace("the real save, twice within 2 s");
        QTRY_COMPARE_WITH_TIMEOUT(saves, 1, kWait);
        // One upload in total also covers the write made while settling; had that counted, there
        // would be a second.
        QCOMPARE(f.puts(), 1);
        QCOMPARE(f.serverBytes(d), QByteArray("the real save, twice within 2 s"));
        QCOMPARE(f.stateOf(d), DocumentSyncState::synced);
    }

    // An edit while the upload is on its way: no second upload meanwhile,
    // the sync record names what was sent, and one rerun sends the edit.
    void editDuringUpload() {
        SyncFixture f;
        const DocumentModel d = f.seed(u"Bericht"_qs, u"docx"_qs, "as downloaded");
        const auto opened = f.open(d);
        QVERIFY(opened);
        LocalDocumentWatchManager manager(kShort);
        QSignalSpy due(&manager, &LocalDocumentWatchManager::notificationDue);
        QList<std::optional<QString>> recordedHashes;
        QObject context;
        manager.watch(
            d, opened->file,
            [&](const DocumentModel& doc, const QString& file, bool, std::function<void()> finished) {
                f.coordinator.saveWithConflictHandling(
                    f.saveTexts, SyncFixture::kMe, doc, file, f.prompt(std::nullopt), f.messageSink(),
                    std::nullopt, &context, [&, finished](RepoResult<DocumentModel> saved) {
                        QVERIFY(saved.isSuccess());
                        // Read before finished is called, since that lets the rerun start, whose
                        // own save would replace the recorded hash.
                        recordedHashes.append(f.metadata(d)->localSyncedHash);
                        finished();
                    });
            });
        QTRY_VERIFY_WITH_TIMEOUT(manager.isArmed(d.id), kWait);

        EditorSimulator editor(opened->file);
        f.net.rest.setHoldReplies(devserver::FileTransfers::uploadPath, true);
        // Set up before "edit one" is written, so that the second edit lands exactly while the
        // server holds the reply to the first upload.
        editor.writeWhenHeld(f.net.rest, devserver::FileTransfers::uploadPath, "edit two, during the upload");
        editor.writeInPlace("edit one");
        QTRY_COMPARE_WITH_TIMEOUT(f.net.rest.heldCount(), 1, kWait);
        // The edit's notification came due while the upload ran.
        QTRY_COMPARE_WITH_TIMEOUT(due.size(), 2, kWait);
        QCOMPARE(f.puts(), 1);
        // Holding is switched off before the held reply is let go; otherwise the rerun's upload
        // would be held too, and the second hash would not arrive.
        f.net.rest.setHoldReplies(devserver::FileTransfers::uploadPath, false);
        f.net.rest.releaseHeld();
        QTRY_COMPARE_WITH_TIMEOUT(recordedHashes.size(), 2, kWait);
        // By now the file on disk held the second edit, so a hash taken from disk after the upload
        // would be wrong here; the record has to name the bytes that were sent.
        QCOMPARE(recordedHashes[0], WorkingCopyFixture::sha("edit one"));
        QCOMPARE(recordedHashes[1], WorkingCopyFixture::sha("edit two, during the upload"));
        QCOMPARE(f.puts(), 2);
        QCOMPARE(f.asked, 0);
        QCOMPARE(f.serverBytes(d), QByteArray("edit two, during the upload"));
        QCOMPARE(f.stateOf(d), DocumentSyncState::synced);
    }
};

ORV_TEST_GUILESS_MAIN(WorkingCopyWatchTest)

} // namespace tst_working_copy_watch

#include "tst_working_copy_watch.moc"

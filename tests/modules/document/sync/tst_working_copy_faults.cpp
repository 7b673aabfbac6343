#include <QtTest>

#include "modules/document/actions/actions_fixture.h"
#include "support/test_main.h"
#include "working_copy_world.h"

using namespace orv;
using namespace orv::test;

Q_DECLARE_METATYPE(orv::WorkingCopyStep)

// Its own namespace: the tests of an area are compiled together.
namespace tst_working_copy_faults {

namespace {

const QByteArray v1 = "server version 1";
const QByteArray myEdit = "my edit of the letter";
const QByteArray editorSave = "the editor saved again, a little longer";

// The store's operations that change files, each from a copy the editor
// still holds open; the last three from a draft beside a synchronised copy
// that a rename left: the save of the draft chosen on opening (it takes
// the document's name, then goes up), "Lokal hochladen" of the draft's row
// in the overview, and "Arbeit beenden" confirmed for both files as listed.
enum class Operation { download, cleanup, save, rename, remove, discard, openChosen, overviewUpload, finish };

// Writes as an editor that saves seconds later than everything before it.
void editorWrites(const QString& path, const QByteArray& bytes, int secondsLater = 4) {
    WorkingCopyFixture::writeDated(path, bytes, secondsLater);
}

QMap<QString, QByteArray> copiesIn(const QString& folder) {
    return WorkingCopyFixture::copiesIn(folder);
}

// A store of the same user on the same folder, as after a restart of the
// program, with the sync service and coordinator over it.
struct Restarted {
    explicit Restarted(SyncFixture& f, int user = WorkingCopyFixture::kUser)
        : manager(WorkingCopyFixture::config(f.store.root.filePath(QStringLiteral("app")), true, user)),
          service(manager, *f.net.repository, f.scratch.path()), coordinator(manager, service) {}

    QList<DocumentSyncItem> scan() {
        const Result<QList<DocumentSyncItem>> items =
            WorkingCopyFixture::await<Result<QList<DocumentSyncItem>>>(
                [&](QObject* c, Callback<Result<QList<DocumentSyncItem>>> done) {
                    manager.findLocalSyncItems(SyncFixture::kTenant, c, done);
                });
        if (!items)
            qFatal("scan failed: %s", qPrintable(items.errorMessage()));
        return items.value();
    }
    std::optional<DocumentSyncItem> itemOf(const DocumentModel& d) {
        for (const DocumentSyncItem& item : scan()) {
            if (item.documentId == d.id)
                return item;
        }
        return std::nullopt;
    }
    // Opens as the user would; a conflict prompt is left unanswered.
    std::optional<DocumentSyncOpenResult> open(SyncFixture& f, const DocumentModel& d) {
        return WorkingCopyFixture::await<std::optional<DocumentSyncOpenResult>>(
            [&](QObject* c, Callback<std::optional<DocumentSyncOpenResult>> done) {
                coordinator.openWithConflictHandling(f.openTexts, d, f.prompt(std::nullopt), f.filePrompt(),
                                                     f.messageSink(), c, done);
            });
    }

    LocalDocumentManager manager;
    DocumentSyncService service;
    DocumentSyncCoordinator coordinator;
};

} // namespace

} // namespace tst_working_copy_faults

Q_DECLARE_METATYPE(tst_working_copy_faults::Operation)

namespace tst_working_copy_faults {

class WorkingCopyFaultsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Every step of every operation that changes files: the editor saves
    // right at that step, and the operation either ends there (a crash) or
    // goes on. After a restart on the same folder every edit is on disk,
    // the overview lists the latest one as changed, and a later download of
    // a newer server version overwrites none of them.
    void noEditLost_data() {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<WorkingCopyStep>("step");
        QTest::addColumn<bool>("stop");
        using S = WorkingCopyStep;
        const QList<QPair<Operation, QList<S>>> steps{
            {Operation::download,
             {S::checked, S::bytesStaged, S::bytesFlushed, S::metadataStaged, S::bytesPlaced,
              S::folderFlushed, S::metadataPlaced}},
            {Operation::cleanup,
             {S::checked, S::bytesStaged, S::bytesFlushed, S::metadataStaged, S::otherRemoved, S::bytesPlaced,
              S::folderFlushed, S::metadataPlaced}},
            {Operation::save, {S::metadataStaged, S::metadataPlaced}},
            {Operation::rename, {S::parked, S::moved, S::metadataStaged, S::metadataPlaced}},
            {Operation::remove, {S::checked, S::contentRemoved}},
            {Operation::discard, {S::checked, S::contentRemoved}},
            {Operation::openChosen, {S::checked, S::moved, S::metadataStaged, S::metadataPlaced}},
            {Operation::overviewUpload, {S::metadataStaged, S::metadataPlaced}},
            {Operation::finish, {S::checked, S::contentRemoved}},
        };
        const QStringList names{u"download"_qs,    u"cleanup"_qs,         u"save"_qs,
                                u"rename"_qs,      u"remove"_qs,          u"discard"_qs,
                                u"open chosen"_qs, u"overview upload"_qs, u"finish"_qs};
        for (const auto& [operation, list] : steps) {
            for (const S step : list) {
                for (const bool stop : {true, false}) {
                    const QString row = names.at(int(operation)) + u", "_qs + workingCopyStepName(step) +
                                        (stop ? u", stopped"_qs : u", goes on"_qs);
                    QTest::newRow(qPrintable(row)) << operation << step << stop;
                }
            }
        }
    }

    void noEditLost() {
        QFETCH(Operation, operation);
        QFETCH(WorkingCopyStep, step);
        QFETCH(bool, stop);
        ActionsFixture f;
        const DocumentModel d = f.seed(u"Brief"_qs, u"docx"_qs, v1);
        // "Lokal hochladen" and "Arbeit beenden" run in the program's
        // document actions, on the signed-in user's store.
        const bool viaActions = operation == Operation::overviewUpload || operation == Operation::finish;
        const LocalDocumentManager& store = viaActions ? f.mine() : f.store.manager;
        std::optional<QString> opened;
        if (viaActions) {
            opened = f.openCopy(d);
        } else if (const std::optional<DocumentSyncOpenResult> result = f.open(d)) {
            opened = result->file;
        }
        QVERIFY(opened);
        QString copy = *opened;
        const QString folder = QFileInfo(copy).absolutePath();
        // The edits that must survive, newest last. The editor's own later
        // save replaces an earlier edit of the same file; only a rename
        // keeps the earlier edit apart (moved to the new name).
        QByteArrayList edits;
        if (operation == Operation::save || operation == Operation::rename || operation == Operation::discard)
            editorWrites(copy, myEdit, 2);
        // A draft beside the synchronised copy, the document renamed in
        // between; the editor holds the draft. The overview's upload is of
        // a draft under the new name that an unchanged save of the old name
        // followed.
        std::optional<SyncFixture::DraftBeside> two;
        if (operation == Operation::openChosen || viaActions) {
            two = f.draftBeside(store, d, copy, "Memo", operation != Operation::overviewUpload, myEdit);
            copy = two->draft;
        }
        // The user is asked about the draft as it is now and discards it;
        // only what the editor saves after that must stay.
        const Result<CopySignatures> seen = store.lookAtCopies(d);
        QVERIFY(seen);
        if (operation == Operation::rename)
            edits.append(myEdit);
        // The chosen draft takes the document's name before the editor's
        // save lands, unless that save lands on it first.
        if (operation == Operation::openChosen && step != WorkingCopyStep::checked)
            edits.append(myEdit);
        if (operation == Operation::download || operation == Operation::cleanup)
            f.serverEdit(d, "server version 2");
        if (operation == Operation::cleanup)
            f.renameOnServer(d, "Memo");

        // The editor holds the copy under the name it opened.
        std::atomic<int> reached = 0;
        *f.store.stepHook = [&](WorkingCopyStep seen, const QString&) {
            if (seen != step || reached++ > 0)
                return true;
            editorWrites(copy, editorSave);
            return !stop;
        };
        // The server's answer to a rename carries its change time; the
        // copy's record follows it.
        DocumentModel renamed = d.copyWith({.name = u"Memo"_qs});
        renamed.changedAt = u"2024-03-05T08:15:30.000Z"_qs;
        switch (operation) {
        case Operation::download:
        case Operation::cleanup:
            f.open(d);
            break;
        case Operation::save:
            f.save(d, copy);
            break;
        case Operation::rename:
            f.store.rename(d, renamed);
            break;
        case Operation::remove:
            f.store.deleteIfSynced(d);
            break;
        case Operation::discard:
            f.store.manager.discardSeen(d, seen.value());
            break;
        case Operation::openChosen: {
            f.fileChoice = [&](const QStringList&) { return std::optional<QString>(two->draft); };
            const std::optional<DocumentSyncOpenResult> chosen = f.open(d);
            QVERIFY(chosen);
            QCOMPARE(chosen->file, two->draft);
            // Its first save, as the watch hands it on: it takes the
            // document's name, then goes up from there.
            const Status folded = WorkingCopyFixture::await<Status>([&](QObject* c, Callback<Status> done) {
                store.foldLocalCopy(two->renamed, chosen->file, c, done);
            });
            if (folded)
                f.save(two->renamed, store.getDocumentFile(two->renamed).value());
            break;
        }
        case Operation::overviewUpload:
            f.overview([&](QObject* c, Callback<DocumentSyncResult> done) {
                f.workingCopies().syncDocument(f.item(two->renamed, two->draft), c, done);
            });
            QCOMPARE(f.serverBytes(d), myEdit);
            break;
        case Operation::finish:
            WorkingCopyFixture::await<bool>([&](QObject* c, Callback<bool> done) {
                f.workingCopies().finishLocalDocumentWork(d.id, SyncFixture::kTenant, c, done, seen.value());
            });
            break;
        }
        *f.store.stepHook = {};
        // A chosen draft under the copy's earlier name writes the record
        // twice when nothing stops it: its fold records the moved copy, its
        // upload the sync.
        const bool recordedTwice =
            operation == Operation::openChosen && !stop &&
            (step == WorkingCopyStep::metadataStaged || step == WorkingCopyStep::metadataPlaced);
        QCOMPARE(int(reached), recordedTwice ? 2 : 1);
        edits.append(editorSave);

        // The restarted store's overview comes first: it is what finds
        // whatever the interruption left.
        Restarted again(f, viaActions ? int(SyncFixture::kMe) : WorkingCopyFixture::kUser);
        const std::optional<DocumentSyncItem> item = again.itemOf(d);
        const auto onDisk = [&] {
            const QList<QByteArray> held = copiesIn(folder).values();
            for (const QByteArray& edit : edits) {
                if (!held.contains(edit))
                    return false;
            }
            return true;
        };
        QVERIFY2(onDisk(), qPrintable(QStringList(copiesIn(folder).keys()).join(u", "_qs)));
        QVERIFY(item);
        QCOMPARE(WorkingCopyFixture::read(item->file), editorSave);
        if (operation == Operation::openChosen && step == WorkingCopyStep::checked && !stop) {
            // The save landed before the chosen draft took the name: it
            // went up with it, and the server holds it.
            QCOMPARE(item->state, DocumentSyncState::synced);
            QCOMPARE(f.serverBytes(d), editorSave);
            return;
        }
        QCOMPARE(item->state, DocumentSyncState::localNewer);

        // A newer server version arrives; opening asks, the question stays
        // unanswered, and nothing is overwritten.
        f.fileChoice = {};
        f.serverEdit(d, "server version 3");
        again.open(f, d);
        QVERIFY2(onDisk(), qPrintable(QStringList(copiesIn(folder).keys()).join(u", "_qs)));
        QCOMPARE(WorkingCopyFixture::read(again.itemOf(d)->file), editorSave);
    }

    // A copy parked by a rename that never finished (under the hidden name
    // the rename gives it on the way) is found at the next scan under its
    // name, and a download never writes over it.
    void strandedParkedCopy() {
        SyncFixture f;
        const DocumentModel d = f.seed(u"Brief"_qs, u"docx"_qs, v1);
        const QString copy = f.open(d)->file;
        const QString folder = QFileInfo(copy).absolutePath();
        QVERIFY(QFile::rename(copy, folder + u"/.orv-part-Memo.docx"_qs));
        WorkingCopyFixture::write(folder + u"/.orv-part-Memo.docx"_qs, myEdit);
        f.serverEdit(d, "server version 2");

        Restarted again(f);
        const std::optional<DocumentSyncItem> item = again.itemOf(d);
        QVERIFY(item);
        QCOMPARE(QFileInfo(item->file).fileName(), u"Memo.docx"_qs);
        QCOMPARE(WorkingCopyFixture::read(item->file), myEdit);
        QCOMPARE(item->state, DocumentSyncState::localNewer);
        // The download of the record's own name is refused, whatever it is.
        again.open(f, d);
        f.renameOnServer(d, "Memo");
        again.open(f, d);
        QCOMPARE(copiesIn(folder).values(), QByteArrayList{myEdit});
        QVERIFY(!QFileInfo::exists(folder + u"/.orv-part-Memo.docx"_qs));

        // A parked copy whose name was taken meanwhile is kept beside it.
        const QString memo = folder + u"/Memo.docx"_qs;
        WorkingCopyFixture::write(folder + u"/.orv-part-Memo.docx"_qs, "parked edit");
        again.scan();
        QCOMPARE(copiesIn(folder), (QMap<QString, QByteArray>{{u"Memo.docx"_qs, myEdit},
                                                              {u"Memo (2).docx"_qs, "parked edit"}}));
        QCOMPARE(WorkingCopyFixture::read(memo), myEdit);
    }

    // A server name that looks like an editor's lock file still gives a
    // working copy that counts: listed, guarded, never removed as a lock.
    void lockFileLookAlike() {
        SyncFixture f;
        const DocumentModel d = f.seed(u"~$Budget"_qs, u"xlsx"_qs, v1);
        const std::optional<DocumentSyncOpenResult> opened = f.open(d);
        QVERIFY(opened);
        QVERIFY(!QFileInfo(opened->file).fileName().startsWith(u"~$"_qs));
        editorWrites(opened->file, myEdit);
        // The editor's own lock file beside it is still no copy.
        WorkingCopyFixture::write(QFileInfo(opened->file).absolutePath() + u"/~$Budget.xlsx"_qs, "lock");

        Restarted again(f);
        const std::optional<DocumentSyncItem> item = again.itemOf(d);
        QVERIFY(item);
        QCOMPARE(item->file, opened->file);
        QCOMPARE(item->state, DocumentSyncState::localNewer);
        QVERIFY(!f.store.deleteIfSynced(d));
        f.serverEdit(d, "server version 2");
        again.open(f, d);
        QCOMPARE(WorkingCopyFixture::read(opened->file), myEdit);
    }

    // A download into a folder with copies under earlier names of the
    // document, ended while it cleared them: the next download finishes the
    // work instead of refusing for ever, and the folder ends with one copy.
    void interruptedCleanupFinishes() {
        SyncFixture f;
        const DocumentModel d = f.seed(u"Brief"_qs, u"docx"_qs, v1);
        const QString copy = f.open(d)->file;
        const QString folder = QFileInfo(copy).absolutePath();
        // A second file of the synchronised content, as a copy left under a
        // still earlier name.
        QVERIFY(QFile::copy(copy, folder + u"/Entwurf.docx"_qs));
        f.renameOnServer(d, "Memo");
        f.serverEdit(d, "server version 2");
        *f.store.stepHook = [](WorkingCopyStep step, const QString&) {
            return step != WorkingCopyStep::otherRemoved;
        };
        QVERIFY(!f.open(d));
        *f.store.stepHook = {};

        // The server moves on; after a restart its version comes down.
        f.serverEdit(d, "server version 3");
        Restarted again(f);
        const std::optional<DocumentSyncOpenResult> opened = again.open(f, d);
        QVERIFY(opened);
        QCOMPARE(copiesIn(folder), (QMap<QString, QByteArray>{{u"Memo.docx"_qs, "server version 3"}}));
        QCOMPARE(again.itemOf(d)->state, DocumentSyncState::synced);
    }

    // Renamed while open, an edit kept as a draft under the new name, then
    // the editor saves under the old name and that save goes up: the draft
    // beside the uploaded file is listed with its own state, and a newer
    // server version makes opening ask which file to open, naming both,
    // instead of failing on the draft.
    void draftBesideUploadedSave() {
        SyncFixture f;
        const DocumentModel d = f.seed(u"Brief"_qs, u"docx"_qs, v1);
        const QString brief = f.open(d)->file;
        const QString folder = QFileInfo(brief).absolutePath();
        const QString memo = folder + u"/Memo.docx"_qs;
        f.renameOnServer(d, "Memo");
        const DocumentModel renamed = d.copyWith({.name = u"Memo"_qs});
        QVERIFY(f.store.rename(d, renamed));
        editorWrites(memo, myEdit, 2);
        editorWrites(brief, editorSave, 4);
        QVERIFY(f.save(renamed, brief).isSuccess());
        QCOMPARE(f.serverBytes(d), editorSave);

        Restarted again(f);
        QMap<QString, DocumentSyncState> listed;
        for (const DocumentSyncItem& item : again.scan())
            listed.insert(QFileInfo(item.file).fileName(), item.state);
        QCOMPARE(listed,
                 (QMap<QString, DocumentSyncState>{{u"Brief.docx"_qs, DocumentSyncState::synced},
                                                   {u"Memo.docx"_qs, DocumentSyncState::localNewer}}));

        f.serverEdit(d, "server version 2");
        f.messages.clear();
        const int asked = f.asked;
        QVERIFY(!again.open(f, d));
        QCOMPARE(f.asked, asked);
        QCOMPARE(f.filesAsked, (QList<QStringList>{{u"Brief.docx"_qs, u"Memo.docx"_qs}}));
        QVERIFY2(f.messages.isEmpty(), qPrintable(f.messages.join(u" | "_qs)));
        QCOMPARE(copiesIn(folder),
                 (QMap<QString, QByteArray>{{u"Brief.docx"_qs, editorSave}, {u"Memo.docx"_qs, myEdit}}));
    }

    // What the older store left when it stopped in the middle of a download
    // that cleared a copy under an earlier name (it staged under ".orv-part-",
    // placed the bytes, then the record, then removed the other files): a
    // file equal to a state the sync record had is taken for what it is, and
    // the next download comes down. An edit is never among what goes.
    void olderCleanupLeftover_data() {
        QTest::addColumn<bool>("bytesPlaced");
        QTest::addColumn<bool>("earlierEdited");
        QTest::addColumn<bool>("downloads");
        QTest::newRow("record staged, bytes staged") << false << false << true;
        QTest::newRow("record staged, bytes placed") << true << false << true;
        QTest::newRow("bytes placed, edit under the earlier name") << true << true << false;
    }
    void olderCleanupLeftover() {
        QFETCH(bool, bytesPlaced);
        QFETCH(bool, earlierEdited);
        QFETCH(bool, downloads);
        SyncFixture f;
        const DocumentModel d = f.seed(u"Brief"_qs, u"docx"_qs, v1);
        const QString brief = f.open(d)->file;
        const QString folder = QFileInfo(brief).absolutePath();
        const QByteArray v2 = "server version 2";
        f.renameOnServer(d, "Memo");
        f.serverEdit(d, v2);
        // The older store's download of version 2 under the new name.
        LocalDocumentMetadata next = *f.metadata(d);
        next.serverChangedAtUtc = *next.serverChangedAtUtc + std::chrono::minutes(1);
        next.localSyncedHash = WorkingCopyFixture::sha(v2);
        WorkingCopyFixture::write(folder + (bytesPlaced ? u"/Memo.docx"_qs : u"/.orv-part-Memo.docx"_qs), v2);
        WorkingCopyFixture::write(folder + u"/.orv-part-metadata.json"_qs, next.toJsonBytes());
        if (earlierEdited)
            editorWrites(brief, myEdit);

        f.serverEdit(d, "server version 3");
        Restarted again(f);
        again.open(f, d);
        if (downloads) {
            QCOMPARE(copiesIn(folder), (QMap<QString, QByteArray>{{u"Memo.docx"_qs, "server version 3"}}));
            QCOMPARE(again.itemOf(d)->state, DocumentSyncState::synced);
        } else {
            QCOMPARE(copiesIn(folder),
                     (QMap<QString, QByteArray>{{u"Brief.docx"_qs, myEdit}, {u"Memo.docx"_qs, v2}}));
        }
    }

    // "Use the server's version", answered while the editor saved once more
    // after the question came up: the draft the user saw goes, the later
    // save stays (and opens, on opening); with no later save the copy goes.
    void discardKeepsLaterSave_data() {
        QTest::addColumn<bool>("onOpening");
        QTest::addColumn<bool>("savedMeanwhile");
        QTest::newRow("opening, saved meanwhile") << true << true;
        QTest::newRow("opening, nothing saved") << true << false;
        QTest::newRow("saving, saved meanwhile") << false << true;
        QTest::newRow("saving, nothing saved") << false << false;
    }
    void discardKeepsLaterSave() {
        QFETCH(bool, onOpening);
        QFETCH(bool, savedMeanwhile);
        SyncFixture f;
        const DocumentModel d = f.seed(u"Brief"_qs, u"docx"_qs, v1);
        const QString copy = f.open(d)->file;
        const QString folder = QFileInfo(copy).absolutePath();
        editorWrites(copy, myEdit, 2);
        const QByteArray v2 = "server version 2";
        f.serverEdit(d, v2);
        // The question is up; the editor saves before the user answers.
        const DocumentConflictPrompt prompt = [&](const DocumentModel&, const QString&, QObject* context,
                                                  Callback<std::optional<DocumentConflictChoice>> done) {
            ++f.asked;
            if (savedMeanwhile)
                editorWrites(copy, editorSave, 6);
            deliver<std::optional<DocumentConflictChoice>>(context, std::move(done),
                                                           DocumentConflictChoice::useServer);
        };
        if (onOpening) {
            const auto opened = WorkingCopyFixture::await<std::optional<DocumentSyncOpenResult>>(
                [&](QObject* c, Callback<std::optional<DocumentSyncOpenResult>> done) {
                    f.coordinator.openWithConflictHandling(f.openTexts, d, prompt, f.filePrompt(),
                                                           f.messageSink(), c, done);
                });
            QVERIFY(opened);
            QCOMPARE(WorkingCopyFixture::read(opened->file), savedMeanwhile ? editorSave : v2);
        } else {
            WorkingCopyFixture::await<RepoResult<DocumentModel>>(
                [&](QObject* c, Callback<RepoResult<DocumentModel>> done) {
                    f.coordinator.saveWithConflictHandling(f.saveTexts, SyncFixture::kMe, d, copy, prompt,
                                                           f.messageSink(), std::nullopt, c, done);
                });
        }
        QCOMPARE(f.asked, 1);
        QVERIFY(!copiesIn(folder).values().contains(myEdit));
        if (savedMeanwhile) {
            QCOMPARE(copiesIn(folder).values(), QByteArrayList{editorSave});
            Restarted again(f);
            QCOMPARE(again.itemOf(d)->state, DocumentSyncState::localNewer);
        } else if (onOpening) {
            QCOMPARE(copiesIn(folder).values(), QByteArrayList{v2});
        } else {
            QVERIFY(!QFileInfo::exists(folder));
        }
        QCOMPARE(f.serverBytes(d), v2);
    }

    // Sequences the explorer (tst_working_copy_explorer) found and shrank,
    // replayed on the same world: each must break none of its rules. A row
    // with a fault names it; those fail until the fault is mended.
    void explored_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("fault");
        QTest::newRow("file of another type uploaded from the overview")
            << u"open 0, save 1, overview 2"_qs << QString();
        QTest::newRow("file of another type uploaded by the open question")
            << u"open 0, save 1, save 0, colleague-uploads 0, overview 4, open 3"_qs << QString();
        QTest::newRow("older file chosen on opening and saved over the uploaded draft")
            << u"open 0, rename-here 1, restart 0, save 0, open 5, save 1, open 5, save 0"_qs << QString();
        QTest::newRow("file under the earlier name chosen on opening, saved over the draft that went up")
            << u"rename-here 1, open 0, save 1, save 0, open 5, save 1"_qs << QString();
        QTest::newRow("file of another type chosen on opening and saved")
            << u"open 0, save 1, save 0, open 5, save 1"_qs << QString();
        QTest::newRow("second file opened") << u"open 0, save 1, open 0, save 0"_qs << QString();
        QTest::newRow("opened again after a rename")
            << u"open 0, rename-here 1, open 0, save 0"_qs << QString();
        QTest::newRow("save question's discard")
            << u"open 0, colleague-uploads 0, save 1, save 8"_qs << QString();
        QTest::newRow("save question's discard after a colleague's rename")
            << u"rename-there 1, colleague-uploads 0, open 0, save 1, save 12"_qs << QString();
        QTest::newRow("unrecorded file uploaded over a colleague's version")
            << u"open 0, overview 4, save 0, colleague-uploads 0, overview 1"_qs << QString();
        QTest::newRow("renamed twice while open")
            << u"open 0, rename-here 2, rename-here 1, save 0"_qs << QString();
        QTest::newRow("file of another type taken for the copy by a rename")
            << u"open 0, overview 2, save 1, rename-here 1, overview 1"_qs << QString();
        QTest::newRow("opened under each name, renamed back")
            << u"open 0, rename-here 1, overview 0, rename-here 0, save 1"_qs << QString();
        QTest::newRow("save question during a rename, about the file it names")
            << u"server-fails 0, open 0, rename-here 1, save 1, save 12, colleague-uploads 0, rename-here 2"_qs
            << QString();
        QTest::newRow("save under a name the copy left, after finishing work")
            << u"rename-there 1, open 0, rename-here 0, overview 4, save 0"_qs << QString();
        QTest::newRow("save during finish work uploaded, then a colleague's version downloaded")
            << u"open 0, save 1, overview 22, colleague-uploads 0, open 0"_qs << QString();
        QTest::newRow("save under the earlier name after a save into the renamed copy")
            << u"open 0, rename-here 1, save 1, save 0"_qs << QString();
        QTest::newRow("opened again over a newer server version while the copy is watched")
            << u"open 0, colleague-uploads 0, open 4, save 0"_qs << QString();
        QTest::newRow("editor of the copy's second name, after a third")
            << u"rename-here 1, open 0, rename-here 0, open 0, rename-here 2, save 1"_qs << QString();
        QTest::newRow("file chosen and uploaded on opening, then renamed over")
            << u"open 0, rename-here 1, open 0, overview 4, save 0, save 1, open 8, rename-here 0"_qs
            << QString();
        QTest::newRow("save under the earlier name after a colleague's rename, then renamed back")
            << u"open 0, rename-there 1, save 0, open 0, rename-here 0, save 1"_qs << QString();
        QTest::newRow("copy saved after it was renamed back, then its earlier name saved")
            << u"open 0, rename-there 1, open 0, rename-here 0, save 0, save 1"_qs << QString();
        QTest::newRow("second editor's save under the earlier name, over a save it never read")
            << u"open 0, rename-here 1, open 0, save 3, rename-here 9, save 4"_qs << QString();
    }
    void explored() {
        QFETCH(QString, steps);
        QFETCH(QString, fault);
        // The servers serve every row, as they serve every sequence of the
        // explorer; each row has a document and a program start of its own.
        if (!m_servers)
            m_servers = std::make_shared<ActionsFixture>();
        const explore::Explorer<WorkingCopyWorld> explorer = WorkingCopyWorld::explorer(m_servers);
        const std::optional<QList<explore::Choice>> choices = explorer.parse(steps);
        QVERIFY(choices);
        const explore::Outcome outcome = explorer.run(*choices);
        const QByteArray reason = fault.toUtf8();
        if (!fault.isEmpty())
            QEXPECT_FAIL("", reason.constData(), Abort);
        QVERIFY2(!outcome.failed(), qPrintable(explorer.report(outcome)));
    }

private:
    std::shared_ptr<ActionsFixture> m_servers;
};

ORV_TEST_GUILESS_MAIN(WorkingCopyFaultsTest)

} // namespace tst_working_copy_faults

#include "tst_working_copy_faults.moc"

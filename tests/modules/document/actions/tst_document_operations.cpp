#include <QtTest>

#include "actions_fixture.h"
#include "modules/document/services/actions/document_download_helper.h"
#include "modules/document/state/document_providers.h"
#include "modules/document/state/folders_by_tenant.h"
#include "modules/document/state/tree/document_tree_ui.h"
#include "support/editor_simulator.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_document_operations {

namespace {

constexpr int kTenant = SyncFixture::kTenant;
constexpr int kFolder = 3;
constexpr int kOtherFolder = 77;
constexpr int kEmptyFolder = 4711; // holds no sample documents
const QByteArray v1 = "server version 1";

struct FixedDialog : DocumentSaveDialog {
    std::optional<QString>& answer;
    QStringList& proposals;
    FixedDialog(std::optional<QString>& a, QStringList& p) : answer(a), proposals(p) {}
    void askSavePath(const QString& proposedName, QObject* context,
                     Callback<std::optional<QString>> done) override {
        proposals.append(proposedName);
        deliver<std::optional<QString>>(context, std::move(done), answer);
    }
};

// The document operations against the sample back end, with recorded
// row removals, a scripted save dialog and a chosen active tenant.
struct OperationsFixture : ActionsFixture {
    OperationsFixture() { install(); }

    void install() {
        scope->overrideWith(documentViewHooksProvider, [this](AppScope&) {
            auto hooks = std::make_unique<DocumentViewHooks>();
            hooks->removeDocumentRow = [this](int tenant, int folder, int document) {
                removedRows.append({tenant, folder, document});
            };
            return hooks;
        });
        scope->overrideWith(documentSaveDialogProvider, [this](AppScope&) {
            return std::make_unique<FixedDialog>(saveAnswer, proposals);
        });
        scope->overrideWith(documentActionsSettingsProvider, [this](AppScope&) {
            return std::make_unique<DocumentActionsSettings>(
                DocumentActionsSettings{scratch.path(), kTiming, [this] { return activeTenant; }});
        });
    }

    void run(const std::function<void(QObject*, Callback<Unit>)>& call) {
        WorkingCopyFixture::await<Unit>(call);
    }

    // The holder of a folder's documents, loaded and watched like a screen.
    DocumentsByFolder& documents(int folderId, int tenantId = kTenant) {
        DocumentsByFolder& list =
            scope->read(documentsByFolderProvider, DocumentsByFolderKey{folderId, tenantId});
        if (!QTest::qWaitFor([&] { return !list.state().isLoading(); }, 60000))
            qFatal("the list never loaded");
        return list;
    }

    std::optional<document::ProtoDocument> server(int id) {
        return backEnd.store.withRecords([&](devserver::Records& records) {
            return records.get<document::ProtoDocument>(kTenant, devserver::FileTransfers::documentKind, id);
        });
    }

    // What the server now holds in the folder.
    QList<DocumentModel> serverDocuments(int folderId) {
        return WorkingCopyFixture::await<RepoResult<QList<DocumentModel>>>(
                   [&](QObject* c, Callback<RepoResult<QList<DocumentModel>>> done) {
                       net.repository->queryDocumentsByFolder(kTenant, folderId, c, done);
                   })
            .data()
            .value();
    }

    QStringList infos() { return notices(AppMessageType::info); }
    QStringList errors() { return notices(AppMessageType::error); }

    QList<QList<int>> removedRows;
    std::optional<QString> saveAnswer;
    QStringList proposals;
    std::optional<int> activeTenant = kTenant;
};

} // namespace

class DocumentOperationsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // A move changes the folder on the server and reloads both lists;
    // equal folders send nothing.
    void move() {
        OperationsFixture f;
        const DocumentModel d = f.seed(u"Angebot"_qs, u"docx"_qs, v1);
        DocumentsByFolder& source = f.documents(kFolder);
        DocumentsByFolder& target = f.documents(kOtherFolder);
        const int sourceRuns = source.runs(), targetRuns = target.runs();

        f.run([&](QObject* c, Callback<Unit> done) {
            f.commands().moveDocument(d, kFolder, kFolder, kTenant, c, done);
        });
        QCOMPARE(f.server(d.id)->folder_id(), kFolder);
        QVERIFY(f.infos().isEmpty() && f.errors().isEmpty());
        QCOMPARE(source.runs(), sourceRuns);

        f.run([&](QObject* c, Callback<Unit> done) {
            f.commands().moveDocument(d, kFolder, kOtherFolder, kTenant, c, done);
        });
        QCOMPARE(f.server(d.id)->folder_id(), kOtherFolder);
        QCOMPARE(f.infos(), QStringList{u"Dokument wurde verschoben."_qs});
        QCOMPARE(source.runs(), sourceRuns + 1);
        QCOMPARE(target.runs(), targetRuns + 1);
    }

    // The server's message comes first; a success without a document
    // shows the operation's own text and refreshes nothing.
    void moveFailures() {
        OperationsFixture f;
        DocumentModel missing = WorkingCopyFixture::document(987654, u"Weg"_qs);
        DocumentsByFolder& source = f.documents(kFolder);
        const int runs = source.runs();
        f.run([&](QObject* c, Callback<Unit> done) {
            f.commands().moveDocument(missing, kFolder, kOtherFolder, kTenant, c, done);
        });
        QCOMPARE(f.errors(), QStringList{u"ProtoDocument 987654 does not exist"_qs});

        f.backEnd.store.onCommand(
            communicator::DOC_COMMAND_DOCUMENT, [](devserver::Records&, const devserver::StoreCall&) {
                return devserver::StoreAnswer{test::Reply::answer(communicator::ProtoCommand()), {}};
            });
        const DocumentModel d = f.seed(u"Angebot"_qs, u"docx"_qs, v1);
        f.run([&](QObject* c, Callback<Unit> done) {
            f.commands().moveDocument(d, kFolder, kOtherFolder, kTenant, c, done);
        });
        // The repository names the empty answer in its own words.
        QCOMPARE(f.errors().last(), u"Dokument konnte nicht verarbeitet werden."_qs);
        QCOMPARE(source.runs(), runs);
        QVERIFY(f.infos().isEmpty());
    }

    // Names are checked before anything is sent; a valid one is sent
    // cleaned, and the working copy follows it with its unsynchronised
    // edit.
    void rename() {
        OperationsFixture f;
        const DocumentModel d = f.seed(u"Angebot"_qs, u"docx"_qs, v1);
        f.run([&](QObject* c, Callback<Unit> done) {
            f.commands().renameDocument(d.id, kFolder, u"a/b"_qs, kTenant, c, done);
        });
        QCOMPARE(f.errors(), QStringList{u"Der Dateiname enthält verbotene Zeichen: \\ / : * ? \" < > |"_qs});
        QCOMPARE(QString::fromStdString(f.server(d.id)->name()), u"Angebot"_qs);

        const std::optional<QString> file = f.openCopy(d);
        QVERIFY(file);
        WorkingCopyFixture::write(*file, "my edit");
        f.run([&](QObject* c, Callback<Unit> done) {
            f.commands().renameDocument(d.id, kFolder, u"  Angebot 2024 "_qs, kTenant, c, done);
        });
        QCOMPARE(QString::fromStdString(f.server(d.id)->name()), u"Angebot 2024"_qs);
        QCOMPARE(f.infos(), QStringList{u"Dokument wurde umbenannt."_qs});
        DocumentModel renamed = d;
        renamed.name = u"Angebot 2024"_qs;
        const std::optional<QString> moved = f.mine().getIfExists(renamed).value();
        QVERIFY(moved);
        QVERIFY(!QFile::exists(*file) || QFileInfo(*file) == QFileInfo(*moved));
        QCOMPARE(WorkingCopyFixture::read(*moved), QByteArray("my edit"));
        const Result<DocumentSyncInfo> info = WorkingCopyFixture::await<Result<DocumentSyncInfo>>(
            [&](QObject* c, Callback<Result<DocumentSyncInfo>> done) {
                f.mine().getSyncInfo(renamed, documentChangeTime(d), c, done);
            });
        QCOMPARE(info.value().state, DocumentSyncState::localNewer);
    }

    // Renaming to the same name or only its letter case keeps the copy.
    void renameKeepsCopy_data() {
        QTest::addColumn<QString>("newName");
        QTest::newRow("same name") << u"Angebot"_qs;
        QTest::newRow("letter case") << u"ANGEBOT"_qs;
    }
    void renameKeepsCopy() {
        QFETCH(QString, newName);
        OperationsFixture f;
        const DocumentModel d = f.seed(u"Angebot"_qs, u"docx"_qs, v1);
        const std::optional<QString> file = f.openCopy(d);
        QVERIFY(file);
        WorkingCopyFixture::write(*file, "my edit");
        f.run([&](QObject* c, Callback<Unit> done) {
            f.commands().renameDocument(d.id, kFolder, newName, kTenant, c, done);
        });
        DocumentModel renamed = d;
        renamed.name = newName;
        const std::optional<QString> kept = f.mine().getIfExists(renamed).value();
        QVERIFY(kept);
        QCOMPARE(WorkingCopyFixture::read(*kept), QByteArray("my edit"));
    }

    // Renaming a document whose copy is open: the watch follows the copy
    // to its new name, and an editor that still saves under the old name
    // is heard too. While the copy is as the rename left it, that save is
    // the newest edit of it: it goes up under the new name and takes the
    // new name on disk. Once the copy changed since the rename (a save into
    // it went up), a save under the old name is no edit of that content: it
    // stays beside the copy, goes nowhere, and the user is told; the next
    // opening offers both files. The user's own rename changes only the
    // record, so the next save uploads without asking; a version of someone
    // else's that the server held before the rename still makes it ask
    // (the user uploads).
    void renameWhileOpen_data() {
        QTest::addColumn<bool>("changedBefore");
        QTest::addColumn<bool>("oldNameFirst");
        for (const bool changedBefore : {false, true}) {
            for (const bool oldNameFirst : {true, false}) {
                const QString row = u"%1, %2"_qs.arg(
                    changedBefore ? u"another's version before the rename"_qs : u"own rename"_qs,
                    oldNameFirst ? u"old name saved first"_qs : u"moved copy saved first"_qs);
                QTest::newRow(qPrintable(row)) << changedBefore << oldNameFirst;
            }
        }
    }
    void renameWhileOpen() {
        QFETCH(bool, changedBefore);
        QFETCH(bool, oldNameFirst);
        OperationsFixture f;
        const DocumentModel d = f.seed(u"Angebot"_qs, u"docx"_qs, v1);
        const std::optional<QString> file = f.openDocument(d, false, DocumentConflictChoice::uploadLocal);
        QVERIFY(file);
        QTRY_VERIFY_WITH_TIMEOUT(f.workingCopies().watchManager().isArmed(d.id), 30000);
        if (changedBefore)
            f.serverEdit(d, "a colleague's version");
        f.run([&](QObject* c, Callback<Unit> done) {
            f.commands().renameDocument(d.id, kFolder, u"Brief"_qs, kTenant, c, done);
        });
        const QString renamed = QFileInfo(*file).absolutePath() + u"/Brief.docx"_qs;
        QVERIFY(QFileInfo::exists(renamed));
        QVERIFY(!QFileInfo::exists(*file));

        // An editor that keeps the file open writes into the moved file;
        // one that saves by name recreates the old one.
        const QByteArray intoMoved = "saved into the moved copy";
        const QByteArray underOld = "saved under the old name";
        if (oldNameFirst) {
            EditorSimulator(*file).writeViaRename(underOld);
            QTRY_COMPARE_WITH_TIMEOUT(f.puts(), 1, 30000);
            QTRY_COMPARE_WITH_TIMEOUT(f.serverBytes(d), underOld, 30000);
            QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(*file), 30000);
            QCOMPARE(WorkingCopyFixture::read(renamed), underOld);
        }
        EditorSimulator(renamed).writeInPlace(intoMoved);
        QTRY_COMPARE_WITH_TIMEOUT(f.puts(), oldNameFirst ? 2 : 1, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(f.serverBytes(d), intoMoved, 30000);
        if (oldNameFirst) {
            QVERIFY(!QFileInfo::exists(*file));
        } else {
            EditorSimulator(*file).writeViaRename(underOld);
            const QString told =
                u"„Angebot.docx“ wurde gespeichert, aber nicht hochgeladen: Die Datei liegt neben der "
                u"Arbeitskopie „Brief.docx“ und ersetzt sie nicht. Hochladen lässt sie sich über "
                u"„Dokumente in Arbeit“."_qs;
            QTRY_VERIFY2_WITH_TIMEOUT(f.errors().contains(told),
                                      qPrintable(u"told: [%1], uploads: %2, the server holds \"%3\""_qs.arg(
                                          f.errors().join(u" | "_qs), QString::number(f.puts()),
                                          QString::fromUtf8(f.serverBytes(d)))),
                                      30000);
            QCOMPARE(f.puts(), 1);
            QCOMPARE(WorkingCopyFixture::read(*file), underOld);
        }
        QCOMPARE(f.serverBytes(d), intoMoved);
        QCOMPARE(WorkingCopyFixture::read(renamed), intoMoved);
        QCOMPARE(QString::fromStdString(f.server(d.id)->name()), u"Brief"_qs);
        QCOMPARE(f.asked, changedBefore ? 1 : 0);
        // The client records the server's answer after the server has the
        // bytes; the user is told once it has.
        QTRY_COMPARE_WITH_TIMEOUT(f.infos().count(u"Dokument wurde gespeichert."_qs), f.puts(), 30000);

        f.unwatch(d);
        f.fileChoice = [&](const QStringList&) { return std::optional<QString>(renamed); };
        const std::optional<QString> again = f.openDocument(d.copyWith({.name = u"Brief"_qs}));
        QVERIFY(again);
        QCOMPARE(WorkingCopyFixture::read(*again), intoMoved);
        const QList<QStringList> offered =
            oldNameFirst ? QList<QStringList>() : QList<QStringList>{{u"Angebot.docx"_qs, u"Brief.docx"_qs}};
        QCOMPARE(f.filesAsked, offered);
        QCOMPARE(f.gets(), 1);
    }

    // The watch may see the client's own rename half done: the copy under
    // its new name while the watch still follows the old one. A rename back
    // to a name the copy had is then no editor's save under that name: the
    // watch hands nothing on, the copy keeps the record's name, and nothing
    // goes up or is told.
    void aRenameSeenHalfDoneIsNoSave() {
        OperationsFixture f;
        const DocumentModel d = f.seed(u"Angebot"_qs, u"docx"_qs, v1);
        const std::optional<QString> file = f.openDocument(d);
        QVERIFY(file);
        LocalDocumentWatchManager& watch = f.workingCopies().watchManager();
        QTRY_VERIFY_WITH_TIMEOUT(watch.isArmed(d.id), 30000);
        QSignalSpy handedOn(&watch, &LocalDocumentWatchManager::notificationStarted);
        f.watchSeesMovesHalfDone(d.id);
        for (const QString& name : {u"Brief"_qs, u"Angebot"_qs}) {
            f.run([&](QObject* c, Callback<Unit> done) {
                f.commands().renameDocument(d.id, kFolder, name, kTenant, c, done);
            });
        }
        QTRY_VERIFY_WITH_TIMEOUT(!watch.hasPendingWork(d.id), 30000);
        *f.store.stepHook = {};
        QCOMPARE(handedOn.count(), 0);
        QCOMPARE(WorkingCopyFixture::copiesIn(QFileInfo(*file).absolutePath()).keys(),
                 QStringList{u"Angebot.docx"_qs});
        QCOMPARE(f.puts(), 0);
        QCOMPARE(f.errors(), QStringList());
    }

    // The tracked file need not carry the record's name: the user opened a
    // draft beside the copy and uploaded it. A rename here while editors
    // hold it (and the older file under the record's name) leaves each
    // save where it belongs: the tracked file's goes up, the older file's
    // stays on disk and is told.
    void renameWhileTrackedFileHasAnotherName_data() {
        QTest::addColumn<bool>("olderFileStays");
        QTest::addColumn<bool>("olderFileHeld");
        QTest::newRow("beside the older file under the record's name") << true << false;
        QTest::newRow("beside the older file, held in a second editor") << true << true;
        QTest::newRow("alone") << false << false;
    }
    void renameWhileTrackedFileHasAnotherName() {
        QFETCH(bool, olderFileStays);
        QFETCH(bool, olderFileHeld);
        OperationsFixture f;
        const DocumentModel d = f.seed(u"Angebot"_qs, u"docx"_qs, v1);
        const std::optional<QString> first = f.openCopy(d);
        QVERIFY(first);
        const QByteArray draft = "the user's draft";
        const SyncFixture::DraftBeside two = f.draftBeside(f.mine(), d, *first, "Memo", true, draft);
        f.serverEdit(d, "a colleague's version");
        const auto open = [&](const QString& chosen) {
            f.fileChoice = [chosen](const QStringList&) { return std::optional<QString>(chosen); };
            return WorkingCopyFixture::await<std::optional<QString>>(
                [&](QObject* c, Callback<std::optional<QString>> done) {
                    f.workingCopies().openDocument(
                        two.renamed, {f.recordPrompt(DocumentConflictChoice::uploadLocal), f.filePrompt()},
                        f.recordPrompt(std::nullopt), kTenant, c, done);
                });
        };
        QCOMPARE(open(two.draft), std::optional<QString>(two.draft));
        QCOMPARE(f.serverBytes(d), draft);
        QCOMPARE(f.mine().readMetadata(d).value()->fileName, std::optional<QString>(u"Angebot.docx"_qs));
        if (olderFileHeld)
            QCOMPARE(open(two.synced), std::optional<QString>(two.synced));
        QTRY_VERIFY_WITH_TIMEOUT(f.workingCopies().watchManager().isArmed(d.id), 30000);
        if (!olderFileStays)
            QVERIFY(QFile::remove(two.synced));
        const int putsBefore = f.puts();

        f.run([&](QObject* c, Callback<Unit> done) {
            f.commands().renameDocument(d.id, kFolder, u"Brief"_qs, kTenant, c, done);
        });
        QCOMPARE(QString::fromStdString(f.server(d.id)->name()), u"Brief"_qs);
        const QString folder = QFileInfo(two.draft).absolutePath();
        const auto trackedFile = [&] {
            return folder + u'/' + f.mine().readMetadata(d).value()->fileName.value_or(QString());
        };
        const auto state = [&] {
            QStringList files;
            const QMap<QString, QByteArray> copies = WorkingCopyFixture::copiesIn(folder);
            for (auto it = copies.cbegin(); it != copies.cend(); ++it)
                files.append(u"%1=\"%2\""_qs.arg(it.key(), QString::fromUtf8(it.value())));
            return u"told: [%1], uploads: %2, the server holds \"%3\", files: %4"_qs.arg(
                (f.errors() + f.infos()).join(u" | "_qs), QString::number(f.puts() - putsBefore),
                QString::fromUtf8(f.serverBytes(d)), files.join(u", "_qs));
        };
        if (olderFileHeld) {
            const QByteArray older = "saved into the older file";
            EditorSimulator(two.synced).writeInPlace(older);
            // Told, naming the file and the tracked copy it lies beside.
            const QString told =
                u"„Memo.docx“ wurde gespeichert, aber nicht hochgeladen: Die Datei liegt neben der "
                u"Arbeitskopie „%1“ und ersetzt sie nicht. Hochladen lässt sie sich über „Dokumente in "
                u"Arbeit“."_qs.arg(QFileInfo(trackedFile()).fileName());
            // A notice goes after a while: every one seen counts.
            QStringList seen;
            const auto toldSo = [&] {
                for (const QString& error : f.errors()) {
                    if (!seen.contains(error))
                        seen.append(error);
                }
                return seen.contains(told);
            };
            QTRY_VERIFY2_WITH_TIMEOUT(toldSo(), qPrintable(u"told: [%1]"_qs.arg(seen.join(u" | "_qs))),
                                      30000);
            QCOMPARE(f.puts(), putsBefore);
            QCOMPARE(f.serverBytes(d), draft);
            QCOMPARE(WorkingCopyFixture::read(two.synced), older);
        }
        // The editor of the tracked file writes into it, wherever the
        // rename left it.
        const QString editorsFile = trackedFile();
        QVERIFY2(QFileInfo::exists(editorsFile), qPrintable(state()));
        const QByteArray saved = "saved after the rename";
        EditorSimulator(editorsFile).writeInPlace(saved);
        QTRY_VERIFY2_WITH_TIMEOUT(f.serverBytes(d) == saved, qPrintable(state()), 30000);
        QCOMPARE(f.puts(), putsBefore + 1);
        QCOMPARE(WorkingCopyFixture::read(trackedFile()), saved);
    }

    // "Lokal hochladen" in the overview: the folder's list (which the
    // information panel reads) takes the record as the server answered it.
    void uploadFromOverviewRefreshesList() {
        OperationsFixture f;
        const DocumentModel d = f.seed(u"Angebot"_qs, u"docx"_qs, v1);
        const std::optional<QString> file = f.openCopy(d);
        QVERIFY(file);
        DocumentsByFolder& list = f.documents(kFolder);
        const auto listed = [&]() -> std::optional<DocumentModel> {
            if (list.state().isLoading() || !list.state().hasValue())
                return std::nullopt;
            for (const DocumentModel& m : list.state().value()) {
                if (m.id == d.id)
                    return m;
            }
            return std::nullopt;
        };
        QVERIFY(listed());
        QCOMPARE(documentChangeTime(*listed()), documentChangeTime(d));
        WorkingCopyFixture::write(*file, "edited here");
        const DocumentSyncResult answered = f.overview([&](QObject* c, Callback<DocumentSyncResult> done) {
            f.workingCopies().syncDocument(f.item(d, *file), c, done);
        });
        QCOMPARE(answered, DocumentSyncResult::synced);
        const std::optional<AppInstant> uploaded =
            documentChangeTime(DocumentMapper::mapDocument(*f.server(d.id)));
        QVERIFY(uploaded != documentChangeTime(d));
        QTRY_VERIFY_WITH_TIMEOUT(listed() && documentChangeTime(*listed()) == uploaded, 30000);
    }

    // A template's copy goes on rename, unless it holds an edit.
    void renameTemplate() {
        OperationsFixture f;
        const DocumentModel clean = f.seed(u"Brief"_qs, u"docx"_qs, v1);
        const DocumentModel edited = f.seed(u"Rechnung"_qs, u"docx"_qs, v1);
        QVERIFY(f.openCopy(clean));
        const std::optional<QString> editedFile = f.openCopy(edited);
        QVERIFY(editedFile);
        WorkingCopyFixture::write(*editedFile, "my edit");
        for (const DocumentModel& d : {clean, edited})
            f.run([&](QObject* c, Callback<Unit> done) {
                f.commands().renameDocument(d.id, kFolder, u"Neu %1"_qs.arg(d.id), kTenant, c, done, true);
            });
        QCOMPARE(f.infos(), QStringList(2, u"Vorlage wurde umbenannt."_qs));
        QVERIFY(!f.mine().getIfExists(clean).value());
        QCOMPARE(WorkingCopyFixture::read(*editedFile), QByteArray("my edit"));
    }

    void copy() {
        OperationsFixture f;
        const DocumentModel d = f.seed(u"Angebot"_qs, u"docx"_qs, v1);
        DocumentsByFolder& list = f.documents(kFolder);
        const int runs = list.runs();
        const qsizetype before = list.state().value().size();
        f.run([&](QObject* c, Callback<Unit> done) {
            f.commands().copyDocument(d, kFolder, kTenant, c, done);
        });
        QCOMPARE(f.infos(), QStringList{u"Dokument wurde kopiert."_qs});
        QCOMPARE(list.runs(), runs + 1);
        QTRY_COMPARE(list.state().hasValue() ? list.state().value().size() : 0, before + 1);
    }

    // Once the server deleted it: the list reloads, the shown row goes, and
    // the copy goes unless it holds an edit, which is reported apart.
    void remove() {
        OperationsFixture f;
        const DocumentModel clean = f.seed(u"Angebot"_qs, u"docx"_qs, v1);
        const DocumentModel edited = f.seed(u"Rechnung"_qs, u"docx"_qs, v1);
        QVERIFY(f.openCopy(clean));
        const std::optional<QString> editedFile = f.openCopy(edited);
        WorkingCopyFixture::write(*editedFile, "my edit");
        DocumentsByFolder& list = f.documents(kFolder);
        const int runs = list.runs();

        f.run([&](QObject* c, Callback<Unit> done) {
            f.commands().deleteDocument(clean, kFolder, kTenant, c, done);
        });
        QVERIFY(!f.server(clean.id));
        QVERIFY(!f.mine().getIfExists(clean).value());
        QCOMPARE(f.infos(), QStringList{u"Dokument wurde gelöscht."_qs});
        QVERIFY(f.errors().isEmpty());
        QCOMPARE(list.runs(), runs + 1);

        f.run([&](QObject* c, Callback<Unit> done) {
            f.commands().deleteDocument(edited, kFolder, kTenant, c, done);
        });
        QVERIFY(!f.server(edited.id));
        QCOMPARE(f.infos(), QStringList(2, u"Dokument wurde gelöscht."_qs));
        QCOMPARE(f.errors(), QStringList{u"Die lokale Arbeitskopie konnte nicht entfernt werden."_qs});
        QCOMPARE(WorkingCopyFixture::read(*editedFile), QByteArray("my edit"));
        const QList<QList<int>> rows{{kTenant, kFolder, clean.id}, {kTenant, kFolder, edited.id}};
        QCOMPARE(f.removedRows, rows);

        // A template never touches the result list; a refusal keeps all.
        const DocumentModel brief = f.seed(u"Brief"_qs, u"docx"_qs, v1);
        f.run([&](QObject* c, Callback<Unit> done) {
            f.commands().deleteDocument(brief, kFolder, kTenant, c, done, true);
        });
        QCOMPARE(f.infos().last(), u"Vorlage wurde gelöscht."_qs);
        QCOMPARE(f.removedRows, rows);
        f.run([&](QObject* c, Callback<Unit> done) {
            f.commands().deleteDocument(brief, kFolder, kTenant, c, done);
        });
        QCOMPARE(f.errors().last(), u"ProtoDocument %1 does not exist"_qs.arg(brief.id));
    }

    void createEmpty() {
        OperationsFixture f;
        auto create = [&](const QString& name, OfficeDocumentType type) {
            return WorkingCopyFixture::await<bool>([&](QObject* c, Callback<bool> done) {
                f.commands().createEmptyDocument(name, f.recordPrompt(std::nullopt), kEmptyFolder, kTenant,
                                                 type, c, done);
            });
        };
        QVERIFY(create(u"Protokoll"_qs, OfficeDocumentType::excel));
        QCOMPARE(f.infos(), QStringList{u"Dokument wurde erstellt."_qs});
        QCOMPARE(f.opened.size(), 1);
        QCOMPARE(QFileInfo(f.opened.first()).fileName(), u"Protokoll.xlsx"_qs);
        const QByteArray packaged = EmptyOfficeDocumentHelper::loadBytes(OfficeDocumentType::excel).value();
        QCOMPARE(WorkingCopyFixture::read(f.opened.first()), packaged);
        const QList<DocumentModel> records = f.serverDocuments(kEmptyFolder);
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().name, std::optional<QString>(u"Protokoll"_qs));
        QCOMPARE(records.first().ext, std::optional<QString>(u"xlsx"_qs));
        QCOMPARE(f.serverBytes(records.first()), packaged);
        QVERIFY(f.workingCopies().watchManager().isWatching(records.first().id));

        QVERIFY(create(u"Bericht.docx"_qs, OfficeDocumentType::word));
        QVERIFY(!create(u".docx"_qs, OfficeDocumentType::word));
        QCOMPARE(f.errors(), QStringList{u"Dateinamen dürfen nicht mit einem Punkt beginnen oder enden."_qs});
    }

    // The server's document exists once it answered: true, even when the
    // copy cannot be stored; the user hears both.
    void createEmptyLocalFailure() {
        OperationsFixture f;
        // The store's folder cannot be made: a file stands in its place.
        WorkingCopyFixture::write(f.store.root.filePath(u"app/LocalDocuments"_qs), "not a folder");
        const bool created = WorkingCopyFixture::await<bool>([&](QObject* c, Callback<bool> done) {
            f.commands().createEmptyDocument(u"Protokoll"_qs, f.recordPrompt(std::nullopt), kFolder, kTenant,
                                             OfficeDocumentType::word, c, done);
        });
        QVERIFY(created);
        QCOMPARE(f.infos(), QStringList{u"Dokument wurde erstellt."_qs});
        QCOMPARE(f.errors(), QStringList{u"Dokument konnte nicht geöffnet werden."_qs});
        QVERIFY(f.opened.isEmpty());
    }

    void createEmptyWithoutDocument() {
        OperationsFixture f;
        // The stored document cannot be found again after its upload.
        f.backEnd.store.onQuery(
            communicator::DOC_QUERY_DOCUMENT_BY_ID, [](devserver::Records&, const devserver::StoreCall&) {
                return devserver::StoreAnswer{test::Reply::answer(communicator::ProtoQuery()), {}};
            });
        const Result<EmptyOfficeDocumentCreateResult> created =
            WorkingCopyFixture::await<Result<EmptyOfficeDocumentCreateResult>>(
                [&](QObject* c, Callback<Result<EmptyOfficeDocumentCreateResult>> done) {
                    EmptyOfficeDocumentHelper::create(kFolder, u"Protokoll"_qs, *f.net.repository, kTenant,
                                                      OfficeDocumentType::word, std::nullopt, c, done);
                });
        // The repository reports the missing record in its own words,
        // which come first; the operation then shows its failure text.
        QVERIFY(!created);
        QCOMPARE(created.errorMessage(), u"Unerwarteter Fehler beim Upload."_qs);
        const bool shown = WorkingCopyFixture::await<bool>([&](QObject* c, Callback<bool> done) {
            f.commands().createEmptyDocument(u"Protokoll"_qs, f.recordPrompt(std::nullopt), kFolder, kTenant,
                                             OfficeDocumentType::word, c, done);
        });
        QVERIFY(!shown);
        QCOMPARE(f.errors(), QStringList{u"Dokument konnte nicht erstellt werden."_qs});
        QVERIFY(f.infos().isEmpty());
    }

    void upload_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ext");
        QTest::newRow("points inside") << u"Protokoll.2024.docx"_qs << u"Protokoll.2024"_qs << u"docx"_qs;
        QTest::newRow("only a leading point") << u".profile"_qs << u".profile"_qs << QString();
        QTest::newRow("no point") << u"README"_qs << u"README"_qs << QString();
    }
    void upload() {
        QFETCH(QString, fileName);
        QFETCH(QString, name);
        QFETCH(QString, ext);
        OperationsFixture f;
        f.run([&](QObject* c, Callback<Unit> done) {
            f.commands().uploadFile("bytes", fileName, kEmptyFolder, kTenant, c, done);
        });
        QCOMPARE(f.infos(), QStringList{u"Dokument wurde hochgeladen."_qs});
        const QList<DocumentModel> records = f.serverDocuments(kEmptyFolder);
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().name.value_or(QString()), name);
        QCOMPARE(records.first().ext.value_or(QString()), ext);
    }

    void download() {
        OperationsFixture f;
        const DocumentModel d = f.seed(u"../../Angebot"_qs, u"docx"_qs, v1);
        f.run([&](QObject* c, Callback<Unit> done) { f.commands().downloadDocument(d, kTenant, c, done); });
        QVERIFY(f.infos().isEmpty() && f.errors().isEmpty());
        QCOMPARE(f.proposals.size(), 1);
        QVERIFY(!f.proposals.first().contains(u'/'));

        QTemporaryDir target;
        f.saveAnswer = target.filePath(u"Angebot.docx"_qs);
        f.run([&](QObject* c, Callback<Unit> done) { f.commands().downloadDocument(d, kTenant, c, done); });
        QCOMPARE(WorkingCopyFixture::read(*f.saveAnswer), v1);
        QCOMPARE(f.infos(), QStringList{u"Dokument wurde gespeichert."_qs});

        const std::optional<QString> link = WorkingCopyFixture::await<std::optional<QString>>(
            [&](QObject* c, Callback<std::optional<QString>> done) {
                f.commands().getDocumentDownloadUrl(d.id, kTenant, c, done);
            });
        QVERIFY(link && !link->isEmpty());
    }

    // The notice follows what the server kept, not what was asked.
    void webVisibility() {
        OperationsFixture f;
        const DocumentModel d = f.seed(u"Angebot"_qs, u"docx"_qs, v1);
        f.run([&](QObject* c, Callback<Unit> done) {
            f.commands().toggleWebVisibility(d, kFolder, kTenant, c, done);
        });
        QVERIFY(f.server(d.id)->pdf());
        QCOMPARE(f.infos(), QStringList{u"Web-Darstellung wurde aktiviert."_qs});

        // A server that refuses the switch keeps the flag off.
        f.backEnd.store.onCommand(communicator::DOC_COMMAND_DOCUMENT,
                                  [](devserver::Records& records, const devserver::StoreCall& call) {
                                      document::ProtoDocument record;
                                      wire::unpackInto(call.command->data(), record);
                                      record.set_pdf(false);
                                      communicator::ProtoCommand command = *call.command;
                                      *command.mutable_data() = wire::pack(record);
                                      devserver::StoreCall kept = call;
                                      kept.command = &command;
                                      return devserver::RecordStore::recordCommand(
                                          devserver::FileTransfers::documentKind,
                                          document::ProtoDocument::default_instance())(records, kept);
                                  });
        DocumentModel off = d;
        off.pdf = false;
        f.run([&](QObject* c, Callback<Unit> done) {
            f.commands().toggleWebVisibility(off, kFolder, kTenant, c, done);
        });
        QVERIFY(!f.server(d.id)->pdf());
        QCOMPARE(f.infos().last(), u"Web-Darstellung wurde deaktiviert."_qs);
    }

    // One tree reload serves the taps that come while it runs; a folder's
    // list reloads only while it is the one shown in the active tenant.
    void refreshFolder() {
        OperationsFixture f;
        FoldersByTenant& folders = f.scope->read(foldersByTenantProvider, kTenant);
        DocumentTreeUi& tree = f.scope->read(documentTreeUiProvider, kTenant);
        QTRY_VERIFY_WITH_TIMEOUT(!tree.state().isLoading() && tree.state().hasValue(), 60000);
        const QList<DocumentFolder> list = folders.state().value();
        QVERIFY(list.size() >= 2);
        const int shown = list.at(0).folderId;
        const int other = list.at(1).folderId;
        DocumentTreeController& controller = *tree.tree()->treeController;
        const DocumentTreeUi::Key key{shown, DocumentTreeNodeType::folder};
        controller.selectNode(key);
        tree.setSelectedNode(*controller.getNode(key));
        QCOMPARE(tree.state().value().selectedNodeId, std::optional<int>(shown));
        DocumentsByFolder& shownDocs = f.documents(shown);
        DocumentsByFolder& otherDocs = f.documents(other);

        QObject context;
        int answered = 0;
        auto tap = [&](int folderId) {
            f.folderRefresh().refreshFolderDocuments(folderId, kTenant, &context, [&](Unit) { ++answered; });
        };
        int treeRuns = folders.runs();
        int shownRuns = shownDocs.runs();
        const int otherRuns = otherDocs.runs();
        tap(shown);
        tap(shown);
        tap(other);
        QTRY_COMPARE_WITH_TIMEOUT(answered, 3, 60000);
        QCOMPARE(folders.runs(), treeRuns + 1);
        QCOMPARE(shownDocs.runs(), shownRuns + 1);
        QCOMPARE(otherDocs.runs(), otherRuns);

        // Another tenant is active: its tree reloads, no list does.
        QTRY_VERIFY_WITH_TIMEOUT(!shownDocs.state().isLoading(), 60000);
        f.activeTenant = 2;
        treeRuns = folders.runs();
        shownRuns = shownDocs.runs();
        tap(shown);
        QTRY_COMPARE_WITH_TIMEOUT(answered, 4, 60000);
        QCOMPARE(folders.runs(), treeRuns + 1);
        QCOMPARE(shownDocs.runs(), shownRuns);
    }
};

ORV_TEST_MAIN(DocumentOperationsTest)

} // namespace tst_document_operations

#include "tst_document_operations.moc"

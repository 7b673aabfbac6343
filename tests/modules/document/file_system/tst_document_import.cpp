/*
 * Drops files and folders on the import and checks what reaches the server and which notice the
 * user gets. Each test builds its own ImportFixture: temporary directories as the source, a
 * signed-in session and a gateway whose responder refuses requests or passes them to the sample
 * back end. A drop enters through importDrop of the folder actions; its outcome is read back from
 * the requests the gateway recorded, the records of the back end and the notices on the message
 * bus. Folder answers and unreadable paths have to be set before the drop, since both are
 * consulted while the import runs.
 */
#include <QtTest>

#include "core/l10n/app_locale.h"
#include "core/messages/app_message_bus.h"
#include "core/permissions/module_keys.h"
#include "modules/document/data/document_fixture.h"
#include "modules/document/services/file_system/document_file_system_import_service.h"
#include "modules/document/services/folder_operations/folder_actions.h"
#include "modules/document/state/folders_by_tenant.h"
#include "support/module_permissions.h"
#include "support/session_fixture.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_document_import {

namespace {

constexpr int kTenant = 1;
constexpr qint64 kUserId = 21;

// Dora signed in to tenant 1; the documents' sample back end behind its
// own gateway and REST server; uploads whose name starts with "kaputt" are
// refused at their ticket, and the folder commands as the test wants.
struct ImportFixture {
    // Declared first because backEnd and the overrides inside life refer to it. Members are
    // destroyed in reverse order, so the session's scope is gone before the servers it talks to.
    DocumentFixture net;
    SampleBackEnd backEnd{net};
    QStringList unreadable; // paths the file-reading seam refuses
    // Asked first for each folder command. When it is unset or returns nullopt, the command goes
    // on to the sample back end.
    std::function<std::optional<Reply>(const RecordedRequest&)> folderAnswer;
    SessionLife life{[this](AppScope& scope) {
        scope.overrideWith(documentRepositoryProvider, [this](AppScope&) {
            DocumentTransferConfig config;
            config.restBase = net.rest.baseUrl();
            config.track = QStringLiteral("dev");
            config.sslConfiguration = net.certificate.clientConfiguration();
            return std::make_unique<DocumentRepository>(net.client.gateway, net.http, config);
        });
        // The check looks into `unreadable` at each call, so a test can still add paths after the
        // fixture is built. Paths are compared as plain strings and must be spelled the way
        // write() returns them.
        scope.overrideWith(documentFileSystemImportSettingsProvider, [this](AppScope&) {
            return std::make_unique<DocumentFileSystemImportSettings>(DocumentFileSystemImportSettings{
                [this](const QString& path) { return !unreadable.contains(path); }});
        });
        // The tests compare German notice texts; without a fixed locale they would depend on the
        // machine they run on.
        scope.overrideWith(systemLocaleProvider,
                           [](AppScope&) { return std::make_unique<QLocale>(QLocale::German); });
    }};
    QTemporaryDir disk;
    QTemporaryDir outside;
    int targetFolder = 0;

    ImportFixture() {
        // Order matters: the test's own folder answer comes first, then the refusal of "kaputt"
        // uploads, and what neither has answered goes to the sample back end.
        net.gateway.setResponder([this](const RecordedRequest& r) -> std::optional<Reply> {
            if (r.action() == communicator::DOC_COMMAND_DOCUMENT_FOLDER && folderAnswer)
                if (auto answer = folderAnswer(r))
                    return answer;
            // The refusal hits the ticket, the request that uploaded() counts, so a refused
            // document still appears in that list although nothing of it is stored.
            if (r.action() == communicator::DOC_QUERY_UPLOAD_TICKET) {
                document::ProtoDocument upload;
                wire::unpackInto(r.query->data(), upload);
                if (QString::fromStdString(upload.name()).startsWith(u"kaputt"))
                    return Reply::errorEnvelope(communicator::VALIDATION_FAILED, "Datei abgelehnt");
            }
            return backEnd.store.answer(r);
        });
        life.auth.server.setActionPermissions(moduleCatalogue());
        life.addUser(u"dora"_qs, kUserId, maskClaims({{kTenant, moduleReadBits({ModuleKeys::documents})}}));
        life.seedTokensFor(u"dora"_qs);
        // qFatal rather than QVERIFY: in a constructor QVERIFY would merely return, and the test
        // would carry on with a half-built fixture.
        if (!life.settled() || !life.session().state().hasValue())
            qFatal("no session");
        // Takes the first folder record of the tenant as the drop target, so the sample records
        // must hold at least one folder there.
        targetFolder = backEnd.store.withRecords(
            [](devserver::Records& records) { return int(records.all(kTenant, "folder").begin()->first); });
    }

    AppScope& scope() { return life.scope(); }

    // Creates the missing parent directories as well, so "drop/Ebene1/eins.txt" works on an empty
    // disk. The returned path can be dropped or added to `unreadable` as it is.
    QString write(const QString& relative, const QByteArray& bytes = "inhalt") {
        const QString path = disk.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    QString mkdir(const QString& relative) {
        QDir().mkpath(disk.filePath(relative));
        return disk.filePath(relative);
    }

    // Imports and waits for the final notice.
    AppMessage import(const QStringList& paths) {
        // The count from before the drop keeps a notice of an earlier import from being taken for
        // the result of this one.
        const int before = int(notices().size());
        scope()
            .read(folderActionsProvider)
            .importDrop(DocumentFileSystemDropData::fromPaths(paths), targetFolder, kTenant);
        if (!QTest::qWaitFor(
                [&] {
                    // An info notice counts as progress and keeps the wait going. With no notices
                    // before, a list of one info notice is not enough; the wait ends once the last
                    // one is of another type.
                    const auto all = notices();
                    return all.size() > before && all.last().type != AppMessageType::info;
                },
                60000))
            qFatal("the import did not finish");
        return notices().last();
    }
    QList<AppMessage> notices() { return scope().read(appMessageBusProvider).state(); }

    // The folder commands sent, in order.
    QList<document::ProtoDocumentFolder> foldersSent() const {
        // Built from the recorded requests, so a command the server refused is listed too.
        // Anything but an add ends the test run, because an import has no reason to change or
        // delete folders.
        QList<document::ProtoDocumentFolder> out;
        for (const RecordedRequest& r : net.requestsOf(communicator::DOC_COMMAND_DOCUMENT_FOLDER)) {
            if (r.command->operation() != communicator::CRUD_ADD)
                qFatal("a folder command that is no add");
            document::ProtoDocumentFolder folder;
            wire::unpackInto(r.command->data(), folder);
            out.append(folder);
        }
        return out;
    }
    // The names (with ending) of the documents uploaded, in order.
    QStringList uploaded() const {
        // Counts ticket requests, not finished uploads. Name and ending are joined with "|" to
        // show where the import split them: "a.b.c" becomes "a.b|c".
        QStringList out;
        for (const RecordedRequest& r : net.requestsOf(communicator::DOC_QUERY_UPLOAD_TICKET)) {
            document::ProtoDocument d;
            wire::unpackInto(r.query->data(), d);
            out.append(QString::fromStdString(d.name() + "|" + d.ending()));
        }
        return out;
    }
    // What the server now keeps in a folder, by name and ending.
    QStringList serverDocuments(int folderId) {
        QStringList out;
        backEnd.store.withRecords([&](devserver::Records& records) {
            for (const auto& [id, any] : records.all(kTenant, devserver::FileTransfers::documentKind)) {
                document::ProtoDocument d;
                // Records that do not unpack as a document are passed over before the folder is
                // compared.
                if (any.UnpackTo(&d) && d.folder_id() == folderId)
                    out.append(QString::fromStdString(d.name() + "|" + d.ending()));
            }
            return 0;
        });
        // Sorted so that a comparison does not depend on the order in which the server stored the
        // documents.
        out.sort();
        return out;
    }
};

} // namespace

class DocumentImportTest : public QObject {
    Q_OBJECT

private slots:
    // Test mode moves the standard locations to separate test directories, so a run leaves the
    // settings and data of the real user alone.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // A dropped tree with litter, a link out of it, a name Windows refuses
    // and a file that cannot be read: the dropped file goes first, each
    // folder is created below the one made just before, the link is never
    // walked, and the notice ends as a warning; the folders reload.
    void aDroppedTreeIsCopiedLevelByLevel() {
        ImportFixture f;
        // One link lies directly among the dropped paths and a second one inside the dropped
        // folder, so both the top level and the walk below it are covered. Both lead to `outside`,
        // where geheim.txt would give away that a link was followed.
        QFile::link(f.outside.path(), f.disk.filePath(u"link"_qs));
        QFile secret(f.outside.filePath(u"geheim.txt"_qs));
        QVERIFY(secret.open(QIODevice::WriteOnly) && secret.write("x") == 1);
        secret.close();
        const QString top = f.write(u"Brief.txt"_qs);
        const QString litter = f.write(u".DS_Store"_qs);
        const QString colon = f.write(u"a:b.txt"_qs);
        const QString level1 = f.mkdir(u"drop/Ebene1"_qs);
        QFile::link(f.outside.path(), level1 + u"/link"_qs);
        f.write(u"drop/Ebene1/eins.txt"_qs);
        f.write(u"drop/Ebene1/Thumbs.db"_qs);
        f.write(u"drop/Ebene1/._x"_qs);
        // The file exists on disk and can be opened; only the seam refuses it. This works without
        // changing file rights, which would behave differently per platform and user.
        f.unreadable.append(f.write(u"drop/Ebene1/gesperrt.txt"_qs));
        f.write(u"drop/Ebene1/Ebene2/zwei.txt"_qs);
        f.write(u"drop/Ebene1/Ebene2/Ebene3/a.b.c"_qs);

        // Reading the provider creates the list before the import. Its first load has to be over
        // before the runs are counted, or that load could be mistaken for the reload checked at
        // the end.
        FoldersByTenant& folders = f.scope().read(foldersByTenantProvider, kTenant);
        QVERIFY(QTest::qWaitFor([&] { return !folders.state().isLoading(); }, 60000));
        const int runs = folders.runs();

        const AppMessage notice = f.import({top, litter, colon, f.disk.filePath(u"link"_qs), level1});
        QCOMPARE(notice.type, AppMessageType::warning);
        QCOMPARE(notice.title, std::optional(u"Import abgeschlossen mit Fehlern"_qs));
        // The four are Brief.txt, eins.txt, zwei.txt and a.b.c; the two errors are a:b.txt and
        // gesperrt.txt. Litter and links count as neither.
        QCOMPARE(notice.text, u"4 Datei(en) importiert, 2 Fehler."_qs);

        const auto sent = f.foldersSent();
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent[0].name(), "Ebene1");
        QCOMPARE(sent[0].parent_id(), f.targetFolder);
        QCOMPARE(sent[1].name(), "Ebene2");
        QCOMPARE(sent[2].name(), "Ebene3");
        for (const auto& folder : sent) {
            QCOMPARE(folder.tenant_id(), kTenant);
            QCOMPARE(folder.created_user_id(), kUserId);
            QCOMPARE(folder.right(), 2);
        }
        // Each folder's parent is the folder the server created just before.
        const auto ids = f.backEnd.store.withRecords([&](devserver::Records& records) {
            // Maps a folder's name to its id and its parent's id. A second folder of the same name
            // would replace the first, so the names created here must be unique in the tenant.
            QMap<QString, std::pair<int, int>> byName;
            for (const auto& [id, any] : records.all(kTenant, "folder")) {
                document::ProtoDocumentFolder folder;
                any.UnpackTo(&folder);
                byName.insert(QString::fromStdString(folder.name()), {int(id), folder.parent_id()});
            }
            return byName;
        });
        QCOMPARE(ids[u"Ebene2"_qs].second, ids[u"Ebene1"_qs].first);
        QCOMPARE(ids[u"Ebene3"_qs].second, ids[u"Ebene2"_qs].first);

        // The dropped file before any folder; nothing from behind the link.
        QCOMPARE(f.uploaded().first(), u"Brief|txt"_qs);
        // Compares the first ticket with the first folder command; "<=" because both may carry the
        // same time stamp.
        QCOMPARE(f.net.requestsOf(communicator::DOC_QUERY_UPLOAD_TICKET).front().receivedAt <=
                     f.net.requestsOf(communicator::DOC_COMMAND_DOCUMENT_FOLDER).front().receivedAt,
                 true);
        // Thumbs.db, ._x and the unreadable gesperrt.txt lay in the same directory and must be
        // missing here.
        QCOMPARE(f.serverDocuments(ids[u"Ebene1"_qs].first), QStringList{u"eins|txt"_qs});
        QCOMPARE(f.serverDocuments(ids[u"Ebene3"_qs].first), QStringList{u"a.b|c"_qs});
        QVERIFY(!f.uploaded().join(u",").contains(u"geheim"));
        QCOMPARE(f.uploaded().size(), 4);
        // Three folders were created, yet the list is expected to have run just once more. The
        // reload may end after the notice, hence the retrying compare.
        QTRY_COMPARE(folders.runs(), runs + 1);
    }

    // The smaller cases of an import, each on its own drop.
    void importCases_data() {
        // `files` and `dropped` are separate so that a row can create files inside a folder and
        // drop the folder alone.
        QTest::addColumn<QStringList>("files"); // relative paths to create; a trailing "/" makes a directory
        QTest::addColumn<QStringList>("dropped"); // relative paths dropped
        QTest::addColumn<bool>("refuseFolders");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("uploads");
        // Skipped system files are no errors: nothing is imported, but the notice is still a
        // success.
        QTest::newRow("only system files")
            << QStringList{u".DS_Store"_qs, u"Thumbs.db"_qs} << QStringList{u".DS_Store"_qs, u"Thumbs.db"_qs}
            << false << int(AppMessageType::success) << u"0 Datei(en) importiert."_qs << QStringList{};
        // The ending starts at the last point. ".profile" has nothing before its only point; it
        // counts as an error and asks for no ticket.
        QTest::newRow("points in names")
            << QStringList{u"a.b.c"_qs, u".profile"_qs} << QStringList{u"a.b.c"_qs, u".profile"_qs} << false
            << int(AppMessageType::warning) << u"1 Datei(en) importiert, 1 Fehler."_qs
            << QStringList{u"a.b|c"_qs};
        // The refused folder is one error, not one for each of the two files in it, and no ticket
        // is asked for them. The loose file still goes through.
        QTest::newRow("a folder the server refuses")
            << QStringList{u"Akten/x.txt"_qs, u"Akten/y.txt"_qs, u"lose.txt"_qs}
            << QStringList{u"Akten"_qs, u"lose.txt"_qs} << true << int(AppMessageType::warning)
            << u"1 Datei(en) importiert, 1 Fehler."_qs << QStringList{u"lose|txt"_qs};
        // A failed upload does not stop those after it. All five ask for a ticket in the order
        // dropped; three succeed and two are refused.
        QTest::newRow("two failed uploads")
            << QStringList{u"eins.txt"_qs, u"kaputt1.txt"_qs, u"zwei.txt"_qs, u"kaputt2.txt"_qs,
                           u"drei.txt"_qs}
            << QStringList{u"eins.txt"_qs, u"kaputt1.txt"_qs, u"zwei.txt"_qs, u"kaputt2.txt"_qs,
                           u"drei.txt"_qs}
            << false << int(AppMessageType::warning) << u"3 Datei(en) importiert, 2 Fehler."_qs
            << QStringList{u"eins|txt"_qs, u"kaputt1|txt"_qs, u"zwei|txt"_qs, u"kaputt2|txt"_qs,
                           u"drei|txt"_qs};
    }
    void importCases() {
        QFETCH(QStringList, files);
        QFETCH(QStringList, dropped);
        QFETCH(bool, refuseFolders);
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(QStringList, uploads);
        ImportFixture f;
        // Set before the drop and answering each folder command, so the sample back end sees none
        // of them.
        if (refuseFolders)
            f.folderAnswer = [](const RecordedRequest&) -> std::optional<Reply> {
                return Reply::errorEnvelope(communicator::AUTH_FORBIDDEN, "Kein Recht");
            };
        for (const QString& file : files)
            f.write(file);
        QStringList paths;
        for (const QString& d : dropped)
            paths.append(f.disk.filePath(d));
        const AppMessage notice = f.import(paths);
        QCOMPARE(int(notice.type), type);
        QCOMPARE(notice.text, text);
        // Compares the order as well as the names.
        QCOMPARE(f.uploaded(), uploads);
    }

    // An empty drop, or one of paths that are gone, shows nothing.
    void anEmptyDropDoesNothing() {
        ImportFixture f;
        // The file was never created, and fromPaths leaves out a path that does not exist.
        const auto drop = DocumentFileSystemDropData::fromPaths({f.disk.filePath(u"weg.txt"_qs)});
        QVERIFY(drop.isEmpty());
        // Calls importDrop directly, because the fixture's import() waits for a final notice; with
        // none coming it would end in qFatal after its 60 seconds.
        f.scope().read(folderActionsProvider).importDrop(drop, f.targetFolder, kTenant);
        // Gives work that was merely queued a chance to run, so that the checks below do not pass
        // just because it had not started.
        QCoreApplication::processEvents();
        QVERIFY(f.notices().isEmpty());
        QVERIFY(f.net.gateway.requests().empty());
    }
};

ORV_TEST_MAIN(DocumentImportTest)

} // namespace tst_document_import

#include "tst_document_import.moc"

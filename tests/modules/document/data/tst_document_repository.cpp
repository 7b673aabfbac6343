/*
 * Runs the documents repository against a scripted gateway and checks what it sends, what it hands
 * back and what it logs. Most tests set the gateway's reply for an action, start a repository call
 * through the fixture's await and then look at the result and at the recorded requests. The reply
 * must be in place before the call. One test uses the devserver's sample data instead of scripted
 * replies. Each test builds its own fixture, so neither replies nor records carry over.
 */
#include <QtTest>

#include "document_fixture.h"
#include "support/log_recorder.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_document_repository {
using communicator::ProtoQuery;
using document::ProtoDocument;
using document::ProtoDocumentFolder;
using Documents = RepoResult<QList<DocumentModel>>;
using Folders = RepoResult<QList<DocumentFolder>>;

namespace {

// The sample data test depends on this number: its folder "Vorlagen" is expected to belong to the
// tenant "Pfarrei St. Anna".
constexpr int kTenant = 1;

// Serves as one element of a folder stream, and also as a payload of the wrong type where a
// document is expected.
ProtoQuery folderEnvelope(int id, const std::string& name) {
    ProtoDocumentFolder folder;
    folder.set_id(id);
    folder.set_name(name);
    ProtoQuery envelope;
    *envelope.mutable_data() = wire::pack(folder);
    return envelope;
}

// Counts entries of one source whatever their level or text, so an expected 0 means that the
// source logged nothing at all.
int countFrom(const LogRecorder& log, const QString& source) {
    return int(std::count_if(log.entries.begin(), log.entries.end(),
                             [&](const DebugLogEntry& e) { return e.source == source; }));
}

} // namespace

// Fixture and log recorder are locals of the slots because a failed QCOMPARE returns early, and
// locals are torn down on that path too.
class TestDocumentRepository : public QObject {
    Q_OBJECT

private slots:
    // Ids that are zero or negative are dropped and repeated ones are sent once, in the order of
    // their first appearance: {0, -3, 7, 7, 5} becomes {7, 5}.
    void documentsByIdsSendsEachPositiveIdOnce() {
        DocumentFixture f;
        document::ProtoDocumentsByIdsResponse response;
        for (int id : {7, 5}) {
            ProtoDocument* d = response.add_documents();
            d->set_id(id);
            d->set_name("Brief " + std::to_string(id));
        }
        ProtoQuery answer;
        *answer.mutable_data() = wire::pack(response);
        f.gateway.reply(communicator::DOC_QUERY_DOCUMENTS_BY_IDS, Reply::answer(answer));

        // await hands the lambda a context object and a callback, and returns what the callback
        // receives, so the asynchronous call reads like a plain one.
        const Documents found = f.await<Documents>([&](QObject* c, Callback<Documents> d) {
            f.repository->queryDocumentsByIds(kTenant, {0, -3, 7, 7, 5}, c, d);
        });
        QVERIFY(found.isSuccess());
        QCOMPARE(found.data()->size(), 2);
        // The answer sets no extension, so the display name is the bare name.
        QCOMPARE(found.data()->at(0).displayName(), QStringLiteral("Brief 7"));
        const auto sent = f.requestsOf(communicator::DOC_QUERY_DOCUMENTS_BY_IDS);
        QCOMPARE(sent.size(), std::size_t(1));
        document::ProtoDocumentsByIdsRequest request;
        // The result of unpackInto tells of a failure, hence the negation. The call also fills the
        // request that is compared next.
        QVERIFY(!wire::unpackInto(sent[0].query->data(), request));
        // The parentheses around the expected vector are needed: the preprocessor does not treat
        // braces as grouping and would split {7, 5} at the comma into two macro arguments.
        QCOMPARE(std::vector<int>(request.document_ids().begin(), request.document_ids().end()),
                 (std::vector<int>{7, 5}));

        // Forgets the first request, so that the count of 0 below speaks only for the next call.
        f.gateway.clearRecords();
        const Documents none = f.await<Documents>([&](QObject* c, Callback<Documents> d) {
            // No id is left after filtering. The repository then reports success with an empty
            // list and does not contact the gateway.
            f.repository->queryDocumentsByIds(kTenant, {0, -3}, c, d);
        });
        QVERIFY(none.isSuccess());
        QVERIFY(none.data()->isEmpty());
        QCOMPARE(f.gateway.requestCount(), 0);

        // An answer without payload is an empty list.
        f.gateway.reply(communicator::DOC_QUERY_DOCUMENTS_BY_IDS, Reply::answer(ProtoQuery()));
        const Documents empty = f.await<Documents>([&](QObject* c, Callback<Documents> d) {
            // The id is positive, so unlike the call before, this one does reach the gateway and
            // gets its empty answer.
            f.repository->queryDocumentsByIds(kTenant, {9}, c, d);
        });
        QVERIFY(empty.isSuccess() && empty.data()->isEmpty());
    }

    void aFolderStreamThatFailsGivesNoFolders() {
        DocumentFixture f;
        ProtoQuery error;
        error.mutable_error()->set_code(communicator::VALIDATION_FAILED);
        error.mutable_error()->set_message("Mandant gesperrt");
        // Three folders arrive before the error. They must not be handed out as a partial list,
        // since a caller could take it for the whole tree.
        f.gateway.reply(
            communicator::DOC_QUERY_STREAM_FOLDERS_BY_TENANT,
            Reply::stream({folderEnvelope(1, "A"), folderEnvelope(2, "B"), folderEnvelope(3, "C"), error}));
        const Folders failed = f.await<Folders>([&](QObject* c, Callback<Folders> d) {
            f.repository->queryStreamDocumentFoldersByTenantAsync(kTenant, c, d);
        });
        QVERIFY(failed.isFailure());
        QVERIFY(!failed.data());
        // Code and text come from the error envelope and pass through unchanged.
        QCOMPARE(errorCode(failed), int(communicator::VALIDATION_FAILED));
        QCOMPARE(errorText(failed), QStringLiteral("Mandant gesperrt"));

        // A stream that ends without elements is a valid answer: success with an empty list, as
        // opposed to the missing data of a failure.
        f.gateway.reply(communicator::DOC_QUERY_STREAM_FOLDERS_BY_TENANT, Reply::stream({}));
        const Folders empty = f.await<Folders>([&](QObject* c, Callback<Folders> d) {
            f.repository->queryStreamDocumentFoldersByTenantAsync(kTenant, c, d);
        });
        QVERIFY(empty.isSuccess());
        QVERIFY(empty.data()->isEmpty());
    }

    // Compares two kinds of failure. An error envelope from the server keeps its own code and
    // text, while a broken transport gets a local code and a fixed text, and is logged.
    void commandFailures() {
        DocumentFixture f;
        LogRecorder log;
        f.gateway.reply(
            communicator::DOC_COMMAND_DOCUMENT,
            Reply::errorEnvelope(communicator::DATA_CONFLICT, "Dokument wurde inzwischen geändert"));
        DocumentModel document;
        document.id = 4;
        const auto conflict =
            f.await<RepoResult<DocumentModel>>([&](QObject* c, Callback<RepoResult<DocumentModel>> d) {
                f.repository->updateDocument(kTenant, document, c, d);
            });
        // The server's DATA_CONFLICT reaches the caller as 31, together with the server's own
        // message.
        QCOMPARE(errorCode(conflict), 31);
        QCOMPARE(errorText(conflict), QStringLiteral("Dokument wurde inzwischen geändert"));
        // The action number does not say what is to be done with the document; the operation in
        // the command does.
        QCOMPARE(f.requestsOf(communicator::DOC_COMMAND_DOCUMENT).at(0).command->operation(),
                 communicator::CRUD_UPDATE);

        // The fixture sets the transport retry delay to 20 ms, so a retry does not hold up the
        // test for long.
        f.gateway.reply(communicator::DOC_COMMAND_DOCUMENT_FOLDER,
                        Reply::failure(grpc::StatusCode::UNAVAILABLE, "server gone"));
        DocumentFolder folder;
        folder.name = QStringLiteral("Neu");
        const auto broken =
            f.await<RepoResult<DocumentFolder>>([&](QObject* c, Callback<RepoResult<DocumentFolder>> d) {
                f.repository->addFolder(kTenant, folder, c, d);
            });
        QCOMPARE(errorCode(broken), 41);
        // The transport's text "server gone" is replaced by a message meant for the user.
        QCOMPARE(errorText(broken), QStringLiteral("Ordner konnte nicht gespeichert werden."));
        const QString source = QStringLiteral("DocumentRepository/commandDocumentFolderAsync");
        // One failed call leaves exactly one entry. The check also guards the next statement,
        // which dereferences the search result.
        QCOMPARE(countFrom(log, source), 1);
        const DebugLogEntry entry = *std::find_if(log.entries.begin(), log.entries.end(),
                                                  [&](const DebugLogEntry& e) { return e.source == source; });
        QCOMPARE(entry.level, LogLevel::error);
        QCOMPARE(entry.message, QStringLiteral("commandDocumentFolderAsync failed"));
        // The entry names the operation, so that a failed add can be told from other folder
        // commands. If there is no value 2, a default one is returned and the check fails without
        // a crash.
        QVERIFY(logValueText(entry.data.value(2).second).contains(QStringLiteral("CRUD_ADD")));
    }

    // The caller gets the record from the answer, not the one it passed in: the id 77 appears only
    // in the server's folder.
    void aCommandAnswersTheServersRecord() {
        DocumentFixture f;
        ProtoDocumentFolder stored;
        stored.set_id(77);
        stored.set_name("Neu");
        stored.set_tenant_id(kTenant);
        communicator::ProtoCommand answer;
        *answer.mutable_data() = wire::pack(stored);
        f.gateway.reply(communicator::DOC_COMMAND_DOCUMENT_FOLDER, Reply::answer(answer));
        DocumentFolder folder;
        folder.name = QStringLiteral("Neu");
        // Of these two fields the right is sent and the tenant name is not; the payload is checked
        // for both below.
        folder.right = 2;
        folder.tenantName = QStringLiteral("Pfarrei");
        const auto added =
            f.await<RepoResult<DocumentFolder>>([&](QObject* c, Callback<RepoResult<DocumentFolder>> d) {
                f.repository->addFolder(kTenant, folder, c, d);
            });
        QVERIFY(added.isSuccess());
        QCOMPARE(added.data()->folderId, 77);
        const auto sent = f.requestsOf(communicator::DOC_COMMAND_DOCUMENT_FOLDER);
        QCOMPARE(sent.at(0).command->operation(), communicator::CRUD_ADD);
        ProtoDocumentFolder payload;
        QVERIFY(!wire::unpackInto(sent.at(0).command->data(), payload));
        QVERIFY(!payload.has_tenant_name());
        QCOMPARE(payload.right(), 2);
    }

    // The documents as the devserver serves them from its sample data.
    void queriesAgainstTheSampleStore() {
        DocumentFixture f;
        // The fixture has to exist first, because the back end installs its routes and answers in
        // the fixture's servers. It is also destroyed after the back end.
        SampleBackEnd backEnd(f);

        const Folders folders = f.await<Folders>([&](QObject* c, Callback<Folders> d) {
            f.repository->queryStreamDocumentFoldersByTenantAsync(kTenant, c, d);
        });
        QVERIFY(folders.isSuccess());
        QVERIFY(folders.data()->size() > 10);
        // Parents are given by id only, so the index lets the depth be found by climbing from
        // folder to folder.
        QHash<int, DocumentFolder> byId;
        for (const DocumentFolder& folder : *folders.data())
            byId.insert(folder.folderId, folder);
        // Three levels below the roots.
        const auto depth = [&](const DocumentFolder& folder) {
            // A folder counts as level 1 itself, and each parent adds one. For a folder inside a
            // child of a root the loop runs twice and gives 3. Both a missing parent id and 0 end
            // the climb. The parent links must not form a circle, or the loop would not end.
            int levels = 1;
            for (std::optional<int> p = folder.parentId; p && *p != 0; p = byId.value(*p).parentId)
                ++levels;
            return levels;
        };
        // With depth as the projection, max returns the deepest folder, not its depth. The range
        // must not be empty, which the size check above ensures.
        QCOMPARE(std::ranges::max(*folders.data(), {}, depth).parentId.has_value(), true);
        QCOMPARE(depth(std::ranges::max(*folders.data(), {}, depth)), 3);
        const auto templatesFolder = std::ranges::find_if(
            *folders.data(), [](const DocumentFolder& folder) { return folder.name == u"Vorlagen"; });
        // The iterator is dereferenced from here on, so the test has to stop if the folder was not
        // found.
        QVERIFY(templatesFolder != folders.data()->end());
        // The tenant name is filled when folders are read, although the repository leaves it out
        // when it sends one.
        QCOMPARE(templatesFolder->tenantName, QStringLiteral("Pfarrei St. Anna"));

        // Both queries use the same folder and split its content: this one gives the records of
        // type "template", the next one those without a type.
        const Documents templates = f.await<Documents>([&](QObject* c, Callback<Documents> d) {
            f.repository->queryTemplatesByRootFolder(kTenant, templatesFolder->folderId, c, d);
        });
        const Documents plain = f.await<Documents>([&](QObject* c, Callback<Documents> d) {
            f.repository->queryDocumentsByFolder(kTenant, templatesFolder->folderId, c, d);
        });
        QVERIFY(templates.isSuccess() && plain.isSuccess());
        // The loops below would pass on empty lists without checking anything, so both lists must
        // have content.
        QVERIFY(!templates.data()->isEmpty() && !plain.data()->isEmpty());
        for (const DocumentModel& d : *templates.data())
            QCOMPARE(d.type, std::optional<QString>(QStringLiteral("template")));
        for (const DocumentModel& d : *plain.data())
            QVERIFY(!d.type);

        // The document comes from the listing of "Vorlagen", and the root query has to lead back
        // to that same folder, which shows that the folder is itself a root.
        const DocumentModel sample = plain.data()->first();
        const auto root =
            f.await<RepoResult<DocumentFolder>>([&](QObject* c, Callback<RepoResult<DocumentFolder>> d) {
                f.repository->queryRootFolderByDocumentId(kTenant, sample.id, c, d);
            });
        QCOMPARE(root.data()->folderId, templatesFolder->folderId);
        const auto one =
            f.await<RepoResult<DocumentModel>>([&](QObject* c, Callback<RepoResult<DocumentModel>> d) {
                f.repository->queryDocumentById(kTenant, sample.id, c, d);
            });
        QCOMPARE(one.data()->displayName(), sample.displayName());
        QVERIFY(one.data()->lastEditorUserName());

        // A document of the other tenant is not found in this one.
        const auto missing =
            f.await<RepoResult<DocumentModel>>([&](QObject* c, Callback<RepoResult<DocumentModel>> d) {
                f.repository->queryDocumentById(kTenant, 999999, c, d);
            });
        QCOMPARE(errorCode(missing), int(communicator::DATA_NOT_FOUND));
    }

    // An answer of the wrong kind is a local failure with the fixed text.
    void aWrongPayloadIsLoggedWithItsOperation() {
        DocumentFixture f;
        LogRecorder log;
        // The envelope is well formed but carries a folder, so the failure arises only when the
        // repository unpacks it as a document.
        f.gateway.reply(communicator::DOC_QUERY_DOCUMENT_BY_ID,
                        Reply::answer(folderEnvelope(1, "kein Dokument")));
        const auto wrong =
            f.await<RepoResult<DocumentModel>>([&](QObject* c, Callback<RepoResult<DocumentModel>> d) {
                f.repository->queryDocumentById(kTenant, 3, c, d);
            });
        // The code is the same 41 as for the broken transport above: both are failures found on
        // the client's side, not reported by the server.
        QCOMPARE(errorCode(wrong), 41);
        QCOMPARE(errorText(wrong), QStringLiteral("Das Dokument konnte nicht geladen werden."));
        // The message begins with the name of the repository method, which tells which query got
        // the wrong payload.
        QCOMPARE(log.count(LogLevel::error, QStringLiteral("queryDocumentById failed")), 1);

        // A root-folder answer without a folder fails without a log line.
        f.gateway.reply(communicator::DOC_QUERY_ROOT_FOLDER_BY_DOCUMENT_ID, Reply::answer(ProtoQuery()));
        const auto noRoot =
            f.await<RepoResult<DocumentFolder>>([&](QObject* c, Callback<RepoResult<DocumentFolder>> d) {
                f.repository->queryRootFolderByDocumentId(kTenant, 3, c, d);
            });
        // The empty envelope is an error here, whereas the query by ids takes one as an empty
        // list: a single folder was asked for and there is none to return.
        QCOMPARE(errorText(noRoot), QStringLiteral("Root-Ordner konnte nicht geladen werden."));
        QCOMPARE(countFrom(log, QStringLiteral("DocumentRepository/queryRootFolderByDocumentId")), 0);
    }
};

ORV_TEST_GUILESS_MAIN(TestDocumentRepository)

} // namespace tst_document_repository

#include "tst_document_repository.moc"

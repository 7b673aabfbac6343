/*
 * Tests the state holders that load folders, documents, templates, root folders and preview links,
 * with a repository that talks to servers inside the test. ScopeFixture places this repository in
 * an AppScope; a test sets the replies, watches a provider under a key, waits for the outcome and
 * compares the state with what it expects, often together with the requests the gateway recorded.
 * Replies have to be set before the watch or reload that leads to the request. A holder lives as
 * long as something watches it, so the points where a Watch is reset or leaves its block are part
 * of the test.
 */
#include <QtTest>

#include "modules/document/data/document_fixture.h"
#include "modules/document/state/document_preview_url.h"
#include "modules/document/state/document_providers.h"
#include "modules/document/state/folders_by_tenant.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_document_providers {
using communicator::ProtoQuery;
using document::ProtoDocumentFolder;

namespace {

constexpr int kTenant = 1;

// One folder as the server streams it: id and parent.
struct Served {
    int id;
    // 0 stands for no parent: folderStream() then leaves the field out of the message.
    int parent = 0;
};
using ServedList = QList<Served>;

// Packs each folder into an envelope of its own and keeps the given order, which matters because
// the tests compare the shown ids in list order. All of the folders belong to kTenant.
std::vector<ProtoQuery> folderStream(const ServedList& folders) {
    std::vector<ProtoQuery> out;
    for (const Served& s : folders) {
        ProtoDocumentFolder folder;
        folder.set_id(s.id);
        folder.set_name("Ordner " + std::to_string(s.id));
        folder.set_tenant_id(kTenant);
        if (s.parent != 0)
            folder.set_parent_id(s.parent);
        ProtoQuery envelope;
        *envelope.mutable_data() = wire::pack(folder);
        out.push_back(std::move(envelope));
    }
    return out;
}

// An envelope that carries an error in place of data, so a stream can fail after it has already
// delivered folders.
ProtoQuery errorItem(communicator::ProtoErrorCode code, const std::string& message) {
    ProtoQuery error;
    error.mutable_error()->set_code(code);
    error.mutable_error()->set_message(message);
    return error;
}

QList<int> idsOf(const QList<DocumentFolder>& folders) {
    QList<int> ids;
    for (const DocumentFolder& f : folders)
        ids.append(f.folderId);
    return ids;
}

// The documents repository of the fixture's servers inside a scope, the
// way the program reads it.
struct ScopeFixture : DocumentFixture {
    // The factory asks for the REST address when the repository is built and not here. It captures
    // this, so the fixture must stay where it was built.
    ScopeFixture() : DocumentFixture(false) {
        scope.overrideWith(documentRepositoryProvider,
                           [this](AppScope&) { return repositoryAt(rest.baseUrl()); });
    }

    // Takes the REST address as an argument so that a test can move the repository to another
    // server, while the gateway client and its recorded requests stay the same.
    std::unique_ptr<DocumentRepository> repositoryAt(const QString& restBase) {
        DocumentTransferConfig config;
        config.restBase = restBase;
        // Comes back as track=dev in the preview links, where a test looks for it.
        config.track = QStringLiteral("dev");
        return std::make_unique<DocumentRepository>(client.gateway, http, config);
    }

    // Answers one load only. A test that loads twice calls this twice, each time before the load.
    void serveFolders(const ServedList& folders) {
        gateway.replyOnce(communicator::DOC_QUERY_STREAM_FOLDERS_BY_TENANT,
                          Reply::stream(folderStream(folders)));
    }

    // Returns when the load is over, with a value or with an error, so a caller that expects a
    // failure can use it too. The reply must be set beforehand. A load that never ends stops the
    // test program, since there would be no settled holder to return.
    Watch<FoldersByTenant> watchFolders() {
        Watch<FoldersByTenant> folders = scope.watch(foldersByTenantProvider, kTenant);
        if (!QTest::qWaitFor([&] { return !folders->state().isLoading(); }))
            qFatal("the folder list never loaded");
        return folders;
    }

    // Counts the requests for one record id, so those of other documents under the same action do
    // not disturb the number. A request without a query counts as no match.
    int requestsFor(int action, int getId) const {
        int n = 0;
        for (const RecordedRequest& r : requestsOf(action))
            n += r.query && r.query->get_id() == getId ? 1 : 0;
        return n;
    }

    AppScope scope; // after the servers: its holders answer through them
};

} // namespace

} // namespace tst_document_providers

// Makes the list usable as a column of a test table. The macro specialises a template of Qt and
// has to stand outside the namespace, which is why that is closed above and opened again below.
Q_DECLARE_METATYPE(tst_document_providers::ServedList)

namespace tst_document_providers {

class TestDocumentProviders : public QObject {
    Q_OBJECT

private slots:
    void removedFoldersStayOut_data() {
        QTest::addColumn<ServedList>("served");
        QTest::addColumn<QList<int>>("removed");
        QTest::addColumn<int>("published"); // changes the removals publish
        QTest::addColumn<QList<int>>("shown");
        QTest::addColumn<ServedList>("reloaded");
        QTest::addColumn<QList<int>>("shownAfterReload");

        // 1 holds 2, 2 holds 3 and 3 holds 6, while 4 holds 5. Removing 2 therefore takes 3 and 6
        // along and leaves 1, 4 and 5.
        const ServedList tree{{1}, {2, 1}, {3, 2}, {4}, {5, 4}, {6, 3}};
        QTest::newRow("a folder with its sub-folders")
            << tree << QList<int>{2} << 1 << QList<int>{1, 4, 5} << tree << QList<int>{1, 4, 5};
        // Met before its parent in list order, and so before it is known
        // to lie below a removed folder.
        QTest::newRow("a sub-folder listed before its parent")
            << ServedList{{1}, {3, 2}, {2, 1}, {4}} << QList<int>{1} << 1 << QList<int>{4}
            << ServedList{{3, 2}, {1}, {2, 1}, {5, 4}, {4}} << QList<int>{5, 4};
        // The second call finds the folder removed already and publishes nothing, so the count
        // stays at 1.
        QTest::newRow("the same folder twice")
            << tree << QList<int>{2, 2} << 1 << QList<int>{1, 4, 5} << tree << QList<int>{1, 4, 5};
        // The first removal took in its descendants: the second is one of them.
        QTest::newRow("a folder below one already removed")
            << tree << QList<int>{2, 6} << 1 << QList<int>{1, 4, 5} << tree << QList<int>{1, 4, 5};
        // Neither folder lies below the other, so both calls publish: the first takes 2, 3 and 6,
        // the second takes 5.
        QTest::newRow("two subtrees")
            << tree << QList<int>{2, 5} << 2 << QList<int>{1, 4} << tree << QList<int>{1, 4};
        // 2, 3 and 6 go with their root, while the other root keeps its child.
        QTest::newRow("a root") << tree << QList<int>{1} << 1 << QList<int>{4, 5} << tree << QList<int>{4, 5};
        // 9 is unknown when it is removed. The call publishes once although the shown list stays
        // the same, and the id is remembered. After the reload 9 is dropped, with 10 below it and
        // 11 below that, while 12 belongs to 4 and stays.
        QTest::newRow("an id not in the list, returned later with children")
            << ServedList{{1}, {4}} << QList<int>{9} << 1 << QList<int>{1, 4}
            << ServedList{{1}, {9}, {10, 9}, {11, 10}, {4}, {12, 4}} << QList<int>{1, 4, 12};
        // 7 and 8 are not known at the time of the removal. They stay out because their parents
        // lead up to 2.
        QTest::newRow("children that arrive only with the reload")
            << ServedList{{1}, {2, 1}} << QList<int>{2} << 1 << QList<int>{1}
            << ServedList{{1}, {2, 1}, {7, 2}, {8, 7}} << QList<int>{1};
    }
    void removedFoldersStayOut() {
        QFETCH(ServedList, served);
        QFETCH(QList<int>, removed);
        QFETCH(int, published);
        QFETCH(QList<int>, shown);
        QFETCH(ServedList, reloaded);
        QFETCH(QList<int>, shownAfterReload);

        ScopeFixture f;
        f.serveFolders(served);
        Watch<FoldersByTenant> folders = f.watchFolders();
        QCOMPARE(folders->tenantId(), kTenant);
        QCOMPARE(folders->state().value().size(), served.size());

        // Attached after the first load, so only the changes made by the removals are counted.
        QSignalSpy changes(folders.get(), &StateHolder::changed);
        for (int id : removed)
            folders->removeFolder(id);
        QCOMPARE(changes.size(), published);
        QCOMPARE(idsOf(folders->state().value()), shown);

        // The second answer still holds folders that were removed, so it is the holder that has to
        // keep them out.
        f.serveFolders(reloaded);
        folders->reload();
        // Checked without a wait: reload() must have entered the loading state before it returns.
        QVERIFY(folders->state().isLoading());
        QTRY_VERIFY(folders->state().hasValue());
        QCOMPARE(idsOf(folders->state().value()), shownAfterReload);
        // One request for each of the two loads. The removals are local and ask the server
        // nothing.
        QCOMPARE(f.requestsOf(communicator::DOC_QUERY_STREAM_FOLDERS_BY_TENANT).size(), std::size_t(2));
    }

    // The filter applies to a load when it finishes, not when it starts.
    void aRemovalDuringALoadFiltersItsResult() {
        ScopeFixture f;
        // A held reply waits for releaseHeld(). This fixes the order of events: the request is
        // sent, the folder is removed, and only then the answer arrives.
        f.gateway.replyOnce(communicator::DOC_QUERY_STREAM_FOLDERS_BY_TENANT,
                            Reply::stream(folderStream({{1}, {2, 1}, {3, 2}, {4}})).held());
        Watch<FoldersByTenant> folders = f.scope.watch(foldersByTenantProvider, kTenant);
        // From here on the request is known to be at the server, so the removal falls into the
        // middle of the load.
        QVERIFY(f.gateway.waitForHeld(1));
        folders->removeFolder(2);
        // The removal must not end the load.
        QVERIFY(folders->state().isLoading());
        f.gateway.releaseHeld();
        QTRY_VERIFY(folders->state().hasValue());
        // 3 was never named in a removal; it goes because its parent 2 does.
        QCOMPARE(idsOf(folders->state().value()), (QList<int>{1, 4}));

        // A reload shows its old list meanwhile, without what was removed.
        f.gateway.replyOnce(communicator::DOC_QUERY_STREAM_FOLDERS_BY_TENANT,
                            Reply::stream(folderStream({{1}, {2, 1}, {4}, {5, 4}})).held());
        folders->reload();
        QVERIFY(f.gateway.waitForHeld(1));
        folders->removeFolder(4);
        QVERIFY(folders->state().isLoading());
        // The list from before the reload was 1 and 4. Removing 4 during the load must take it out
        // of this old list as well.
        QCOMPARE(idsOf(*folders->state().previousValue()), (QList<int>{1}));
        f.gateway.releaseHeld();
        QTRY_VERIFY(folders->state().hasValue());
        // 1, 2, 4 and 5 arrive. 2 is still removed from the first load, 4 was removed during this
        // one and takes 5 with it, so the removals add up over the loads.
        QCOMPARE(idsOf(folders->state().value()), (QList<int>{1}));
    }

    // The removals belong to the holder: it goes after its last watcher,
    // and the next one starts without them.
    void theRemovalsGoWithTheHolder() {
        ScopeFixture f;
        const ServedList tree{{1}, {2, 1}, {3}};
        f.serveFolders(tree);
        Watch<FoldersByTenant> folders = f.watchFolders();
        // A second watch under the same key shares the holder and starts no other one.
        Watch<FoldersByTenant> same = f.scope.watch(foldersByTenantProvider, kTenant);
        QCOMPARE(same.get(), folders.get());
        folders->removeFolder(2);

        // Does not keep the holder alive and turns null when it is deleted, so it shows the moment
        // it goes.
        QPointer<FoldersByTenant> first = folders.get();
        folders.reset();
        // Lets the event loop run once. The holder is not deleted within reset() itself, so
        // without this turn the next check would prove nothing.
        QTest::qWait(0);
        QVERIFY(first); // one watcher is left
        same.reset();
        QTRY_VERIFY(!first);
        QVERIFY(!f.scope.contains(foldersByTenantProvider, kTenant));

        // The new holder loads for itself and needs a reply of its own. Folder 2 is in its list
        // again.
        f.serveFolders(tree);
        Watch<FoldersByTenant> again = f.watchFolders();
        QCOMPARE(idsOf(again->state().value()), (QList<int>{1, 2, 3}));

        // Another tenant is another holder, asked in its own tenant.
        f.gateway.replyOnce(communicator::DOC_QUERY_STREAM_FOLDERS_BY_TENANT, Reply::stream({}));
        // The key of this provider is the tenant. An empty stream counts as a loaded list without
        // folders, not as an error.
        Watch<FoldersByTenant> other = f.scope.watch(foldersByTenantProvider, 2);
        QVERIFY(other.get() != again.get());
        QTRY_VERIFY(other->state().hasValue());
        QVERIFY(other->state().value().isEmpty());
        const auto sent = f.requestsOf(communicator::DOC_QUERY_STREAM_FOLDERS_BY_TENANT);
        // The tenant travels in a header of the request. The requests are recorded in the order
        // they came, so the last is that of tenant 2 and the first that of tenant 1.
        QCOMPARE(sent.back().header("tenant-id"), std::optional<std::string>("2"));
        QCOMPARE(sent.front().header("tenant-id"), std::optional<std::string>("1"));
    }

    void folderLoadFailures_data() {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("message");
        // A message from the server reaches the state word for word.
        QTest::newRow("server error")
            << Reply::errorEnvelope(communicator::AUTH_FORBIDDEN, "Keine Berechtigung für diesen Mandanten")
            << "Keine Berechtigung für diesen Mandanten";
        // Two folders arrive before the error. The load still counts as failed and the part
        // already received does not become its value.
        std::vector<ProtoQuery> foldersThenError = folderStream({{1}, {2}});
        foldersThenError.push_back(errorItem(communicator::VALIDATION_FAILED, "Mandant gesperrt"));
        QTest::newRow("server error after folders") << Reply::stream(foldersThenError) << "Mandant gesperrt";
        // An empty message from the server stays empty and is not replaced by a text of the
        // program.
        QTest::newRow("server error without a message")
            << Reply::errorEnvelope(communicator::DATA_NOT_FOUND, "") << "";
        // Here no server error was received, so the holder shows its own text and not the "server
        // gone" of the transport.
        QTest::newRow("transport failure") << Reply::failure(grpc::StatusCode::UNAVAILABLE, "server gone")
                                           << "Dokumentordner konnten nicht geladen werden.";
    }
    void folderLoadFailures() {
        QFETCH(Reply, reply);
        QFETCH(QString, message);
        ScopeFixture f;
        // A standing reply, which a repeated request would get again. It is cleared before the
        // reload below, so that the folders are what the server answers with.
        f.gateway.reply(communicator::DOC_QUERY_STREAM_FOLDERS_BY_TENANT, reply);
        Watch<FoldersByTenant> folders = f.watchFolders();
        QVERIFY(folders->state().hasError());
        QCOMPARE(folders->state().errorMessage(), message);

        // reload() turns the next outcome into the state; no failure sticks.
        f.gateway.clearReplies();
        f.serveFolders({{1}, {2, 1}});
        folders->reload();
        QTRY_VERIFY(folders->state().hasValue());
        QCOMPARE(idsOf(folders->state().value()), (QList<int>{1, 2}));
    }

    // Documents, root folders and templates as the devserver's sample
    // serves them, each holder asking for its own key's record.
    void recordHoldersAgainstTheSample() {
        ScopeFixture f;
        // Serves the sample's records through the fixture's servers, so this test sets no replies
        // of its own.
        SampleBackEnd backEnd(f);
        Watch<FoldersByTenant> folders = f.watchFolders();
        // The iterators below point into this list, so the folders must not be reloaded or changed
        // while the test uses them.
        const QList<DocumentFolder>& all = folders->state().value();
        const auto templatesRoot =
            std::ranges::find_if(all, [](const DocumentFolder& d) { return d.name == u"Vorlagen"; });
        // Looks for a root with another name. A missing parent and parent 0 both count as a root.
        const auto plainRoot = std::ranges::find_if(all, [](const DocumentFolder& d) {
            return d.name != u"Vorlagen" && (!d.parentId || *d.parentId == 0);
        });
        QVERIFY(templatesRoot != all.end() && plainRoot != all.end());

        Watch<TemplatesByRootFolder> templates =
            f.scope.watch(templatesByRootFolderProvider, RootFolderKey{templatesRoot->folderId, kTenant});
        Watch<TemplatesByRootFolder> noTemplates =
            f.scope.watch(templatesByRootFolderProvider, RootFolderKey{plainRoot->folderId, kTenant});
        // Asks for the same folder as the first templates watch. The two holders must divide its
        // content: records of type "template" go to the one, records without a type to the other.
        Watch<DocumentsByFolder> documents =
            f.scope.watch(documentsByFolderProvider, DocumentsByFolderKey{templatesRoot->folderId, kTenant});
        QTRY_VERIFY(templates->state().hasValue() && noTemplates->state().hasValue() &&
                    documents->state().hasValue());
        QVERIFY(!templates->state().value().isEmpty());
        for (const DocumentModel& d : templates->state().value())
            QCOMPARE(d.type, std::optional<QString>(QStringLiteral("template")));
        // Shows that the root folder in the key narrows the answer, since the tenant does have
        // templates elsewhere.
        QVERIFY(noTemplates->state().value().isEmpty());
        QVERIFY(!documents->state().value().isEmpty());
        for (const DocumentModel& d : documents->state().value())
            QVERIFY(!d.type);

        // This document lies directly in the templates' root folder, so the search for its root
        // must end at that same folder.
        const int documentId = documents->state().value().first().id;
        Watch<RootFoldersByDocument> root =
            f.scope.watch(rootFoldersByDocumentProvider, DocumentKey{documentId, kTenant});
        QTRY_VERIFY(!root->state().isLoading());
        QCOMPARE(root->state().value().folderId, templatesRoot->folderId);

        // The same record id in another tenant is another holder, asked there.
        Watch<RootFoldersByDocument> elsewhere =
            f.scope.watch(rootFoldersByDocumentProvider, DocumentKey{documentId, 2});
        QVERIFY(elsewhere.get() != root.get());
        // Waits only for the end of the load, whatever its outcome: the test is about the tenant
        // that was asked and not about the answer.
        QTRY_VERIFY(!elsewhere->state().isLoading());
        QStringList askedIn;
        for (const RecordedRequest& r : f.requestsOf(communicator::DOC_QUERY_ROOT_FOLDER_BY_DOCUMENT_ID)) {
            QCOMPARE(r.query->get_id(), documentId);
            askedIn.append(QString::fromStdString(r.header("tenant-id").value_or("")));
        }
        // One request for each of the two holders, in the order in which they were watched.
        QCOMPARE(askedIn, (QStringList{"1", "2"}));

        // A refresh while watched loads again in place: a document stored
        // meanwhile shows up, and the watcher's handle stays good.
        const qsizetype before = documents->state().value().size();
        DocumentsByFolder* const held = documents.get();
        // Goes straight into the server's store, past the repository, so the holder does not learn
        // of it before the refresh. No type is set, which makes the record a document and not a
        // template.
        backEnd.store.withRecords([&](devserver::Records& records) {
            document::ProtoDocument added;
            added.set_name("Nachtrag");
            added.set_ending("txt");
            added.set_folder_id(templatesRoot->folderId);
            added.set_document_tenant_id(kTenant);
            records.insert(kTenant, devserver::FileTransfers::documentKind, added);
        });
        // The holder is still watched, so it exists and can be dereferenced without a check.
        f.scope.existing(documentsByFolderProvider, DocumentsByFolderKey{templatesRoot->folderId, kTenant})
            ->refresh();
        QTRY_VERIFY(documents->state().hasValue());
        QCOMPARE(documents.get(), held);
        QCOMPARE(documents->state().value().size(), before + 1);

        // Unwatched, they go.
        documents.reset();
        templates.reset();
        QTRY_VERIFY(!f.scope.contains(documentsByFolderProvider,
                                      DocumentsByFolderKey{templatesRoot->folderId, kTenant}));
        QVERIFY(!f.scope.contains(templatesByRootFolderProvider,
                                  RootFolderKey{templatesRoot->folderId, kTenant}));
        // Still watched through noTemplates. A holder goes by its own key and not together with
        // the others of its provider.
        QVERIFY(f.scope.contains(templatesByRootFolderProvider, RootFolderKey{plainRoot->folderId, kTenant}));
    }

    void recordHolderFailures() {
        ScopeFixture f;
        // Documents and templates are asked for with the same action, so this one reply makes both
        // holders fail with the same text.
        f.gateway.reply(communicator::DOC_QUERY_STREAM_DOCUMENTS_BY_FOLDER,
                        Reply::errorEnvelope(communicator::AUTH_FORBIDDEN, "Kein Leserecht"));
        // A failed transport brings no text from the server, so the third holder has to show its
        // own.
        f.gateway.reply(communicator::DOC_QUERY_ROOT_FOLDER_BY_DOCUMENT_ID,
                        Reply::failure(grpc::StatusCode::UNAVAILABLE, "server gone"));
        Watch<DocumentsByFolder> documents =
            f.scope.watch(documentsByFolderProvider, DocumentsByFolderKey{4, 1});
        Watch<TemplatesByRootFolder> templates =
            f.scope.watch(templatesByRootFolderProvider, RootFolderKey{4, 1});
        Watch<RootFoldersByDocument> root = f.scope.watch(rootFoldersByDocumentProvider, DocumentKey{8, 1});
        QTRY_VERIFY(documents->state().hasError() && templates->state().hasError() &&
                    root->state().hasError());
        QCOMPARE(documents->state().errorMessage(), QStringLiteral("Kein Leserecht"));
        QCOMPARE(templates->state().errorMessage(), QStringLiteral("Kein Leserecht"));
        QCOMPARE(root->state().errorMessage(), QStringLiteral("Root-Ordner konnte nicht geladen werden."));

        // The filters the two document lists ask with.
        QList<int> filters;
        for (const RecordedRequest& r : f.requestsOf(communicator::DOC_QUERY_STREAM_DOCUMENTS_BY_FOLDER)) {
            document::ProtoDocumentsByFolderRequest request;
            // unpackInto() gives back an error when it fails, so an empty result means the request
            // was read.
            QVERIFY(!wire::unpackInto(r.query->data(), request));
            QCOMPARE(request.folder_id(), 4);
            filters.append(request.filter_type());
        }
        // The two requests may arrive in either order. Sorting makes the comparison independent of
        // that, with the smaller filter value first.
        std::ranges::sort(filters);
        QCOMPARE(filters, (QList<int>{document::DOCUMENT, document::TEMPLATE}));
    }

    // A selection that moves on within the wait asks the server nothing.
    void aPreviewGoneWithinItsWaitAsksNothing() {
        ScopeFixture f;
        f.gateway.reply(communicator::DOC_QUERY_PREVIEW_TICKET,
                        Reply::answer(DocumentFixture::ticket("/api/preview/abc")));
        QString cancelled;
        {
            // The block ends without a turn of the event loop, so the watch is gone before the
            // holder's wait can be over.
            Watch<DocumentPreviewUrl> passing =
                f.scope.watch(documentPreviewUrlProvider, DocumentKey{41, kTenant});
            // The signal may come after the block, when the watch no longer exists, so the lambda
            // keeps the holder's plain pointer. The holder is also the context object, which ends
            // the connection together with it. The text goes to a variable outside the block for
            // the same reason.
            QObject::connect(passing.get(), &StateHolder::changed, passing.get(), [&, p = passing.get()] {
                if (p->state().hasError())
                    cancelled = p->state().errorMessage();
            });
        }
        QTRY_VERIFY(!f.scope.contains(documentPreviewUrlProvider, DocumentKey{41, kTenant}));
        // The holder publishes the cancelled wait as an error with a fixed text before it goes.
        QCOMPARE(cancelled, DocumentPreviewUrl::cancelledText);

        // Watched for good, started after the first one: had the first
        // asked, its request would have come before this one's.
        Watch<DocumentPreviewUrl> stays = f.scope.watch(documentPreviewUrlProvider, DocumentKey{42, kTenant});
        QTRY_VERIFY(stays->state().hasValue());
        // The ticket brings only a path. The REST address is put before it, and the repository
        // adds its routing query to the result.
        QCOMPARE(
            stays->state().value(),
            f.scope.read(documentRepositoryProvider).withRoutingQuery(f.rest.baseUrl() + "/api/preview/abc"));
        QVERIFY(stays->state().value().contains(QStringLiteral("track=dev")));
        const auto sent = f.requestsOf(communicator::DOC_QUERY_PREVIEW_TICKET);
        // Exactly one request, the one for 42: the preview of 41 never reached the server.
        QCOMPARE(sent.size(), std::size_t(1));
        QCOMPARE(sent.front().query->get_id(), 42);
        QCOMPARE(sent.front().header("tenant-id"), std::optional<std::string>("1"));
    }

    void previewFailuresAndANewRepository() {
        ScopeFixture f;
        // Shortens the wait before a request to one millisecond. It is set before the first watch,
        // so the preview below already starts with it.
        f.scope.overrideWith(documentPreviewTimingProvider, [](AppScope&) {
            return std::make_unique<DocumentPreviewTiming>(
                DocumentPreviewTiming{std::chrono::milliseconds(1)});
        });
        // Fails only the first request; the standing reply set further down answers the later
        // ones.
        f.gateway.replyOnce(communicator::DOC_QUERY_PREVIEW_TICKET,
                            Reply::errorEnvelope(communicator::DATA_NOT_FOUND, "Dokument nicht gefunden"));
        Watch<DocumentPreviewUrl> preview =
            f.scope.watch(documentPreviewUrlProvider, DocumentKey{7, kTenant});
        QTRY_VERIFY(preview->state().hasError());
        QCOMPARE(preview->state().errorMessage(), QStringLiteral("Dokument nicht gefunden"));

        // Watched again after a failure, it only looks; the program's run of
        // its failed loads asks again.
        f.gateway.reply(communicator::DOC_QUERY_PREVIEW_TICKET,
                        Reply::answer(DocumentFixture::ticket("/api/preview/7")));
        Watch<DocumentPreviewUrl> again = f.scope.watch(documentPreviewUrlProvider, DocumentKey{7, kTenant});
        QCOMPARE(again.get(), preview.get());
        QVERIFY(preview->state().hasError());
        f.scope.rebuildFailed();
        QTRY_VERIFY(preview->state().hasValue());
        // The question mark shows that the routing query follows the path.
        QVERIFY(preview->state().value().startsWith(f.rest.baseUrl() + "/api/preview/7?"));

        // A new repository (another REST server) makes the link anew.
        const QString otherBase = QStringLiteral("http://127.0.0.1:9");
        // Nothing has to listen at this address: the ticket still comes from the gateway, and the
        // link is only put together and never fetched.
        f.scope.overrideWith(documentRepositoryProvider,
                             [&](AppScope&) { return f.repositoryAt(otherBase); });
        f.scope.invalidate(documentRepositoryProvider);
        QVERIFY(preview->state().hasValue());
        // After invalidate() the preview still had its old link. Reading the provider builds the
        // repository with the new address, and the preview then makes its link again.
        f.scope.read(documentRepositoryProvider);
        QTRY_VERIFY(preview->state().hasValue() && preview->state().value().startsWith(otherBase));
        // The failed request, the one after rebuildFailed() and the one for the new repository.
        // The second watch in between asked nothing.
        QCOMPARE(f.requestsFor(communicator::DOC_QUERY_PREVIEW_TICKET, 7), 3);
    }
};

ORV_TEST_GUILESS_MAIN(TestDocumentProviders)

} // namespace tst_document_providers

#include "tst_document_providers.moc"

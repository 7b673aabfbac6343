/*
 * Sends live pushes to a client with an open folder tree and checks when its folder list is edited
 * in place and when it is loaded again. A push leaves the fixture's gateway, arrives at the live
 * stream's message handler and is given to the global router, which brings it to the documents
 * module; the list of the tenant changes and the tree follows. Three counters tell the cases
 * apart: pushes handed to the router, runs of the list and folder queries at the server. Handling
 * a push and finishing the reload it causes are separate steps, so the tests wait for the first
 * and then for the second.
 */
#include <QtTest>

#include "core/live/global_event_dispatcher.h"
#include "modules/document/document_event_dispatcher.h"
#include "modules/document/document_registration.h"
#include "modules/document/mappers/document_mapper.h"
#include "modules/document/views/views_fixture.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_document_event_dispatcher {
using communicator::ProtoCommand;

namespace {

// Rights pushes leave the payload out and carry an empty Any. The tenant travels in the command's
// meta data, not in the payload.
ProtoCommand push(communicator::ProtoAction action, communicator::ProtoOperation operation, int tenantId,
                  const google::protobuf::Any& payload = {}) {
    ProtoCommand c;
    c.set_action(action);
    c.set_operation(operation);
    c.mutable_meta()->set_tenant_id(tenantId);
    *c.mutable_data() = payload;
    return c;
}

// Goes through the client's own mapper, so the payload has the form the client itself sends.
google::protobuf::Any folderPayload(const Served& folder) {
    return wire::pack(DocumentMapper::mapProtoDocumentFolder(folderOf(folder)));
}

ProtoCommand folderDeleted(int tenantId, const Served& folder) {
    return push(communicator::DOC_COMMAND_DOCUMENT_FOLDER, communicator::CRUD_DELETE, tenantId,
                folderPayload(folder));
}

QList<int> idsOf(const QList<DocumentFolder>& folders) {
    QList<int> ids;
    for (const DocumentFolder& f : folders)
        ids.append(f.folderId);
    return ids;
}

// A scope with the documents module registered and its live stream open on
// the fixture's gateway; the tree of tenant 1 is built from
// 1 > 2 > 3, 1 > 4 and root 5.
struct PushFixture : ViewsFixture {
    // Each entry is a folder id with its parent's id; an entry without a parent is a root.
    const ServedList served{{1}, {2, 1}, {3, 2}, {4, 1}, {5}};
    DocumentTreeUi* tree = nullptr;
    // Raised after the router has returned from a push, so it counts handled pushes, not those
    // sent or still held.
    int delivered = 0;
    // While above 0, pushes are held back until this many arrived and then
    // handed to the router in one go, in one event-loop turn.
    int burst = 0;
    QList<std::pair<communicator::ProtoAction, ProtoCommand>> held;

    // The message handler is set before the stream starts, so no push can arrive without one. The
    // tree is loaded last; that load is the one folder query the tests count from.
    PushFixture() {
        gateway.setAnswerHeartbeats(true);
        registerDocumentsModule(scope);
        GlobalEventDispatcher& router = scope.read(globalEventDispatcherProvider);
        client.liveStream.setMessageHandler(
            [this, &router](communicator::ProtoAction action, const ProtoCommand& c) {
                held.append({action, c});
                // With burst 0 the first push is already enough and passes straight through. With
                // 200, the first 199 return here and the 200th releases them all.
                if (held.size() < burst)
                    return;
                // Empties `held` before routing, so a push that arrives while the router works
                // starts a new batch instead of changing the list being walked.
                for (const auto& [a, command] : std::exchange(held, {})) {
                    router.handleMessage(a, command);
                    ++delivered;
                }
            });
        const auto started = awaitCall<Status>(
            [&](QObject* c, Callback<Status> d) { client.liveStream.startLiveStream(true, c, d); });
        // Waits for the gateway to have the call as well, since a push sent before that would have
        // nowhere to go.
        if (!started.value || !*started.value || !gateway.waitForLiveCalls(1))
            qFatal("live stream did not open");
        tree = &loadTree(served);
    }

    void send(const ProtoCommand& c) {
        // Relies on the single live call opened by the constructor; any other number means the
        // push missed its client or went out twice.
        if (gateway.pushLive(c) != 1)
            qFatal("no live call to push on");
    }
    // Sends and waits until the router had every push sent so far.
    bool sendAndHandle(const QList<ProtoCommand>& commands) {
        // The target is fixed before sending: with 3 delivered and 2 commands it is 5. Earlier
        // pushes must have been handled by then, because the wait needs the exact number. True
        // does not mean that a reload has finished; reloadedTo() is for that.
        const int target = delivered + int(commands.size());
        for (const ProtoCommand& c : commands)
            send(c);
        return QTest::qWaitFor([&] { return delivered == target; });
    }

    // `existing` does not create a list, it only finds one. The dereference holds because loading
    // the tree in the constructor has created the list of this tenant.
    FoldersByTenant& list() { return *scope.existing(foldersByTenantProvider, kTenant); }
    int folderQueries(int tenantId) const {
        int n = 0;
        // Tells tenants apart by the request header, so a query sent for the wrong tenant shows up
        // in that tenant's count.
        for (const RecordedRequest& r : requestsOf(communicator::DOC_QUERY_STREAM_FOLDERS_BY_TENANT))
            n += r.header("tenant-id") == std::to_string(tenantId) ? 1 : 0;
        return n;
    }
    // Until the list has run its work `runs` times and settled.
    bool reloadedTo(int runs) {
        // The run count alone could be reached while the load is still going, so a value is
        // required too. One run too many also fails, as the count must match exactly.
        return QTest::qWaitFor([&] { return list().runs() == runs && list().state().hasValue(); });
    }
    QString treeShape() const {
        QStringList keys;
        const DocumentTreeController& c = *tree->tree()->treeController;
        // Looks up folders 1 to 5 and nothing else. A folder 6 does not appear in the result and
        // needs its own check.
        for (int id : {1, 2, 3, 4, 5})
            if (const auto node = c.getNode(folderKey(id)))
                keys.append(QString::number(id));
        return keys.join(QLatin1Char(','));
    }
};

} // namespace

class TestDocumentEventDispatcher : public QObject {
    Q_OBJECT

private slots:
    void aPushedDeleteRemovesTheSubtreeWithoutAskingAndItStaysOut() {
        PushFixture f;
        const int runs = f.list().runs();
        QVERIFY(f.sendAndHandle({folderDeleted(kTenant, {2, 1})}));
        // Only folder 2 was named in the push; 3 goes with it because it lies below 2.
        QCOMPARE(idsOf(f.list().state().value()), (QList<int>{1, 4, 5}));
        QCOMPARE(f.treeShape(), QStringLiteral("1,4,5"));
        // The one query is the load from the constructor, so the delete was applied without asking
        // the server.
        QCOMPARE(f.folderQueries(kTenant), 1);

        // A later pushed update loads again; the server still lists the
        // deleted folders, the client keeps them out.
        f.serveFolders({{1}, {2, 1}, {3, 2}, {4, 1}, {5}, {6, 5}});
        QVERIFY(f.sendAndHandle({push(communicator::DOC_COMMAND_DOCUMENT_FOLDER, communicator::CRUD_UPDATE,
                                      kTenant, folderPayload({6, 5}))}));
        QVERIFY(f.reloadedTo(runs + 1));
        // Folder 6 proves that the new answer was read, while 2 and 3 are in that answer too and
        // are still left out.
        QCOMPARE(idsOf(f.list().state().value()), (QList<int>{1, 4, 5, 6}));
        QTRY_VERIFY(f.tree->state().hasValue() && f.tree->tree()->treeController->getNode(folderKey(6)));
        QCOMPARE(f.treeShape(), QStringLiteral("1,4,5"));
        QCOMPARE(f.folderQueries(kTenant), 2);
    }

    // Every push that is not a readable folder delete loads the tenant's
    // list again, and only that tenant's.
    void otherChangesReloadTheListOfTheirTenant_data() {
        QTest::addColumn<ProtoCommand>("command");
        QTest::addColumn<bool>("failure");

        const google::protobuf::Any folder = folderPayload({6});
        document::ProtoDocument doc;
        // The same id as an existing folder: a delete that looked at the id without checking the
        // kind would take folder 2 out of the list.
        doc.set_id(2);
        google::protobuf::Any broken = folder;
        // Replaces the bytes but keeps the type name, so the payload still claims to be a folder
        // and fails only when it is decoded.
        broken.set_value("\xff\xff\xff");
        QTest::newRow("added folder")
            << push(communicator::DOC_COMMAND_DOCUMENT_FOLDER, communicator::CRUD_ADD, kTenant, folder)
            << false;
        QTest::newRow("updated folder")
            << push(communicator::DOC_COMMAND_DOCUMENT_FOLDER, communicator::CRUD_UPDATE, kTenant, folder)
            << false;
        QTest::newRow("delete of another kind") << push(communicator::DOC_COMMAND_DOCUMENT_FOLDER,
                                                        communicator::CRUD_DELETE, kTenant, wire::pack(doc))
                                                << false;
        // The handler reports a failure here, yet the list is loaded again: what was deleted is
        // unknown, and a reload finds out.
        QTest::newRow("delete that does not decode")
            << push(communicator::DOC_COMMAND_DOCUMENT_FOLDER, communicator::CRUD_DELETE, kTenant, broken)
            << true;
        QTest::newRow("user rights") << push(communicator::DOC_COMMAND_FOLDER_USER_RIGHT,
                                             communicator::CRUD_UPDATE, kTenant)
                                     << false;
        QTest::newRow("role rights") << push(communicator::DOC_COMMAND_FOLDER_ROLE_RIGHT,
                                             communicator::CRUD_ADD, kTenant)
                                     << false;
        QTest::newRow("propagated rights")
            << push(communicator::DOC_COMMAND_PROPAGATE_FOLDER_RIGHT, communicator::CRUD_UPDATE, kTenant)
            << false;
    }
    void otherChangesReloadTheListOfTheirTenant() {
        QFETCH(ProtoCommand, command);
        QFETCH(bool, failure);

        PushFixture f;
        // Another tenant whose list exists, and one whose documents were
        // never opened.
        const Watch<FoldersByTenant> other = f.scope.watch(foldersByTenantProvider, 2);
        // The other tenant's first load must be over before its runs are counted, or it would look
        // like a reload caused by the push.
        QTRY_VERIFY(!other->state().isLoading());
        const int otherRuns = other->runs();
        const int runs = f.list().runs();

        // The direct answer says whether the payload was read.
        f.serveFolders(f.served);
        // Calls the dispatcher directly, past the stream and the router, because only this way is
        // its answer visible. This already causes the first reload.
        QCOMPARE(bool(f.scope.read(documentEventDispatcherProvider).handle(command.action(), command)),
                 !failure);
        QVERIFY(f.reloadedTo(runs + 1));

        // Through the live stream, also for a tenant never opened.
        ProtoCommand forThird = command;
        // Only the tenant in the meta data changes; kind, operation and payload stay those of the
        // row.
        forThird.mutable_meta()->set_tenant_id(3);
        f.serveFolders({{1}, {2, 1}, {3, 2}, {4, 1}, {5}, {6}});
        QVERIFY(f.sendAndHandle({command, forThird}));
        // One run from the direct call and one from the stream.
        QVERIFY(f.reloadedTo(runs + 2));
        QCOMPARE(idsOf(f.list().state().value()), (QList<int>{1, 2, 3, 4, 5, 6}));
        QTRY_VERIFY(f.tree->state().hasValue() && f.tree->tree()->treeController->getNode(folderKey(6)));
        QCOMPARE(other->runs(), otherRuns);
        // A push must not open the documents of a tenant nobody has looked at: no list is created
        // and no query is sent.
        QCOMPARE(f.scope.existing(foldersByTenantProvider, 3), nullptr);
        QCOMPARE(f.folderQueries(3), 0);
    }

    void aPushWithoutTenantChangesNothing() {
        PushFixture f;
        const int runs = f.list().runs();
        // 0 is protobuf's default for a number, so these pushes name no tenant. One of each path
        // is sent: a delete, a rights change and an added folder.
        QVERIFY(
            f.sendAndHandle({folderDeleted(0, {2, 1}),
                             push(communicator::DOC_COMMAND_FOLDER_USER_RIGHT, communicator::CRUD_UPDATE, 0),
                             push(communicator::DOC_COMMAND_DOCUMENT_FOLDER, communicator::CRUD_ADD, 0)}));
        // A reload of tenant 1 shows how far the turn got.
        f.serveFolders(f.served);
        QVERIFY(f.sendAndHandle(
            {push(communicator::DOC_COMMAND_FOLDER_ROLE_RIGHT, communicator::CRUD_UPDATE, kTenant)}));
        // Just one run, caused by the push that names tenant 1; a reload from any of the three
        // before it would raise the count.
        QVERIFY(f.reloadedTo(runs + 1));
        // Folders 2 and 3 are still listed. Had the delete been applied to this tenant, they would
        // be kept out even after the reload, as in the first test.
        QCOMPARE(idsOf(f.list().state().value()), (QList<int>{1, 2, 3, 4, 5}));
        QCOMPARE(f.scope.existing(foldersByTenantProvider, 0), nullptr);
        QCOMPARE(f.folderQueries(0), 0);
    }

    // Another client changes folders on the sample back end; its pushes
    // bring this client's tree along.
    void theSampleBackEndPushesFolderChangesToTheTree() {
        PushFixture f;
        // Created after the fixture, so the tree has already been loaded from `served`; the
        // following reload is answered by the sample back end.
        SampleBackEnd backEnd(f);
        const int runs = f.list().runs();
        DocumentFolder created;
        created.name = QStringLiteral("Von nebenan");
        created.tenantId = kTenant;
        created.right = 2;
        // Calls the repository directly and does not touch list or tree, so the new folder can
        // reach them only through the push.
        const auto added = f.await<RepoResult<DocumentFolder>>(
            [&](QObject* c, auto d) { f.repository->addFolder(kTenant, created, c, d); });
        QVERIFY(added.data() && added.data()->folderId > 0);
        const TreeKey_ key = folderKey(added.data()->folderId);
        QVERIFY(f.reloadedTo(runs + 1));
        QTRY_VERIFY(f.tree->state().hasValue() && f.tree->tree()->treeController->getNode(key));
        // The folder was created without a parent and therefore hangs directly below the tenant's
        // node.
        QCOMPARE(f.tree->tree()->treeController->getNode(key)->parentKey(),
                 std::optional(tenantKey(kTenant)));

        const int queries = f.folderQueries(kTenant);
        const auto deleted = f.await<RepoResult<DocumentFolder>>(
            [&](QObject* c, auto d) { f.repository->deleteFolder(kTenant, *added.data(), c, d); });
        QVERIFY(deleted.isSuccess());
        QTRY_VERIFY(!f.tree->tree()->treeController->getNode(key));
        // The pushed delete took the folder out in place: neither a query nor a run was added
        // since the reload after the add.
        QCOMPARE(f.folderQueries(kTenant), queries);
        QCOMPARE(f.list().runs(), runs + 1);
    }

    void aBurstOfPushesLoadsOnce() {
        PushFixture f;
        const int runs = f.list().runs();
        QList<ProtoCommand> pushes;
        for (int i = 0; i < 200; ++i)
            pushes.append(
                push(communicator::DOC_COMMAND_FOLDER_USER_RIGHT, communicator::CRUD_UPDATE, kTenant));
        // Must equal the number of pushes sent. With fewer pushes than this, the handler would
        // hold them and sendAndHandle would time out.
        f.burst = 200;
        f.serveFolders({{1}, {4, 1}});
        QVERIFY(f.sendAndHandle(pushes));
        QVERIFY(f.reloadedTo(runs + 1));
        QCOMPARE(idsOf(f.list().state().value()), (QList<int>{1, 4}));
        // One query from the constructor and one for all 200 pushes.
        QCOMPARE(f.folderQueries(kTenant), 2);
        // Nothing else was left waiting for a later turn.
        f.burst = 0;
        f.serveFolders(f.served);
        QVERIFY(f.sendAndHandle(
            {push(communicator::DOC_COMMAND_FOLDER_USER_RIGHT, communicator::CRUD_UPDATE, kTenant)}));
        QVERIFY(f.reloadedTo(runs + 2));
        // Just one more than before. A reload left over from the burst would show here as an
        // additional query.
        QCOMPARE(f.folderQueries(kTenant), 3);
    }
};

ORV_TEST_MAIN(TestDocumentEventDispatcher)

} // namespace tst_document_event_dispatcher

#include "tst_document_event_dispatcher.moc"

#include <QtTest>

#include "support/log_recorder.h"
#include "support/test_main.h"
#include "templates_fixture.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_tenant_shares {

namespace {

constexpr int kTenant = TemplatesFixture::kTenant;
using Shares = QList<DocumentFolderRootTenantOptions>;
using document::ProtoSetTenantDocumentFolderShareRequest;
using document::ProtoTenantDocumentFolderShareOption;

ProtoTenantDocumentFolderShareOption option(int tenant, const std::string& name, bool shared) {
    ProtoTenantDocumentFolderShareOption o;
    o.set_customer_id(1);
    o.set_tenant_id(tenant);
    o.set_tenant_name(name);
    o.set_shared(shared);
    return o;
}

// The share dialog of a sample root folder, with the share commands as the
// test answers them.
struct SharesFixture : TemplatesFixture {
    RootFolderKey key() const { return {otherRoots.first(), kTenant}; }

    // The list a dialog watches, once loaded.
    TenantSharesByRootFolder& list() {
        if (!m_watch)
            m_watch = scope->watch(tenantSharesByRootFolderProvider, key());
        return settled(*m_watch);
    }
    std::optional<bool> sharedWith(int tenant) {
        const auto entry = list().optionOf(tenant);
        return entry ? std::optional(entry->shared) : std::nullopt;
    }

    // The back end lists these tenants for every root folder.
    void offer(std::vector<ProtoTenantDocumentFolderShareOption> options) {
        std::vector<communicator::ProtoQuery> items;
        for (const auto& o : options)
            items.push_back(streamItem(o));
        answerStream(communicator::DOC_QUERY_STREAM_SHARED_ROOT_FOLDER_TENANT_OPTIONS, Reply::stream(items));
    }
    // The back end answers each share with what decide makes of the
    // request; held answers wait for releaseHeld().
    void answerShares(
        std::function<ProtoTenantDocumentFolderShareOption(const ProtoSetTenantDocumentFolderShareRequest&)>
            decide,
        bool hold = false) {
        answerCommand(communicator::DOC_COMMAND_SHARED_ROOT_FOLDER_TENANT_OPTION,
                      [decide, hold](devserver::Records&, const devserver::StoreCall& call) {
                          ProtoSetTenantDocumentFolderShareRequest request;
                          wire::unpackInto(call.command->data(), request);
                          communicator::ProtoCommand answer;
                          *answer.mutable_data() = wire::pack(decide(request));
                          Reply reply = Reply::answer(answer);
                          if (hold)
                              reply.held();
                          return devserver::StoreAnswer{reply, {}};
                      });
    }

    QList<ProtoSetTenantDocumentFolderShareRequest> shareRequests() const {
        return sent<ProtoSetTenantDocumentFolderShareRequest>(
            communicator::DOC_COMMAND_SHARED_ROOT_FOLDER_TENANT_OPTION);
    }

    // Starts a change; its answer lands in the returned slot.
    std::shared_ptr<std::optional<bool>> click(int tenant, bool shared) {
        auto answer = std::make_shared<std::optional<bool>>();
        folderActions().setTenantShare(key(), shared, tenant, &m_context,
                                       [answer](bool value) { *answer = value; });
        return answer;
    }
    bool finished(const std::shared_ptr<std::optional<bool>>& answer) {
        return QTest::qWaitFor([&] { return answer->has_value(); }, 60000);
    }

    QObject m_context;
    Watch<TenantSharesByRootFolder> m_watch;
};

} // namespace

class TenantSharesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Against the sample back end: the other sample tenant is offered; a
    // tick shows at once, stays with the server's answer, and the server
    // keeps it. The command names one tenant, never all of them.
    void aTickShowsAtOnceAndStays() {
        SharesFixture f;
        // The other sample tenant, then the two partner parishes.
        QCOMPARE(f.list().state().value().size(), 3);
        QCOMPARE(f.list().state().value().at(2).tenantName, u"Kirchgemeinde Emmental"_qs);
        const DocumentFolderRootTenantOptions other = f.list().state().value().first();
        QCOMPARE(other.tenantId, 2);
        QCOMPARE(other.tenantName, u"Pfarrei St. Josef"_qs);
        QVERIFY(!other.shared);

        auto answer = f.click(2, true);
        QCOMPARE(f.sharedWith(2), std::optional(true)); // before the server answered
        QVERIFY(f.finished(answer));
        QCOMPARE(*answer, std::optional(true));
        QCOMPARE(f.sharedWith(2), std::optional(true));
        QVERIFY(f.errors().isEmpty() && f.infos().isEmpty());

        const auto requests = f.shareRequests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].target_tenant_id(), 2);
        QCOMPARE(requests[0].root_document_folder_id(), f.key().rootFolderId);
        QVERIFY(requests[0].shared());
        QVERIFY(requests[0].has_apply_to_all() && !requests[0].apply_to_all());
        QCOMPARE(f.net.requestsOf(communicator::DOC_COMMAND_SHARED_ROOT_FOLDER_TENANT_OPTION)[0]
                     .command->operation(),
                 communicator::CRUD_UPDATE);

        // A dialog opened anew loads what the server kept.
        const auto reloaded = f.await<RepoResult<Shares>>([&](QObject* c, Callback<RepoResult<Shares>> done) {
            f.net.repository->queryStreamSharedRootTenantOptionsStream(kTenant, f.key().rootFolderId, c,
                                                                       done);
        });
        QVERIFY(reloaded.data().value().first().shared);
    }

    // Every failure puts the box back, shows one error notice with a log
    // entry, answers false and frees the tenant for the next change.
    void aFailedChangePutsTheBoxBack_data() {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("text");
        QTest::newRow("forbidden") << Reply::errorEnvelope(communicator::AUTH_FORBIDDEN,
                                                           "Keine Freigabe erlaubt.")
                                   << u"Keine Freigabe erlaubt."_qs;
        QTest::newRow("refused without message") << Reply::errorEnvelope(communicator::VALIDATION_FAILED, "")
                                                 << u"Freigabe konnte nicht gespeichert werden."_qs;
        QTest::newRow("success without payload") << Reply::answer(communicator::ProtoCommand())
                                                 << u"Leere Antwort vom Server beim Setzen der Freigabe."_qs;
        QTest::newRow("transport failure") << Reply::failure(grpc::StatusCode::INTERNAL, "broken")
                                           << u"Unerwarteter Fehler beim Setzen der Freigabe."_qs;
    }
    void aFailedChangePutsTheBoxBack() {
        QFETCH(Reply, reply);
        QFETCH(QString, text);
        SharesFixture f;
        QCOMPARE(f.sharedWith(2), std::optional(false));
        f.answerCommand(communicator::DOC_COMMAND_SHARED_ROOT_FOLDER_TENANT_OPTION,
                        [reply](devserver::Records&, const devserver::StoreCall&) {
                            return devserver::StoreAnswer{reply, {}};
                        });
        LogRecorder log;
        auto answer = f.click(2, true);
        QCOMPARE(f.sharedWith(2), std::optional(true));
        QVERIFY(f.finished(answer));
        QCOMPARE(*answer, std::optional(false));
        QCOMPARE(f.sharedWith(2), std::optional(false));
        QCOMPARE(f.errors(), QStringList{text});

        QList<DebugLogEntry> entries;
        for (const DebugLogEntry& e : log.at(LogLevel::error))
            if (e.message == u"setTenantShare failed"_qs)
                entries.append(e);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].source, u"FolderActions/setTenantShare"_qs);
        QCOMPARE(entries[0].error, std::optional(text));
        QStringList keys;
        for (const auto& [k, v] : entries[0].data)
            keys.append(k);
        // The logger adds the error after the context.
        QCOMPARE(keys.mid(0, 4),
                 (QStringList{u"tenantId"_qs, u"rootFolderId"_qs, u"targetTenantId"_qs, u"shared"_qs}));

        // Nothing of the change is left in flight: the next one is sent.
        auto again = f.click(2, true);
        QVERIFY(f.finished(again));
        QCOMPARE(f.shareRequests().size(), 2);
    }

    // While a change of a tenant runs, a second click on it sends nothing
    // and answers false; a click on another tenant runs beside it, and
    // each entry ends in the state the server answered for it.
    void changesRunOnePerTenant() {
        SharesFixture f;
        f.offer({option(2, "Pfarrei St. Josef", false), option(3, "Pfarrei St. Paul", true)});
        // The server shares with St. Josef but keeps St. Paul shared.
        f.answerShares(
            [](const ProtoSetTenantDocumentFolderShareRequest& r) {
                return option(r.target_tenant_id(), r.target_tenant_id() == 2 ? "St. Josef" : "St. Paul",
                              r.target_tenant_id() == 2 ? r.shared() : true);
            },
            true);
        QCOMPARE(f.list().state().value().size(), 2);

        auto first = f.click(2, true);
        QVERIFY(QTest::qWaitFor([&] { return f.net.gateway.heldCount() == 1; }, 60000));
        auto second = f.click(2, false);
        QVERIFY(f.finished(second));
        QCOMPARE(*second, std::optional(false));
        QCOMPARE(f.shareRequests().size(), 1);
        QCOMPARE(f.sharedWith(2), std::optional(true));

        auto other = f.click(3, false);
        QCOMPARE(f.sharedWith(3), std::optional(false));
        QVERIFY(QTest::qWaitFor([&] { return f.net.gateway.heldCount() == 2; }, 60000));
        QVERIFY(!first->has_value() && !other->has_value());
        f.net.gateway.releaseHeld();
        QVERIFY(f.finished(first) && f.finished(other));
        QCOMPARE(*first, std::optional(true));
        QCOMPARE(*other, std::optional(true));
        QCOMPARE(f.list().state().value(),
                 (Shares{{1, {}, 2, u"St. Josef"_qs, true}, {1, {}, 3, u"St. Paul"_qs, true}}));
        const auto requests = f.shareRequests();
        QCOMPARE(requests.size(), 2);
        for (const auto& r : requests)
            QVERIFY(r.has_apply_to_all() && !r.apply_to_all());
        QVERIFY(f.errors().isEmpty());
    }

    // No list yet, a list still loading, or a tenant the list does not
    // name: false, nothing sent, nothing shown.
    void aChangeWithoutItsEntryIsIgnored() {
        SharesFixture f;
        auto unread = f.click(2, true);
        QVERIFY(f.finished(unread));
        QCOMPARE(*unread, std::optional(false));

        f.answerStream(communicator::DOC_QUERY_STREAM_SHARED_ROOT_FOLDER_TENANT_OPTIONS,
                       Reply::stream({streamItem(option(2, "Pfarrei St. Josef", false))}).held());
        auto loading = f.scope->watch(tenantSharesByRootFolderProvider, f.key());
        QVERIFY(QTest::qWaitFor([&] { return f.net.gateway.heldCount() == 1; }, 60000));
        auto whileLoading = f.click(2, true);
        QVERIFY(f.finished(whileLoading));
        QCOMPARE(*whileLoading, std::optional(false));
        f.net.gateway.releaseHeld();
        f.settled(*loading);

        auto stranger = f.click(99, true);
        QVERIFY(f.finished(stranger));
        QCOMPARE(*stranger, std::optional(false));
        QCOMPARE(loading->state().value().size(), 1);
        QVERIFY(!loading->state().value().first().shared);
        QVERIFY(f.shareRequests().isEmpty());
        QVERIFY(f.errors().isEmpty() && f.infos().isEmpty());
    }
};

ORV_TEST_MAIN(TenantSharesTest)

} // namespace tst_tenant_shares

#include "tst_tenant_shares.moc"

/*
 * Checks how AccountRepository turns a stream of tenant envelopes into one result, against a
 * scripted server. A test scripts the reply, then calls fetch(), which blocks until the
 * repository's callback has answered, and afterwards looks at the result, the recorded request and
 * the log. Two outcomes are kept apart: an error envelope ends the list but leaves a success,
 * while a failed call or a payload of the wrong type gives a failure without data and one logged
 * error. The reply has to be scripted and the log recorder created before fetch() runs.
 */
#include <QtTest>

#include "core.pb.h"
#include "core/grpc/grpc_gateway_service.h"
#include "core/repository/account_repository.h"
#include "support/auth_fixture.h"
#include "support/log_recorder.h"
#include "support/scripted_gateway.h"
#include "support/test_gateway.h"
#include "support/test_main.h"
#include "tenant.pb.h"
#include "wire/any_codec.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_account_repository {
using communicator::ProtoQuery;

namespace {

using Tenants = QList<TenantModel>;

ProtoQuery tenantEnvelope(int id, const std::string& name) {
    tenant::ProtoTenant t;
    t.set_id(id);
    t.set_tenant_name(name);
    ProtoQuery q;
    q.set_action(communicator::PROF_QUERY_STREAM_TENANTS);
    *q.mutable_data() = wire::pack(t);
    return q;
}

// Carries an error and no payload, so the call itself still ends normally. That is what separates
// these rows from the ones built with a gRPC failure.
ProtoQuery errorEnvelope(communicator::ProtoErrorCode code) {
    ProtoQuery q;
    q.set_action(communicator::PROF_QUERY_STREAM_TENANTS);
    q.mutable_error()->set_code(code);
    q.mutable_error()->set_message("kaputt");
    return q;
}

// A payload of another message type than the tenant's.
ProtoQuery foreignEnvelope() {
    ProtoQuery q;
    q.set_action(communicator::PROF_QUERY_STREAM_TENANTS);
    core::ProtoTxt txt;
    txt.set_id(1);
    *q.mutable_data() = wire::pack(txt);
    return q;
}

struct Fixture : ScriptedDataClient<AccountRepository> {

    // Turns the callback into a return value. If no answer comes, the caller gets a failure with
    // the text "no answer" instead of an empty optional; in the broken stream test it is the log
    // count of 1 that tells a reported failure from a missing answer.
    RepoResult<Tenants> fetch(int tenantId) {
        return awaitCall<RepoResult<Tenants>>([&](QObject* c, Callback<RepoResult<Tenants>> d) {
                   repository.fetchTenantsAsync(tenantId, c, d);
               })
            .value.value_or(RepoResult<Tenants>::failureMessage("no answer"));
    }
};

// Gives the first value stored under the key. A missing key yields an invalid QVariant, which
// toInt() reads as 0 and toString() as an empty string.
QVariant dataValue(const DebugLogEntry& e, const QString& key) {
    for (const auto& [k, v] : e.data) {
        if (k == key)
            return v;
    }
    return {};
}

} // namespace

// Qt Test runs a slot once per row of the slot with the same name plus "_data", so the two names
// must change together. The class is declared in a source file, hence the moc include at the end.
class TestAccountRepository : public QObject {
    Q_OBJECT

private slots:
    void tenantsAsStreamedWithErrorEnvelopesLeftOut_data() {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<Tenants>("expected");
        QTest::newRow("none") << Reply::stream({}) << Tenants{};
        QTest::newRow("in streamed order")
            << Reply::stream({tenantEnvelope(7, "St. Peter"), tenantEnvelope(3, "St. Anna")})
            << Tenants{{7, "St. Peter"}, {3, "St. Anna"}};
        QTest::newRow("error envelope at the end")
            << Reply::stream({tenantEnvelope(7, "St. Peter"), tenantEnvelope(3, "St. Anna"),
                              errorEnvelope(communicator::DATA_NOT_FOUND)})
            << Tenants{{7, "St. Peter"}, {3, "St. Anna"}};
        // The gateway reads nothing after an error envelope: what came
        // before it stands.
        QTest::newRow("error envelope between")
            << Reply::stream({tenantEnvelope(7, "St. Peter"),
                              errorEnvelope(communicator::SYSTEM_INTERNAL_ERROR),
                              tenantEnvelope(3, "St. Anna")})
            << Tenants{{7, "St. Peter"}};
        // Even a refusal such as AUTH_FORBIDDEN comes out as a success with an empty list when it
        // arrives as an envelope.
        QTest::newRow("only an error envelope")
            << Reply::stream({errorEnvelope(communicator::AUTH_FORBIDDEN)}) << Tenants{};
    }
    void tenantsAsStreamedWithErrorEnvelopesLeftOut() {
        QFETCH(Reply, reply);
        QFETCH(Tenants, expected);
        Fixture f;
        LogRecorder log;
        f.server.reply(communicator::PROF_QUERY_STREAM_TENANTS, reply);

        const RepoResult<Tenants> result = f.fetch(12);
        QVERIFY2(result.isSuccess(), qPrintable(result.message().value_or(QString())));
        QCOMPARE(*result.data(), expected);
        QCOMPARE(log.count(LogLevel::error, AccountRepository::streamFailedText), 0);

        // Asked as the user's active tenant, with an empty tenant as payload.
        const std::vector<RecordedRequest> requests = f.server.requests();
        // The count comes first because a failed QCOMPARE leaves the test, so front() is not
        // reached on an empty vector.
        QCOMPARE(int(requests.size()), 1);
        QCOMPARE(requests.front().method, std::string("/communicator.CommunicatorCore/QueryStream"));
        QCOMPARE(requests.front().action(), int(communicator::PROF_QUERY_STREAM_TENANTS));
        QCOMPARE(requests.front().query->meta().tenant_id(), 12);
        tenant::ProtoTenant payload;
        // unpackInto() returns something that is false on success, hence the negation. A size of 0
        // bytes then shows that the unpacked tenant has no field set.
        QVERIFY(!wire::unpackInto(requests.front().query->data(), payload));
        QCOMPARE(payload.ByteSizeLong(), size_t(0));
    }

    void aBrokenStreamIsLoggedAndPassedOnWhole_data() {
        QTest::addColumn<Reply>("reply");
        QTest::newRow("call fails at once") << Reply::failure(grpc::StatusCode::INTERNAL, "weg");
        QTest::newRow("call fails after a tenant")
            << Reply::stream({tenantEnvelope(7, "St. Peter")}).thenFail(grpc::StatusCode::INTERNAL, "weg");
        // The foreign payload stands between two good ones, so both skipping it and stopping at it
        // would give a list; neither is accepted.
        QTest::newRow("payload of another type") << Reply::stream(
            {tenantEnvelope(7, "St. Peter"), foreignEnvelope(), tenantEnvelope(3, "St. Anna")});
    }
    void aBrokenStreamIsLoggedAndPassedOnWhole() {
        QFETCH(Reply, reply);
        Fixture f;
        // Set before the call, so that the rows with a failing call do not wait long between
        // attempts.
        f.gateway.setTransportRetryDelay(std::chrono::milliseconds(5));
        LogRecorder log;
        f.server.reply(communicator::PROF_QUERY_STREAM_TENANTS, reply);

        const RepoResult<Tenants> result = f.fetch(12);
        QVERIFY(!result.isSuccess());
        QVERIFY(!result.data()); // never a shorter list
        QVERIFY(!result.message().value_or(QString()).isEmpty());

        QCOMPARE(log.count(LogLevel::error, AccountRepository::streamFailedText), 1);
        // The count of 1 above guarantees a match; the empty entry at the end just gives the
        // lambda a value on all paths.
        const DebugLogEntry entry = [&] {
            for (const DebugLogEntry& e : log.at(LogLevel::error)) {
                if (e.message == AccountRepository::streamFailedText)
                    return e;
            }
            return DebugLogEntry{};
        }();
        QCOMPARE(entry.source, QString("[AuccountRepository/fetchTenantsAsync]"));
        QCOMPARE(entry.sourceType, LogSourceType::client);
        QVERIFY(entry.error && !entry.error->isEmpty());
        QCOMPARE(dataValue(entry, "tenantId").toInt(), 0);
        QCOMPARE(dataValue(entry, "action").toString(), QString("PROF_QUERY_STREAM_TENANTS"));
    }
};

ORV_TEST_MAIN(TestAccountRepository)

} // namespace tst_account_repository

#include "tst_account_repository.moc"

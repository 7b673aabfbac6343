/*
 * Drives the real gRPC client code against a scripted server in the same process, from the channel
 * and its headers up to the results repositories hand out. A test scripts replies by action
 * number, sends calls through GrpcGatewayService, waits until the callback has run, and then
 * inspects both the outcome and the requests the server recorded. Covered are the repeats after
 * transport drops and expired tokens, the end of streams, callers or gateways that go while a call
 * runs, the age of the channel, failure causes, logging and the answer rules. Held replies let a
 * test act at a known point of a call.
 */
#include <QSignalSpy>
#include <QtTest>

#include "core/auth/token_source.h"
#include "core/grpc/grpc_channel_factory.h"
#include "core/grpc/grpc_client_log_client.h"
#include "core/grpc/grpc_gateway_service.h"
#include "core/grpc/repo_result.h"
#include "core/grpc/update_gate.h"
#include "core/l10n/app_localizations.h"
#include "core/live/failed_load_retry.h"
#include "core/logging/app_logger.h"
#include "core/repository/repo_operation.h"
#include "core/scope/async_notifier.h"
#include "core/time/app_clock.h"
#include "support/await_answer.h"
#include "support/scripted_token_source.h"
#include "support/test_gateway.h"
#include "support/test_main.h"
#include "tenant.pb.h"
#include "wire/any_codec.h"

using namespace orv;
using namespace orv::test;

// The table of theCauseOfEveryStatus stores these two types in its columns, which go through Qt's
// meta-type system. The macro specialises a template of Qt and therefore has to stand outside the
// namespaces below.
Q_DECLARE_METATYPE(grpc::Status)
Q_DECLARE_METATYPE(orv::FailureCause)

// Its own namespace: the tests of an area are compiled together.
namespace tst_gateway_service {
using communicator::ProtoCommand;
using communicator::ProtoQuery;

namespace {

// Stands in for the sign-in server's side of tokens.
using Tokens = ScriptedTokenSource;

// Takes a plain number so that tests can also ask for actions by value, such as 0.
ProtoQuery queryFor(int action) {
    ProtoQuery q;
    q.set_action(communicator::ProtoAction(action));
    return q;
}

// The id is the mark by which a test recognises the answer again after it has crossed the wire,
// through tenantIdOf.
ProtoQuery tenantAnswer(int id) {
    tenant::ProtoTenant t;
    t.set_id(id);
    ProtoQuery q;
    *q.mutable_data() = wire::pack(t);
    return q;
}

// unpackInto's result is true when it fails, hence the order of the two branches. -1 stands for a
// payload that did not unpack; the tests use no negative ids.
int tenantIdOf(const ProtoQuery& q) {
    tenant::ProtoTenant t;
    return wire::unpackInto(q.data(), t) ? -1 : t.id();
}

// An error of this kind travels as an ordinary message in a call that itself ends well. It arrives
// as isServerError, unlike a failed gRPC status, which arrives as isFailure.
ProtoQuery errorAnswer(communicator::ProtoErrorCode code, const std::string& message) {
    ProtoQuery q;
    q.mutable_error()->set_code(code);
    q.mutable_error()->set_message(message);
    return q;
}

// Set as the gateway's pause before a transport repeat, so that the tests with dropped calls stay
// quick.
constexpr auto kShortPause = std::chrono::milliseconds(30);

// The order of the members is the order of construction: the endpoint needs the server's port, the
// data client needs tokens and endpoint, and the gateway needs the data client. They are destroyed
// in reverse, so the gateway goes while everything it uses still exists.
struct Fixture {
    Fixture() { gateway.setTransportRetryDelay(kShortPause); }

    TestGateway server;
    Tokens tokens;
    // The two flags ask for plain text and say that this is the dev track; without the second one
    // plain text would be refused. The last text is sent as the x-track header.
    GatewayEndpoint endpoint{"127.0.0.1", server.port(), true, true, "dev"};
    GrpcDataClient data{tokens, endpoint};
    GrpcGatewayService gateway{data};

    // Until every answer of the gateway's calls has been delivered or dropped.
    bool settle() {
        // Checks that count deliveries need this: a counter still at zero proves something only
        // once no call is left that could raise it.
        return TestGateway::settle([&] { return gateway.callsInFlight(); });
    }
};

template <class T> struct Outcome {
    std::optional<T> value;
    int calls = 0;
};

using QueryOutcome = GatewayOutcome<ProtoQuery>;
using CommandOutcome = GatewayOutcome<ProtoCommand>;

// Makes the asynchronous call look synchronous by waiting for the first answer. If none comes in
// time, value stays empty and calls stays 0. The context is the object whose life the callback is
// tied to.
Outcome<QueryOutcome> runQuery(Fixture& f, ProtoQuery q, int tenant, QObject* context) {
    Outcome<QueryOutcome> out;
    f.gateway.query(std::move(q), tenant, context, [&](QueryOutcome r) {
        out.value = std::move(r);
        ++out.calls;
    });
    TestGateway::waitFor([&] { return out.calls > 0; });
    return out;
}

struct StreamOutcome {
    QList<ProtoQuery> items;
    std::optional<GatewayOutcome<Unit>> end;
};

// Returns once the end callback has run. Items are kept in the order of their arrival, so a test
// can compare what came before the end with how the stream ended.
StreamOutcome runStream(Fixture& f, int action, QObject* context, int tenant = 5) {
    StreamOutcome out;
    f.gateway.queryStream(
        queryFor(action), tenant, context, [&](ProtoQuery q) { out.items.append(std::move(q)); },
        [&](GatewayOutcome<Unit> s) { out.end = std::move(s); });
    TestGateway::waitFor([&] { return out.end.has_value(); });
    return out;
}

// An envelope whose payload names another message than the one it holds.
ProtoQuery namedAs(ProtoQuery q, const std::string& typeName) {
    // Only the name changes; the packed bytes stay those of the original message. An empty type
    // name leaves the bare prefix.
    q.mutable_data()->set_type_url(std::string(wire::kTypeUrlPrefix) + typeName);
    return q;
}

// The rules of a row, by name: "prefix", "not found empty", "empty default",
// "type by action".
AnswerRules rulesNamed(const QStringList& names) {
    // A name that matches none of the four is ignored, so a misspelt rule in a table row would
    // quietly test the defaults.
    return {.serverErrorPrefix = names.contains("prefix") ? QStringLiteral("Exception: ") : QString(),
            .notFoundIsEmpty = names.contains("not found empty"),
            .emptyValueIsDefault = names.contains("empty default"),
            .typeFixedByAction = names.contains("type by action")};
}

// "Satz" is the sentence the user would see for a local failure. Where an expected text below
// contains it, the failure did not bring a message from the server.
RepoOperation kitOperation(AnswerRules rules = {}) {
    return {.source = "TestRepository",
            .startMessage = {},
            .errorMessage = "Test call failed",
            .failureText = "Satz",
            .data = {},
            .rules = std::move(rules)};
}

// A result as one line: "ok: 1,2" or "error <code>: <message>".
template <class T> QString shown(const RepoResult<T>& result) {
    // A failure is shown with its numeric code, for example "error 30: keine". Data is read only
    // after this check, because a failed result holds none.
    if (result.isFailure())
        return QStringLiteral("error %1: %2").arg(int(result.error()->code())).arg(*result.message());
    QStringList values;
    if constexpr (std::is_same_v<T, int>)
        values << QString::number(*result.data());
    else
        for (int v : *result.data())
            values << QString::number(v);
    // An empty list gives "ok: " with nothing after it, which keeps it apart from an error.
    return "ok: " + values.join(',');
}

// Counts attempts as the server saw them, so a call that was repeated counts twice.
int countAction(const TestGateway& server, int action) {
    int n = 0;
    for (const RecordedRequest& r : server.requests())
        n += r.action() == action;
    return n;
}

// Two loads of a signed-in life, made by the test.
const Provider<AsyncNotifier<int>> kUnreadableLoad{
    QStringLiteral("unreadableLoad"), [](AppScope&) { return std::unique_ptr<AsyncNotifier<int>>(); }};
// Like the load above it, this provider makes nothing by itself: its factory returns an empty
// pointer. A scope has to override it before the first read.
const Provider<AsyncNotifier<int>> kOtherLoad{
    QStringLiteral("otherLoad"), [](AppScope&) { return std::unique_ptr<AsyncNotifier<int>>(); }};

// A load that asks the gateway one query of the action.
std::unique_ptr<AsyncNotifier<int>> gatewayLoad(GrpcGatewayService& gateway, int action) {
    // The load function is kept by the notifier and runs again on a retry, so each run sends a new
    // query.
    return std::make_unique<AsyncNotifier<int>>(
        [&gateway, action](QObject* context, Callback<Result<int>> done) {
            // done and action are copied into the callback because the answer comes after the
            // enclosing function has returned. A good answer yields the action number as the
            // value. A failure is passed on whole, with its cause, which decides later whether the
            // load is retried by itself; a server error passes on its text.
            gateway.query(queryFor(action), 1, context, [done, action](QueryOutcome o) {
                done(o.isOk()        ? Result<int>::ok(action)
                     : o.isFailure() ? Result<int>::fail(o.failure())
                                     : Result<int>::fail(o.errorMessage()));
            });
        });
}

const std::function<int(const tenant::ProtoTenant&)> idOfTenant = [](const tenant::ProtoTenant& t) {
    return t.id();
};

} // namespace

class TestGatewayService : public QObject {
    Q_OBJECT

private slots:
    void everyCallCarriesItsHeadersAndTenant() {
        Fixture f;
        QObject context;
        f.server.reply(801, Reply::answer(tenantAnswer(3)));
        auto answer = runQuery(f, queryFor(801), 42, &context);
        QVERIFY(answer.value && answer.value->isOk());
        QCOMPARE(tenantIdOf(answer.value->value()), 3);

        // The same headers are expected for a stream and a command as for a query, so one call of
        // each kind goes out with tenant 42.
        runStream(f, 121, &context, 42);
        Outcome<CommandOutcome> cmd;
        ProtoCommand c;
        c.set_action(communicator::WT_COMMAND_HOUR_DATA);
        f.gateway.command(c, 42, &context, [&](CommandOutcome r) {
            cmd.value = std::move(r);
            ++cmd.calls;
        });
        QVERIFY(TestGateway::waitFor([&] { return cmd.calls == 1; }));

        const auto requests = f.server.requests();
        QCOMPARE(int(requests.size()), 3);
        QCOMPARE(requests[0].method, std::string("/communicator.CommunicatorCore/Query"));
        QCOMPARE(requests[1].method, std::string("/communicator.CommunicatorDocuments/QueryStream"));
        QCOMPARE(requests[2].method, std::string("/communicator.CommunicatorWorkTime/Command"));
        for (const RecordedRequest& r : requests) {
            QCOMPARE(r.header("authorization"), std::optional<std::string>("Bearer tok-1"));
            QCOMPARE(r.header("x-release-id"), std::optional<std::string>("102"));
            QCOMPARE(r.header("x-track"), std::optional<std::string>("dev"));
            // Counted separately because a header sent twice could still look right when read as a
            // single value.
            QCOMPARE(r.headerCount("x-track"), 1);
            QCOMPARE(r.header("tenant-id"), std::optional<std::string>("42"));
            QVERIFY(r.header("correlation-id").has_value());
            QVERIFY(r.deadline.has_value());
            // The cast cuts off fractions: a limit of 30 seconds that took 10 milliseconds to
            // arrive reads as 29. The range leaves room for that and for a slow machine.
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(*r.deadline - r.receivedAt);
            QVERIFY2(seconds.count() >= 28 && seconds.count() <= 30,
                     qPrintable(QString::number(seconds.count())));
        }
        // The tests never set the tenant in the message; the gateway has to write it there in
        // addition to the header.
        QCOMPARE(requests[0].query->meta().tenant_id(), 42);
        QCOMPARE(requests[1].query->meta().tenant_id(), 42);
        QCOMPARE(requests[2].command->meta().tenant_id(), 42);
    }

    void theActionNumberPicksTheService_data() {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("service");
        QTest::newRow("documents") << 110 << "CommunicatorDocuments";
        // The number lies among the commands, yet as a query it still has to go to the events
        // service.
        QTest::newRow("events, 254 among commands") << 254 << "CommunicatorEvents";
        QTest::newRow("members") << 300 << "CommunicatorMembers";
        QTest::newRow("working time") << 408 << "CommunicatorWorkTime";
        QTest::newRow("key management") << 610 << "CommunicatorCore";
        QTest::newRow("profile") << 806 << "CommunicatorCore";
        // Numbers outside the areas with a service of their own go to the core service, and zero
        // is one of them.
        QTest::newRow("zero") << 0 << "CommunicatorCore";
    }

    void theActionNumberPicksTheService() {
        QFETCH(int, action);
        QFETCH(QString, service);
        Fixture f;
        QObject context;
        // No reply is scripted, because only the method the request arrived at matters.
        runQuery(f, queryFor(action), 1, &context);
        QCOMPARE(QString::fromStdString(f.server.requests().at(0).method),
                 "/communicator." + service + "/Query");
    }

    void transportDropsAreRetriedOnceForQueriesOnly() {
        Fixture f;
        QObject context;
        // One-time replies are used up in the order they were scripted: the first attempt meets
        // the drop, its repeat the good answer.
        f.server.replyOnce(801, Reply::failure(grpc::StatusCode::UNAVAILABLE, "down"));
        f.server.replyOnce(801, Reply::answer(tenantAnswer(9)));
        auto ok = runQuery(f, queryFor(801), 1, &context);
        QVERIFY(ok.value->isOk());
        QCOMPARE(tenantIdOf(ok.value->value()), 9);
        auto attempts = f.server.requests();
        QCOMPARE(int(attempts.size()), 2);
        // The repeat keeps the correlation id, so both attempts can be recognised as one call.
        QCOMPARE(attempts[0].header("correlation-id"), attempts[1].header("correlation-id"));

        // A second drop reaches the caller.
        f.server.clearRecords();
        f.server.replyOnce(801, Reply::failure(grpc::StatusCode::UNAVAILABLE, "down"));
        // With the repeat used up, the second UNAVAILABLE goes to the caller. The count of 2 below
        // shows that there is no third attempt.
        f.server.replyOnce(801, Reply::failure(grpc::StatusCode::UNAVAILABLE, "still down"));
        auto failed = runQuery(f, queryFor(801), 1, &context);
        QVERIFY(!failed.value->isOk());
        QVERIFY(failed.value->isFailure());
        QCOMPARE(failed.value->failure().code, int(grpc::StatusCode::UNAVAILABLE));
        QCOMPARE(f.server.requestCount(), 2);

        // A command is never repeated.
        f.server.clearRecords();
        // A command may already have taken effect on the server when the connection drops, so
        // sending it again could carry it out twice.
        f.server.replyOnce(650, Reply::failure(grpc::StatusCode::UNAVAILABLE, "down"));
        std::optional<CommandOutcome> cmd;
        ProtoCommand c;
        c.set_action(communicator::KEY_COMMAND_SCHLUESSEL);
        f.gateway.command(c, 1, &context, [&](CommandOutcome r) { cmd = std::move(r); });
        QVERIFY(TestGateway::waitFor([&] { return cmd.has_value(); }));
        QVERIFY(cmd->isFailure()); // the outcome comes after any repeat, so there was none
        QCOMPARE(int(f.server.requestsTo("/communicator.CommunicatorCore/Command").size()), 1);
    }

    void anExpiredTokenIsRefreshedOnceAndTheCallRepeated() {
        Fixture f;
        QObject context;
        f.server.replyOnce(801, Reply::failure(grpc::StatusCode::UNAUTHENTICATED, "expired"));
        f.server.replyOnce(801, Reply::answer(tenantAnswer(1)));
        auto ok = runQuery(f, queryFor(801), 7, &context);
        QVERIFY(ok.value->isOk());
        QCOMPARE(f.tokens.refreshes, 1);
        auto attempts = f.server.requests();
        QCOMPARE(attempts[0].header("authorization"), std::optional<std::string>("Bearer tok-1"));
        // The repeat has to fetch the token anew instead of sending the first attempt's headers
        // again; tenant and correlation id stay the same.
        QCOMPARE(attempts[1].header("authorization"), std::optional<std::string>("Bearer tok-2"));
        QCOMPARE(attempts[0].header("correlation-id"), attempts[1].header("correlation-id"));
        QCOMPARE(attempts[1].header("tenant-id"), std::optional<std::string>("7"));

        // Twice in a row: the second 16 reaches the caller, no second refresh.
        f.server.clearRecords();
        f.server.replyOnce(801, Reply::failure(grpc::StatusCode::UNAUTHENTICATED, "a"));
        f.server.replyOnce(801, Reply::failure(grpc::StatusCode::UNAUTHENTICATED, "b"));
        auto twice = runQuery(f, queryFor(801), 7, &context);
        QCOMPARE(twice.value->failure().code, int(grpc::StatusCode::UNAUTHENTICATED));
        QVERIFY(twice.value->errorMessage().contains("b"));
        // One refresh from the first part and one from this call. A second refresh for the same
        // call would make it 3.
        QCOMPARE(f.tokens.refreshes, 2);

        // A refresh that fails passes the first error on without a repeat.
        f.server.clearRecords();
        // Without a new token a repeat could only fail in the same way, so the server must see a
        // single request and the caller the original error text.
        f.tokens.refreshSucceeds = false;
        f.server.replyOnce(801, Reply::failure(grpc::StatusCode::UNAUTHENTICATED, "first"));
        auto refused = runQuery(f, queryFor(801), 7, &context);
        QVERIFY(refused.value->errorMessage().contains("first"));
        QCOMPARE(f.server.requestCount(), 1);
    }

    // The repeat after a refresh and the one after a transport pause are
    // still the caller's calls: a caller that is gone by the time the
    // repeat answers hears nothing.
    void aCallerGoneDuringTheRepeatHearsNothing_data() {
        QTest::addColumn<int>("firstFailure");
        QTest::newRow("repeat after a token refresh") << int(grpc::StatusCode::UNAUTHENTICATED);
        QTest::newRow("repeat after a transport pause") << int(grpc::StatusCode::UNAVAILABLE);
    }
    void aCallerGoneDuringTheRepeatHearsNothing() {
        QFETCH(int, firstFailure);
        Fixture f;
        f.server.replyOnce(801, Reply::failure(grpc::StatusCode(firstFailure), "first"));
        // The held reply stops the repeat at the server, so the caller can be destroyed at a point
        // where the first attempt has failed and the second has not yet answered.
        f.server.replyOnce(801, Reply::answer(tenantAnswer(1)).held());
        int delivered = 0;
        auto caller = std::make_unique<QObject>();
        f.gateway.query(queryFor(801), 1, caller.get(), [&](QueryOutcome) { ++delivered; });
        QVERIFY(f.server.waitForHeld(1)); // the repeat is under way
        caller.reset();
        QCOMPARE(f.server.releaseHeld(), 1);
        // Only now is the released answer sure to have been dropped; checking the counter straight
        // after the release could be too early.
        QVERIFY(f.settle());
        QCOMPARE(delivered, 0);
        // The server did get both attempts, so the silence comes from the missing caller and not
        // from a repeat that was left out.
        QCOMPARE(f.server.requestCount(), 2);
    }

    // A refresh that answers after the caller or the gateway (and with it
    // the scope's token source) has gone neither repeats the call nor reads
    // the token source.
    void aRefreshAnsweredTooLateReadsNoToken_data() {
        QTest::addColumn<bool>("gatewayGoes");
        QTest::newRow("the caller goes") << false;
        QTest::newRow("the gateway goes") << true;
    }
    void aRefreshAnsweredTooLateReadsNoToken() {
        QFETCH(bool, gatewayGoes);
        // Built by hand instead of with Fixture, because the gateway has to be destroyed on its
        // own while server and tokens live on.
        TestGateway server;
        Tokens tokens;
        tokens.holdRefreshes = true;
        GrpcDataClient data(tokens, {"127.0.0.1", server.port(), true, true, "dev"});
        auto gateway = std::make_unique<GrpcGatewayService>(data);
        auto caller = std::make_unique<QObject>();
        server.replyOnce(801, Reply::failure(grpc::StatusCode::UNAUTHENTICATED, "expired"));
        int delivered = 0;
        gateway->query(queryFor(801), 1, caller.get(), [&](QueryOutcome) { ++delivered; });
        // At this point the first attempt has failed and the gateway is waiting for the token
        // source. This is the moment in which the caller or the gateway goes.
        QVERIFY(TestGateway::waitFor([&] { return tokens.heldRefreshes() == 1; }));
        if (gatewayGoes)
            gateway.reset();
        else
            caller.reset();
        tokens.releaseRefreshes();
        // Gives anything the late refresh may have queued for this thread a chance to run before
        // the counters are read.
        QCoreApplication::processEvents();
        QCOMPARE(tokens.reads, 0);
        QCOMPARE(delivered, 0);
        // A repeat would have shown up as a second request.
        QCOMPARE(server.requestCount(), 1);
    }

    // The first part checks the rules on code and text alone. Code 2 needs one of the markers, in
    // upper or lower case: "4267" contains 426 and is still refused, and code 14 does not count
    // even with the marker. For transport errors it is the other way round: 14 is enough by
    // itself, while 2 needs a known text.
    void theUpdateGateRisesOnlyOnItsMarker() {
        QCOMPARE(GrpcRetryHandler::isUpdateRequiredError({2, "Received http2 header with status: 426"}),
                 true);
        QCOMPARE(GrpcRetryHandler::isUpdateRequiredError({2, "X-Update-Required"}), true);
        QCOMPARE(GrpcRetryHandler::isUpdateRequiredError({2, "record 4267 not found"}), false);
        QCOMPARE(GrpcRetryHandler::isUpdateRequiredError({14, "x-update-required"}), false);
        QCOMPARE(GrpcRetryHandler::isTransientTransportError({2, "Connection Closed by peer"}), true);
        QCOMPARE(GrpcRetryHandler::isTransientTransportError({2, ""}), false);
        QCOMPARE(GrpcRetryHandler::isTransientTransportError({14, ""}), true);

        Fixture f;
        QObject context;
        // The gate is one object for the whole process. The count below is right only if it was
        // still down when the spy was attached, and this test does not lower it again.
        QSignalSpy gate(&UpdateGate::instance(), &UpdateGate::updateRequiredChanged);
        f.server.reply(801, Reply::failure(grpc::StatusCode::UNKNOWN, "x-update-required"));
        auto first = runQuery(f, queryFor(801), 1, &context);
        // The second failure finds the gate already raised, so the signal must not come again.
        auto second = runQuery(f, queryFor(801), 1, &context);
        QVERIFY(first.value->isFailure() && second.value->isFailure());
        QVERIFY(UpdateGate::instance().updateRequired());
        QCOMPARE(gate.count(), 1);
    }

    void aStreamStopsAtItsFirstErrorEnvelope() {
        Fixture f;
        QObject context;
        // After its last message the server keeps the call open. The stream can therefore end only
        // if the client stops at the error envelope by itself.
        f.server.reply(305,
                       Reply::stream({tenantAnswer(1), errorAnswer(communicator::DATA_CONFLICT, "conflict"),
                                      tenantAnswer(3)})
                           .thenStayOpen());
        StreamOutcome out = runStream(f, 305, &context);
        QVERIFY(out.end->isServerError());
        QCOMPARE(out.end->serverError().code(), communicator::DATA_CONFLICT);
        // The error envelope is reported as the end and not as an item, and the good envelope
        // behind it is no longer delivered.
        QCOMPARE(out.items.size(), 1);
        QCOMPARE(tenantIdOf(out.items[0]), 1);
        // The client ended the call: the server did not have to.
        QVERIFY(f.server.waitForCancelled(f.server.requests().at(0).callId));

        // The counterpart: without an error envelope every item is delivered and the end is good.
        f.server.reply(306, Reply::stream({tenantAnswer(1), tenantAnswer(2), tenantAnswer(3)}));
        StreamOutcome all = runStream(f, 306, &context);
        QVERIFY(all.end->isOk());
        QCOMPARE(all.items.size(), 3);
        QCOMPARE(tenantIdOf(all.items[2]), 3);
    }

    void aStreamIsRepeatedOnlyBeforeItsFirstItem() {
        Fixture f;
        QObject context;
        // One item has already reached the caller here. A repeat would start the stream from the
        // beginning and deliver that item a second time.
        f.server.replyOnce(121,
                           Reply::stream({tenantAnswer(1)}).thenFail(grpc::StatusCode::UNAVAILABLE, "drop"));
        f.server.replyOnce(121, Reply::stream({tenantAnswer(1), tenantAnswer(2)}));
        StreamOutcome delivered = runStream(f, 121, &context);
        QVERIFY(delivered.end->isFailure());
        QCOMPARE(delivered.items.size(), 1);
        QCOMPARE(f.server.requestCount(), 1); // the end comes after any repeat, so there was none

        // The second scripted stream was not used, since no repeat happened. Left in place, it
        // would answer the next call ahead of the replies scripted below.
        f.server.clearReplies();
        f.server.clearRecords();
        f.server.replyOnce(121, Reply::failure(grpc::StatusCode::UNAVAILABLE, "drop"));
        f.server.replyOnce(121, Reply::stream({tenantAnswer(5)}));
        StreamOutcome repeated = runStream(f, 121, &context);
        QVERIFY(repeated.end->isOk());
        QCOMPARE(repeated.items.size(), 1);
        QCOMPARE(f.server.requestCount(), 2);
    }

    void collectingGivesTheWholeList() {
        Fixture f;
        QObject context;
        std::function<Result<int>(const ProtoQuery&)> map = [](const ProtoQuery& q) {
            return Result<int>::ok(tenantIdOf(q));
        };
        f.server.reply(802, Reply::stream({tenantAnswer(1), tenantAnswer(2)}));
        std::optional<GatewayOutcome<QList<int>>> ok;
        // The callback hears once, with the mapped values in the order of the stream, instead of
        // once for each item.
        f.gateway.collectQueryStream<int>(queryFor(802), 1, map, &context,
                                          [&](GatewayOutcome<QList<int>> r) { ok = std::move(r); });
        QVERIFY(TestGateway::waitFor([&] { return ok.has_value(); }));
        QVERIFY(ok->isOk());
        QCOMPARE(ok->value(), QList<int>({1, 2}));
    }

    // The first error envelope, or the first envelope the map cannot read,
    // ends the collecting there: the callback hears once, the server sees
    // the call cancelled, and nothing after that envelope is mapped, also
    // when good envelopes after it arrived with it.
    void collectingStopsAtTheFirstBadEnvelope_data() {
        QTest::addColumn<bool>("errorEnvelope");
        QTest::addColumn<bool>("goodAfter");
        QTest::newRow("an error envelope after two good ones") << true << false;
        QTest::newRow("an envelope the map cannot read") << false << false;
        QTest::newRow("an envelope the map cannot read, good ones after it") << false << true;
    }
    void collectingStopsAtTheFirstBadEnvelope() {
        QFETCH(bool, errorEnvelope);
        QFETCH(bool, goodAfter);
        Fixture f;
        QObject context;
        int mapped = 0;
        // Counts its own runs, which shows how far the gateway read. Tenant 3 plays the envelope
        // that arrives intact but makes no sense to the caller.
        std::function<Result<int>(const ProtoQuery&)> map = [&](const ProtoQuery& q) {
            ++mapped;
            const int id = tenantIdOf(q);
            return id == 3 ? Result<int>::fail("tenant 3 does not read") : Result<int>::ok(id);
        };
        // After the bad envelope: bytes that would fail the call if they were
        // ever read, and one more good envelope (or many good ones); then the
        // server keeps the call open.
        const std::string bad = errorEnvelope
                                    ? errorAnswer(communicator::DATA_NOT_FOUND, "none").SerializeAsString()
                                    : tenantAnswer(3).SerializeAsString();
        std::vector<std::string> envelopes{tenantAnswer(1).SerializeAsString(),
                                           tenantAnswer(2).SerializeAsString(), bad};
        if (goodAfter) {
            // Ids 4 to 199 make 196 more good envelopes, enough that some are likely to have
            // arrived when tenant 3 is refused. Were they still mapped, the count would rise above
            // 3.
            for (int id = 4; id < 200; ++id)
                envelopes.push_back(tenantAnswer(id).SerializeAsString());
        } else {
            envelopes.push_back(std::string("\x0a\xff", 2));
            envelopes.push_back(tenantAnswer(4).SerializeAsString());
        }
        f.server.reply(804, Reply::raw(std::move(envelopes)).thenStayOpen());
        int calls = 0;
        std::optional<GatewayOutcome<QList<int>>> outcome;
        f.gateway.collectQueryStream<int>(queryFor(804), 1, map, &context, [&](GatewayOutcome<QList<int>> r) {
            outcome = std::move(r);
            ++calls;
        });
        QVERIFY(TestGateway::waitFor([&] { return outcome.has_value(); }));
        // The scripted server does not end the call, so a recorded cancellation proves that the
        // client did.
        QVERIFY(f.server.waitForCancelled(f.server.requests().at(0).callId));
        // Waits until nothing of the call is left, so that a second run of the callback would have
        // been counted.
        QVERIFY(f.settle());
        QCOMPARE(calls, 1);
        if (errorEnvelope) {
            QVERIFY(outcome->isServerError());
            QCOMPARE(outcome->serverError().code(), communicator::DATA_NOT_FOUND);
            // Tenants 1 and 2 were mapped; the error envelope is recognised before it gets to the
            // map.
            QCOMPARE(mapped, 2);
        } else {
            QVERIFY(outcome->isFailure());
            QCOMPARE(outcome->failure().message, QString("tenant 3 does not read"));
            // Here the bad envelope is the third one mapped, and the map's own text becomes the
            // failure's message.
            QCOMPARE(mapped, 3);
        }
    }

    // Calls are told apart by ids that are never reused: a cancel of a
    // stream that ended long ago reaches no later call, whatever memory
    // that call now occupies.
    void aCancelAfterAStreamEndedTouchesNoOtherCall() {
        Fixture f;
        QObject context;
        f.server.reply(121, Reply::stream({tenantAnswer(1)}));
        std::optional<GatewayOutcome<Unit>> firstEnd;
        // The returned handle is kept beyond the end of its stream, to be used for a cancel that
        // comes too late.
        auto first = f.gateway.queryStream(
            queryFor(121), 1, &context, [](ProtoQuery) {}, [&](GatewayOutcome<Unit> e) { firstEnd = e; });
        QVERIFY(TestGateway::waitFor([&] { return firstEnd.has_value(); }));
        // The first call has to be gone completely before the second starts; only then could the
        // second take over its place in memory.
        QVERIFY(f.settle());

        f.server.reply(122, Reply::stream({tenantAnswer(2)}).held());
        QList<int> items;
        std::optional<GatewayOutcome<Unit>> secondEnd;
        f.gateway.queryStream(
            queryFor(122), 1, &context, [&](ProtoQuery q) { items.append(tenantIdOf(q)); },
            [&](GatewayOutcome<Unit> e) { secondEnd = e; });
        QVERIFY(f.server.waitForHeld(1));
        // The second stream is in the middle of its call, held at the server. A cancel that went
        // by address instead of id could hit it here.
        first->cancel();
        QCOMPARE(f.server.releaseHeld(), 1);
        QVERIFY(TestGateway::waitFor([&] { return secondEnd.has_value(); }));
        QVERIFY(secondEnd->isOk());
        QCOMPARE(items, QList<int>({2}));
        QVERIFY(f.server.cancelledCalls().empty());
    }

    // A connection older than its lifetime serves no new call; a call in
    // flight on it still gets its answer there.
    void anAgedChannelIsReplacedForNewCallsOnly() {
        // The clock is installed before the fixture, so the channel's age is measured on it from
        // the start and 51 minutes can pass at once.
        ManualClock clock(AppInstant::fromMicrosecondsSinceEpoch(1'772'356'502'000'000LL));
        ScopedAppClock scoped(clock);
        Fixture f;
        QObject context;
        // Opens the channel, whose age counts from here. An action without a scripted reply still
        // gets a good answer from the test server.
        auto first = runQuery(f, queryFor(801), 1, &context);
        QVERIFY(first.value->isOk());
        f.server.reply(802, Reply::answer(tenantAnswer(2)).held());
        int heldCalls = 0;
        std::optional<QueryOutcome> inFlight;
        f.gateway.query(queryFor(802), 1, &context, [&](QueryOutcome r) {
            inFlight = std::move(r);
            ++heldCalls;
        });
        QVERIFY(f.server.waitForHeld(1));

        clock.advance(std::chrono::minutes(49));
        runQuery(f, queryFor(803), 1, &context);
        // 49 and 2 make 51 minutes. Between the calls 803 and 804 the channel passes the end of
        // its lifetime, so 804 has to open a new one.
        clock.advance(std::chrono::minutes(2));
        runQuery(f, queryFor(804), 1, &context);
        runQuery(f, queryFor(805), 1, &context);

        // The old connection is still needed for this answer: replacing the channel must not cut
        // off the call that was started on it.
        QCOMPARE(f.server.releaseHeld(), 1);
        QVERIFY(TestGateway::waitFor([&] { return heldCalls == 1; }));
        QVERIFY(inFlight->isOk());
        QCOMPARE(tenantIdOf(inFlight->value()), 2);

        std::map<int, std::string> peerOf;
        // The peer is the client's address as the server sees it, so equal peers mean the same
        // connection. Each action is sent once in this test, so no entry overwrites another.
        for (const RecordedRequest& r : f.server.requests())
            peerOf[r.action()] = r.peer;
        QCOMPARE(peerOf[802], peerOf[801]);
        QCOMPARE(peerOf[803], peerOf[801]); // 49 minutes old: still serving
        QVERIFY(peerOf[804] != peerOf[801]);
        // The new channel is kept as well; a fresh connection for every call after the first
        // change would fail here.
        QCOMPARE(peerOf[805], peerOf[804]);
    }

    void answersThatDoNotDecodeFailTheCall() {
        Fixture f;
        QObject context;
        f.server.reply(801, Reply::raw({std::string("\x0a\xff\xff", 3)}));
        auto unary = runQuery(f, queryFor(801), 1, &context);
        QVERIFY(unary.value->isFailure());
        // The text names the message type that was expected, which tells a reader of the log which
        // answer could not be read.
        QVERIFY(unary.value->errorMessage().contains("communicator.ProtoQuery"));

        f.server.reply(805, Reply::raw({tenantAnswer(1).SerializeAsString(), std::string("\x0a\xff", 2)}));
        StreamOutcome stream = runStream(f, 805, &context);
        // What was read before the broken message has already been delivered and stays delivered;
        // only the end reports the failure.
        QCOMPARE(stream.items.size(), 1);
        QVERIFY(stream.end->isFailure());
    }

    // Every status a call can end with, and what it says about the server's
    // answer. An answer that arrived and did not decode is INTERNAL too,
    // but the server was reached.
    void theCauseOfEveryStatus_data() {
        QTest::addColumn<grpc::Status>("status");
        QTest::addColumn<FailureCause>("cause");
        using C = grpc::StatusCode;
        // The text is the same for every code, so the cause in these rows can come only from the
        // code.
        const auto row = [](const char* name, C code, FailureCause cause) {
            QTest::newRow(name) << grpc::Status(code, "x") << cause;
        };
        row("OK", C::OK, FailureCause::none);
        row("CANCELLED", C::CANCELLED, FailureCause::none);
        row("UNKNOWN", C::UNKNOWN, FailureCause::transport);
        row("INVALID_ARGUMENT", C::INVALID_ARGUMENT, FailureCause::none);
        row("DEADLINE_EXCEEDED", C::DEADLINE_EXCEEDED, FailureCause::deadline);
        row("NOT_FOUND", C::NOT_FOUND, FailureCause::none);
        row("ALREADY_EXISTS", C::ALREADY_EXISTS, FailureCause::none);
        row("PERMISSION_DENIED", C::PERMISSION_DENIED, FailureCause::none);
        row("RESOURCE_EXHAUSTED", C::RESOURCE_EXHAUSTED, FailureCause::none);
        row("FAILED_PRECONDITION", C::FAILED_PRECONDITION, FailureCause::none);
        row("ABORTED", C::ABORTED, FailureCause::transport);
        row("OUT_OF_RANGE", C::OUT_OF_RANGE, FailureCause::none);
        row("UNIMPLEMENTED", C::UNIMPLEMENTED, FailureCause::none);
        row("INTERNAL", C::INTERNAL, FailureCause::transport);
        row("UNAVAILABLE", C::UNAVAILABLE, FailureCause::transport);
        row("DATA_LOSS", C::DATA_LOSS, FailureCause::none);
        row("UNAUTHENTICATED", C::UNAUTHENTICATED, FailureCause::session);
        // This row and the next are both about INTERNAL and differ in what else the status
        // carries. Details of another kind must not be taken for an answer that did not decode.
        QTest::newRow("answer that did not decode")
            << invalidAnswerStatus(communicator::ProtoQuery()) << FailureCause::undecodable;
        QTest::newRow("INTERNAL with other details")
            << grpc::Status(C::INTERNAL, "x", "details of the server") << FailureCause::transport;
    }
    void theCauseOfEveryStatus() {
        QFETCH(grpc::Status, status);
        QFETCH(FailureCause, cause);
        QCOMPARE(failureCauseOf(status), cause);
        // statusFailure is the form callers receive; it has to carry the same cause as the direct
        // lookup.
        QCOMPARE(statusFailure(status).cause, cause);
    }

    // An answer that does not decode says so (not "out of reach"), is not
    // run again by itself when a cause that may pass is gone (it would
    // bring the same bytes), and runs again when the user asks.
    void anUnreadableAnswerHasItsOwnCauseAndWaitsForTheUser() {
        Fixture f;
        AppScope scope;
        FailedLoadRetry retry(scope, f.gateway);
        // Both overrides come before the first read, because the providers' own factories give no
        // notifier.
        scope.overrideWith(kUnreadableLoad, [&f](AppScope&) { return gatewayLoad(f.gateway, 801); });
        scope.overrideWith(kOtherLoad, [&f](AppScope&) { return gatewayLoad(f.gateway, 802); });
        f.server.reply(801, Reply::raw({std::string("\x0a\xff\xff", 3)}));
        // Out of reach for the call and its own repeat.
        f.server.replyOnce(802, Reply::failure(grpc::StatusCode::UNAVAILABLE, "gone"));
        // The gateway repeats a dropped query once by itself, so a single drop would never reach
        // the load. With both used up, a later run meets the server's default answer and succeeds.
        f.server.replyOnce(802, Reply::failure(grpc::StatusCode::UNAVAILABLE, "gone"));

        // Reading starts the load. It is read before the other one so that it is the older of the
        // two failures, which the check on its runs further down relies on.
        AsyncNotifier<int>& unreadable = scope.read(kUnreadableLoad);
        QVERIFY(TestGateway::waitFor([&] { return unreadable.state().hasError(); }));
        QCOMPARE(unreadable.state().errorCause(), FailureCause::undecodable);
        QCOMPARE(AppLocalizations::german().failureCause(unreadable.state().errorCause()),
                 QStringLiteral("Die Antwort des Servers konnte nicht gelesen werden."));
        // For the other languages it is enough that a text exists; the wording is checked for
        // German alone.
        for (AppLanguage l : {AppLanguage::en, AppLanguage::fr, AppLanguage::it})
            QVERIFY(!AppLocalizations::of(l).failureCause(FailureCause::undecodable).isEmpty());

        // A load that failed on the way, after it: the trigger runs it again.
        AsyncNotifier<int>& other = scope.read(kOtherLoad);
        QVERIFY(TestGateway::waitFor([&] { return other.state().hasError(); }));
        // The automatic retry: it runs loads whose cause may pass by itself, such as a lost
        // connection, and leaves out the undecodable one.
        retry.retry(momentNow());
        QVERIFY(TestGateway::waitFor([&] { return other.state().hasValue(); }));
        // The failed loads run oldest first: had the unreadable one been run
        // again, it would have been before the other's answer came.
        QCOMPARE(unreadable.runs(), 1);
        QCOMPARE(countAction(f.server, 801), 1);

        // The user's own retry takes in the unreadable load as well.
        retry.retryNow();
        // The error state alone would not do as a condition, since it was already there before the
        // retry; the number of runs shows that the new attempt has ended.
        QVERIFY(
            TestGateway::waitFor([&] { return unreadable.runs() == 2 && unreadable.state().hasError(); }));
        QCOMPARE(countAction(f.server, 801), 2);
        // Its first run failed and the second succeeded. A load that has its value is not run
        // again by the user's retry.
        QCOMPARE(other.runs(), 2);
    }

    void noAnswerReachesAGoneCaller() {
        Fixture f;
        f.server.reply(801, Reply::answer(tenantAnswer(1)).held());
        f.server.reply(121, Reply::stream({tenantAnswer(1)}).held());
        int delivered = 0;
        // A bare pointer, so that the test can delete the caller at a chosen moment while both
        // calls are held at the server.
        auto* context = new QObject;
        f.gateway.query(queryFor(801), 1, context, [&](QueryOutcome) { ++delivered; });
        f.gateway.queryStream(
            queryFor(121), 1, context, [&](ProtoQuery) { ++delivered; },
            [&](GatewayOutcome<Unit>) { ++delivered; });
        // Both calls have to have arrived first; otherwise the test might cover calls that were
        // never sent.
        QVERIFY(f.server.waitForHeld(2));
        delete context;
        f.server.releaseHeld();
        QVERIFY(f.settle());
        // Neither the query's answer nor the stream's item nor the stream's end may come through,
        // which is why all three callbacks raise the same counter.
        QCOMPARE(delivered, 0);
    }

    // The gateway goes without waiting for its calls: they are cancelled,
    // end later on gRPC's threads with what they hold, and tell nobody.
    void disposingTheGatewayWithCallsInFlightIsQuiet() {
        TestGateway server;
        Tokens tokens;
        GrpcDataClient data(tokens, {"127.0.0.1", server.port(), true, true, "dev"});
        QObject context;
        int delivered = 0;
        server.reply(801, Reply::answer(tenantAnswer(1)).held());
        std::shared_ptr<const CallTracker> calls;
        {
            GrpcGatewayService gateway(data);
            // The shared tracker is taken out beforehand because it has to outlive the gateway:
            // afterwards it is the one way to see when the calls have ended.
            calls = gateway.calls();
            gateway.query(queryFor(801), 1, &context, [&](QueryOutcome) { ++delivered; });
            gateway.queryStream(
                queryFor(801), 1, &context, [&](ProtoQuery) { ++delivered; },
                [&](GatewayOutcome<Unit>) { ++delivered; });
            QVERIFY(server.waitForHeld(2));
            QCOMPARE(gateway.callsInFlight(), 2);
        }
        // The held replies are not released here. The calls can come to an end only because the
        // gateway's destructor cancelled them.
        QVERIFY(TestGateway::settle([&] { return calls->inFlight(); }));
        // Waits for the server's side too, since it may notice a cancellation later than the
        // client does.
        QVERIFY(TestGateway::waitFor([&] { return server.openCalls() == 0; }));
        QCOMPARE(int(server.cancelledCalls().size()), 2);
        QCOMPARE(delivered, 0);
    }

    void plainTextOnlyToTheLocalMachineOnTheDevTrack_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("devTrack");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("dev loopback name") << "localhost" << true << true;
        QTest::newRow("dev loopback v4") << "127.0.0.1" << true << true;
        QTest::newRow("dev loopback v6") << "[::1]" << true << true;
        QTest::newRow("dev other host") << "gateway.example.org" << true << false;
        // An address in a private network is still another machine, so plain text is refused there
        // just as for a public name.
        QTest::newRow("dev private range") << "192.168.1.5" << true << false;
        // The loopback host is not enough by itself; the dev track is needed as well.
        QTest::newRow("stable loopback") << "localhost" << false << false;
    }

    void plainTextOnlyToTheLocalMachineOnTheDevTrack() {
        QFETCH(QString, host);
        QFETCH(bool, devTrack);
        QFETCH(bool, allowed);
        // A gRPC channel connects when it is first needed, so no server has to listen on this port
        // for the check.
        auto channel = GrpcChannelFactory::create({host.toStdString(), 5003, true, devTrack, "dev"});
        QCOMPARE(channel.isOk(), allowed);
    }

    void errorEnvelopesAreLoggedAtTheLevelOfTheirCode_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("level");
        // The mildest level: asking for something that does not exist is an ordinary answer.
        // Refusals such as a conflict are warnings, and the remaining two rows are errors.
        QTest::newRow("not found") << int(communicator::DATA_NOT_FOUND) << int(LogLevel::info);
        QTest::newRow("validation") << int(communicator::VALIDATION_FAILED) << int(LogLevel::warning);
        QTest::newRow("conflict") << int(communicator::DATA_CONFLICT) << int(LogLevel::warning);
        QTest::newRow("forbidden") << int(communicator::AUTH_FORBIDDEN) << int(LogLevel::warning);
        QTest::newRow("rate limited") << int(communicator::SYSTEM_RATE_LIMITED) << int(LogLevel::warning);
        QTest::newRow("unauthenticated") << int(communicator::AUTH_UNAUTHENTICATED) << int(LogLevel::error);
        QTest::newRow("internal") << int(communicator::SYSTEM_INTERNAL_ERROR) << int(LogLevel::error);
    }

    void errorEnvelopesAreLoggedAtTheLevelOfTheirCode() {
        QFETCH(int, code);
        QFETCH(int, level);
        Fixture f;
        QObject context;
        QList<DebugLogEntry> entries;
        // Other parts write to the same log while a call runs, so only the entries of the service
        // layer are kept.
        AppLogger::setDebugSink(&context, [&](const DebugLogEntry& e) {
            if (e.sourceType == LogSourceType::service)
                entries.append(e);
        });
        f.server.reply(300, Reply::errorEnvelope(communicator::ProtoErrorCode(code), "kaputt"));
        auto answer = runQuery(f, queryFor(300), 1, &context);
        QVERIFY(answer.value->isServerError()); // the server's answer, not a failed call
        QCOMPARE(answer.value->serverError().code(), communicator::ProtoErrorCode(code));

        ProtoCommand c;
        c.set_action(communicator::EVT_COMMAND_APPOINTMENT);
        c.set_operation(communicator::CRUD_UPDATE);
        // The failed answer repeats the command's action and operation, as the log message names
        // both.
        ProtoCommand failedAnswer = c;
        failedAnswer.mutable_error()->set_code(communicator::ProtoErrorCode(code));
        failedAnswer.mutable_error()->set_message("nein");
        (*failedAnswer.mutable_error()->mutable_details())["field"] = "start";
        f.server.reply(250, Reply::answer(failedAnswer));
        bool commanded = false;
        f.gateway.command(c, 1, &context, [&](CommandOutcome) { commanded = true; });
        // Waits for the log entries as well as the callback, so the test does not depend on which
        // of the two comes first.
        QVERIFY(TestGateway::waitFor([&] { return commanded && entries.size() == 2; }));
        // Detached before the comparisons: a failing one leaves the function at once, and the sink
        // writes into a local list.
        AppLogger::detachDebugSink(&context);

        const QString name =
            QString::fromStdString(communicator::ProtoErrorCode_Name(communicator::ProtoErrorCode(code)));
        QCOMPARE(int(entries[0].level), level);
        QCOMPARE(entries[0].message,
                 "Query-Fehler [" + name + "] bei Action MEM_QUERY_FAMILY_BY_KEY: kaputt");
        QCOMPARE(entries[0].source, QString("MEM_QUERY_FAMILY_BY_KEY"));
        QCOMPARE(int(entries[1].level), level);
        // A command's text has the operation in addition to the action, since one action covers
        // creating, changing and deleting.
        QCOMPARE(entries[1].message,
                 "Command-Fehler [" + name +
                     "] bei Action EVT_COMMAND_APPOINTMENT mit Operation CRUD_UPDATE : nein");
        // The details are looked up by key rather than by position, so more data in the entry
        // would not break the test.
        bool hasDetails = false;
        for (const auto& [key, value] : entries[1].data)
            hasDetails |= key == "serverDetails" && value.toString().contains("field") &&
                          value.toString().contains("start");
        QVERIFY(hasDetails);
    }

    void logBatchesGoToTheLogServiceAsTenantZero() {
        TestGateway server;
        Tokens tokens;
        QObject context;
        GrpcClientLogClient client(tokens, {"127.0.0.1", server.port(), true, true, "dev"});
        clientlog::ClientLogBatch batch;
        batch.add_entries()->set_message("eins");
        std::optional<Status> sent;
        client.submitLogs(batch, &context, [&](Status s) { sent = s; });
        QVERIFY(TestGateway::waitFor([&] { return sent.has_value(); }));
        QVERIFY(sent->isOk());
        const RecordedRequest r = server.requests().at(0);
        QCOMPARE(r.method, std::string("/clientlog.CommunicatorClientLog/SubmitLogs"));
        QCOMPARE(r.header("tenant-id"), std::optional<std::string>("0"));
        QCOMPARE(r.header("x-release-id"), std::optional<std::string>("102"));
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(*r.deadline - r.receivedAt);
        // A log batch gets a shorter limit than the other calls: a value of 10 seconds on arrival
        // reads as 9 once the fraction is cut off.
        QVERIFY(seconds.count() >= 8 && seconds.count() <= 10);
        QCOMPARE(r.logBatch->entries(0).message(), std::string("eins"));

        // A refused batch is reported back through the same callback as a failed status.
        server.replyLogsOnce(Reply::failure(grpc::StatusCode::UNAVAILABLE, "busy"));
        std::optional<Status> refused;
        client.submitLogs(batch, &context, [&](Status s) { refused = s; });
        QVERIFY(TestGateway::waitFor([&] { return refused.has_value(); }));
        QVERIFY(!refused->isOk());
    }

    void repoResultRules() {
        auto failed = RepoResult<int>::failureMessage("Familiendaten konnten nicht geladen werden.");
        QVERIFY(failed.isFailure());
        QCOMPARE(failed.error()->code(), RepoErrorCode::internal);
        QCOMPARE(*failed.message(), QString("Familiendaten konnten nicht geladen werden."));
        communicator::ProtoError none;
        none.set_code(communicator::ERROR_NONE);
        none.set_message("fine");
        // The code decides, not the name of the factory: an error with ERROR_NONE counts as
        // success even though it carries a message.
        QVERIFY(RepoResult<int>::failure(repoErrorOf(none)).isSuccess());
        QVERIFY(RepoResult<int>::success(1).isSuccess());

        // Built from the gateway's outcome: a local failure shows only the
        // operation's own sentence.
        const auto fromValue = repoResultOf(GatewayOutcome<int>::ok(7), "Satz");
        QCOMPARE(*fromValue.data(), 7);
        communicator::ProtoError conflict;
        conflict.set_code(communicator::DATA_CONFLICT);
        conflict.set_message("belegt");
        // The server's own message is meant for the user and replaces the operation's sentence.
        const auto fromServer = repoResultOf(GatewayOutcome<int>::serverError(conflict), "Satz");
        QCOMPARE(fromServer.error()->code(), RepoErrorCode::conflict);
        QCOMPARE(*fromServer.message(), QString("belegt"));
        // The technical text "gRPC 14: down" must not reach the user; the code becomes internal
        // and the operation's sentence takes its place.
        const auto fromFailure = repoResultOf(GatewayOutcome<int>::failure("gRPC 14: down", 14), "Satz");
        QCOMPARE(fromFailure.error()->code(), RepoErrorCode::internal);
        QCOMPARE(*fromFailure.message(), QString("Satz"));
        QVERIFY(!fromFailure.data().has_value());
    }

    // The caller's error keeps everything the server sent: its code, its
    // message (UTF-8) and its details, and logs as the server's error did.
    void serverErrorAsTheCallerSeesIt_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("details"); // key, value, key, value ...
        // A server error without an error code still gives an error object, but the result counts
        // as success.
        QTest::newRow("none") << int(communicator::ERROR_NONE) << int(RepoErrorCode::none) << ""
                              << QStringList();
        QTest::newRow("unauthenticated")
            << int(communicator::AUTH_UNAUTHENTICATED) << int(RepoErrorCode::unauthenticated) << "abgemeldet"
            << QStringList();
        QTest::newRow("forbidden") << int(communicator::AUTH_FORBIDDEN) << int(RepoErrorCode::forbidden)
                                   << "gesperrt" << QStringList{"right", "docs.write"};
        QTest::newRow("validation") << int(communicator::VALIDATION_FAILED)
                                    << int(RepoErrorCode::validationFailed) << "Beginn fehlt"
                                    << QStringList{"field", "start", "rule", "required"};
        QTest::newRow("not found") << int(communicator::DATA_NOT_FOUND) << int(RepoErrorCode::notFound)
                                   << "weg" << QStringList();
        // The umlaut shows that both message and details are carried over as UTF-8.
        QTest::newRow("conflict") << int(communicator::DATA_CONFLICT) << int(RepoErrorCode::conflict)
                                  << "Raum belegt: Saal Süd" << QStringList{"room", "Saal Süd"};
        QTest::newRow("rate limited") << int(communicator::SYSTEM_RATE_LIMITED)
                                      << int(RepoErrorCode::rateLimited) << "später" << QStringList();
        QTest::newRow("internal") << int(communicator::SYSTEM_INTERNAL_ERROR) << int(RepoErrorCode::internal)
                                  << "kaputt" << QStringList();
        QTest::newRow("unavailable") << int(communicator::SYSTEM_UNAVAILABLE)
                                     << int(RepoErrorCode::unavailable) << "Wartung"
                                     << QStringList{"until", "22:00"};
    }
    void serverErrorAsTheCallerSeesIt() {
        QFETCH(int, code);
        QFETCH(int, expected);
        QFETCH(QString, message);
        QFETCH(QStringList, details);
        communicator::ProtoError wire;
        wire.set_code(communicator::ProtoErrorCode(code));
        if (!message.isEmpty())
            wire.set_message(message.toStdString());
        // The flat list is read in pairs: {"field", "start", "rule", "required"} gives two
        // details, field = start and rule = required. An empty list skips the loop.
        for (qsizetype i = 0; i + 1 < details.size(); i += 2)
            (*wire.mutable_details())[details[i].toStdString()] = details[i + 1].toStdString();

        const RepoResult<int> result = repoResultOf(GatewayOutcome<int>::serverError(wire), "Satz");
        QVERIFY(result.error().has_value());
        const RepoError& error = *result.error();
        QCOMPARE(int(error.code()), expected);
        QCOMPARE(error.message(), message);
        // Checks the number as well as the values below, so a detail added on the way would be
        // noticed.
        QCOMPARE(int(error.details().size()), int(details.size() / 2));
        for (qsizetype i = 0; i + 1 < details.size(); i += 2)
            QCOMPARE(error.details().value(details[i]), details[i + 1]);
        QCOMPARE(result.isSuccess(), expected == int(RepoErrorCode::none));
        // The text for the log has to be the one the original message gives, so nothing may be
        // lost in the conversion.
        QCOMPARE(error.debugText(), QString::fromStdString(wire.DebugString()));
    }

    // The answer rules a repository may set, each against the default,
    // through a real gateway: a streamed list ("list") or a query for one
    // record ("record").
    void answerRules_data() {
        QTest::addColumn<QString>("call");
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QStringList>("rules");
        QTest::addColumn<QString>("expected");
        const Reply notFoundAfterRecords = Reply::stream(
            {tenantAnswer(1), tenantAnswer(2), errorAnswer(communicator::DATA_NOT_FOUND, "keine")});
        // By default an error at the end cancels the records that came before it: the caller gets
        // the error and not a partial list.
        QTest::newRow("not found after records")
            << "list" << notFoundAfterRecords << QStringList() << "error 30: keine";
        // With the rule the result is empty, not the two records: whatever came before the error
        // is dropped here too.
        QTest::newRow("not found after records, read as empty")
            << "list" << notFoundAfterRecords << QStringList{"not found empty"} << "ok: ";
        // Shares the table with the not-found case to show that the rule covers that one code and
        // lets others through.
        const Reply forbidden =
            Reply::stream({tenantAnswer(1), errorAnswer(communicator::AUTH_FORBIDDEN, "gesperrt")});
        QTest::newRow("another error stays one")
            << "list" << forbidden << QStringList{"not found empty"} << "error 11: gesperrt";
        QTest::newRow("the server's message after the prefix")
            << "list" << forbidden << QStringList{"prefix"} << "error 11: Exception: gesperrt";
        QTest::newRow("a record's server error after the prefix")
            << "record" << Reply::errorEnvelope(communicator::VALIDATION_FAILED, "Beginn fehlt")
            << QStringList{"prefix"} << "error 20: Exception: Beginn fehlt";
        // The bytes are proper tenants under a wrong and an empty name. By default the name is
        // checked and the list fails; with the rule the action alone fixes the type and both
        // records are read.
        const Reply misnamed =
            Reply::stream({namedAs(tenantAnswer(1), "core.ProtoTxt"), namedAs(tenantAnswer(2), "")});
        QTest::newRow("payloads named as another message")
            << "list" << misnamed << QStringList() << "error 41: Satz";
        QTest::newRow("payloads named as another message, type by action")
            << "list" << misnamed << QStringList{"type by action"} << "ok: 1,2";
        ProtoQuery broken = tenantAnswer(1);
        broken.mutable_data()->set_value(std::string("\xff\xff", 2));
        // The rule leaves out the check of the name, not the decoding: unreadable bytes remain a
        // local failure with the operation's sentence.
        QTest::newRow("bytes that do not decode, type by action")
            << "record" << Reply::answer(broken) << QStringList{"type by action"} << "error 41: Satz";
        ProtoQuery emptyValue;
        emptyValue.mutable_data()->set_type_url("type.googleapis.com/core.ProtoTxt");
        // A payload that is present but has no bytes is refused by default, with the text the
        // caller passes for this case, "leer".
        QTest::newRow("an empty payload")
            << "record" << Reply::answer(emptyValue) << QStringList{"type by action"} << "error 41: leer";
        // No bytes is also how protobuf writes a message whose fields all have their default
        // values, so the rule reads it as a tenant with id 0.
        QTest::newRow("an empty payload read as the default")
            << "record" << Reply::answer(emptyValue) << QStringList{"type by action", "empty default"}
            << "ok: 0";
        // An envelope without any payload differs from one with an empty payload: the rule does
        // not apply, and the error stays.
        QTest::newRow("no payload at all, empty read as the default")
            << "record" << Reply::answer(ProtoQuery()) << QStringList{"type by action", "empty default"}
            << "error 41: leer";
    }
    void answerRules() {
        QFETCH(QString, call);
        QFETCH(Reply, reply);
        QFETCH(QStringList, rules);
        QFETCH(QString, expected);
        Fixture f;
        f.server.reply(806, reply);
        if (call == "list") {
            // awaitOne supplies the context and the callback and gives back the one answer, so
            // both kinds of call can be compared as a line of text.
            const auto result = awaitOne<RepoResult<QList<int>>>([&](QObject* c, auto done) {
                queryStreamList<tenant::ProtoTenant, int>(f.gateway, kitOperation(rulesNamed(rules)),
                                                          queryFor(806), 1, idOfTenant, c, done);
            });
            QCOMPARE(shown(result), expected);
        } else {
            const auto result = awaitOne<RepoResult<int>>([&](QObject* c, auto done) {
                // The list call has no counterpart to the text "leer": an empty record needs a
                // message, while an empty list is a valid result.
                callRecord<tenant::ProtoTenant, int>(f.gateway, kitOperation(rulesNamed(rules)),
                                                     queryFor(806), 1, "leer", idOfTenant, c, done);
            });
            QCOMPARE(shown(result), expected);
        }
    }

    // With the rule, a streamed list whose caller goes first is cancelled
    // at once: a server that keeps it open would otherwise hold it.
    void aListIsCancelledWhenItsCallerGoes() {
        Fixture f;
        f.server.reply(801, Reply::stream({tenantAnswer(1)}).thenStayOpen());
        int answers = 0;
        {
            QObject caller;
            queryStreamList<tenant::ProtoTenant, int>(f.gateway, kitOperation({.cancelWhenCallerGoes = true}),
                                                      queryFor(801), 1, idOfTenant, &caller,
                                                      [&](RepoResult<QList<int>>) { ++answers; });
            // The call has to be open at the server before the block ends and the caller is
            // destroyed; otherwise there would be no running call to cancel.
            QTRY_COMPARE(f.server.openCalls(), 1);
        }
        // The server would keep the stream open, so its cancellation can come only from the
        // caller's end.
        QVERIFY(f.server.waitForCancelled(f.server.requests().at(0).callId));
        QVERIFY(f.settle());
        // The cancelled call must not report itself as a failed list either: the callback belongs
        // to a caller that no longer exists.
        QCOMPARE(answers, 0);
    }
};

ORV_TEST_MAIN(TestGatewayService)

} // namespace tst_gateway_service

#include "tst_gateway_service.moc"

/*
 * Runs the gateway connection through the app's own providers, from sign-in to sign-out, with
 * local test servers at the other end. Each test builds a fixture that owns the servers and the
 * scope, signs in through the auth notifier where needed, then reads the connection or the gateway
 * service from the scope. Results are checked on both sides: the state the client shows, and the
 * requests, writes and cancellations the gateway recorded. Signing out replaces the scope, so
 * objects read before it belong to the old life.
 */
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include "core/auth/auth_notifier.h"
#include "core/auth/auth_repository.h"
#include "core/grpc/grpc_providers.h"
#include "core/live/gateway_connection.h"
#include "core/live/live_providers.h"
#include "core/scope/resettable_provider_scope.h"
#include "support/auth_fixture.h"
#include "support/await_answer.h"
#include "support/test_gateway.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_gateway_connection {

namespace {

// A whole signed-in life as the program builds it: the real sign-in
// repository against the test sign-in server, the gateway providers against
// the test gateway.
struct Life {
    // The order of these members matters: auth is built from cert, and root comes last so that it
    // is destroyed first, while the auth fixture and gateway its overrides reach through this
    // still exist.
    TestCertificate cert = TestCertificate::generate();
    AuthFixture auth{cert};
    TestGateway gateway;
    ResettableProviderScope root{[this](AppScope& scope) {
        scope.overrideWith(authRepositoryProvider, [this](AppScope&) { return auth.repository(); });
        scope.overrideWith(gatewayEndpointProvider, [this](AppScope&) {
            return std::make_unique<GatewayEndpoint>(
                GatewayEndpoint{"127.0.0.1", gateway.port(), true, true, "dev"});
        });
    }};

    // Asks root each time, because a sign-out puts another scope in place; a reference kept across
    // it would still mean the old one.
    AppScope& scope() { return root.scope(); }

    void signIn(qint64 tokenLifetime = 3600) {
        // The tokens must be stored before the status check, which is what turns them into a
        // signed-in state.
        auth.seedTokens(tokenLifetime);
        AuthNotifier& notifier = scope().read(authNotifierProvider);
        notifier.checkAuthStatus();
        QTRY_VERIFY(std::holds_alternative<AuthAuthenticated>(notifier.state()));
    }
};

} // namespace

class TestGatewayConnection : public QObject {
    Q_OBJECT

private slots:
    void connectOpensTheLiveStreamOnlyWhenSignedIn() {
        {
            Life signedOut;
            AuthNotifier& auth = signedOut.scope().read(authNotifierProvider);
            auth.checkAuthStatus();
            QTRY_VERIFY(std::holds_alternative<AuthUnauthenticated>(auth.state()));
            GatewayConnection& connection = signedOut.scope().read(gatewayConnectionProvider);
            connection.open();
            // The state is optional: empty means no connection was attempted, which differs from
            // one that is loading.
            QVERIFY(!connection.state().has_value());
            QCOMPARE(signedOut.gateway.liveCallsOpened(), 0);
        }
        Life life;
        life.signIn();
        // Without answered heartbeats the server would stay silent and the state would remain
        // loading.
        life.gateway.setAnswerHeartbeats(true);
        GatewayConnection& connection = life.scope().read(gatewayConnectionProvider);
        connection.open();
        QVERIFY(connection.state()->isLoading());
        QTRY_VERIFY(connection.state()->hasValue());
        const auto opens = life.gateway.requestsTo("/communicator.CommunicatorLive/LiveData");
        QCOMPARE(opens.at(0).header("is-app-new-started"), std::optional<std::string>("1"));
        const QString bearer = QString::fromStdString(*opens.at(0).header("authorization"));
        // A JWT begins with "ey", the Base64 form of the opening of its JSON header, so this is a
        // token from the sign-in rather than a placeholder.
        QVERIFY(bearer.startsWith("Bearer ey"));
    }

    void anExpiredTokenIsRefreshedAtTheSignInServer() {
        Life life;
        life.signIn();
        GrpcGatewayService& gateway = life.scope().read(grpcGatewayProvider);
        // Refuses one call only, so the repeat with the new token gets through.
        life.gateway.replyOnce(801, Reply::failure(grpc::StatusCode::UNAUTHENTICATED, "expired"));
        communicator::ProtoQuery q;
        q.set_action(communicator::PROF_QUERY_STREAM_TENANTS);
        using Answer = GatewayOutcome<communicator::ProtoQuery>;
        const Answer answer = awaitOne<Answer>(
            [&](QObject* context, Callback<Answer> done) { gateway.query(q, 3, context, done); });
        QVERIFY(answer.isOk());
        QCOMPARE(life.auth.server.requestsTo(AuthRepository::refreshPath).size(), 1);
        const auto calls = life.gateway.requestsTo("/communicator.CommunicatorCore/Query");
        QCOMPARE(int(calls.size()), 2);
        // The repeat carries a new token but keeps its correlation id, so both calls count as one
        // request.
        QVERIFY(calls[0].header("authorization") != calls[1].header("authorization"));
        QCOMPARE(calls[0].header("correlation-id"), calls[1].header("correlation-id"));
    }

    // Signing out never waits for the network: the server holds the answers
    // of the live call, a stream and a query, the scope goes at once, the
    // event loop goes on, and the calls end later on their own, telling
    // nobody of the old life.
    void signingOutWithAnswersHeldDoesNotWaitForThem() {
        Life life;
        life.signIn();
        life.gateway.reply(801, Reply::answer(communicator::ProtoQuery()).held());
        life.gateway.reply(121, Reply::stream({communicator::ProtoQuery()}).held());
        life.scope().read(gatewayConnectionProvider).open();
        QVERIFY(life.gateway.waitForLiveCalls(1)); // accepted, and never answered

        int delivered = 0;
        // Serves as the context of both calls below; it goes away with the old scope, and their
        // callbacks must then stay silent.
        QObject* holder = &life.scope().read(gatewayConnectionProvider); // a holder of the old life
        GrpcGatewayService& gateway = life.scope().read(grpcGatewayProvider);
        communicator::ProtoQuery q;
        q.set_action(communicator::PROF_QUERY_STREAM_TENANTS);
        gateway.query(q, 1, holder, [&](auto) { ++delivered; });
        q.set_action(communicator::DOC_QUERY_STREAM_FOLDERS_BY_TENANT);
        gateway.queryStream(
            q, 1, holder, [&](auto) { ++delivered; }, [&](auto) { ++delivered; });
        QVERIFY(life.gateway.waitForHeld(2));
        // Shared ownership lets the test go on counting calls after the services that made them
        // are gone.
        const std::shared_ptr<const CallTracker> dataCalls = gateway.calls();
        const std::shared_ptr<const CallTracker> liveCalls =
            life.scope().read(gatewayLiveStreamProvider).calls();
        // The query and the stream on the data side, plus the live call.
        QCOMPARE(dataCalls->inFlight() + liveCalls->inFlight(), 3);

        // Has to listen before logout, or the replacement could be missed.
        QSignalSpy replaced(&life.root, &ResettableProviderScope::scopeReplaced);
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        // Ticks every millisecond as long as the event loop is free, so a sign-out that blocked
        // would show as missing ticks.
        ticker.start(1);
        life.scope().read(authNotifierProvider).logout();
        QTRY_COMPARE(replaced.count(), 1);
        // scope() already returns the new scope here, and no gateway service has been built in it
        // yet.
        QVERIFY(!life.scope().contains(grpcGatewayProvider));
        QTRY_VERIFY(
            std::holds_alternative<AuthUnauthenticated>(life.scope().read(authNotifierProvider).state()));

        // The old life's calls end by themselves: the held ones cancelled,
        // the live call after its goodbye.
        QTRY_VERIFY(dataCalls->inFlight() == 0 && liveCalls->inFlight() == 0);
        // The trackers count on the client's side; this checks that the server saw the calls end
        // too.
        QTRY_COMPARE(life.gateway.openCalls(), 0);
        const auto writes = life.gateway.liveWrites();
        QVERIFY(!writes.empty());
        QCOMPARE(writes.back().command.meta().system_action(), communicator::SYSTEM_ACTION_INACTIVE);
        // The held query and the held stream; the live call is not among them, since it ended
        // after its last message.
        QCOMPARE(int(life.gateway.cancelledCalls().size()), 2);
        const int ticksWhenDone = ticks;
        // Waiting for a further tick gives late callbacks a chance to run before delivered is
        // checked.
        QTRY_VERIFY(ticks > ticksWhenDone);
        QCOMPARE(delivered, 0);
        // Zero released means no held answer was still waiting for its call.
        QCOMPARE(life.gateway.releaseHeld(), 0);
    }
};

ORV_TEST_MAIN(TestGatewayConnection)

} // namespace tst_gateway_connection

#include "tst_gateway_connection.moc"

/*
 * Runs the gateway connection and the gateway service inside a complete provider scope, against a
 * local sign-in server and a local gateway. Each test builds its own Life, seeds tokens and lets
 * the auth notifier find them, then reads the providers under test from the scope. The checks look
 * at what the servers recorded: live calls, request headers and live writes. A reset replaces the
 * scope, so it is fetched through Life each time and not kept.
 */
#include <QSignalSpy>
#include <QtTest>

#include "core/auth/auth_notifier.h"
#include "core/auth/auth_repository.h"
#include "core/grpc/grpc_providers.h"
#include "core/live/gateway_connection.h"
#include "core/scope/resettable_provider_scope.h"
#include "support/auth_fixture.h"
#include "support/test_gateway.h"

using namespace orv;
using namespace orv::test;

namespace {

// A whole signed-in life as the program builds it: the real sign-in
// repository against the test sign-in server, the gateway providers against
// the test gateway.
struct Life {
    // Declared in the order of need: auth is built from cert, and the overrides in root reach into
    // auth and gateway. Members are destroyed in reverse, so root and its providers go while both
    // are still there.
    TestCertificate cert = TestCertificate::generate();
    AuthFixture auth{cert};
    TestGateway gateway;
    ResettableProviderScope root{[this](AppScope& scope) {
        scope.overrideWith(authRepositoryProvider, [this](AppScope&) { return auth.repository(); });
        // The port is asked for when the endpoint is built, not when the override is registered.
        scope.overrideWith(gatewayEndpointProvider, [this](AppScope&) {
            return std::make_unique<GatewayEndpoint>(
                GatewayEndpoint{"127.0.0.1", gateway.port(), true, true, "dev"});
        });
    }};

    AppScope& scope() { return root.scope(); }

    void signIn(qint64 tokenLifetime = 3600) {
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
            connection.connect();
            QVERIFY(!connection.state().has_value());
            // A call that must not happen cannot be polled for, so the event loop runs for 50 ms
            // to let a wrongly opened one show up in the count.
            QTest::qWait(50);
            QCOMPARE(signedOut.gateway.liveCallsOpened(), 0);
        }
        Life life;
        life.signIn();
        life.gateway.setAnswerHeartbeats(true);
        GatewayConnection& connection = life.scope().read(gatewayConnectionProvider);
        connection.connect();
        // connect() sets the loading state before it returns; the value follows from the event
        // loop, hence the polling below.
        QVERIFY(connection.state()->isLoading());
        QTRY_VERIFY(connection.state()->hasValue());
        const auto opens = life.gateway.requestsTo("/communicator.CommunicatorLive/LiveData");
        QCOMPARE(opens.at(0).header("is-app-new-started"), std::optional<std::string>("1"));
        // A JSON object in Base64url begins with "ey", so this shows that a token was attached
        // without tying the test to its text.
        const QString bearer = QString::fromStdString(*opens.at(0).header("authorization"));
        QVERIFY(bearer.startsWith("Bearer ey"));
    }

    void anExpiredTokenIsRefreshedAtTheSignInServer() {
        Life life;
        life.signIn();
        GrpcGatewayService& gateway = life.scope().read(grpcGatewayProvider);
        // Only one answer fails, so the repeat after the refresh gets through.
        life.gateway.replyOnce(801, Reply::failure(grpc::StatusCode::UNAUTHENTICATED, "expired"));
        communicator::ProtoQuery q;
        q.set_action(communicator::PROF_QUERY_STREAM_TENANTS);
        std::optional<Result<communicator::ProtoQuery>> answer;
        QObject context;
        gateway.query(q, 3, &context, [&](Result<communicator::ProtoQuery> r) { answer = std::move(r); });
        QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 15000);
        QVERIFY(answer->isOk());
        QCOMPARE(life.auth.server.requestsTo(AuthRepository::refreshPath).size(), 1);
        const auto calls = life.gateway.requestsTo("/communicator.CommunicatorCore/Query");
        QCOMPARE(int(calls.size()), 2);
        // The repeat carries the new token but keeps the correlation id, so both attempts can be
        // recognised as one query.
        QVERIFY(calls[0].header("authorization") != calls[1].header("authorization"));
        QCOMPARE(calls[0].header("correlation-id"), calls[1].header("correlation-id"));
    }

    void resettingTheScopeWithCallsInFlightDeliversNothing() {
        Life life;
        life.signIn();
        life.gateway.setAnswerHeartbeats(true);
        // The held answer keeps the query in flight until releaseHeld(), which puts the reset
        // between request and answer on every run.
        life.gateway.reply(801, Reply::answer(communicator::ProtoQuery()).held());
        life.scope().read(gatewayConnectionProvider).connect();
        QVERIFY(life.gateway.waitForLiveCalls(1));

        int delivered = 0;
        // The callback's context is an object of the old scope, so it has to be fetched before the
        // reset.
        QObject* holder = &life.scope().read(gatewayConnectionProvider); // a holder of the old life
        communicator::ProtoQuery q;
        q.set_action(communicator::PROF_QUERY_STREAM_TENANTS);
        life.scope().read(grpcGatewayProvider).query(q, 1, holder, [&](auto) { ++delivered; });
        QVERIFY(life.gateway.waitForHeld(1));

        QSignalSpy replaced(&life.root, &ResettableProviderScope::scopeReplaced);
        life.scope().read(resetScopeProvider)();
        QTRY_COMPARE(replaced.count(), 1);
        // The old life said goodbye on its live call and let go of it.
        QVERIFY(life.gateway.waitFor([&] {
            const auto w = life.gateway.liveWrites();
            return !w.empty() &&
                   w.back().command.meta().system_action() == communicator::SYSTEM_ACTION_INACTIVE;
        }));
        // Only now can the old query's answer leave the server. The wait gives it time to arrive,
        // and the counter must still be zero.
        life.gateway.releaseHeld();
        QTest::qWait(200);
        QCOMPARE(delivered, 0);
        // scope() is the new scope here: the reset alone must neither carry the old gateway over
        // nor build another.
        QVERIFY(!life.scope().contains(grpcGatewayProvider));
    }
};

QTEST_MAIN(TestGatewayConnection)
#include "tst_gateway_connection.moc"

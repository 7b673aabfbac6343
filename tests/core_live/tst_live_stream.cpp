/*
 * Drives the gateway service's live stream over gRPC against a local gateway: heartbeats, the
 * watchdog, reconnecting, token refresh, routing of pushes and disposal. Fixture joins the service
 * to recording dispatchers and keeps the status changes, so a test scripts the server, calls
 * connect() and compares what both sides recorded. Whatever the first call should meet has to be
 * scripted before connect(). Expected events are polled for, while fixed waits give an unwanted
 * event time to show itself.
 */
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include "core/auth/token_source.h"
#include "core/grpc/grpc_gateway_service.h"
#include "core/live/global_event_dispatcher.h"
#include "support/scripted_token_source.h"
#include "support/test_gateway.h"

using namespace orv;
using namespace orv::test;
using communicator::ProtoCommand;

namespace {

using Tokens = ScriptedTokenSource;

// Stands in for a module and keeps the actions it handled successfully, in order of arrival.
struct RecordingDispatcher : ModuleEventDispatcher {
    QList<int> actions;
    bool failNext = false;
    Status handle(communicator::ProtoAction action, const ProtoCommand&) override {
        // The flag is cleared as it is read, so a single message fails and stays out of actions;
        // the next one is recorded again.
        if (std::exchange(failNext, false))
            return Status::fail("module failed");
        actions.append(action);
        return Status::ok({});
    }
};

// Fast timings with the proportions of the real ones.
LiveStreamTimings fast() {
    // The proportions matter more than the values. Heartbeats at 60 and 120 ms both fall inside
    // the 140 ms limit, so one late answer does not count as silence, and a watchdog tick of 20 ms
    // notices real silence soon after the limit.
    LiveStreamTimings t;
    t.heartbeatInterval = std::chrono::milliseconds(60);
    t.watchdogInterval = std::chrono::milliseconds(20);
    t.heartbeatTimeout = std::chrono::milliseconds(140);
    t.reconnectStep = std::chrono::milliseconds(40);
    return t;
}

struct Fixture {
    explicit Fixture(int port = -1, LiveStreamTimings timings = fast()) {
        // The default of -1 picks the fixture's own server; a port from 0 upwards is used as
        // given.
        endpoint = GatewayEndpoint{"127.0.0.1", port < 0 ? server.port() : port, true, true, "dev"};
        data = std::make_unique<GrpcDataClient>(tokens, endpoint);
        live = std::make_unique<GrpcLiveClient>(tokens, endpoint);
        // Both clients are declared before gateway, so gateway is destroyed first, while the
        // clients it was built from still exist.
        gateway = std::make_unique<GrpcGatewayService>(*data, *live);
        // Set before any start, so that the first call already runs with these timings.
        gateway->setLiveStreamTimings(timings);
        gateway->setMessageHandler(
            [this](communicator::ProtoAction a, const ProtoCommand& c) { dispatcher.handleMessage(a, c); });
        // A module is registered as a function returning a pointer to a member; the fixture keeps
        // ownership.
        dispatcher.registerDispatcher(GlobalEventDispatcher::Module::documents,
                                      [this] { return &documents; });
        dispatcher.registerDispatcher(GlobalEventDispatcher::Module::events, [this] { return &events; });
        dispatcher.registerDispatcher(GlobalEventDispatcher::Module::worktime, [this] { return &worktime; });
        // Connected ahead of the first start, or the opening connecting status would be missed.
        QObject::connect(gateway.get(), &GrpcGatewayService::statusChanged,
                         [this](GatewayConnectionStatus s) { statuses.append(s); });
    }

    // Starts the stream and waits until that start has reported, returning an empty value if it
    // never does. Only the first start reports here; later reconnects are seen through statuses.
    // The cold flag ends up in the is-app-new-started header.
    std::optional<Status> connect(bool cold = true) {
        std::optional<Status> out;
        gateway->startLiveStream(cold, &context, [&](Status s) { out = s; });
        TestGateway::waitFor([&] { return out.has_value(); });
        return out;
    }

    TestGateway server;
    Tokens tokens;
    GatewayEndpoint endpoint;
    std::unique_ptr<GrpcDataClient> data;
    std::unique_ptr<GrpcLiveClient> live;
    GlobalEventDispatcher dispatcher;
    RecordingDispatcher documents, events, worktime;
    std::unique_ptr<GrpcGatewayService> gateway;
    QList<GatewayConnectionStatus> statuses;
    QObject context;
};

// A push with an action and a tenant but no payload. The tenant is fixed because the tests compare
// actions only.
ProtoCommand push(int action) {
    ProtoCommand c;
    c.set_action(communicator::ProtoAction(action));
    c.mutable_meta()->set_tenant_id(4);
    return c;
}

// A heartbeat has no action; the system action in its meta is what sets it apart from a push.
ProtoCommand serverHeartbeat() {
    ProtoCommand c;
    c.mutable_meta()->set_system_action(communicator::SYSTEM_ACTION_HEARTBEAT);
    return c;
}

using S = GatewayConnectionStatus;

} // namespace

class TestLiveStream : public QObject {
    Q_OBJECT

private slots:
    void connectsAndSendsExactHeartbeats() {
        Fixture f;
        f.server.setAnswerHeartbeats(true);
        QVERIFY(f.connect()->isOk());
        QVERIFY(f.gateway->isLiveActive());
        // One connected would only show that the first heartbeat was answered; the second shows
        // that the heartbeat timer keeps going.
        QVERIFY(TestGateway::waitFor([&] { return f.statuses.count(S::connected) >= 2; }));
        QCOMPARE(f.statuses.first(), S::connecting);

        const RecordedRequest open = f.server.requestsTo("/communicator.CommunicatorLive/LiveData").at(0);
        QCOMPARE(open.header("is-app-new-started"), std::optional<std::string>("1"));
        QCOMPARE(open.header("authorization"), std::optional<std::string>("Bearer tok-1"));
        QCOMPARE(open.header("x-release-id"), std::optional<std::string>("102"));
        QCOMPARE(open.header("x-track"), std::optional<std::string>("dev"));
        // The stream serves the whole session and not one tenant or request, so it carries neither
        // id. A deadline would make gRPC end the long-lived call when it ran out.
        QVERIFY(!open.header("tenant-id"));
        QVERIFY(!open.header("correlation-id"));
        QVERIFY(!open.deadline);

        const ProtoCommand hb = f.server.liveWrites().at(0).command;
        // The has_ checks tell an unset field from one sent with its default value; a heartbeat
        // must leave these unset.
        QVERIFY(!hb.has_data() && !hb.has_action() && !hb.has_operation() && !hb.has_error());
        QCOMPARE(hb.meta().system_action(), communicator::SYSTEM_ACTION_HEARTBEAT);
        QVERIFY(!hb.meta().has_tenant_id() && !hb.meta().has_message_id());
        QCOMPARE(int(hb.meta().fields_size()), 1);
        const QString stamp = QString::fromStdString(hb.meta().fields().at("timestamp"));
        // Three and six fractional digits are both accepted, as the clock may happen to stand on a
        // whole millisecond.
        QVERIFY2(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(\\d{3})?Z$")
                     .match(stamp)
                     .hasMatch(),
                 qPrintable(stamp));
    }

    // The fraction is as long as the instant needs. 417000 microseconds past the second end in
    // three zeros and are written .417, while 417021 need all six digits and are written .417021.
    void systemMessageTimestampFormat() {
        const AppInstant at = AppInstant::fromMicrosecondsSinceEpoch(1772356502417000LL);
        QCOMPARE(GrpcGatewayService::systemMessage(communicator::SYSTEM_ACTION_HEARTBEAT, at)
                     .meta()
                     .fields()
                     .at("timestamp"),
                 std::string("2026-03-01T09:15:02.417Z"));
        const AppInstant micro = AppInstant::fromMicrosecondsSinceEpoch(1772356502417021LL);
        QCOMPARE(GrpcGatewayService::systemMessage(communicator::SYSTEM_ACTION_INACTIVE, micro)
                     .meta()
                     .fields()
                     .at("timestamp"),
                 std::string("2026-03-01T09:15:02.417021Z"));
    }

    // The watchdog may judge silence only after the server has shown that it answers heartbeats.
    // Otherwise a server that never does would have its call restarted for ever.
    void aServerWithoutHeartbeatsLeavesTheWatchdogIdle() {
        Fixture f;
        f.server.replyLive(Reply::answer(push(0))); // something, but never a heartbeat
        QVERIFY(f.connect()->isOk());
        // Nearly three times the 140 ms limit, so a watchdog that was running would have opened a
        // second call by now.
        QTest::qWait(400);
        QCOMPARE(f.server.liveCallsOpened(), 1);
        // An ordinary message does not count as connected; that status needs a heartbeat from the
        // server.
        QVERIFY(!f.statuses.contains(S::connected));
    }

    void silenceBeyondTheLimitRestartsTheCall() {
        Fixture f;
        f.server.setAnswerHeartbeats(true);
        QVERIFY(f.connect()->isOk());
        QVERIFY(TestGateway::waitFor([&] { return f.statuses.contains(S::connected); }));
        f.server.setAnswerHeartbeats(false);
        // The server has only stopped answering and has not ended the call, so the second call can
        // come from the watchdog alone.
        QVERIFY(TestGateway::waitFor([&] { return f.server.liveCallsOpened() == 2; }, 3000));
        const auto opens = f.server.requestsTo("/communicator.CommunicatorLive/LiveData");
        // A restart within a running program is not a fresh start, hence 0 where the first call
        // sent 1.
        QCOMPARE(opens.at(1).header("is-app-new-started"), std::optional<std::string>("0"));
        // The restart waits for the new call's own first answer; with the
        // server silent it does not churn a new call at every tick.
        QTest::qWait(100);
        // 100 ms hold five watchdog ticks. A new call at each tick would bring the count from 2 to
        // about 7, well over the limit of 3.
        QVERIFY(f.server.liveCallsOpened() <= 3);
        f.server.setAnswerHeartbeats(true);
        // Without this, the connected status from before the silence would satisfy the wait at
        // once.
        f.statuses.clear();
        QVERIFY(TestGateway::waitFor([&] { return f.statuses.contains(S::connected); }, 3000));
    }

    // A call ended by the server is reported as offline, then connecting, then connected, and the
    // reconnect loop stops once the new call is up.
    void aServerEndingTheCallGetsAReconnect() {
        Fixture f;
        f.server.setAnswerHeartbeats(true);
        QVERIFY(f.connect()->isOk());
        QVERIFY(TestGateway::waitFor([&] { return f.statuses.contains(S::connected); }));
        f.statuses.clear();
        f.server.endLive();
        QVERIFY(TestGateway::waitFor([&] { return f.server.liveCallsOpened() == 2; }));
        QVERIFY(TestGateway::waitFor([&] { return f.statuses.contains(S::connected); }));
        const int offline = f.statuses.indexOf(S::offline);
        const int connecting = f.statuses.indexOf(S::connecting);
        // indexOf() gives -1 for a status that never came. Offline is checked against that
        // directly, and the other two must each exceed an index of at least 0, so a missing one
        // fails as well.
        QVERIFY(offline >= 0 && connecting > offline && f.statuses.indexOf(S::connected) > connecting);
        QVERIFY(!f.gateway->isReconnecting());
    }

    void aServerThatIsDownIsTriedFiveTimesByOneLoop() {
        Fixture f;
        // This failure stays in force for each call, unlike replyLiveOnce(), so all attempts of
        // the loop meet it.
        f.server.replyLive(Reply::failure(grpc::StatusCode::UNAVAILABLE, "down"));
        QVERIFY(!f.connect()->isOk());
        QVERIFY(f.gateway->isReconnecting());
        // A command meanwhile asks for a start too; still one loop.
        ProtoCommand c;
        c.set_action(communicator::WT_COMMAND_HOUR_DATA);
        // The command's own outcome does not matter here; it is sent for the start it causes while
        // the loop is already running.
        f.gateway->command(c, 1, &f.context, [](Result<ProtoCommand>) {});
        QVERIFY(TestGateway::waitFor([&] { return !f.gateway->isReconnecting(); }, 5000));
        // The first start, five attempts, and at most the command's own start.
        const int opened = f.server.liveCallsOpened();
        QVERIFY2(opened == 6 || opened == 7, qPrintable(QString::number(opened)));
        // More than seven reconnect steps of 40 ms, enough for a loop that had not really stopped
        // to open another call.
        QTest::qWait(300);
        QCOMPARE(f.server.liveCallsOpened(), opened); // then left alone
        QVERIFY(f.statuses.endsWith(S::offline));
    }

    void anExpiredTokenIsRefreshedOnceThenReconnected() {
        Fixture f;
        f.server.setAnswerHeartbeats(true);
        f.server.replyLiveOnce(Reply::failure(grpc::StatusCode::UNAUTHENTICATED, "expired"));
        // The start itself still reports the failure. The refresh and the reconnect go on behind
        // it and show only in the statuses.
        QVERIFY(!f.connect()->isOk());
        QVERIFY(TestGateway::waitFor([&] { return f.statuses.contains(S::connected); }));
        QCOMPARE(f.tokens.refreshes, 1);
        const auto opens = f.server.requestsTo("/communicator.CommunicatorLive/LiveData");
        // The first call went out with tok-1; the newest must use the token that the one refresh
        // brought.
        QCOMPARE(opens.back().header("authorization"), std::optional<std::string>("Bearer tok-2"));

        Fixture refused;
        refused.tokens.refreshSucceeds = false;
        // Here the refusal stays in force and the refresh fails too, so nothing could make a
        // further attempt succeed.
        refused.server.replyLive(Reply::failure(grpc::StatusCode::UNAUTHENTICATED, "expired"));
        QVERIFY(!refused.connect()->isOk());
        QTest::qWait(400);
        QCOMPARE(refused.server.liveCallsOpened(), 1); // no reconnect without a token
        QVERIFY(!refused.gateway->isReconnecting());
    }

    void pushesReachTheirModules() {
        Fixture f;
        f.server.setAnswerHeartbeats(true);
        QVERIFY(f.connect()->isOk());
        // 0 and 253 belong to none of the three modules and must leave no trace in their lists;
        // neither may the heartbeat that follows.
        for (int action : {151, 152, 253, 0, 250, 252, 450, 451})
            f.server.pushLive(push(action));
        f.server.pushLive(serverHeartbeat());
        f.worktime.failNext = false;
        // A stream keeps its order and 450 and 451 are the last actions pushed, so once both are
        // here the earlier ones have been dealt with.
        QVERIFY(TestGateway::waitFor([&] { return f.worktime.actions.size() == 2; }));
        QCOMPARE(f.documents.actions, QList<int>({151, 152}));
        QCOMPARE(f.events.actions, QList<int>({250, 252}));
        QCOMPARE(f.worktime.actions, QList<int>({450, 451}));
    }

    void aBadPushIsSkippedAndTheNextStillArrives() {
        Fixture f;
        // Two failures in a row: a message that is no usable command, then a sound 151 that its
        // module refuses. failNext works once, so had the first message reached the documents
        // module, it would have used up the flag and 151 would appear in the list.
        f.server.replyLive(Reply::raw({std::string("\x12\xff\xff", 3), push(151).SerializeAsString()}));
        f.documents.failNext = true;
        QVERIFY(f.connect()->isOk());
        f.server.pushLive(push(152));
        QVERIFY(TestGateway::waitFor([&] { return f.documents.actions.contains(152); }));
        // 151 failed in its module, 152 came through; the call stayed open.
        QCOMPARE(f.documents.actions, QList<int>({152}));
        QCOMPARE(f.server.liveCallsOpened(), 1);
        QVERIFY(f.gateway->isLiveActive());
    }

    void disposalSendsOneInactiveNoticeAndNothingAfter() {
        Fixture f;
        f.server.setAnswerHeartbeats(true);
        QVERIFY(f.connect()->isOk());
        QVERIFY(TestGateway::waitFor([&] { return f.statuses.contains(S::connected); }));
        // From here on the list must stay empty, as a disposed service reports no further status.
        f.statuses.clear();
        f.gateway->dispose();
        QVERIFY(TestGateway::waitFor([&] {
            const auto w = f.server.liveWrites();
            return !w.empty() &&
                   w.back().command.meta().system_action() == communicator::SYSTEM_ACTION_INACTIVE;
        }));
        // Counted once the notice has arrived, so any later heartbeat would show as a difference.
        const size_t written = f.server.liveWrites().size();
        int inactive = 0;
        for (const LiveWrite& w : f.server.liveWrites())
            inactive += w.command.meta().system_action() == communicator::SYSTEM_ACTION_INACTIVE;
        QCOMPARE(inactive, 1);
        // In a living service the end of the call leads to a reconnect. After dispose() it must
        // not, and 300 ms would also cover five heartbeat intervals.
        f.server.endLive();
        QTest::qWait(300);
        QCOMPARE(f.server.liveWrites().size(), written);
        QCOMPARE(f.server.liveCallsOpened(), 1);
        QVERIFY(f.statuses.isEmpty());
    }

    void realTimingsHeartbeatEveryThreeSeconds() {
        // Default-constructed timings are the real ones; -1 keeps the fixture's own server.
        Fixture f(-1, LiveStreamTimings{});
        f.server.setAnswerHeartbeats(true);
        QVERIFY(f.connect()->isOk());
        // The second heartbeat goes out three seconds after the first.
        QVERIFY(TestGateway::waitFor([&] { return f.statuses.count(S::connected) >= 2; }, 6000));
        // The second answer arrives just after three seconds and a third heartbeat is not due
        // before six, so exactly two have been written.
        QCOMPARE(int(f.server.liveWrites().size()), 2);
        QCOMPARE(f.server.liveCallsOpened(), 1);
    }
};

QTEST_MAIN(TestLiveStream)
#include "tst_live_stream.moc"

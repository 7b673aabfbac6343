#include <thread>

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTimeZone>
#include <QtTest>

#include "core/grpc/grpc_gateway_service.h"
#include "core/live/failed_load_retry.h"
#include "core/live/gateway_live_stream.h"
#include "core/live/global_event_dispatcher.h"
#include "core/scope/async_notifier.h"
#include "support/await_answer.h"
#include "support/log_recorder.h"
#include "support/scripted_token_source.h"
#include "support/test_gateway.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;
using namespace std::chrono_literals;

// Its own namespace: the tests of an area are compiled together.
namespace tst_live_stream {
using communicator::ProtoCommand;

namespace {

using Tokens = ScriptedTokenSource;
using S = GatewayConnectionStatus;

struct RecordingDispatcher : ModuleEventDispatcher {
    QList<int> actions;
    bool failNext = false;
    Status handle(communicator::ProtoAction action, const ProtoCommand&) override {
        if (std::exchange(failNext, false))
            return Status::fail("module failed");
        actions.append(action);
        return Status::ok({});
    }
};

// Fast timings with the proportions of the real ones.
LiveStreamTimings fast() {
    LiveStreamTimings t;
    t.heartbeatInterval = 60ms;
    t.watchdogInterval = 20ms;
    t.heartbeatTimeout = 140ms;
    t.startTimeout = 140ms;
    t.reconnectStep = 40ms;
    return t;
}

// Fast heartbeats and reconnects, but a watchdog and a start limit that
// never run out while a test looks: for tests about anything else, so that
// a loaded machine cannot make them see a timeout.
LiveStreamTimings patient() {
    LiveStreamTimings t = fast();
    t.heartbeatTimeout = 1h;
    t.startTimeout = 1h;
    return t;
}

const QString kStart = QStringLiteral("[GrpcGatewayService] Starte LiveStream");
const QString kGiveUp = QStringLiteral("[GrpcGatewayService] Reconnect aufgegeben nach %1 Versuchen.");
const QString kSilentStart =
    QStringLiteral("[GrpcGatewayService] Keine Antwort auf den LiveStream-Start nach ");

struct Fixture {
    // dataPause: the data connection's first pause after a failed attempt
    // to connect (gRPC's own when zero).
    explicit Fixture(LiveStreamTimings timings = fast(), std::optional<int> port = std::nullopt,
                     std::chrono::milliseconds dataPause = 0ms) {
        endpoint = GatewayEndpoint{"127.0.0.1", port.value_or(server.port()), true, true, "dev"};
        GatewayEndpoint dataEndpoint = endpoint;
        dataEndpoint.firstReconnectPause = dataPause;
        data = std::make_unique<GrpcDataClient>(tokens, dataEndpoint);
        live = std::make_unique<GrpcLiveClient>(tokens, endpoint);
        gateway = std::make_unique<GrpcGatewayService>(*data);
        stream = std::make_unique<GatewayLiveStream>(*live);
        stream->attachTo(*gateway);
        // As the program wires them.
        stream->setCompanionChannels({data->channel()});
        stream->setTimings(timings);
        stream->setMessageHandler(
            [this](communicator::ProtoAction a, const ProtoCommand& c) { dispatcher.handleMessage(a, c); });
        dispatcher.registerDispatcher(
            {communicator::DOC_COMMAND_DOCUMENT_FOLDER, communicator::DOC_COMMAND_PROPAGATE_FOLDER_RIGHT},
            [this] { return &documents; });
        dispatcher.registerDispatcher({communicator::EVT_COMMAND_APPOINTMENT, communicator::EVT_COMMAND_ROOM},
                                      [this] { return &events; });
        dispatcher.registerDispatcher(
            {communicator::WT_COMMAND_HOUR_DATA, communicator::WT_COMMAND_LIVE_TIMER},
            [this] { return &worktime; });
        QObject::connect(stream.get(), &GatewayLiveStream::statusChanged,
                         [this](GatewayConnectionStatus s) { statuses.append(s); });
    }

    std::optional<Status> connect(bool cold = true) {
        std::optional<Status> out;
        stream->startLiveStream(cold, &context, [&](Status s) { out = s; });
        TestGateway::waitFor([&] { return out.has_value(); });
        return out;
    }

    void command() {
        ProtoCommand c;
        c.set_action(communicator::WT_COMMAND_HOUR_DATA);
        bool answered = false;
        gateway->command(c, 1, &context, [&](GatewayOutcome<ProtoCommand>) { answered = true; });
        QVERIFY(TestGateway::waitFor([&] { return answered; }));
    }

    // A data query's outcome.
    GatewayOutcome<communicator::ProtoQuery> query() {
        communicator::ProtoQuery q;
        q.set_action(communicator::WT_QUERY_OVTIME_CFG);
        return awaitOne<GatewayOutcome<communicator::ProtoQuery>>(
            [&](Callback<GatewayOutcome<communicator::ProtoQuery>> done) {
                gateway->query(q, 1, &context, std::move(done));
            });
    }

    // A load of the signed-in life: one data query.
    std::unique_ptr<AsyncNotifier<int>> configLoad() {
        return std::make_unique<AsyncNotifier<int>>([this](QObject* context, Callback<Result<int>> done) {
            communicator::ProtoQuery q;
            q.set_action(communicator::WT_QUERY_OVTIME_CFG);
            gateway->query(q, 1, context, [done](GatewayOutcome<communicator::ProtoQuery> o) {
                // The server's own refusal has no cause; a failed call has one.
                done(o.isOk()        ? Result<int>::ok(1)
                     : o.isFailure() ? Result<int>::fail(o.failure())
                                     : Result<int>::fail(o.errorMessage()));
            });
        });
    }

    int logged(LogLevel level, const QString& message) const { return log.count(level, message); }
    int loggedStarting(const QString& prefix) const {
        return int(std::count_if(log.entries.begin(), log.entries.end(),
                                 [&](const DebugLogEntry& e) { return e.message.startsWith(prefix); }));
    }

    LogRecorder log;
    TestGateway server;
    Tokens tokens;
    GatewayEndpoint endpoint;
    std::unique_ptr<GrpcDataClient> data;
    std::unique_ptr<GrpcLiveClient> live;
    GlobalEventDispatcher dispatcher;
    RecordingDispatcher documents, events, worktime;
    std::unique_ptr<GrpcGatewayService> gateway;
    std::unique_ptr<GatewayLiveStream> stream;
    QList<GatewayConnectionStatus> statuses;
    QObject context;
};

ProtoCommand push(int action) {
    ProtoCommand c;
    c.set_action(communicator::ProtoAction(action));
    c.mutable_meta()->set_tenant_id(4);
    return c;
}

ProtoCommand serverHeartbeat() {
    ProtoCommand c;
    c.mutable_meta()->set_system_action(communicator::SYSTEM_ACTION_HEARTBEAT);
    return c;
}

int clientHeartbeats(const TestGateway& server) {
    int n = 0;
    for (const LiveWrite& w : server.liveWrites())
        n += w.command.meta().system_action() == communicator::SYSTEM_ACTION_HEARTBEAT;
    return n;
}

std::vector<int> liveCallIds(const TestGateway& server) {
    std::vector<int> ids;
    for (const RecordedRequest& r : server.requestsTo("/communicator.CommunicatorLive/LiveData"))
        ids.push_back(r.callId);
    return ids;
}

// A load of the signed-in life, made by each test.
const Provider<AsyncNotifier<int>> kLoad{QStringLiteral("testLoad"),
                                         [](AppScope&) { return std::unique_ptr<AsyncNotifier<int>>(); }};

// A free port below the system's ephemeral range, so that while the server
// is away no other test's listen on port 0, nor an outgoing connection,
// takes it before the server comes back.
quint16 freePort() {
    for (int attempt = 0; attempt < 200; ++attempt) {
        const auto port = quint16(20000 + QRandomGenerator::global()->bounded(12000));
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, port))
            return port;
    }
    return 0;
}

} // namespace

class TestLiveStream : public QObject {
    Q_OBJECT

private slots:
    void connectsAndSendsExactHeartbeats() {
        Fixture f(patient());
        f.server.setAnswerHeartbeats(true);
        QVERIFY(f.connect()->isOk());
        QVERIFY(f.stream->isLiveActive());
        QVERIFY(TestGateway::waitFor([&] { return f.statuses.count(S::connected) >= 2; }));
        QCOMPARE(f.statuses.first(), S::connecting);

        const RecordedRequest open = f.server.requestsTo("/communicator.CommunicatorLive/LiveData").at(0);
        QCOMPARE(open.header("is-app-new-started"), std::optional<std::string>("1"));
        QCOMPARE(open.header("authorization"), std::optional<std::string>("Bearer tok-1"));
        QCOMPARE(open.header("x-release-id"), std::optional<std::string>("102"));
        QCOMPARE(open.header("x-track"), std::optional<std::string>("dev"));
        QVERIFY(!open.header("tenant-id"));
        QVERIFY(!open.header("correlation-id"));
        QVERIFY(!open.deadline);

        const ProtoCommand hb = f.server.liveWrites().at(0).command;
        QVERIFY(!hb.has_data() && !hb.has_action() && !hb.has_operation() && !hb.has_error());
        QCOMPARE(hb.meta().system_action(), communicator::SYSTEM_ACTION_HEARTBEAT);
        QVERIFY(!hb.meta().has_tenant_id() && !hb.meta().has_message_id());
        QCOMPARE(int(hb.meta().fields_size()), 1);
        const QString stamp = QString::fromStdString(hb.meta().fields().at("timestamp"));
        QVERIFY2(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(\\d{3})?Z$")
                     .match(stamp)
                     .hasMatch(),
                 qPrintable(stamp));
    }

    void systemMessageTimestampFormat() {
        const AppInstant at = AppInstant::fromMicrosecondsSinceEpoch(1772356502417000LL);
        QCOMPARE(GatewayLiveStream::systemMessage(communicator::SYSTEM_ACTION_HEARTBEAT, at)
                     .meta()
                     .fields()
                     .at("timestamp"),
                 std::string("2026-03-01T09:15:02.417Z"));
        const AppInstant micro = AppInstant::fromMicrosecondsSinceEpoch(1772356502417021LL);
        QCOMPARE(GatewayLiveStream::systemMessage(communicator::SYSTEM_ACTION_INACTIVE, micro)
                     .meta()
                     .fields()
                     .at("timestamp"),
                 std::string("2026-03-01T09:15:02.417021Z"));
    }

    void aServerWithoutHeartbeatsLeavesTheWatchdogIdle() {
        LiveStreamTimings t = fast();
        t.startTimeout = 1h;
        Fixture f(t);
        f.server.replyLive(Reply::answer(push(0))); // something, but never a heartbeat
        QVERIFY(f.connect()->isOk());
        // The client's own heartbeats measure out several timeouts.
        QVERIFY(TestGateway::waitFor([&] { return clientHeartbeats(f.server) >= 6; }));
        QCOMPARE(f.server.liveCallsOpened(), 1);
        QVERIFY(f.stream->isLiveActive());
        QVERIFY(!f.statuses.contains(S::connected));
    }

    void silenceBeyondTheLimitRestartsTheCall() {
        LiveStreamTimings t = fast();
        t.heartbeatTimeout = 600ms; // ten heartbeats: no gap on a busy machine is that long
        t.startTimeout = 1h;
        Fixture f(t);
        f.server.setAnswerHeartbeats(true);
        QVERIFY(f.connect()->isOk());
        QVERIFY(TestGateway::waitFor([&] { return f.statuses.contains(S::connected); }));
        f.server.setAnswerHeartbeats(false);
        QVERIFY(TestGateway::waitFor([&] { return f.server.liveCallsOpened() == 2; }, 3000));
        const auto opens = f.server.requestsTo("/communicator.CommunicatorLive/LiveData");
        QCOMPARE(opens.at(1).header("is-app-new-started"), std::optional<std::string>("0"));
        QVERIFY(f.server.waitForCancelled(opens.at(0).callId)); // the silent call was let go
        QVERIFY(f.loggedStarting(QStringLiteral("[GrpcGatewayService] Heartbeat Timeout: ")) >= 1);
        QVERIFY(f.stream->isLiveStarting()); // the new call waits for its first answer
        f.server.setAnswerHeartbeats(true);
        f.statuses.clear();
        QVERIFY(TestGateway::waitFor([&] { return f.statuses.contains(S::connected); }, 3000));
    }

    // A restarted call that is accepted but never answered is cancelled
    // after the limit, and the reconnect loop goes on with its waits and
    // its give-up; the status changes once per attempt and the silence is
    // reported once.
    void aSilentStartIsCancelledAndTheLoopGoesOn() {
        LiveStreamTimings t = fast();
        t.reconnectAttempts = 3;
        Fixture f(t);
        const std::optional<Status> started = f.connect();
        QVERIFY(started && !started->isOk());
        QVERIFY(TestGateway::waitFor([&] { return f.logged(LogLevel::error, kGiveUp.arg(3)) == 1; }));
        QVERIFY(f.stream->hasGivenUp());
        // Past the give-up it keeps trying, quietly.
        QVERIFY(TestGateway::waitFor([&] { return f.server.liveCallsOpened() >= 6; }));

        // Each call was the client's to end, the newest may still wait.
        const std::vector<int> ids = liveCallIds(f.server);
        for (size_t i = 0; i + 1 < ids.size(); ++i)
            QVERIFY2(f.server.waitForCancelled(ids[i]), qPrintable(QString::number(ids[i])));
        QCOMPARE(f.loggedStarting(kSilentStart), 1);
        QCOMPARE(f.logged(LogLevel::error, QStringLiteral("[GrpcGatewayService] Reconnect fehlgeschlagen")),
                 3);
        QCOMPARE(f.logged(LogLevel::error, kGiveUp.arg(3)), 1);
        QList<S> perAttempt;
        for (int i = 0; i < 1 + 3; ++i)
            perAttempt << S::connecting << S::offline;
        QCOMPARE(f.statuses, perAttempt);
    }

    // After the give-up the loop keeps trying at its last wait, quietly;
    // a server that comes back is reached by the first attempt after its
    // return (with gRPC's own pause between connection attempts long grown
    // by then), and the status goes back to connected.
    void aServerBackAfterTheGiveUpIsReachedAtTheNextAttempt() {
        const int port = freePort();
        LiveStreamTimings t = fast();
        t.reconnectAttempts = 3;
        t.startTimeout = 400ms; // room for the first answer once the server is back
        Fixture f(t, port);
        QVERIFY(!f.connect()->isOk());
        QVERIFY(TestGateway::waitFor([&] { return f.logged(LogLevel::error, kGiveUp.arg(3)) == 1; }));
        // A long outage: several quiet attempts fail.
        const int atGiveUp = f.logged(LogLevel::info, kStart);
        QVERIFY(TestGateway::waitFor([&] { return f.logged(LogLevel::info, kStart) >= atGiveUp + 4; }));
        QCOMPARE(f.statuses.last(), S::offline);
        QCOMPARE(f.statuses.count(S::connecting), 1 + 3);

        TestGateway back(port);
        back.setAnswerHeartbeats(true);
        const int startsBefore = f.logged(LogLevel::info, kStart);
        QVERIFY(TestGateway::waitFor([&] { return f.statuses.last() == S::connected; }));
        QVERIFY(f.logged(LogLevel::info, kStart) - startsBefore <= 1);
        QCOMPARE(back.liveCallsOpened(), 1);
        QVERIFY(!f.stream->isReconnecting());
        QCOMPARE(f.logged(LogLevel::info, QStringLiteral("[GrpcGatewayService] Reconnect erfolgreich.")), 1);
    }

    // After an outage the data connection has grown a long pause between
    // its attempts to connect; when the live call is back it tries at once
    // too, and the status says connected only once data calls go through.
    void dataCallsGoThroughOnceTheStatusSaysConnected() {
        const int port = freePort();
        LiveStreamTimings t = patient();
        t.startTimeout = 2s;
        auto server = std::make_unique<TestGateway>(port);
        server->setAnswerHeartbeats(true);
        Fixture f(t, port, 60s);
        QVERIFY(f.connect()->isOk());
        QVERIFY(TestGateway::waitFor([&] { return f.statuses.contains(S::connected); }));
        QVERIFY(f.query().isOk());

        server.reset(); // the outage
        QVERIFY(TestGateway::waitFor([&] { return f.statuses.last() == S::offline; }));
        QVERIFY(f.query().isFailure());
        QVERIFY(TestGateway::waitFor([&] { return f.data->channel()->isFailing(); }));

        server = std::make_unique<TestGateway>(port);
        server->setAnswerHeartbeats(true);
        int returned = 0;
        QObject::connect(f.stream.get(), &GatewayLiveStream::connectionReturned, &f.context,
                         [&] { ++returned; });
        // Whether data calls would fail at once when it says connected.
        std::optional<bool> failingWhenConnected;
        QObject::connect(f.stream.get(), &GatewayLiveStream::statusChanged, &f.context, [&](S s) {
            if (s == S::connected && !failingWhenConnected)
                failingWhenConnected = f.data->channel()->isFailing();
        });
        QVERIFY(TestGateway::waitFor([&] { return failingWhenConnected.has_value(); }, 15000));
        QVERIFY(!*failingWhenConnected);
        QVERIFY(f.query().isOk());
        QCOMPARE(returned, 1);
    }

    // A load that failed while the server was out of reach runs again when
    // the connection returns; without a transport failure since the last
    // run nothing runs again.
    void aLoadThatFailedDuringTheOutageRunsAgainWhenTheConnectionReturns() {
        const int port = freePort();
        LiveStreamTimings t = patient();
        t.startTimeout = 2s;
        auto server = std::make_unique<TestGateway>(port);
        server->setAnswerHeartbeats(true);
        Fixture f(t, port);
        AppScope scope;
        FailedLoadRetry retry(scope, *f.gateway);
        QObject::connect(f.stream.get(), &GatewayLiveStream::connectionReturned, &f.context,
                         [&] { retry.retry(momentNow()); });
        scope.overrideWith(kLoad, [&f](AppScope&) { return f.configLoad(); });
        QVERIFY(f.connect()->isOk());
        QVERIFY(TestGateway::waitFor([&] { return f.statuses.contains(S::connected); }));

        server.reset();
        AsyncNotifier<int>& load = scope.read(kLoad);
        QVERIFY(TestGateway::waitFor([&] { return load.state().hasError(); }));
        QCOMPARE(load.runs(), 1);

        server = std::make_unique<TestGateway>(port);
        server->setAnswerHeartbeats(true);
        QVERIFY(TestGateway::waitFor([&] { return load.state().hasValue(); }, 15000));
        QCOMPARE(load.runs(), 2);

        // A failure the server answered is no reason to run again.
        server->reply(communicator::WT_QUERY_OVTIME_CFG,
                      Reply::errorEnvelope(communicator::DATA_NOT_FOUND, "nothing"));
        load.refresh();
        QVERIFY(TestGateway::waitFor([&] { return load.state().hasError(); }));
        retry.retry(momentNow());
        QTest::qWait(0);
        QCoreApplication::processEvents();
        QCOMPARE(load.runs(), 3);
    }

    // A load that found the server out of reach while the live stream stays
    // connected has no return of the connection to wait for: it runs again
    // by itself after a short pause, and again after a longer one.
    void aLoadThatFailedWhileConnectedRunsAgainAfterAPause() {
        Fixture f(patient());
        f.server.setAnswerHeartbeats(true);
        AppScope scope;
        FailedLoadRetry retry(scope, *f.gateway);
        retry.setPauses(100ms, 1s);
        retry.followConnection(*f.stream);
        scope.overrideWith(kLoad, [&f](AppScope&) { return f.configLoad(); });
        QVERIFY(f.connect()->isOk());
        QVERIFY(TestGateway::waitFor([&] { return f.statuses.contains(S::connected); }));
        // Two runs find the server out of reach, each with the call's own
        // repeat; the third is answered.
        for (int i = 0; i < 4; ++i)
            f.server.replyOnce(communicator::WT_QUERY_OVTIME_CFG,
                               Reply::failure(grpc::StatusCode::UNAVAILABLE, "Connection refused"));
        AsyncNotifier<int>& load = scope.read(kLoad);
        QVERIFY(TestGateway::waitFor([&] { return load.state().hasValue(); }, 15000));
        QCOMPARE(load.runs(), 3);
        QCOMPARE(f.statuses.last(), S::connected);
    }

    // Heartbeats go out once the call is up: a reconnect that waits for the
    // server to come back does not hand it a pile of old ones.
    void aCallThatWaitsForTheServerSendsNoPileOfHeartbeats() {
        const int port = freePort();
        LiveStreamTimings t = patient();
        t.startTimeout = 3s;
        t.reconnectAttempts = 1;
        Fixture f(t, port);
        QVERIFY(!f.connect()->isOk());
        // A reconnect attempt waits for the server.
        QVERIFY(
            TestGateway::waitFor([&] { return f.stream->isReconnecting() && f.stream->isLiveStarting(); }));
        QTest::qWait(int(t.heartbeatInterval.count()) * 6);
        TestGateway back(port);
        back.setAnswerHeartbeats(true);
        QVERIFY(TestGateway::waitFor([&] { return f.statuses.contains(S::connected); }, 10000));
        QVERIFY(back.waitForLiveWrites(4));

        const RecordedRequest open = back.requestsTo("/communicator.CommunicatorLive/LiveData").at(0);
        const qint64 openedAt =
            std::chrono::duration_cast<std::chrono::milliseconds>(open.receivedAt.time_since_epoch()).count();
        int old = 0;
        for (const LiveWrite& w : back.liveWrites()) {
            if (w.callId != open.callId)
                continue;
            QDateTime stamp = QDateTime::fromString(
                QString::fromStdString(w.command.meta().fields().at("timestamp")).left(23),
                QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
            stamp.setTimeZone(QTimeZone::utc());
            // Written more than an interval before the call reached the server.
            old += stamp.toMSecsSinceEpoch() < openedAt - t.heartbeatInterval.count();
        }
        QVERIFY2(old <= 1, qPrintable(QString::number(old)));
    }

    // A reconnect's call waits for the server; its first heartbeat carries
    // the time it leaves once the server is back, not the time the call was
    // opened during the outage.
    void theFirstHeartbeatAfterAnOutageIsStampedWhenItLeaves_data() {
        QTest::addColumn<int>("outageSeconds");
        QTest::newRow("30 s") << 30;
        QTest::newRow("60 s") << 60;
    }
    void theFirstHeartbeatAfterAnOutageIsStampedWhenItLeaves() {
        QFETCH(int, outageSeconds);
        ManualClock clock(AppInstant::fromMSecsSinceEpoch(1'772'356'502'417));
        ScopedAppClock appClock(clock);
        const int port = freePort();
        LiveStreamTimings t = patient();
        t.reconnectAttempts = 1;
        Fixture f(t, port);
        QVERIFY(!f.connect()->isOk());
        // A reconnect attempt has opened its call, which waits for the server.
        QVERIFY(TestGateway::waitFor([&] {
            return f.stream->isReconnecting() && f.stream->isLiveStarting() &&
                   f.stream->calls()->inFlight() > 0;
        }));
        clock.advance(std::chrono::seconds(outageSeconds));
        TestGateway back(port);
        back.setAnswerHeartbeats(true);
        QVERIFY(TestGateway::waitFor([&] { return f.statuses.contains(S::connected); }, 15000));

        const QString sent = QString::fromStdString(
            GatewayLiveStream::systemMessage(communicator::SYSTEM_ACTION_HEARTBEAT, clock.now())
                .meta()
                .fields()
                .at("timestamp"));
        const LiveWrite first = back.liveWrites().at(0);
        QCOMPARE(first.command.meta().system_action(), communicator::SYSTEM_ACTION_HEARTBEAT);
        QCOMPARE(QString::fromStdString(first.command.meta().fields().at("timestamp")), sent);
    }

    void aServerEndingTheCallGetsAReconnect() {
        Fixture f(patient());
        f.server.setAnswerHeartbeats(true);
        QVERIFY(f.connect()->isOk());
        QVERIFY(TestGateway::waitFor([&] { return f.statuses.contains(S::connected); }));
        const int before = f.statuses.size();
        f.server.endLive();
        QVERIFY(TestGateway::waitFor([&] { return f.server.liveCallsOpened() == 2; }));
        // Heartbeats answered before the end may still say connected; from
        // the end on the order is offline, connecting, connected.
        QVERIFY(TestGateway::waitFor([&] {
            const QList<S> after = f.statuses.mid(before);
            const int offline = after.indexOf(S::offline);
            return offline >= 0 && after.indexOf(S::connected, offline) > offline;
        }));
        const QList<S> after = f.statuses.mid(before);
        const int offline = after.indexOf(S::offline);
        QCOMPARE(after.at(offline + 1), S::connecting);
        QCOMPARE(after.at(offline + 2), S::connected);
        QVERIFY(!f.stream->isReconnecting());
    }

    void aServerThatRefusesIsTriedByOneLoop() {
        Fixture f(patient());
        f.server.replyLive(Reply::failure(grpc::StatusCode::UNAVAILABLE, "down"));
        QVERIFY(!f.connect()->isOk());
        QVERIFY(f.stream->isReconnecting());
        // A command meanwhile asks for a start too; still one loop.
        f.command();
        QVERIFY(TestGateway::waitFor([&] { return f.logged(LogLevel::error, kGiveUp.arg(5)) == 1; }, 5000));
        // The first start, five attempts, and at most the command's own start.
        const int opened = f.server.liveCallsOpened();
        QVERIFY2(opened == 6 || opened == 7, qPrintable(QString::number(opened)));
        QVERIFY(f.statuses.endsWith(S::offline));
        const QList<S> atGiveUp = f.statuses;
        QVERIFY(f.server.waitForLiveCalls(0));
        QVERIFY(TestGateway::waitFor([&] { return f.server.liveCallsOpened() >= opened + 2; }));
        QCOMPARE(f.statuses, atGiveUp); // quiet attempts leave the status alone

        f.server.clearReplies();
        f.server.setAnswerHeartbeats(true);
        QVERIFY(TestGateway::waitFor([&] { return f.statuses.last() == S::connected; }));
        QVERIFY(!f.stream->isReconnecting());
        QCOMPARE(f.logged(LogLevel::error, kGiveUp.arg(5)), 1);
    }

    void anExpiredTokenIsRefreshedOnceThenReconnected() {
        Fixture f(patient());
        f.server.setAnswerHeartbeats(true);
        f.server.replyLiveOnce(Reply::failure(grpc::StatusCode::UNAUTHENTICATED, "expired"));
        QVERIFY(!f.connect()->isOk());
        QVERIFY(TestGateway::waitFor([&] { return f.statuses.contains(S::connected); }));
        QCOMPARE(f.tokens.refreshes, 1);
        const auto opens = f.server.requestsTo("/communicator.CommunicatorLive/LiveData");
        QCOMPARE(opens.back().header("authorization"), std::optional<std::string>("Bearer tok-2"));

        Fixture refused(patient());
        refused.tokens.refreshSucceeds = false;
        refused.server.replyLive(Reply::failure(grpc::StatusCode::UNAUTHENTICATED, "expired"));
        QVERIFY(!refused.connect()->isOk());
        QVERIFY(TestGateway::waitFor([&] {
            return refused.logged(LogLevel::error,
                                  QStringLiteral("[GrpcGatewayService] Token-Refresh fehlgeschlagen.")) == 1;
        }));
        QCOMPARE(refused.server.liveCallsOpened(), 1); // no reconnect without a token
        QVERIFY(!refused.stream->isReconnecting());
    }

    // A command while the stream is down starts it and goes out at once; a
    // second command while that start runs starts nothing more.
    void aCommandRestartsAStreamThatIsDown() {
        Fixture f(patient());
        f.command();
        QVERIFY(f.server.waitForLiveCalls(1));
        QVERIFY(f.stream->isLiveStarting()); // the server has not answered yet
        f.command();
        QCOMPARE(f.server.liveCallsOpened(), 1);
        QCOMPARE(int(f.server.requestsTo("/communicator.CommunicatorWorkTime/Command").size()), 2);
        QCOMPARE(
            f.server.requestsTo("/communicator.CommunicatorLive/LiveData").at(0).header("is-app-new-started"),
            std::optional<std::string>("0"));
    }

    void pushesReachTheirModules() {
        Fixture f(patient());
        f.server.setAnswerHeartbeats(true);
        QVERIFY(f.connect()->isOk());
        for (int action : {151, 152, 253, 0, 250, 252, 450, 451})
            f.server.pushLive(push(action));
        f.server.pushLive(serverHeartbeat());
        QVERIFY(TestGateway::waitFor([&] { return f.worktime.actions.size() == 2; }));
        QCOMPARE(f.documents.actions, QList<int>({151, 152}));
        QCOMPARE(f.events.actions, QList<int>({250, 252}));
        QCOMPARE(f.worktime.actions, QList<int>({450, 451}));
    }

    void aBadPushIsSkippedAndTheNextStillArrives() {
        Fixture f(patient());
        f.server.replyLive(Reply::raw({std::string("\x12\xff\xff", 3), push(151).SerializeAsString()}));
        f.documents.failNext = true;
        QVERIFY(f.connect()->isOk());
        f.server.pushLive(push(152));
        QVERIFY(TestGateway::waitFor([&] { return f.documents.actions.contains(152); }));
        // 151 failed in its module, 152 came through; the call stayed open.
        QCOMPARE(f.documents.actions, QList<int>({152}));
        QCOMPARE(f.server.liveCallsOpened(), 1);
        QVERIFY(f.stream->isLiveActive());
    }

    // Every start's callback runs later than the call returns, exactly once.
    void aStartAnswersLaterAndOnce_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("the live client cannot be made") << "no client" << false;
        QTest::newRow("no token for the call") << "no token" << false;
        QTest::newRow("disposed while the start waits for its answer") << "disposed while waiting" << false;
        QTest::newRow("disposed before") << "disposed before" << false;
        QTest::newRow("another start runs") << "starting" << true;
        QTest::newRow("the stream runs") << "active" << true;
    }
    void aStartAnswersLaterAndOnce() {
        QFETCH(QString, situation);
        QFETCH(bool, succeeds);
        Fixture f(patient());
        if (situation == "no client") {
            // Plain text towards another machine is refused when the channel is made.
            f.stream.reset();
            f.live = std::make_unique<GrpcLiveClient>(
                f.tokens, GatewayEndpoint{"gateway.example.org", 5003, true, true, "dev"});
            f.stream = std::make_unique<GatewayLiveStream>(*f.live);
        }
        if (situation == "no token")
            f.tokens.tokenAvailable = false;
        if (situation == "disposed before")
            f.stream->dispose();
        if (situation == "starting") {
            f.stream->startLiveStream(true, &f.context, [](Status) {});
            QVERIFY(f.server.waitForLiveCalls(1)); // open, and the server stays silent
        }
        if (situation == "active") {
            f.server.setAnswerHeartbeats(true);
            QVERIFY(f.connect()->isOk());
        }

        QList<Status> outcomes;
        f.stream->startLiveStream(false, &f.context, [&](Status s) { outcomes.append(s); });
        QCOMPARE(outcomes.size(), 0);
        if (situation == "disposed while waiting") {
            QVERIFY(f.server.waitForLiveCalls(1)); // open, and the server stays silent
            f.stream->dispose();
            QCOMPARE(outcomes.size(), 0);
        }
        QVERIFY(TestGateway::waitFor([&] { return outcomes.size() == 1; }));
        if (situation == "disposed while waiting")
            QVERIFY(TestGateway::settle([&] { return f.stream->calls()->inFlight(); }));
        QCoreApplication::processEvents();
        QCOMPARE(outcomes.size(), 1);
        QCOMPARE(outcomes.at(0).isOk(), succeeds);
    }

    void disposalSendsOneInactiveNoticeAndNothingAfter() {
        Fixture f(patient());
        f.server.setAnswerHeartbeats(true);
        QVERIFY(f.connect()->isOk());
        QVERIFY(TestGateway::waitFor([&] { return f.statuses.contains(S::connected); }));
        f.statuses.clear();
        f.stream->dispose();
        // The notice is the call's last message; the call then ends.
        QVERIFY(f.server.waitForLiveCalls(0));
        QVERIFY(TestGateway::settle([&] { return f.stream->calls()->inFlight(); }));
        const auto writes = f.server.liveWrites();
        QVERIFY(!writes.empty());
        QCOMPARE(writes.back().command.meta().system_action(), communicator::SYSTEM_ACTION_INACTIVE);
        int inactive = 0;
        for (const LiveWrite& w : writes)
            inactive += w.command.meta().system_action() == communicator::SYSTEM_ACTION_INACTIVE;
        QCOMPARE(inactive, 1);
        QCOMPARE(f.server.liveCallsOpened(), 1);
        QVERIFY(f.statuses.isEmpty());
        QVERIFY(f.server.cancelledCalls().empty()); // ended, not cut off
    }

    // A view's first build may hold the UI thread for a second; the
    // server must still hear the client's heartbeats meanwhile.
    void heartbeatsGoOnWhileTheUiThreadIsBusy() {
        Fixture f(patient());
        f.server.setAnswerHeartbeats(true);
        QVERIFY(f.connect()->isOk());
        QVERIFY(TestGateway::waitFor([&] { return clientHeartbeats(f.server) >= 2; }));
        // Busy without running an event: nothing queued to the UI thread runs.
        const int before = clientHeartbeats(f.server);
        QElapsedTimer busy;
        busy.start();
        while (clientHeartbeats(f.server) < before + 3 && busy.elapsed() < 10000)
            std::this_thread::sleep_for(5ms);
        QVERIFY2(clientHeartbeats(f.server) >= before + 3,
                 qPrintable(QStringLiteral("%1 heartbeats while the UI thread was busy")
                                .arg(clientHeartbeats(f.server) - before)));
    }

    void realTimingsHeartbeatEveryThreeSeconds() {
        Fixture f(LiveStreamTimings{});
        f.server.setAnswerHeartbeats(true);
        QVERIFY(f.connect()->isOk());
        // The second heartbeat goes out three seconds after the first.
        QVERIFY(TestGateway::waitFor([&] { return f.statuses.count(S::connected) >= 2; }, 6000));
        QCOMPARE(int(f.server.liveWrites().size()), 2);
        QCOMPARE(f.server.liveCallsOpened(), 1);
    }
};

ORV_TEST_MAIN(TestLiveStream)

} // namespace tst_live_stream

#include "tst_live_stream.moc"

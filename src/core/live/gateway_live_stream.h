#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QTimer>

#include "communicator.pb.h"
#include "core/grpc/grpc_calls.h"
#include "core/live/gateway_connection_status.h"
#include "core/live/grpc_live_client.h"
#include "core/live/live_call.h"
#include "core/time/app_instant.h"
#include "core/utils/callback.h"
#include "core/utils/result.h"

namespace orv {

class GrpcGatewayService;

// The live stream's timings; tests shorten them.
struct LiveStreamTimings {
    std::chrono::milliseconds heartbeatInterval{3000};
    std::chrono::milliseconds watchdogInterval{1000};
    // The silence allowed after the last heartbeat.
    std::chrono::milliseconds heartbeatTimeout{7000};
    // The silence allowed to a new call until its first envelope, counted
    // from the call's start.
    std::chrono::milliseconds startTimeout{7000};
    // Reconnect attempt n waits n times this; after the last attempt the
    // loop keeps trying at the last attempt's wait.
    std::chrono::milliseconds reconnectStep{2000};
    int reconnectAttempts = 5;
    // How long the call may take to end after the inactive notice before it
    // is cancelled. Nobody waits for it.
    std::chrono::milliseconds closeGrace{2000};
    // How often the other connections are looked at while the live call is
    // back and one of them is not yet.
    std::chrono::milliseconds companionCheck{100};
    // How often a new call's connection is looked at until it is up.
    std::chrono::milliseconds connectionCheck{20};
};

// The long-lived bidirectional call on the live service: heartbeats out
// and in, a watchdog that restarts a silent call, a reconnect loop for a
// call that fails or ends, and the hand-over of pushed changes.
//
// A start succeeds at the first envelope the server sends on the new call
// and fails when the call ends first, or stays silent for the start timeout
// (the call is then cancelled). A failed start begins the reconnect loop:
// waits of 1..n reconnect steps, then the give-up (logged, the status stays
// offline), then quiet attempts at the last wait until a call answers. The
// loop's attempts wait for the connection (within the start timeout) and
// do not sit out gRPC's own growing pause between connection attempts, so
// a server that is back is reached by the next attempt.
class GatewayLiveStream : public QObject {
    Q_OBJECT

public:
    explicit GatewayLiveStream(GrpcLiveClient& liveClient, QObject* parent = nullptr);
    // Disposes.
    ~GatewayLiveStream() override;

    // Creates the live client's channel unless it exists.
    Status initialize();
    // From now on, a command of gateway starts the stream when it is down.
    void attachTo(GrpcGatewayService& gateway);

    // done runs later, exactly once while context lives: ok when the call
    // answered, or at once when the stream is active or starting already;
    // the failure when the start failed or the stream was disposed first.
    void startLiveStream(bool isAppColdStart, QObject* context, Callback<Status> done);
    // Writes on the live call; dropped (and logged) while it is not open.
    void send(const communicator::ProtoCommand& command);
    // Sends the inactive notice as the call's last message and silences the
    // stream for good, without waiting for the network: the call ends on
    // its own later. Runs at destruction too.
    void dispose();

    // Receives every pushed envelope that is not a heartbeat.
    using MessageHandler = std::function<void(communicator::ProtoAction, const communicator::ProtoCommand&)>;
    void setMessageHandler(MessageHandler handler) { m_messageHandler = std::move(handler); }
    void setTimings(const LiveStreamTimings& timings) { m_timings = timings; }
    // The program's other connections to the gateway (data calls, log
    // upload). gRPC lets a connection that failed wait longer and longer
    // before it tries again; they are told to try at once whenever the live
    // call tries, and the status says connected only while none of them
    // still fails at once.
    void setCompanionChannels(std::vector<std::weak_ptr<GatewayChannel>> channels) {
        m_companions = std::move(channels);
    }

    bool isLiveActive() const { return m_liveActive; }
    bool isLiveStarting() const { return m_liveStarting; }
    // True from a failed start until a call answers, the give-up included.
    bool isReconnecting() const { return m_reconnecting; }
    bool hasGivenUp() const { return m_givenUp; }
    bool isDisposed() const { return m_disposed; }
    // The live calls, also after the stream is gone (tests, diagnostics).
    std::shared_ptr<const CallTracker> calls() const { return m_tracker; }

    // A system message of the client: only meta, with the action and the
    // sending instant as "timestamp".
    static communicator::ProtoCommand systemMessage(communicator::ProtoSystemAction action, AppInstant now);

signals:
    void statusChanged(orv::GatewayConnectionStatus status);
    void heartbeatReceived();
    // The status says connected after it said anything else: loads that
    // failed meanwhile may run again.
    void connectionReturned();

private:
    // plain: a caller's start; loop: one of the reconnect loop's attempts;
    // quiet: an attempt after the give-up, which leaves status and error
    // log alone.
    enum class StartKind { plain, loop, quiet };

    void restartIfDown();
    void beginStart(bool isAppColdStart, StartKind kind);
    void openLiveCall(const CallOptions& options);
    void onLiveEnvelope(quint64 generation, communicator::ProtoCommand envelope);
    void onFirstAnswer();
    void onLiveDone(quint64 generation, const grpc::Status& status);
    void onStartSilent();
    void failStart(const Failure& failure, const std::optional<grpc::Status>& callEnd);
    void afterLiveFailure(const grpc::Status& status, bool fromLoop);
    void deliverStartOutcome(const Status& outcome);
    void dropCall();
    void onCallUp(quint64 generation);
    void sendFirstHeartbeatWhenConnected();
    void sendHeartbeat();
    void confirmConnected();
    void companionTick();
    bool companionsFailing() const;
    void reconnectCompanions();
    void watchdogTick();
    void beginReconnectLoop();
    void scheduleReconnectAttempt();
    void reconnectAttempt();
    void stopReconnectLoop();
    void warnSilence(const QString& message);
    void emitStatus(GatewayConnectionStatus status);

    GrpcLiveClient& m_liveClient;
    std::shared_ptr<CallTracker> m_tracker = std::make_shared<CallTracker>();
    LiveStreamTimings m_timings;
    MessageHandler m_messageHandler;
    std::shared_ptr<LiveCall::Handle> m_liveCall;
    quint64 m_generation = 0;  // of the current call
    quint64 m_startSerial = 0; // of the current start
    StartKind m_startKind = StartKind::plain;
    std::vector<std::pair<QPointer<QObject>, Callback<Status>>> m_startWaiters;
    std::optional<AppInstant> m_lastHeartbeat;
    AppInstant m_callStartedAt;
    // The access token the current call was opened with.
    QString m_callBearer;
    AppInstant m_activeSince;
    QTimer m_watchdogTimer;
    QTimer m_startLimitTimer;
    QTimer m_reconnectTimer;
    QTimer m_companionTimer;
    QTimer m_connectionTimer;
    std::vector<std::weak_ptr<GatewayChannel>> m_companions;
    GatewayConnectionStatus m_lastStatus = GatewayConnectionStatus::offline;
    int m_reconnectAttempt = 0;
    bool m_reconnecting = false;
    bool m_givenUp = false;
    // One warning per silent episode: set by a silence warning, cleared by
    // the next envelope.
    bool m_silenceReported = false;
    bool m_disposed = false;
    bool m_liveActive = false;
    bool m_liveStarting = false;
};

} // namespace orv

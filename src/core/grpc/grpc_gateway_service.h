#pragma once

#include <functional>
#include <memory>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include "communicator.pb.h"
#include "core/grpc/grpc_calls.h"
#include "core/grpc/grpc_data_client.h"
#include "core/grpc/grpc_live_client.h"
#include "core/grpc/grpc_retry_handler.h"
#include "core/grpc/live_call.h"
#include "core/grpc/repo_result.h"
#include "core/logging/log_types.h"
#include "core/time/app_instant.h"
#include "core/utils/callback.h"
#include "core/utils/result.h"

namespace orv {

class TokenSource;

// The live stream's state as the status bar shows it. Every heartbeat
// emits connected again.
enum class GatewayConnectionStatus { connecting, connected, offline };

// The live stream's timings; tests shorten them.
struct LiveStreamTimings {
    std::chrono::milliseconds heartbeatInterval{3000};
    std::chrono::milliseconds watchdogInterval{1000};
    std::chrono::milliseconds heartbeatTimeout{7000};
    // Reconnect attempt n waits n times this.
    std::chrono::milliseconds reconnectStep{2000};
    int reconnectAttempts = 5;
    // How long disposal waits for the inactive notice to be written.
    std::chrono::milliseconds inactiveNoticeWait{200};
};

// A running streamed query; cancel() ends the call and silences it.
class GatewayStream {
public:
    void cancel();
    bool isCancelled() const { return m_cancelled; }

private:
    friend class GrpcGatewayService;
    std::shared_ptr<GrpcRetryHandler::Stream> m_stream;
    bool m_cancelled = false;
};

// The only way modules talk to the gateway server: queries, streamed
// queries and commands, each for a tenant. A failure of the call itself
// (transport, token, set-up) arrives as a failed Result; an answer that
// carries the server's error arrives as the answer, logged, for the
// repository to judge.
class GrpcGatewayService : public QObject {
    Q_OBJECT

public:
    GrpcGatewayService(GrpcDataClient& dataClient, GrpcLiveClient& liveClient, QObject* parent = nullptr);
    ~GrpcGatewayService() override;

    // Creates the live and data clients' channels. A failure is not
    // remembered: the next call tries again.
    Status initialize();

    void query(communicator::ProtoQuery query, int tenantId, QObject* context,
               Callback<Result<communicator::ProtoQuery>> done);

    // Envelopes arrive in order. An error envelope is held back and handed
    // on last, after the server ended the stream; envelopes after it are
    // dropped. onDone follows the last item, with the call's outcome.
    std::shared_ptr<GatewayStream> queryStream(communicator::ProtoQuery query, int tenantId, QObject* context,
                                               std::function<void(communicator::ProtoQuery)> onItem,
                                               Callback<Status> onDone);

    // Reads a streamed query to its end. An envelope with an error makes the
    // whole result that error: a failure is never an empty success.
    template <class T>
    void collectQueryStream(communicator::ProtoQuery query, int tenantId,
                            std::function<T(const communicator::ProtoQuery&)> map, QObject* context,
                            Callback<Result<RepoResult<QList<T>>>> done);

    void command(communicator::ProtoCommand command, int tenantId, QObject* context,
                 Callback<Result<communicator::ProtoCommand>> done);

    // The live stream. A start succeeds at the first envelope the server
    // sends, fails when the call ends before one; a start while the stream
    // is active or starting is skipped (completes at once).
    void startLiveStream(bool isAppColdStart, QObject* context, Callback<Status> done);
    // Writes on the live call; dropped (and logged) while it is not open.
    void send(const communicator::ProtoCommand& command);
    // Sends the inactive notice, ends the live call and silences the
    // service for good. Runs at destruction too.
    void dispose();

    // Receives every pushed envelope that is not a heartbeat.
    using MessageHandler = std::function<void(communicator::ProtoAction, const communicator::ProtoCommand&)>;
    void setMessageHandler(MessageHandler handler) { m_messageHandler = std::move(handler); }
    void setLiveStreamTimings(const LiveStreamTimings& timings) { m_timings = timings; }

    bool isLiveActive() const { return m_liveActive; }
    bool isLiveStarting() const { return m_liveStarting; }
    bool isReconnecting() const { return m_reconnecting; }
    bool isDisposed() const { return m_disposed; }
    // Calls in flight (tests, diagnostics).
    int callsInFlight() const { return m_tracker->inFlight(); }

    // A system message of the client: only meta, with the action and the
    // sending instant as "timestamp".
    static communicator::ProtoCommand systemMessage(communicator::ProtoSystemAction action, AppInstant now);

signals:
    void statusChanged(orv::GatewayConnectionStatus status);
    void heartbeatReceived();

protected:
    GrpcDataClient& m_dataClient;
    GrpcLiveClient& m_liveClient;
    std::shared_ptr<CallTracker> m_tracker = std::make_shared<CallTracker>();
    bool m_disposed = false;
    bool m_initialized = false;
    bool m_liveActive = false;
    bool m_liveStarting = false;

private:
    void openLiveCall(const CallOptions& options);
    void onLiveEnvelope(quint64 generation, communicator::ProtoCommand envelope);
    void onLiveFirstAnswer();
    void onLiveDone(quint64 generation, const grpc::Status& status);
    void finishStart(const Status& outcome);
    void afterLiveFailure(const grpc::Status& status, bool loopHandles);
    void startHeartbeat();
    void stopHeartbeat(bool sendInactiveNotice);
    void sendHeartbeat();
    void watchdogTick();
    void beginReconnectLoop();
    void nextReconnectAttempt();
    void emitStatus(GatewayConnectionStatus status);

    LiveStreamTimings m_timings;
    MessageHandler m_messageHandler;
    std::shared_ptr<LiveCall::Handle> m_liveCall;
    quint64 m_liveGeneration = 0;
    bool m_startFromReconnect = false;
    std::vector<std::pair<QPointer<QObject>, Callback<Status>>> m_startWaiters;
    std::optional<AppInstant> m_lastHeartbeat;
    AppInstant m_callStartedAt;
    QTimer m_heartbeatTimer;
    QTimer m_watchdogTimer;
    QTimer m_reconnectTimer;
    bool m_reconnecting = false;
    int m_reconnectAttempt = 0;

    // One query or command through the retry handler; answers that carry
    // an error are logged with logError and handed on.
    template <class Envelope>
    void unaryCall(Envelope envelope, const char* method, bool retryTransientTransport, QObject* context,
                   Callback<Result<Envelope>> done, void (*logError)(const Envelope&));

    static void stampTenant(communicator::ProtoQuery& query, int tenantId);
    static void stampTenant(communicator::ProtoCommand& command, int tenantId);

public:
    // The level an error envelope is logged at; ERROR_NONE is not logged.
    static LogLevel levelForErrorCode(communicator::ProtoErrorCode code);

private:
    static void logQueryError(const communicator::ProtoQuery& answer);
    static void logCommandError(const communicator::ProtoCommand& answer);
};

template <class T>
void GrpcGatewayService::collectQueryStream(communicator::ProtoQuery query, int tenantId,
                                            std::function<T(const communicator::ProtoQuery&)> map,
                                            QObject* context, Callback<Result<RepoResult<QList<T>>>> done) {
    struct Collected {
        QList<T> items;
        std::optional<communicator::ProtoError> error;
    };
    auto collected = std::make_shared<Collected>();
    queryStream(
        std::move(query), tenantId, context,
        [collected, map = std::move(map)](communicator::ProtoQuery envelope) {
            if (collected->error)
                return;
            if (envelope.error().code() != communicator::ERROR_NONE) {
                collected->error = envelope.error();
                collected->items.clear();
                return;
            }
            collected->items.append(map(envelope));
        },
        [collected, done = std::move(done)](Status status) {
            using R = Result<RepoResult<QList<T>>>;
            if (!status) {
                done(R::fail(status.failure()));
                return;
            }
            if (collected->error)
                done(R::ok(RepoResult<QList<T>>::failure(*collected->error)));
            else
                done(R::ok(RepoResult<QList<T>>::success(std::move(collected->items))));
        });
}

} // namespace orv

#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

#include <QList>
#include <QObject>
#include <QPointer>

#include "communicator.pb.h"
#include "core/grpc/gateway_outcome.h"
#include "core/grpc/grpc_calls.h"
#include "core/grpc/grpc_data_client.h"
#include "core/grpc/grpc_retry_handler.h"
#include "core/logging/log_types.h"
#include "core/utils/callback.h"
#include "core/utils/result.h"

namespace orv {

class TokenSource;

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
// queries and commands, each for a tenant. Every call ends with one
// GatewayOutcome: the answer, the server's error (logged here), or a local
// failure (transport, token, set-up). The live stream lives beside it
// (GatewayLiveStream) and hooks in so that a command can restart it.
class GrpcGatewayService : public QObject {
    Q_OBJECT

public:
    explicit GrpcGatewayService(GrpcDataClient& dataClient, QObject* parent = nullptr);
    // Cancels the calls in flight without waiting for them.
    ~GrpcGatewayService() override;

    // Creates the data client's channel. A failure is not remembered: the
    // next call tries again.
    Status initialize();

signals:
    // A call ended without the server's answer for a reason that may pass
    // (the transport, the deadline, the session), after the retry
    // handler's repeat.
    void unansweredFailure(orv::FailureCause cause);

public:
    // The answer when it carries no error.
    void query(communicator::ProtoQuery query, int tenantId, QObject* context,
               Callback<GatewayOutcome<communicator::ProtoQuery>> done);

    // Envelopes arrive in order. The first envelope that carries an error
    // ends the stream: the call is cancelled there (the server is told),
    // nothing after it is read, and onDone gets the server's error. onDone
    // follows the last item.
    std::shared_ptr<GatewayStream> queryStream(communicator::ProtoQuery query, int tenantId, QObject* context,
                                               std::function<void(communicator::ProtoQuery)> onItem,
                                               Callback<GatewayOutcome<Unit>> onDone);

    // Reads a streamed query to its end and hands on the mapped list. The
    // first error envelope, or an envelope that map cannot read (a local
    // failure), ends the call there and becomes the outcome: a failure is
    // never a shorter list. With Mapped = std::optional<T>, an envelope
    // map answers empty for is passed over.
    template <class T, class Mapped = T>
    std::shared_ptr<GatewayStream> collectQueryStream(
        communicator::ProtoQuery query, int tenantId,
        std::type_identity_t<std::function<Result<Mapped>(const communicator::ProtoQuery&)>> map,
        QObject* context, Callback<GatewayOutcome<QList<T>>> done);

    // The answer when it carries no error. Never repeated after a dropped
    // transport: it may have been carried out.
    void command(communicator::ProtoCommand command, int tenantId, QObject* context,
                 Callback<GatewayOutcome<communicator::ProtoCommand>> done);

    // How a command restarts the live stream when it is down; set by the
    // live stream, and used only while liveStream lives.
    void setLiveStreamRestart(QObject* liveStream, std::function<void()> restartIfDown);
    void setTransportRetryDelay(std::chrono::milliseconds delay) { m_retry.setTransportRetryDelay(delay); }

    // Calls in flight (tests, diagnostics). The tracker outlives the
    // service for as long as calls still end on gRPC's threads.
    int callsInFlight() const { return m_tracker->inFlight(); }
    std::shared_ptr<const CallTracker> calls() const { return m_tracker; }

    // The level an error envelope is logged at; ERROR_NONE is not logged.
    static LogLevel levelForErrorCode(communicator::ProtoErrorCode code);

private:
    // The stream of queryStream; onItem answers false to stop it.
    std::shared_ptr<GatewayStream> startStream(communicator::ProtoQuery query, int tenantId, QObject* context,
                                               std::function<bool(communicator::ProtoQuery)> onItem,
                                               Callback<GatewayOutcome<Unit>> onDone);

    // One query or command through the retry handler; answers that carry
    // an error are logged with logError.
    template <class Envelope>
    void unaryCall(Envelope envelope, const char* method, bool retryTransientTransport, QObject* context,
                   Callback<GatewayOutcome<Envelope>> done, void (*logError)(const Envelope&));

    // Tells of a call that failed for a reason that may pass.
    void noteFailure(const Failure& failure);

    static void stampTenant(communicator::ProtoQuery& query, int tenantId);
    static void stampTenant(communicator::ProtoCommand& command, int tenantId);
    static void logQueryError(const communicator::ProtoQuery& answer);
    static void logCommandError(const communicator::ProtoCommand& answer);

    GrpcDataClient& m_dataClient;
    std::shared_ptr<CallTracker> m_tracker = std::make_shared<CallTracker>();
    GrpcRetryHandler m_retry;
    QPointer<QObject> m_liveStream;
    std::function<void()> m_restartLiveStream;
    bool m_initialized = false;
};

template <class T, class Mapped>
std::shared_ptr<GatewayStream> GrpcGatewayService::collectQueryStream(
    communicator::ProtoQuery query, int tenantId,
    std::type_identity_t<std::function<Result<Mapped>(const communicator::ProtoQuery&)>> map,
    QObject* context, Callback<GatewayOutcome<QList<T>>> done) {
    static_assert(std::is_same_v<Mapped, T> || std::is_same_v<Mapped, std::optional<T>>);
    using O = GatewayOutcome<QList<T>>;
    struct Collected {
        QList<T> items;
        bool failed = false;
    };
    auto collected = std::make_shared<Collected>();
    return startStream(
        std::move(query), tenantId, context,
        [collected, map = std::move(map), done](communicator::ProtoQuery envelope) {
            Result<Mapped> item = map(envelope);
            if (item) {
                if constexpr (std::is_same_v<Mapped, T>) {
                    collected->items.append(std::move(item).value());
                } else if (std::optional<T> entry = std::move(item).value()) {
                    collected->items.append(std::move(*entry));
                }
                return true;
            }
            // Stopping the stream silences it: the outcome goes out here.
            collected->failed = true;
            done(O::failure(item.failure()));
            return false;
        },
        [collected, done](GatewayOutcome<Unit> end) {
            if (collected->failed)
                return;
            if (end.isOk())
                done(O::ok(std::move(collected->items)));
            else
                done(end.template withoutValue<QList<T>>());
        });
}

} // namespace orv

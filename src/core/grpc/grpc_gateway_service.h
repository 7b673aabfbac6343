#pragma once

#include <functional>
#include <memory>

#include <QList>
#include <QObject>
#include <QPointer>

#include "communicator.pb.h"
#include "core/grpc/grpc_calls.h"
#include "core/grpc/grpc_data_client.h"
#include "core/grpc/grpc_live_client.h"
#include "core/grpc/grpc_retry_handler.h"
#include "core/grpc/repo_result.h"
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

    bool isDisposed() const { return m_disposed; }
    // Calls in flight (tests, diagnostics).
    int callsInFlight() const { return m_tracker->inFlight(); }

signals:
    // A command found the live stream down; the live stream restarts on it.
    void liveStreamRestartRequested();

protected:
    GrpcDataClient& m_dataClient;
    GrpcLiveClient& m_liveClient;
    std::shared_ptr<CallTracker> m_tracker = std::make_shared<CallTracker>();
    bool m_disposed = false;
    bool m_initialized = false;
    bool m_liveActive = false;
    bool m_liveStarting = false;

private:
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

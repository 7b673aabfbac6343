/*
 * Uploads batches of client log entries, one unary call per batch, over a channel of its own.
 * submitLogs() opens the service on first use, has call options built from the token source, and
 * then starts the call through the tracker. The result returns to the caller on the UI thread
 * while its context lives. An upload refused as unauthenticated passes through the token source
 * before its failure is reported.
 */
#include "core/grpc/grpc_client_log_client.h"

#include <grpcpp/channel.h>

#include "clientlog.pb.h"

namespace orv {

GrpcClientLogClient::GrpcClientLogClient(TokenSource& tokens, GatewayEndpoint endpoint, QObject* parent)
    : ClientLogUploader(parent), m_tokens(tokens),
      m_service(std::move(endpoint), "clientlog.CommunicatorClientLog") {}

GrpcClientLogClient::~GrpcClientLogClient() {
    // An upload in flight ends on gRPC's threads; its answer goes nowhere.
    m_tracker->closeAndCancel();
}

Status GrpcClientLogClient::init() {
    return m_service.init();
}

Status GrpcClientLogClient::ensureInitialized() {
    if (m_service.isInitialized())
        return Status::ok({});
    return init();
}

Result<ServiceStub*> GrpcClientLogClient::client() const {
    return m_service.stub(QStringLiteral("GrpcClientLogClient not initialized"));
}

void GrpcClientLogClient::buildLogOptions(QObject* context, Callback<Result<CallOptions>> done) {
    CallOptionsBuilderData::build(m_tokens, newCorrelationId(), 0, std::chrono::seconds(10), context,
                                  std::move(done));
}

void GrpcClientLogClient::submitLogs(clientlog::ClientLogBatch batch, QObject* context,
                                     Callback<Status> done) {
    QPointer<QObject> guard(context);
    if (Status ready = ensureInitialized(); !ready) {
        deliver<Status>(guard, std::move(done), ready);
        return;
    }
    // The options are built with this object as context, so the caller's context may have gone by
    // the time they arrive; done is then dropped without a call.
    buildLogOptions(this, [this, guard, batch = std::move(batch),
                           done = std::move(done)](Result<CallOptions> options) mutable {
        if (!guard)
            return;
        if (!options) {
            done(Status::fail(options.failure()));
            return;
        }
        // The options end with this callback, but the answer still has to name the token that was
        // refused, so it is copied out now.
        const QString bearer = options.value().bearerToken();
        startUnaryCall<clientlog::ClientLogBatch, clientlog::ClientLogAck>(
            m_tracker, guard, options.value(), *client().value(), "SubmitLogs", batch,
            [self = QPointer<GrpcClientLogClient>(this), guard, bearer,
             done = std::move(done)](grpc::Status status, clientlog::ClientLogAck) mutable {
                if (!status.ok()) {
                    Status failed = Status::fail(QString::fromStdString(status.error_message()),
                                                 int(status.error_code()));
                    // The token source is reached through this object, so once it is gone the
                    // failure is reported directly. Otherwise done waits for the renewal and still
                    // gets the original failure, whatever the renewal's result.
                    if (status.error_code() != grpc::StatusCode::UNAUTHENTICATED || !self) {
                        done(std::move(failed));
                        return;
                    }
                    // The token is not sent again: the next upload waits for a
                    // new one, and a refused refresh ends the session.
                    self->m_tokens.renewRefused(
                        bearer, guard,
                        [failed, done = std::move(done)](bool) mutable { done(std::move(failed)); });
                    return;
                }
                done(Status::ok({}));
            });
    });
}

} // namespace orv

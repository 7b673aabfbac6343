/*
 * Runs queries, commands and streamed queries against the gateway and sorts their ends into an
 * answer, a failure of the call, or an error the server put into its envelope. An entry point
 * first initializes the data client and stamps the tenant, then the stub is chosen by action, the
 * options are built, and an attempt is handed to the retry handler. Query and command share
 * unaryCall(), streams go through startStream(). The calls register with a shared tracker, which
 * the destructor closes.
 */
#include "core/grpc/grpc_gateway_service.h"

#include "core/logging/app_logger.h"

namespace orv {

// Both steps are needed because the handle is given out before the stream exists. While the
// options are still being built there is no m_stream, and the flag keeps startStream() from
// starting one; afterwards the running stream itself is cancelled.
void GatewayStream::cancel() {
    m_cancelled = true;
    if (m_stream)
        m_stream->cancel();
}

GrpcGatewayService::GrpcGatewayService(GrpcDataClient& dataClient, QObject* parent)
    : QObject(parent), m_dataClient(dataClient), m_retry(dataClient.tokens(), this) {}

GrpcGatewayService::~GrpcGatewayService() {
    // The calls end on gRPC's threads, each holding its channel; their
    // answers find this service gone and go nowhere.
    m_tracker->closeAndCancel();
}

Status GrpcGatewayService::initialize() {
    if (m_initialized)
        return Status::ok({});
    AppLogger::info(
        QStringLiteral("[GrpcGatewayService] Initialisieren"),
        {.source = QStringLiteral("GrpcGatewayServcie/initialize"), .sourceType = LogSourceType::system});
    if (Status data = m_dataClient.ensureInitialized(); !data)
        return data;
    // Set only after success, so a failed attempt is repeated by the next call. Once set, the
    // channel is not checked here again; a closed one then shows up as a failure of
    // clientForAction().
    m_initialized = true;
    return Status::ok({});
}

void GrpcGatewayService::setLiveStreamRestart(QObject* liveStream, std::function<void()> restartIfDown) {
    m_liveStream = liveStream;
    m_restartLiveStream = std::move(restartIfDown);
}

// Overwrites a tenant the caller may have set, and creates the meta message if it is missing.
void GrpcGatewayService::stampTenant(communicator::ProtoQuery& query, int tenantId) {
    query.mutable_meta()->set_tenant_id(tenantId);
}

void GrpcGatewayService::stampTenant(communicator::ProtoCommand& command, int tenantId) {
    command.mutable_meta()->set_tenant_id(tenantId);
}

// Signals only failures whose cause passesByItself() accepts. Error envelopes do not come through
// here, since the server did answer those.
void GrpcGatewayService::noteFailure(const Failure& failure) {
    if (passesByItself(failure.cause))
        emit unansweredFailure(failure.cause);
}

template <class Envelope>
void GrpcGatewayService::unaryCall(Envelope envelope, const char* method, bool retryTransientTransport,
                                   QObject* context, Callback<GatewayOutcome<Envelope>> done,
                                   void (*logError)(const Envelope&)) {
    using O = GatewayOutcome<Envelope>;
    QPointer<QObject> guard(context);
    auto stub = m_dataClient.clientForAction(envelope.action());
    if (!stub) {
        deliver<O>(guard, std::move(done), O::failure(stub.failure()));
        return;
    }
    // The data client owns this stub. The raw pointer is carried through the callbacks below and
    // used by each attempt, so the data client has to outlive them.
    ServiceStub* service = stub.value();
    // Read back from the stamped envelope, so that options and message name the same tenant, and
    // read before the envelope is moved into the callback.
    const int tenantId = envelope.meta().tenant_id();
    m_dataClient.buildDataOptions(
        tenantId, this,
        [this, guard, service, method, retryTransientTransport, logError, envelope = std::move(envelope),
         done = std::move(done)](Result<CallOptions> options) mutable {
            // The context may have gone while the options were being built; done is then not
            // called at all.
            if (!guard)
                return;
            if (!options) {
                noteFailure(options.failure());
                done(O::failure(options.failure()));
                return;
            }
            QPointer<QObject> self(this);
            auto tracker = m_tracker;
            // The attempt holds the tracker and a guarded pointer instead of this, so it does not
            // depend on the service still existing when it runs. It keeps its own copy of the
            // envelope and does not move it out, so a repeated run encodes the same request again.
            typename GrpcRetryHandler::template Attempt<Envelope> attempt =
                [tracker, self, service, method, envelope](const CallOptions& o,
                                                           GrpcRetryHandler::Done<Envelope> onAnswer) {
                    startUnaryCall<Envelope, Envelope>(tracker, self, o, *service, method, envelope,
                                                       std::move(onAnswer));
                };
            m_retry.execute<Envelope>(std::move(attempt), options.value(), retryTransientTransport, guard,
                                      [self = QPointer<GrpcGatewayService>(this), done = std::move(done),
                                       logError](grpc::Status status, Envelope answer) {
                                          if (!status.ok()) {
                                              const Failure failure = statusFailure(status);
                                              // The service may be gone when the answer comes.
                                              // Only the signal depends on it; the caller still
                                              // gets the failure.
                                              if (self)
                                                  self->noteFailure(failure);
                                              done(O::failure(failure));
                                              return;
                                          }
                                          // An OK status only says that the call went through. The
                                          // server reports its own refusal, such as
                                          // DATA_NOT_FOUND, inside the envelope, so this must be
                                          // checked before the answer is passed on as a success.
                                          if (answer.error().code() != communicator::ERROR_NONE) {
                                              logError(answer);
                                              done(O::serverError(answer.error()));
                                              return;
                                          }
                                          done(O::ok(std::move(answer)));
                                      });
        });
}

void GrpcGatewayService::query(communicator::ProtoQuery query, int tenantId, QObject* context,
                               Callback<GatewayOutcome<communicator::ProtoQuery>> done) {
    using O = GatewayOutcome<communicator::ProtoQuery>;
    if (Status ready = initialize(); !ready) {
        deliver<O>(context, std::move(done), O::failure(ready.failure()));
        return;
    }
    // Has to come before unaryCall(), which takes the tenant for the options from the envelope's
    // meta.
    stampTenant(query, tenantId);
    unaryCall<communicator::ProtoQuery>(std::move(query), "Query", true, context, std::move(done),
                                        &logQueryError);
}

std::shared_ptr<GatewayStream>
GrpcGatewayService::queryStream(communicator::ProtoQuery query, int tenantId, QObject* context,
                                std::function<void(communicator::ProtoQuery)> onItem,
                                Callback<GatewayOutcome<Unit>> onDone) {
    // Adapts a callback without a result to the kind startStream() takes, which returns a bool;
    // here the result is true for every item.
    return startStream(
        std::move(query), tenantId, context,
        [onItem = std::move(onItem)](communicator::ProtoQuery envelope) {
            onItem(std::move(envelope));
            return true;
        },
        std::move(onDone));
}

std::shared_ptr<GatewayStream>
GrpcGatewayService::startStream(communicator::ProtoQuery query, int tenantId, QObject* context,
                                std::function<bool(communicator::ProtoQuery)> onItem,
                                Callback<GatewayOutcome<Unit>> onDone) {
    using O = GatewayOutcome<Unit>;
    // Created before anything can fail and returned on every path, so the caller gets a handle it
    // can cancel even when no stream starts. Its m_stream is filled in later, once the options are
    // there.
    auto handle = std::make_shared<GatewayStream>();
    QPointer<QObject> guard(context);
    if (Status ready = initialize(); !ready) {
        deliver<O>(guard, std::move(onDone), O::failure(ready.failure()));
        return handle;
    }
    stampTenant(query, tenantId);
    auto stub = m_dataClient.clientForAction(query.action());
    if (!stub) {
        deliver<O>(guard, std::move(onDone), O::failure(stub.failure()));
        return handle;
    }
    ServiceStub* service = stub.value();

    m_dataClient.buildDataOptions(
        tenantId, this,
        [this, guard, handle, service, query = std::move(query), onItem = std::move(onItem),
         onDone = std::move(onDone)](Result<CallOptions> options) mutable {
            // A cancel before the start ends silently: no call is made and onDone is not called.
            if (!guard || handle->m_cancelled)
                return;
            if (!options) {
                noteFailure(options.failure());
                onDone(O::failure(options.failure()));
                return;
            }
            QPointer<QObject> self(this);
            auto tracker = m_tracker;
            GrpcRetryHandler::StreamAttempt attempt =
                [tracker, self, service, query](const CallOptions& o,
                                                std::function<void(communicator::ProtoQuery)> item,
                                                std::function<void(grpc::Status)> end) {
                    // The call itself stops at an error envelope, before
                    // anything after it is read.
                    return StreamCall<communicator::ProtoQuery, communicator::ProtoQuery>::start(
                        tracker, self, o, *service, "QueryStream", query, std::move(item), std::move(end),
                        [](const communicator::ProtoQuery& envelope) {
                            return envelope.error().code() != communicator::ERROR_NONE;
                        });
                };
            // Shared by the item and end callbacks, because the status cannot carry an error
            // envelope: StreamCall reports OK when it stops at its last item. For a normal item
            // followed by an error envelope, the first goes to onItem, the second is stored here,
            // and the end arrives as OK and is turned into serverError.
            auto serverError = std::make_shared<std::optional<communicator::ProtoError>>();
            handle->m_stream = m_retry.executeStream(
                std::move(attempt), options.value(), guard,
                [serverError, onItem = std::move(onItem)](communicator::ProtoQuery envelope) {
                    // Whatever still arrives after an error envelope is dropped, so onItem sees
                    // only items from before the error and the first error is the one reported.
                    if (*serverError)
                        return true;
                    if (envelope.error().code() != communicator::ERROR_NONE) {
                        logQueryError(envelope);
                        *serverError = envelope.error();
                        return true; // the call ends by itself, reported below
                    }
                    return onItem(std::move(envelope));
                },
                [self = QPointer<GrpcGatewayService>(this), serverError,
                 onDone = std::move(onDone)](grpc::Status status) {
                    // A failure of the call outweighs an error envelope.
                    if (!status.ok()) {
                        const Failure failure = statusFailure(status);
                        if (self)
                            self->noteFailure(failure);
                        onDone(O::failure(failure));
                    } else if (*serverError)
                        onDone(O::serverError(**serverError));
                    else
                        onDone(O::ok({}));
                });
        });
    return handle;
}

void GrpcGatewayService::command(communicator::ProtoCommand command, int tenantId, QObject* context,
                                 Callback<GatewayOutcome<communicator::ProtoCommand>> done) {
    using O = GatewayOutcome<communicator::ProtoCommand>;
    if (Status ready = initialize(); !ready) {
        deliver<O>(context, std::move(done), O::failure(ready.failure()));
        return;
    }
    stampTenant(command, tenantId);
    // Runs on each command that gets past initialization, before the command is sent, and only if
    // both the object and its function are set.
    if (m_liveStream && m_restartLiveStream)
        m_restartLiveStream();
    // The false is retryTransientTransport, which query() passes as true. A command whose answer
    // was lost may already have taken effect on the server, and sending it again could apply it
    // twice.
    unaryCall<communicator::ProtoCommand>(std::move(command), "Command", false, context, std::move(done),
                                          &logCommandError);
}

// Codes not listed here, including ones added to the protocol later, are logged as errors. The
// callers of both log functions have already ruled out ERROR_NONE.
LogLevel GrpcGatewayService::levelForErrorCode(communicator::ProtoErrorCode code) {
    switch (code) {
    case communicator::ERROR_NONE:
        return LogLevel::debug;
    case communicator::DATA_NOT_FOUND:
        return LogLevel::info;
    case communicator::VALIDATION_FAILED:
    case communicator::DATA_CONFLICT:
    case communicator::AUTH_FORBIDDEN:
    case communicator::SYSTEM_RATE_LIMITED:
        return LogLevel::warning;
    default:
        return LogLevel::error;
    }
}

// Protobuf returns an empty name for a number this build does not know, which leaves the brackets
// in the text empty; the numeric code in protoCode still identifies the error.
void GrpcGatewayService::logQueryError(const communicator::ProtoQuery& answer) {
    const communicator::ProtoError& error = answer.error();
    const QString code = QString::fromStdString(communicator::ProtoErrorCode_Name(error.code()));
    const QString action = QString::fromStdString(communicator::ProtoAction_Name(answer.action()));
    const QString message = QString::fromStdString(error.message());
    AppLogger::log(levelForErrorCode(error.code()),
                   "Query-Fehler [" + code + "] bei Action " + action + ": " + message,
                   {.source = action,
                    .protoCode = error.code(),
                    .data = {{"protoCode", code}, {"protoMessage", message}, {"queryAction", action}},
                    .sourceType = LogSourceType::service});
}

// Works like logQueryError(), but also names the operation, since the action alone does not say
// what the command was meant to do with the data.
void GrpcGatewayService::logCommandError(const communicator::ProtoCommand& answer) {
    const communicator::ProtoError& error = answer.error();
    const QString code = QString::fromStdString(communicator::ProtoErrorCode_Name(error.code()));
    const QString action = QString::fromStdString(communicator::ProtoAction_Name(answer.action()));
    const QString operation = QString::fromStdString(communicator::ProtoOperation_Name(answer.operation()));
    const QString message = QString::fromStdString(error.message());
    LogData data{{"protoCode", code}, {"protoMessage", message}, {"commandAction", action}};
    // The serverDetails entry is left out when there are none. A protobuf map has no fixed order,
    // while QVariantMap sorts by key, so equal details are logged in the same order.
    if (!error.details().empty()) {
        QVariantMap details;
        for (const auto& [k, v] : error.details())
            details.insert(QString::fromStdString(k), QString::fromStdString(v));
        data.append({"serverDetails", details});
    }
    AppLogger::log(
        levelForErrorCode(error.code()),
        "Command-Fehler [" + code + "] bei Action " + action + " mit Operation " + operation + " : " +
            message,
        {.source = action, .protoCode = error.code(), .data = data, .sourceType = LogSourceType::service});
}

} // namespace orv

#include "core/grpc/grpc_gateway_service.h"

#include "core/logging/app_logger.h"

namespace orv {

namespace {

Failure statusFailure(const grpc::Status& status) {
    return Failure{QStringLiteral("gRPC %1: %2")
                       .arg(int(status.error_code()))
                       .arg(QString::fromStdString(status.error_message())),
                   int(status.error_code())};
}

} // namespace

void GatewayStream::cancel() {
    m_cancelled = true;
    if (m_stream)
        m_stream->cancel();
}

GrpcGatewayService::GrpcGatewayService(GrpcDataClient& dataClient, GrpcLiveClient& liveClient,
                                       QObject* parent)
    : QObject(parent), m_dataClient(dataClient), m_liveClient(liveClient) {
    connect(&m_heartbeatTimer, &QTimer::timeout, this, &GrpcGatewayService::sendHeartbeat);
    connect(&m_watchdogTimer, &QTimer::timeout, this, &GrpcGatewayService::watchdogTick);
    m_reconnectTimer.setSingleShot(true);
}

GrpcGatewayService::~GrpcGatewayService() {
    dispose();
    // gRPC must have let go of every call before the clients go away.
    m_tracker->closeAndWait(std::chrono::seconds(5));
}

Status GrpcGatewayService::initialize() {
    if (m_initialized || m_disposed)
        return Status::ok({});
    AppLogger::info(
        QStringLiteral("[GrpcGatewayService] Initialisieren"),
        {.source = QStringLiteral("GrpcGatewayServcie/initialize"), .sourceType = LogSourceType::system});
    if (Status live = m_liveClient.ensureInitialized(); !live)
        return live;
    if (Status data = m_dataClient.ensureInitialized(); !data)
        return data;
    m_initialized = true;
    return Status::ok({});
}

void GrpcGatewayService::stampTenant(communicator::ProtoQuery& query, int tenantId) {
    query.mutable_meta()->set_tenant_id(tenantId);
}

void GrpcGatewayService::stampTenant(communicator::ProtoCommand& command, int tenantId) {
    command.mutable_meta()->set_tenant_id(tenantId);
}

template <class Envelope>
void GrpcGatewayService::unaryCall(Envelope envelope, const char* method, bool retryTransientTransport,
                                   QObject* context, Callback<Result<Envelope>> done,
                                   void (*logError)(const Envelope&)) {
    using R = Result<Envelope>;
    QPointer<QObject> guard(context);
    auto stub = m_dataClient.clientForAction(envelope.action());
    if (!stub) {
        deliver<R>(guard, std::move(done), R::fail(stub.failure()));
        return;
    }
    ServiceStub* service = stub.value();
    const int tenantId = envelope.meta().tenant_id();
    m_dataClient.buildDataOptions(
        tenantId, this,
        [this, guard, service, method, retryTransientTransport, logError, envelope = std::move(envelope),
         done = std::move(done)](Result<CallOptions> options) mutable {
            if (!guard)
                return;
            if (!options) {
                done(R::fail(options.failure()));
                return;
            }
            QPointer<QObject> self(this);
            auto tracker = m_tracker;
            typename GrpcRetryHandler::template Attempt<Envelope> attempt =
                [tracker, self, service, method, envelope](const CallOptions& o,
                                                           GrpcRetryHandler::Done<Envelope> onAnswer) {
                    startUnaryCall<Envelope, Envelope>(tracker, self, o, *service, method, envelope,
                                                       std::move(onAnswer));
                };
            GrpcRetryHandler::execute<Envelope>(
                m_dataClient.tokens(), std::move(attempt), options.value(), retryTransientTransport, guard,
                [done = std::move(done), logError](grpc::Status status, Envelope answer) {
                    if (!status.ok()) {
                        done(R::fail(statusFailure(status)));
                        return;
                    }
                    if (answer.error().code() != communicator::ERROR_NONE)
                        logError(answer);
                    done(R::ok(std::move(answer)));
                });
        });
}

void GrpcGatewayService::query(communicator::ProtoQuery query, int tenantId, QObject* context,
                               Callback<Result<communicator::ProtoQuery>> done) {
    if (Status ready = initialize(); !ready) {
        deliver<Result<communicator::ProtoQuery>>(context, std::move(done),
                                                  Result<communicator::ProtoQuery>::fail(ready.failure()));
        return;
    }
    stampTenant(query, tenantId);
    unaryCall<communicator::ProtoQuery>(std::move(query), "Query", true, context, std::move(done),
                                        &logQueryError);
}

std::shared_ptr<GatewayStream>
GrpcGatewayService::queryStream(communicator::ProtoQuery query, int tenantId, QObject* context,
                                std::function<void(communicator::ProtoQuery)> onItem,
                                Callback<Status> onDone) {
    auto handle = std::make_shared<GatewayStream>();
    QPointer<QObject> guard(context);
    if (Status ready = initialize(); !ready) {
        deliver<Status>(guard, std::move(onDone), ready);
        return handle;
    }
    stampTenant(query, tenantId);
    auto stub = m_dataClient.clientForAction(query.action());
    if (!stub) {
        deliver<Status>(guard, std::move(onDone), Status::fail(stub.failure()));
        return handle;
    }
    ServiceStub* service = stub.value();

    struct Held {
        std::optional<communicator::ProtoQuery> errorEnvelope;
    };
    auto held = std::make_shared<Held>();

    m_dataClient.buildDataOptions(
        tenantId, this,
        [this, guard, handle, held, service, query = std::move(query), onItem = std::move(onItem),
         onDone = std::move(onDone)](Result<CallOptions> options) mutable {
            if (!guard || handle->m_cancelled)
                return;
            if (!options) {
                onDone(Status::fail(options.failure()));
                return;
            }
            QPointer<QObject> self(this);
            auto tracker = m_tracker;
            GrpcRetryHandler::StreamAttempt attempt =
                [tracker, self, service, query](const CallOptions& o,
                                                std::function<void(communicator::ProtoQuery)> item,
                                                std::function<void(grpc::Status)> end) {
                    return StreamCall<communicator::ProtoQuery, communicator::ProtoQuery>::start(
                        tracker, self, o, *service, "QueryStream", query, std::move(item), std::move(end));
                };
            handle->m_stream = GrpcRetryHandler::executeStream(
                m_dataClient.tokens(), std::move(attempt), options.value(), guard,
                [held, onItem](communicator::ProtoQuery envelope) {
                    if (envelope.error().code() != communicator::ERROR_NONE) {
                        logQueryError(envelope);
                        if (!held->errorEnvelope)
                            held->errorEnvelope = std::move(envelope);
                        return;
                    }
                    if (!held->errorEnvelope)
                        onItem(std::move(envelope));
                },
                [held, onItem, onDone = std::move(onDone)](grpc::Status status) {
                    if (!status.ok()) {
                        onDone(Status::fail(statusFailure(status)));
                        return;
                    }
                    if (held->errorEnvelope)
                        onItem(std::move(*held->errorEnvelope));
                    onDone(Status::ok({}));
                });
        });
    return handle;
}

void GrpcGatewayService::command(communicator::ProtoCommand command, int tenantId, QObject* context,
                                 Callback<Result<communicator::ProtoCommand>> done) {
    if (Status ready = initialize(); !ready) {
        deliver<Result<communicator::ProtoCommand>>(
            context, std::move(done), Result<communicator::ProtoCommand>::fail(ready.failure()));
        return;
    }
    stampTenant(command, tenantId);
    if (!m_liveActive && !m_liveStarting && !m_disposed) {
        AppLogger::info(
            QStringLiteral("[GrpcGatewayService] command() → LiveStream tot, starte neu..."),
            {.source = QStringLiteral("GrpcGatewayServcie/command"), .sourceType = LogSourceType::system});
        startLiveStream(false, this, [](Status) {});
    }
    // A command is never repeated after a dropped transport: it may have
    // been carried out.
    unaryCall<communicator::ProtoCommand>(std::move(command), "Command", false, context, std::move(done),
                                          &logCommandError);
}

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

void GrpcGatewayService::logCommandError(const communicator::ProtoCommand& answer) {
    const communicator::ProtoError& error = answer.error();
    const QString code = QString::fromStdString(communicator::ProtoErrorCode_Name(error.code()));
    const QString action = QString::fromStdString(communicator::ProtoAction_Name(answer.action()));
    const QString operation = QString::fromStdString(communicator::ProtoOperation_Name(answer.operation()));
    const QString message = QString::fromStdString(error.message());
    LogData data{{"protoCode", code}, {"protoMessage", message}, {"commandAction", action}};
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

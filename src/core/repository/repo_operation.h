#pragma once

#include <functional>
#include <utility>

#include <QString>

#include "communicator.pb.h"
#include "core/grpc/grpc_gateway_service.h"
#include "core/grpc/repo_result.h"
#include "core/logging/app_logger.h"
#include "core/utils/result.h"
#include "wire/any_codec.h"

namespace orv {

// The log lines and the fixed failure text of one repository operation:
// every repository logs "Starte <op>" when it begins, logs a local failure
// as an error with the same context, and hands the caller its fixed German
// sentence instead of the failure's own text.
struct RepoOperation {
    QString source;           // the repository's class name
    QString startMessage;     // "Starte ..."; empty: no info line
    QString errorMessage;     // "... Exception"
    QString failureText;      // what the caller sees
    LogData data;             // tenantId and the operation's arguments
    QString errorSource = {}; // when errors name another source than the info line

    void logStart() const {
        if (!startMessage.isEmpty())
            AppLogger::info(startMessage, {.source = source, .data = data});
    }

    // Logs a local failure (transport, decoding) and gives the fixed text.
    template <class T> RepoResult<T> fail(const QString& error) const {
        AppLogger::error(
            errorMessage,
            {.source = errorSource.isEmpty() ? source : errorSource, .error = error, .data = data});
        return RepoResult<T>::failureMessage(failureText);
    }

    // The result of a gateway outcome: the value, the server's error as it
    // came, or (logged) the fixed text for a local failure.
    template <class T> RepoResult<T> judge(GatewayOutcome<T> outcome) const {
        if (outcome.isFailure())
            return fail<T>(outcome.failure().message);
        return RepoResult<T>::fromOutcome(std::move(outcome), failureText);
    }
};

// Unpacks an envelope's payload into a message of type Proto, or says why not.
template <class Proto> Result<Proto> unpackPayload(const google::protobuf::Any& any) {
    Proto message;
    if (auto error = wire::unpackInto(any, message))
        return Result<Proto>::fail(QString::fromStdString(*error));
    return Result<Proto>::ok(std::move(message));
}

// Judges the answer of a command: a failed call is logged and gives the
// operation's failure text; the server's error comes back as it is; an
// answer without payload is a failure with noDataText; otherwise the payload
// unpacked and mapped.
template <class Proto, class Model>
RepoResult<Model>
judgeCommandAnswer(const RepoOperation& op, const GatewayOutcome<communicator::ProtoCommand>& answer,
                   const QString& noDataText, const std::function<Model(const Proto&)>& map) {
    if (!answer.isOk())
        return op.judge(answer.template withoutValue<Model>());
    const communicator::ProtoCommand& envelope = answer.value();
    if (!envelope.has_data() || !wire::hasValue(envelope.data()))
        return RepoResult<Model>::failureMessage(noDataText);
    Result<Proto> payload = unpackPayload<Proto>(envelope.data());
    if (!payload)
        return op.fail<Model>(payload.errorMessage());
    return RepoResult<Model>::success(map(payload.value()));
}

// Runs a streamed list query: logs its start, unpacks and maps every
// envelope, and ends with the whole list, the server's error, or (for a
// failed call or a payload that does not decode) the operation's failure
// text. The call stops at the first error envelope or undecodable payload;
// a failure never comes back as a shorter list.
template <class Proto, class Model>
void queryStreamList(GrpcGatewayService& gateway, RepoOperation op, communicator::ProtoQuery query,
                     int tenantId, std::function<Model(const Proto&)> map, QObject* context,
                     Callback<RepoResult<QList<Model>>> done) {
    op.logStart();
    std::function<Result<Model>(const communicator::ProtoQuery&)> decode =
        [map = std::move(map)](const communicator::ProtoQuery& envelope) -> Result<Model> {
        Result<Proto> payload = unpackPayload<Proto>(envelope.data());
        if (!payload)
            return Result<Model>::fail(payload.failure());
        return Result<Model>::ok(map(payload.value()));
    };
    gateway.collectQueryStream<Model>(
        std::move(query), tenantId, std::move(decode), context,
        [op = std::move(op), done = std::move(done)](GatewayOutcome<QList<Model>> outcome) {
            done(op.judge(std::move(outcome)));
        });
}

} // namespace orv

#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include "communicator.pb.h"
#include "core/grpc/grpc_gateway_service.h"
#include "core/grpc/repo_result.h"
#include "core/logging/app_logger.h"
#include "core/utils/result.h"
#include "wire/any_codec.h"

namespace orv {

// How a repository reads the gateway's answers where its module reads them
// its own way; the defaults are every other repository's rules.
struct AnswerRules {
    // Put before the server's message in the caller's error.
    QString serverErrorPrefix = {};
    // A streamed list that ends with "not found" is an empty list, even
    // after records.
    bool notFoundIsEmpty = false;
    // A record call whose payload holds no bytes answers the record's
    // default instead of the missing-data text.
    bool emptyValueIsDefault = false;
    // The action fixes the payload's message: only its bytes are read, the
    // type URL is not consulted.
    bool typeFixedByAction = false;
    // A streamed list is cancelled when its context goes first, not only
    // silenced: the server may otherwise keep it open.
    bool cancelWhenCallerGoes = false;
};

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
    AnswerRules rules = {};

    void logStart() const {
        if (!startMessage.isEmpty())
            AppLogger::info(startMessage, {.source = source, .data = data});
    }

    // Logs a local failure (transport, decoding) and gives the fixed text,
    // with the reason no answer came.
    template <class T>
    RepoResult<T> fail(const QString& error, FailureCause cause = FailureCause::none) const {
        AppLogger::error(
            errorMessage,
            {.source = errorSource.isEmpty() ? source : errorSource, .error = error, .data = data});
        return RepoResult<T>::failureMessage(failureText, cause);
    }

    // The result of a gateway outcome: the value, the server's error as it
    // came (its message after the rules' prefix), or (logged) the fixed
    // text for a local failure.
    template <class T> RepoResult<T> judge(GatewayOutcome<T> outcome) const;
    // The same for the end of a streamed list, where the rules may read
    // "not found" as the empty list.
    template <class T> RepoResult<QList<T>> judgeList(GatewayOutcome<QList<T>> outcome) const;
};

// The server's error as the repository's caller sees it; prefix goes before
// its message.
inline RepoError repoErrorOf(const communicator::ProtoError& wire, const QString& prefix = {}) {
    QMap<QString, QString> details;
    for (const auto& [key, value] : wire.details())
        details.insert(QString::fromStdString(key), QString::fromStdString(value));
    return RepoError(RepoErrorCode(wire.code()), prefix + QString::fromStdString(wire.message()),
                     std::move(details));
}

// A gateway outcome as the caller of a repository sees it: a local failure
// becomes failureText, the operation's fixed sentence; prefix goes before
// the server's message.
template <class T>
RepoResult<T> repoResultOf(GatewayOutcome<T> outcome, const QString& failureText,
                           const QString& prefix = {}) {
    if (outcome.isOk())
        return RepoResult<T>::success(std::move(outcome).value());
    if (outcome.isServerError())
        return RepoResult<T>::failure(repoErrorOf(outcome.serverError(), prefix));
    return RepoResult<T>::failureMessage(failureText, outcome.failure().cause);
}

template <class T> RepoResult<T> RepoOperation::judge(GatewayOutcome<T> outcome) const {
    if (outcome.isFailure())
        return fail<T>(outcome.failure().message, outcome.failure().cause);
    return repoResultOf(std::move(outcome), failureText, rules.serverErrorPrefix);
}

template <class T> RepoResult<QList<T>> RepoOperation::judgeList(GatewayOutcome<QList<T>> outcome) const {
    if (rules.notFoundIsEmpty && outcome.isServerError() &&
        outcome.serverError().code() == communicator::DATA_NOT_FOUND)
        return RepoResult<QList<T>>::success({});
    return judge(std::move(outcome));
}

// The gateway kit of every repository: the envelopes, the unary calls and
// the streamed lists, each judged the same way.

// A query for action that carries payload; getId names the one record or the
// parent whose records are asked.
inline communicator::ProtoQuery queryOf(communicator::ProtoAction action,
                                        const google::protobuf::Message& payload,
                                        std::optional<int> getId = std::nullopt) {
    communicator::ProtoQuery query;
    query.set_action(action);
    if (getId)
        query.set_get_id(*getId);
    *query.mutable_data() = wire::pack(payload);
    return query;
}

// A query that carries no data at all: the action alone says what is asked.
inline communicator::ProtoQuery queryOf(communicator::ProtoAction action) {
    communicator::ProtoQuery query;
    query.set_action(action);
    return query;
}

inline communicator::ProtoCommand commandOf(communicator::ProtoAction action,
                                            communicator::ProtoOperation operation,
                                            const google::protobuf::Message& payload) {
    communicator::ProtoCommand command;
    command.set_action(action);
    command.set_operation(operation);
    *command.mutable_data() = wire::pack(payload);
    return command;
}

// Whether an answer carries payload bytes; an answer without them has
// nothing to unpack.
template <class Envelope> bool hasPayload(const Envelope& envelope) {
    return envelope.has_data() && wire::hasValue(envelope.data());
}

// Unpacks an envelope's payload into a message of type Proto, or says why
// not. With typeFixedByAction only the bytes are read (empty bytes are the
// message's default), whatever the type URL names.
template <class Proto>
Result<Proto> unpackPayload(const google::protobuf::Any& any, bool typeFixedByAction = false) {
    Proto message;
    if (typeFixedByAction) {
        if (!message.ParseFromString(any.value()))
            return Result<Proto>::fail(QStringLiteral("InvalidProtocolBufferException: %1 does not decode")
                                           .arg(QString::fromStdString(Proto::descriptor()->full_name())));
        return Result<Proto>::ok(std::move(message));
    }
    if (auto error = wire::unpackInto(any, message))
        return Result<Proto>::fail(QString::fromStdString(*error));
    return Result<Proto>::ok(std::move(message));
}

// The payload unpacked and mapped; a payload that does not unpack (also a
// missing one) is the operation's logged failure.
template <class Proto, class Model>
RepoResult<Model> readPayload(const RepoOperation& op, const google::protobuf::Any& data,
                              const std::function<Model(const Proto&)>& map) {
    Result<Proto> payload = unpackPayload<Proto>(data, op.rules.typeFixedByAction);
    if (!payload)
        return op.fail<Model>(payload.errorMessage());
    return RepoResult<Model>::success(map(payload.value()));
}

// Judges the answer of a query or command that carries a record: a failed
// call is logged and gives the operation's failure text; the server's error
// comes back as it is; an answer without payload is a failure with
// noDataText (also one whose payload holds no bytes, unless the rules read
// that as the default record); otherwise the payload unpacked and mapped.
template <class Proto, class Model, class Envelope>
RepoResult<Model> judgeRecordAnswer(const RepoOperation& op, const GatewayOutcome<Envelope>& answer,
                                    const QString& noDataText,
                                    const std::function<Model(const Proto&)>& map) {
    if (!answer.isOk())
        return op.judge(answer.template withoutValue<Model>());
    const Envelope& envelope = answer.value();
    if (!envelope.has_data() || (!op.rules.emptyValueIsDefault && !wire::hasValue(envelope.data())))
        return RepoResult<Model>::failureMessage(noDataText);
    return readPayload<Proto, Model>(op, envelope.data(), map);
}

// One unary query or command (by the envelope's type); judge turns the
// gateway's outcome into what the caller gets.
template <class Model, class Envelope>
void callGateway(GrpcGatewayService& gateway, Envelope envelope, int tenantId, QObject* context,
                 std::function<RepoResult<Model>(const GatewayOutcome<Envelope>&)> judge,
                 Callback<RepoResult<Model>> done) {
    auto answered = [judge = std::move(judge), done = std::move(done)](GatewayOutcome<Envelope> answer) {
        done(judge(answer));
    };
    if constexpr (std::is_same_v<Envelope, communicator::ProtoQuery>)
        gateway.query(std::move(envelope), tenantId, context, std::move(answered));
    else
        gateway.command(std::move(envelope), tenantId, context, std::move(answered));
}

// How an answer that carries no error becomes the caller's result.
template <class Envelope, class Model>
using AnswerReader = std::function<RepoResult<Model>(const RepoOperation&, const Envelope&)>;

// A unary call of one repository operation: a failed call is logged and
// gives the operation's failure text, the server's error comes back as it
// is, and read takes any other answer.
template <class Model, class Envelope>
void callOperation(GrpcGatewayService& gateway, RepoOperation op, Envelope envelope, int tenantId,
                   AnswerReader<Envelope, Model> read, QObject* context, Callback<RepoResult<Model>> done) {
    callGateway<Model, Envelope>(
        gateway, std::move(envelope), tenantId, context,
        [op = std::move(op), read = std::move(read)](const GatewayOutcome<Envelope>& answer) {
            if (!answer.isOk())
                return op.judge(answer.template withoutValue<Model>());
            return read(op, answer.value());
        },
        std::move(done));
}

// A unary query for one record whose payload is required.
template <class Proto, class Model>
void queryRecord(GrpcGatewayService& gateway, RepoOperation op, communicator::ProtoQuery query, int tenantId,
                 std::function<Model(const Proto&)> map, QObject* context, Callback<RepoResult<Model>> done) {
    callOperation<Model, communicator::ProtoQuery>(
        gateway, std::move(op), std::move(query), tenantId,
        [map = std::move(map)](const RepoOperation& op, const communicator::ProtoQuery& answer) {
            return readPayload<Proto, Model>(op, answer.data(), map);
        },
        context, std::move(done));
}

// A query or command whose answer carries the record (judgeRecordAnswer).
template <class Proto, class Model, class Envelope>
void callRecord(GrpcGatewayService& gateway, RepoOperation op, Envelope envelope, int tenantId,
                QString noDataText, std::function<Model(const Proto&)> map, QObject* context,
                Callback<RepoResult<Model>> done) {
    callGateway<Model, Envelope>(
        gateway, std::move(envelope), tenantId, context,
        [op = std::move(op), noDataText = std::move(noDataText),
         map = std::move(map)](const GatewayOutcome<Envelope>& answer) {
            return judgeRecordAnswer<Proto, Model>(op, answer, noDataText, map);
        },
        std::move(done));
}

// A command whose answer carries the record as stored.
template <class Proto, class Model>
void commandRecord(GrpcGatewayService& gateway, RepoOperation op, communicator::ProtoCommand command,
                   int tenantId, QString noDataText, std::function<Model(const Proto&)> map, QObject* context,
                   Callback<RepoResult<Model>> done) {
    callRecord<Proto, Model, communicator::ProtoCommand>(gateway, std::move(op), std::move(command), tenantId,
                                                         std::move(noDataText), std::move(map), context,
                                                         std::move(done));
}

// Collects a streamed list query for the two below: logs its start, reads
// every envelope with decode and hands on the end judged by the rules. With
// cancelWhenCallerGoes the call ends when its context goes first.
template <class Entry, class Decoded = Entry>
void collectStreamList(
    GrpcGatewayService& gateway, RepoOperation op, communicator::ProtoQuery query, int tenantId,
    std::type_identity_t<std::function<Result<Decoded>(const communicator::ProtoQuery&)>> decode,
    QObject* context, Callback<RepoResult<QList<Entry>>> done) {
    op.logStart();
    const bool cancelWhenCallerGoes = op.rules.cancelWhenCallerGoes && context;
    auto callerGone = std::make_shared<QMetaObject::Connection>();
    std::shared_ptr<GatewayStream> stream = gateway.collectQueryStream<Entry, Decoded>(
        std::move(query), tenantId, std::move(decode), context,
        [op = std::move(op), callerGone, done = std::move(done)](GatewayOutcome<QList<Entry>> outcome) {
            QObject::disconnect(*callerGone);
            done(op.judgeList(std::move(outcome)));
        });
    if (cancelWhenCallerGoes)
        *callerGone = QObject::connect(context, &QObject::destroyed, [stream] { stream->cancel(); });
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
    std::function<Result<Model>(const communicator::ProtoQuery&)> decode =
        [map = std::move(map),
         typeFixed = op.rules.typeFixedByAction](const communicator::ProtoQuery& envelope) -> Result<Model> {
        Result<Proto> payload = unpackPayload<Proto>(envelope.data(), typeFixed);
        if (!payload)
            return Result<Model>::fail(payload.failure());
        return Result<Model>::ok(map(payload.value()));
    };
    collectStreamList<Model>(gateway, std::move(op), std::move(query), tenantId, std::move(decode), context,
                             std::move(done));
}

// The same, passing over envelopes without payload bytes: they are no entry
// and no failure.
template <class Proto, class Model>
void queryStreamListSkippingEmpty(GrpcGatewayService& gateway, RepoOperation op,
                                  communicator::ProtoQuery query, int tenantId,
                                  std::function<Model(const Proto&)> map, QObject* context,
                                  Callback<RepoResult<QList<Model>>> done) {
    using Entry = std::optional<Model>;
    std::function<Result<Entry>(const communicator::ProtoQuery&)> decode =
        [map = std::move(map),
         typeFixed = op.rules.typeFixedByAction](const communicator::ProtoQuery& envelope) -> Result<Entry> {
        if (!hasPayload(envelope))
            return Result<Entry>::ok(std::nullopt);
        Result<Proto> payload = unpackPayload<Proto>(envelope.data(), typeFixed);
        if (!payload)
            return Result<Entry>::fail(payload.failure());
        return Result<Entry>::ok(map(payload.value()));
    };
    collectStreamList<Model, Entry>(gateway, std::move(op), std::move(query), tenantId, std::move(decode),
                                    context, std::move(done));
}

} // namespace orv

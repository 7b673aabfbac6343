#include "modules/key_management/data/key_management_repository.h"

#include <memory>
#include <string>
#include <variant>

#include "core.pb.h"
#include "core/grpc/grpc_gateway_service.h"
#include "core/grpc/grpc_providers.h"
#include "core/logging/app_logger.h"
#include "core/mappers/core_mappers.h"
#include "core/repository/repo_operation.h"
#include "core/scope/app_scope.h"
#include "event.pb.h"
#include "key_management.pb.h"
#include "modules/key_management/mappers/key_management_key_distribution_mapper.h"
#include "modules/key_management/mappers/key_management_key_mappers.h"
#include "modules/key_management/mappers/key_management_room_key_mapper.h"
#include "modules/key_management/mappers/key_receipt_template_mapper.h"
#include "wire/any_codec.h"

namespace orv {

namespace {

using communicator::ProtoCommand;
using communicator::ProtoOperation;
using communicator::ProtoQuery;

// Payload bytes to a record. The type URL is not consulted: the action
// fixes the message.
template <class T> using Decoder = std::function<Result<T>(const std::string&)>;

template <class Proto, class Model> Decoder<Model> decoderOf(std::function<Model(const Proto&)> map) {
    return [map = std::move(map)](const std::string& bytes) -> Result<Model> {
        Proto message;
        if (!message.ParseFromString(bytes))
            return Result<Model>::fail(QStringLiteral("InvalidProtocolBufferException: %1 does not decode")
                                           .arg(QString::fromStdString(Proto::descriptor()->full_name())));
        return Result<Model>::ok(map(message));
    };
}

// Decodes the answer's record and forgets it: a delete needs a readable
// answer but hands on nothing.
template <class Proto> Decoder<Unit> checkedAs() {
    return decoderOf<Proto, Unit>([](const Proto&) { return Unit{}; });
}

RepoError localError(const QString& text) {
    return RepoError(RepoErrorCode::internal, text);
}

// The server's error keeps its code; its message takes the form every
// key-management screen shows.
RepoError serverException(const communicator::ProtoError& server) {
    const RepoError error = repoErrorOf(server);
    return RepoError(error.code(), KeyManagementRepository::kExceptionPrefix + error.message(),
                     error.details());
}

// A call that failed on the way (the server out of reach, the sign-in, the
// set-up) or an answer that does not decode. Its own text is for the log;
// the caller gets the marker that the screens put in the user's words.
RepoError failedCall(communicator::ProtoAction action, const QString& detail) {
    AppLogger::error(QStringLiteral("Key-management call failed"),
                     {.source = QStringLiteral("KeyManagementRepository"),
                      .error = detail,
                      .data = {{QStringLiteral("action"),
                                QString::fromStdString(communicator::ProtoAction_Name(action))}}});
    return localError(KeyManagementRepository::kNoValidServerResponse);
}

template <class V> RepoError errorOf(communicator::ProtoAction action, const GatewayOutcome<V>& outcome) {
    return outcome.isServerError() ? serverException(outcome.serverError())
                                   : failedCall(action, outcome.failure().message);
}

// The answer test of every unary query and command: the server's error,
// then a missing payload, then (when a record is required) an empty one.
template <class Envelope, class T>
RepoResult<T> judgeAnswer(communicator::ProtoAction action, const GatewayOutcome<Envelope>& answer,
                          bool requireValue, const Decoder<T>& decode) {
    if (!answer.isOk())
        return RepoResult<T>::failure(errorOf(action, answer));
    const Envelope& envelope = answer.value();
    if (!envelope.has_data() || (requireValue && !hasPayload(envelope)))
        return RepoResult<T>::failure(localError(KeyManagementRepository::kEmptyServerResponse));
    Result<T> record = decode(envelope.data().value());
    if (!record)
        return RepoResult<T>::failure(failedCall(action, record.errorMessage()));
    return RepoResult<T>::success(std::move(record).value());
}

template <class T>
void unaryQuery(GrpcGatewayService& gateway, ProtoQuery query, int tenantId, bool requireValue,
                Decoder<T> decode, QObject* context, Callback<RepoResult<T>> done) {
    const communicator::ProtoAction action = query.action();
    callGateway<T, ProtoQuery>(
        gateway, std::move(query), tenantId, context,
        [action, requireValue, decode = std::move(decode)](const GatewayOutcome<ProtoQuery>& answer) {
            return judgeAnswer(action, answer, requireValue, decode);
        },
        std::move(done));
}

template <class T>
void command(GrpcGatewayService& gateway, communicator::ProtoAction action, ProtoOperation operation,
             const google::protobuf::Message& payload, int tenantId, bool requireValue, Decoder<T> decode,
             QObject* context, Callback<RepoResult<T>> done) {
    callGateway<T, ProtoCommand>(
        gateway, commandOf(action, operation, payload), tenantId, context,
        [action, requireValue, decode = std::move(decode)](const GatewayOutcome<ProtoCommand>& answer) {
            return judgeAnswer(action, answer, requireValue, decode);
        },
        std::move(done));
}

// Collects a streamed query: envelopes without a payload are skipped, the
// first error answer ends it ("not found" as an empty list, even after
// records), and a payload that does not decode ends the call there. The
// call is cancelled on every way out, also when the caller goes first.
template <class T>
void streamList(GrpcGatewayService& gateway, ProtoQuery query, int tenantId, Decoder<T> decode,
                QObject* context, Callback<RepoResult<QList<T>>> done) {
    using R = RepoResult<QList<T>>;
    using Entry = std::optional<T>;
    const communicator::ProtoAction action = query.action();
    std::function<Result<Entry>(const ProtoQuery&)> read =
        [decode = std::move(decode)](const ProtoQuery& envelope) -> Result<Entry> {
        if (!hasPayload(envelope))
            return Result<Entry>::ok(std::nullopt);
        Result<T> record = decode(envelope.data().value());
        if (!record)
            return Result<Entry>::fail(record.failure());
        return Result<Entry>::ok(std::move(record).value());
    };
    // The gateway stops the call at an undecodable record and at an error
    // answer; a caller that goes first stops it here.
    auto callerGone = std::make_shared<QMetaObject::Connection>();
    std::shared_ptr<GatewayStream> stream = gateway.collectQueryStream<Entry>(
        std::move(query), tenantId, std::move(read), context,
        [action, callerGone, done = std::move(done)](GatewayOutcome<QList<Entry>> end) {
            QObject::disconnect(*callerGone);
            if (end.isOk()) {
                QList<T> items;
                for (Entry& entry : std::move(end).value())
                    if (entry)
                        items.append(std::move(*entry));
                done(R::success(std::move(items)));
            } else if (end.isServerError() && end.serverError().code() == communicator::DATA_NOT_FOUND) {
                done(R::success({}));
            } else {
                done(R::failure(errorOf(action, end)));
            }
        });
    if (context)
        *callerGone = QObject::connect(context, &QObject::destroyed, [stream] { stream->cancel(); });
}

key_management::ProtoKeyListPdfRequest listRequest(int tenantId, bool includeInactive) {
    key_management::ProtoKeyListPdfRequest request;
    request.set_pfarrei_id(tenantId);
    request.set_include_inactive(includeInactive);
    return request;
}

Decoder<KeyFilePayload> fileDecoder() {
    return decoderOf<key_management::ProtoKeyPdfResponse, KeyFilePayload>(
        [](const key_management::ProtoKeyPdfResponse& p) {
            return KeyFilePayload{.bytes = QByteArray(p.pdf_bytes().data(), qsizetype(p.pdf_bytes().size())),
                                  .suggestedFilename = QString::fromStdString(p.suggested_filename())};
        });
}

Decoder<KeyModel> keyDecoder() {
    return decoderOf<key_management::ProtoSchluessel, KeyModel>(
        &KeyManagementKeyMappers::fromProtoSchluessel);
}
Decoder<RoomKeyModel> roomKeyDecoder() {
    return decoderOf<key_management::ProtoRaumschluessel, RoomKeyModel>(
        &KeyManagementRoomKeyMapper::fromProto);
}
Decoder<KeyDistribution> distributionDecoder() {
    return decoderOf<key_management::ProtoSchluesselausgabe, KeyDistribution>(
        &KeyManagementKeyDistributionMapper::fromProtoSchluesselausgabe);
}
Decoder<KeyReceiptTemplateModel> templateDecoder() {
    return decoderOf<key_management::ProtoKeyReceiptTemplate, KeyReceiptTemplateModel>(
        &KeyReceiptTemplateMapper::fromProto);
}
Decoder<TxtModel> txtDecoder() {
    return decoderOf<core::ProtoTxt, TxtModel>(&CoreMappers::mapProtoToTxt);
}

// Only the template operations accept an empty answer.
constexpr bool kRequireValue = true;
constexpr bool kEmptyAllowed = false;

} // namespace

bool KeyManagementRepository::isEmptyServerResponse(const RepoError& error) {
    return error.code() == RepoErrorCode::internal && error.message() == kEmptyServerResponse;
}

// ---- streamed lists ----

void KeyManagementRepository::fetchKeys(int tenantId, QObject* context,
                                        Callback<RepoResult<QList<KeyModel>>> done) {
    streamList(m_gateway, queryOf(communicator::KEY_QUERY_STREAM_SCHLUESSEL_BY_TENANT), tenantId,
               keyDecoder(), context, std::move(done));
}

void KeyManagementRepository::fetchRoomAssignments(qint64 schluesselId, int tenantId, QObject* context,
                                                   Callback<RepoResult<QList<RoomKeyModel>>> done) {
    ProtoQuery query = queryOf(communicator::KEY_QUERY_STREAM_RAUMSCHLUESSEL_BY_SCHLUESSEL);
    query.set_get_id(qint32(schluesselId));
    streamList(m_gateway, std::move(query), tenantId, roomKeyDecoder(), context, std::move(done));
}

void KeyManagementRepository::fetchDistributionsByTenant(int tenantId, QObject* context,
                                                         Callback<RepoResult<QList<KeyDistribution>>> done) {
    streamList(m_gateway, queryOf(communicator::KEY_QUERY_STREAM_AUSGABEN_BY_TENANT), tenantId,
               distributionDecoder(), context, std::move(done));
}

void KeyManagementRepository::fetchBuildings(int tenantId, QObject* context,
                                             Callback<RepoResult<QList<KeyBuildingOptionModel>>> done) {
    streamList(
        m_gateway, queryOf(communicator::EVT_QUERY_STREAM_ADDRESSES), tenantId,
        decoderOf<event::ProtoAddress, KeyBuildingOptionModel>(&KeyManagementRoomKeyMapper::fromProtoAddress),
        context, std::move(done));
}

void KeyManagementRepository::fetchRooms(int tenantId, QObject* context,
                                         Callback<RepoResult<QList<KeyRoomOptionModel>>> done) {
    streamList(m_gateway, queryOf(communicator::EVT_QUERY_STREAM_ROOMS), tenantId,
               decoderOf<event::ProtoRoom, KeyRoomOptionModel>(&KeyManagementRoomKeyMapper::fromProtoRoom),
               context, std::move(done));
}

// ---- documents and the template ----

void KeyManagementRepository::fetchReceiptPdf(qint64 schluesselausgabeId, int tenantId, QObject* context,
                                              Callback<RepoResult<KeyFilePayload>> done) {
    key_management::ProtoKeyReceiptRequest request;
    request.set_schluesselausgabe_id(qint32(schluesselausgabeId));
    request.set_pfarrei_id(tenantId);
    unaryQuery(m_gateway, queryOf(communicator::KEY_QUERY_RECEIPT_AUSGABE, request), tenantId, kRequireValue,
               fileDecoder(), context, std::move(done));
}

void KeyManagementRepository::fetchListExcel(qint64 schluesselId, int tenantId, bool includeInactive,
                                             QObject* context, Callback<RepoResult<KeyFilePayload>> done) {
    key_management::ProtoKeyListPdfRequest request = listRequest(tenantId, includeInactive);
    request.set_schluessel_id(qint32(schluesselId));
    unaryQuery(m_gateway, queryOf(communicator::KEY_QUERY_AUSGABEN_LIST_EXCEL, request), tenantId,
               kRequireValue, fileDecoder(), context, std::move(done));
}

void KeyManagementRepository::fetchAllListExcel(int tenantId, bool includeInactive, QObject* context,
                                                Callback<RepoResult<KeyFilePayload>> done) {
    unaryQuery(m_gateway,
               queryOf(communicator::KEY_QUERY_AUSGABEN_LIST_EXCEL, listRequest(tenantId, includeInactive)),
               tenantId, kRequireValue, fileDecoder(), context, std::move(done));
}

void KeyManagementRepository::fetchReceiptTemplate(int tenantId, QObject* context,
                                                   Callback<RepoResult<KeyReceiptTemplateModel>> done) {
    key_management::ProtoKeyReceiptRequest request;
    request.set_pfarrei_id(tenantId);
    unaryQuery(m_gateway, queryOf(communicator::KEY_QUERY_RECEIPT_TEMPLATE, request), tenantId, kEmptyAllowed,
               templateDecoder(), context, std::move(done));
}

void KeyManagementRepository::upsertReceiptTemplate(const KeyReceiptTemplateModel& model, int tenantId,
                                                    QObject* context,
                                                    Callback<RepoResult<KeyReceiptTemplateModel>> done) {
    // The active tenant, as for every other record: a template read from an
    // empty answer holds 0.
    key_management::ProtoKeyReceiptTemplate payload = KeyReceiptTemplateMapper::toProto(model);
    payload.set_pfarrei_id(tenantId);
    command(m_gateway, communicator::KEY_COMMAND_RECEIPT_TEMPLATE, communicator::CRUD_UPDATE, payload,
            tenantId, kEmptyAllowed, templateDecoder(), context, std::move(done));
}

// ---- key sets ----

void KeyManagementRepository::addKey(const KeyModel& key, int tenantId, QObject* context,
                                     Callback<RepoResult<KeyModel>> done) {
    command(m_gateway, communicator::KEY_COMMAND_SCHLUESSEL, communicator::CRUD_ADD,
            KeyManagementKeyMappers::toProtoSchluessel(key, tenantId, true), tenantId, kRequireValue,
            keyDecoder(), context, std::move(done));
}

void KeyManagementRepository::updateKey(const KeyModel& key, int tenantId, QObject* context,
                                        Callback<RepoResult<KeyModel>> done) {
    command(m_gateway, communicator::KEY_COMMAND_SCHLUESSEL, communicator::CRUD_UPDATE,
            KeyManagementKeyMappers::toProtoSchluessel(key, tenantId), tenantId, kRequireValue, keyDecoder(),
            context, std::move(done));
}

void KeyManagementRepository::removeKey(const KeyModel& key, int tenantId, QObject* context,
                                        Callback<RepoResult<Unit>> done) {
    command(m_gateway, communicator::KEY_COMMAND_SCHLUESSEL, communicator::CRUD_DELETE,
            KeyManagementKeyMappers::toProtoSchluessel(key, tenantId), tenantId, kRequireValue,
            checkedAs<key_management::ProtoSchluessel>(), context, std::move(done));
}

// ---- room assignments ----

void KeyManagementRepository::addRoomAssignment(const RoomKeyModel& assignment, int tenantId,
                                                QObject* context, Callback<RepoResult<RoomKeyModel>> done) {
    command(m_gateway, communicator::KEY_COMMAND_RAUMSCHLUESSEL, communicator::CRUD_ADD,
            KeyManagementRoomKeyMapper::toProto(assignment, tenantId, true), tenantId, kRequireValue,
            roomKeyDecoder(), context, std::move(done));
}

void KeyManagementRepository::removeRoomAssignment(const RoomKeyModel& assignment, int tenantId,
                                                   QObject* context, Callback<RepoResult<Unit>> done) {
    command(m_gateway, communicator::KEY_COMMAND_RAUMSCHLUESSEL, communicator::CRUD_DELETE,
            KeyManagementRoomKeyMapper::toProto(assignment, tenantId), tenantId, kRequireValue,
            checkedAs<key_management::ProtoRaumschluessel>(), context, std::move(done));
}

// ---- distributions ----

void KeyManagementRepository::addDistribution(const KeyDistribution& distribution, int tenantId,
                                              QObject* context, Callback<RepoResult<KeyDistribution>> done) {
    command(m_gateway, communicator::KEY_COMMAND_SCHLUESSELAUSGABE, communicator::CRUD_ADD,
            KeyManagementKeyDistributionMapper::toProtoSchluesselausgabe(distribution, tenantId, true),
            tenantId, kRequireValue, distributionDecoder(), context, std::move(done));
}

void KeyManagementRepository::updateDistribution(const KeyDistribution& distribution, int tenantId,
                                                 QObject* context,
                                                 Callback<RepoResult<KeyDistribution>> done) {
    command(m_gateway, communicator::KEY_COMMAND_SCHLUESSELAUSGABE, communicator::CRUD_UPDATE,
            KeyManagementKeyDistributionMapper::toProtoSchluesselausgabe(distribution, tenantId), tenantId,
            kRequireValue, distributionDecoder(), context, std::move(done));
}

void KeyManagementRepository::returnDistribution(const KeyDistribution& distribution, int tenantId,
                                                 QObject* context,
                                                 Callback<RepoResult<KeyDistribution>> done) {
    command(m_gateway, communicator::KEY_COMMAND_SCHLUESSEL_ZURUECKGEBEN, communicator::CRUD_UPDATE,
            KeyManagementKeyDistributionMapper::toProtoSchluesselausgabe(distribution, tenantId), tenantId,
            kRequireValue, distributionDecoder(), context, std::move(done));
}

// ---- text options ----

void KeyManagementRepository::addType(const TxtModel& txt, int tenantId, QObject* context,
                                      Callback<RepoResult<TxtModel>> done) {
    command(m_gateway, communicator::KEY_COMMAND_TXT, communicator::CRUD_ADD, CoreMappers::mapTxtToProto(txt),
            tenantId, kRequireValue, txtDecoder(), context, std::move(done));
}

void KeyManagementRepository::updateType(const TxtModel& txt, int tenantId, QObject* context,
                                         Callback<RepoResult<TxtModel>> done) {
    command(m_gateway, communicator::KEY_COMMAND_TXT, communicator::CRUD_UPDATE,
            CoreMappers::mapTxtToProto(txt), tenantId, kRequireValue, txtDecoder(), context, std::move(done));
}

void KeyManagementRepository::removeType(const TxtModel& txt, int tenantId, QObject* context,
                                         Callback<RepoResult<Unit>> done) {
    command(m_gateway, communicator::KEY_COMMAND_TXT, communicator::CRUD_DELETE,
            CoreMappers::mapTxtToProto(txt), tenantId, kRequireValue, checkedAs<core::ProtoTxt>(), context,
            std::move(done));
}

const Provider<KeyManagementRepository> keyManagementRepositoryProvider{
    QStringLiteral("keyManagementRepositoryProvider"), [](AppScope& scope) {
        return std::make_unique<KeyManagementRepository>(scope.read(grpcGatewayProvider));
    }};

} // namespace orv

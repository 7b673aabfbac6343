/*
 * Turns each key-management call into a single protobuf query or command on the gRPC gateway and
 * hands the answer to the caller's callback. The public methods choose the action, the request
 * message and the mapper; streamList carries the lists and record carries the rest, with fileQuery
 * in front of it for documents. Both helpers take their reading rules from operationOf, so
 * failures come out in the same terms whichever method was called. Only the gateway reference
 * outlives a call, so the methods depend on no order among themselves.
 */
#include "modules/key_management/data/key_management_repository.h"

#include <functional>

#include "core.pb.h"
#include "core/grpc/grpc_gateway_service.h"
#include "core/grpc/grpc_providers.h"
#include "core/mappers/core_mappers.h"
#include "core/repository/repo_operation.h"
#include "core/scope/app_scope.h"
#include "event.pb.h"
#include "key_management.pb.h"
#include "modules/key_management/mappers/key_management_key_distribution_mapper.h"
#include "modules/key_management/mappers/key_management_key_mappers.h"
#include "modules/key_management/mappers/key_management_room_key_mapper.h"
#include "modules/key_management/mappers/key_receipt_template_mapper.h"

namespace orv {

namespace {

using communicator::ProtoQuery;

// Every key-management call reads its answer the same way: the server's
// message in the form the screens show, a failed call or an answer that
// does not decode as the module's marker (its own text to the log),
// "not found" at the end of a list as the empty list, and the payload's
// message fixed by the action. Only the template operations read an empty
// payload as the default record.
RepoOperation operationOf(communicator::ProtoAction action, bool emptyValueIsDefault = false) {
    // Source and error text are the same for every call, so the action's enum name, such as
    // KEY_COMMAND_TXT, is what tells one call from another. The rules apply alike to queries and
    // commands, cancelWhenCallerGoes included; only emptyValueIsDefault varies.
    return RepoOperation{
        .source = QStringLiteral("KeyManagementRepository"),
        .startMessage = {},
        .errorMessage = QStringLiteral("Key-management call failed"),
        .failureText = KeyManagementRepository::kNoValidServerResponse,
        .data = {{QStringLiteral("action"), QString::fromStdString(communicator::ProtoAction_Name(action))}},
        .rules = {.serverErrorPrefix = KeyManagementRepository::kExceptionPrefix,
                  .notFoundIsEmpty = true,
                  .emptyValueIsDefault = emptyValueIsDefault,
                  .typeFixedByAction = true,
                  .cancelWhenCallerGoes = true}};
}

// A streamed list; envelopes without payload bytes are no entry.
template <class Proto, class Model>
void streamList(GrpcGatewayService& gateway, ProtoQuery query, int tenantId,
                std::function<Model(const Proto&)> map, QObject* context,
                Callback<RepoResult<QList<Model>>> done) {
    // Built in a statement of its own, because the action must be read before the query is moved.
    // Inside the call below the order of the arguments is not fixed, and the action could be read
    // from an emptied query.
    RepoOperation op = operationOf(query.action());
    // Three envelopes of which the second has no payload bytes give a list of two, not a failure
    // and not a blank entry in the middle.
    queryStreamListSkippingEmpty<Proto, Model>(gateway, std::move(op), std::move(query), tenantId,
                                               std::move(map), context, std::move(done));
}

// A query or command that answers a record; an answer without one is
// kEmptyServerResponse.
template <class Proto, class Model, class Envelope>
void record(GrpcGatewayService& gateway, Envelope envelope, int tenantId,
            std::function<Model(const Proto&)> map, QObject* context, Callback<RepoResult<Model>> done,
            bool emptyValueIsDefault = false) {
    // Read from the envelope before it is moved, as in streamList. Envelope is deduced from the
    // argument, so queries and commands share this path, while callers must name Proto and Model:
    // a plain function pointer does not let the compiler deduce them through std::function.
    RepoOperation op = operationOf(envelope.action(), emptyValueIsDefault);
    callRecord<Proto, Model, Envelope>(gateway, std::move(op), std::move(envelope), tenantId,
                                       KeyManagementRepository::kEmptyServerResponse, std::move(map), context,
                                       std::move(done));
}

// A delete needs the server's record in a readable answer but hands on
// nothing.
template <class Proto> Unit checked(const Proto&) {
    // The argument is ignored on purpose: a Proto can only be passed in once the answer has been
    // decoded, and that is the whole test. No field is compared with the record that was sent.
    return Unit{};
}

// The part both Excel lists have in common. schluessel_id stays unset here; fetchListExcel adds
// it, and its absence is what makes the request cover every key set.
key_management::ProtoKeyListPdfRequest listRequest(int tenantId, bool includeInactive) {
    key_management::ProtoKeyListPdfRequest request;
    request.set_pfarrei_id(tenantId);
    request.set_include_inactive(includeInactive);
    return request;
}

// Copies the content out of the message, so the payload does not depend on the message's lifetime.
// The length is passed explicitly because file content may hold zero bytes: five bytes with a zero
// in third place stay five, where reading up to the zero would keep two. The field pdf_bytes also
// carries the Excel lists.
KeyFilePayload filePayload(const key_management::ProtoKeyPdfResponse& p) {
    return KeyFilePayload{.bytes = QByteArray(p.pdf_bytes().data(), qsizetype(p.pdf_bytes().size())),
                          .suggestedFilename = QString::fromStdString(p.suggested_filename())};
}

// Shared by the receipt and both Excel lists. It leaves emptyValueIsDefault off, so an empty
// payload comes back as kEmptyServerResponse and not as a file of no bytes that a user could save.
void fileQuery(GrpcGatewayService& gateway, ProtoQuery query, int tenantId, QObject* context,
               Callback<RepoResult<KeyFilePayload>> done) {
    record<key_management::ProtoKeyPdfResponse, KeyFilePayload>(gateway, std::move(query), tenantId,
                                                                &filePayload, context, std::move(done));
}

// Only the template operations read an empty payload as the default record.
constexpr bool kEmptyIsDefault = true;

} // namespace

// Both parts are needed: the code alone would also match kNoValidServerResponse, which is internal
// too. A server error whose own text is "EmptyServerResponseException" does not match, since it
// arrives with the prefix, as "Exception: EmptyServerResponseException".
bool KeyManagementRepository::isEmptyServerResponse(const RepoError& error) {
    return error.code() == RepoErrorCode::internal && error.message() == kEmptyServerResponse;
}

// ---- streamed lists ----

void KeyManagementRepository::fetchKeys(int tenantId, QObject* context,
                                        Callback<RepoResult<QList<KeyModel>>> done) {
    // The action says all there is to ask, so the query has no request message; the tenant goes
    // beside it as an argument.
    streamList<key_management::ProtoSchluessel, KeyModel>(
        m_gateway, queryOf(communicator::KEY_QUERY_STREAM_SCHLUESSEL_BY_TENANT), tenantId,
        &KeyManagementKeyMappers::fromProtoSchluessel, context, std::move(done));
}

void KeyManagementRepository::fetchRoomAssignments(qint64 schluesselId, int tenantId, QObject* context,
                                                   Callback<RepoResult<QList<RoomKeyModel>>> done) {
    ProtoQuery query = queryOf(communicator::KEY_QUERY_STREAM_RAUMSCHLUESSEL_BY_SCHLUESSEL);
    // The key set is named by the query's own id field, not by a request message. That field takes
    // 32 bits, so an id must not exceed 2147483647 to arrive unchanged.
    query.set_get_id(qint32(schluesselId));
    streamList<key_management::ProtoRaumschluessel, RoomKeyModel>(m_gateway, std::move(query), tenantId,
                                                                  &KeyManagementRoomKeyMapper::fromProto,
                                                                  context, std::move(done));
}

// Asks for the distributions of all the tenant's key sets at once. The query names no key set, so
// picking out those of one set is left to the caller.
void KeyManagementRepository::fetchDistributionsByTenant(int tenantId, QObject* context,
                                                         Callback<RepoResult<QList<KeyDistribution>>> done) {
    streamList<key_management::ProtoSchluesselausgabe, KeyDistribution>(
        m_gateway, queryOf(communicator::KEY_QUERY_STREAM_AUSGABEN_BY_TENANT), tenantId,
        &KeyManagementKeyDistributionMapper::fromProtoSchluesselausgabe, context, std::move(done));
}

// The action and the message belong to the events module, but the call still runs through
// streamList, so a failure carries this module's markers and the screens need no second wording
// for it.
void KeyManagementRepository::fetchBuildings(int tenantId, QObject* context,
                                             Callback<RepoResult<QList<KeyBuildingOptionModel>>> done) {
    streamList<event::ProtoAddress, KeyBuildingOptionModel>(
        m_gateway, queryOf(communicator::EVT_QUERY_STREAM_ADDRESSES), tenantId,
        &KeyManagementRoomKeyMapper::fromProtoAddress, context, std::move(done));
}

// The query names no building, so the rooms are not narrowed to one here.
void KeyManagementRepository::fetchRooms(int tenantId, QObject* context,
                                         Callback<RepoResult<QList<KeyRoomOptionModel>>> done) {
    streamList<event::ProtoRoom, KeyRoomOptionModel>(m_gateway, queryOf(communicator::EVT_QUERY_STREAM_ROOMS),
                                                     tenantId, &KeyManagementRoomKeyMapper::fromProtoRoom,
                                                     context, std::move(done));
}

// ---- documents and the template ----

void KeyManagementRepository::fetchReceiptPdf(qint64 schluesselausgabeId, int tenantId, QObject* context,
                                              Callback<RepoResult<KeyFilePayload>> done) {
    // The tenant is given twice, in the request message and as the argument beside the query. Both
    // come from the same tenantId and must stay equal.
    key_management::ProtoKeyReceiptRequest request;
    request.set_schluesselausgabe_id(qint32(schluesselausgabeId));
    request.set_pfarrei_id(tenantId);
    fileQuery(m_gateway, queryOf(communicator::KEY_QUERY_RECEIPT_AUSGABE, request), tenantId, context,
              std::move(done));
}

void KeyManagementRepository::fetchListExcel(qint64 schluesselId, int tenantId, bool includeInactive,
                                             QObject* context, Callback<RepoResult<KeyFilePayload>> done) {
    key_management::ProtoKeyListPdfRequest request = listRequest(tenantId, includeInactive);
    // The only difference from fetchAllListExcel, which sends the same action. Without this line
    // the answer would be the list of every key set.
    request.set_schluessel_id(qint32(schluesselId));
    fileQuery(m_gateway, queryOf(communicator::KEY_QUERY_AUSGABEN_LIST_EXCEL, request), tenantId, context,
              std::move(done));
}

// Uses listRequest as it comes, without a schluessel_id.
void KeyManagementRepository::fetchAllListExcel(int tenantId, bool includeInactive, QObject* context,
                                                Callback<RepoResult<KeyFilePayload>> done) {
    fileQuery(m_gateway,
              queryOf(communicator::KEY_QUERY_AUSGABEN_LIST_EXCEL, listRequest(tenantId, includeInactive)),
              tenantId, context, std::move(done));
}

void KeyManagementRepository::fetchReceiptTemplate(int tenantId, QObject* context,
                                                   Callback<RepoResult<KeyReceiptTemplateModel>> done) {
    // The same message type as for a receipt, here without a distribution id, since the template
    // belongs to the tenant and not to one handover.
    key_management::ProtoKeyReceiptRequest request;
    request.set_pfarrei_id(tenantId);
    // A protobuf message with no field set is zero bytes long, so a blank template and an empty
    // payload look the same. kEmptyIsDefault sends both through fromProto, where the other records
    // would report kEmptyServerResponse.
    record<key_management::ProtoKeyReceiptTemplate, KeyReceiptTemplateModel>(
        m_gateway, queryOf(communicator::KEY_QUERY_RECEIPT_TEMPLATE, request), tenantId,
        &KeyReceiptTemplateMapper::fromProto, context, std::move(done), kEmptyIsDefault);
}

// Sends CRUD_UPDATE for the first save as well as for later ones, so the caller need not know
// whether the tenant already has a template.
void KeyManagementRepository::upsertReceiptTemplate(const KeyReceiptTemplateModel& model, int tenantId,
                                                    QObject* context,
                                                    Callback<RepoResult<KeyReceiptTemplateModel>> done) {
    // The active tenant, as for every other record: a template read from an
    // empty answer holds 0.
    key_management::ProtoKeyReceiptTemplate payload = KeyReceiptTemplateMapper::toProto(model);
    // Must follow toProto, whose result it overwrites: a default template holding 0, saved for
    // tenant 12, goes out with 12. The caller's model is not changed.
    payload.set_pfarrei_id(tenantId);
    record<key_management::ProtoKeyReceiptTemplate, KeyReceiptTemplateModel>(
        m_gateway, commandOf(communicator::KEY_COMMAND_RECEIPT_TEMPLATE, communicator::CRUD_UPDATE, payload),
        tenantId, &KeyReceiptTemplateMapper::fromProto, context, std::move(done), kEmptyIsDefault);
}

// ---- key sets ----

void KeyManagementRepository::addKey(const KeyModel& key, int tenantId, QObject* context,
                                     Callback<RepoResult<KeyModel>> done) {
    // The last mapper argument, true, marks an add: a key copied from one with id 5 still goes out
    // with id 0. The caller's key keeps its old id, so the new one has to be taken from the record
    // passed to done.
    record<key_management::ProtoSchluessel, KeyModel>(
        m_gateway,
        commandOf(communicator::KEY_COMMAND_SCHLUESSEL, communicator::CRUD_ADD,
                  KeyManagementKeyMappers::toProtoSchluessel(key, tenantId, true)),
        tenantId, &KeyManagementKeyMappers::fromProtoSchluessel, context, std::move(done));
}

// Leaves out the add argument, so the mapping is the one removeKey uses too; only the CRUD value
// separates the two commands.
void KeyManagementRepository::updateKey(const KeyModel& key, int tenantId, QObject* context,
                                        Callback<RepoResult<KeyModel>> done) {
    record<key_management::ProtoSchluessel, KeyModel>(
        m_gateway,
        commandOf(communicator::KEY_COMMAND_SCHLUESSEL, communicator::CRUD_UPDATE,
                  KeyManagementKeyMappers::toProtoSchluessel(key, tenantId)),
        tenantId, &KeyManagementKeyMappers::fromProtoSchluessel, context, std::move(done));
}

// Sends the whole key, not just its id. An empty or unreadable answer counts as a failure and does
// not by itself tell whether the key is gone.
void KeyManagementRepository::removeKey(const KeyModel& key, int tenantId, QObject* context,
                                        Callback<RepoResult<Unit>> done) {
    record<key_management::ProtoSchluessel, Unit>(
        m_gateway,
        commandOf(communicator::KEY_COMMAND_SCHLUESSEL, communicator::CRUD_DELETE,
                  KeyManagementKeyMappers::toProtoSchluessel(key, tenantId)),
        tenantId, &checked<key_management::ProtoSchluessel>, context, std::move(done));
}

// ---- room assignments ----

void KeyManagementRepository::addRoomAssignment(const RoomKeyModel& assignment, int tenantId,
                                                QObject* context, Callback<RepoResult<RoomKeyModel>> done) {
    // As with addKey, true requests the add form. Assignments have no update command in this
    // class, so changing one takes a removal and a new add.
    record<key_management::ProtoRaumschluessel, RoomKeyModel>(
        m_gateway,
        commandOf(communicator::KEY_COMMAND_RAUMSCHLUESSEL, communicator::CRUD_ADD,
                  KeyManagementRoomKeyMapper::toProto(assignment, tenantId, true)),
        tenantId, &KeyManagementRoomKeyMapper::fromProto, context, std::move(done));
}

void KeyManagementRepository::removeRoomAssignment(const RoomKeyModel& assignment, int tenantId,
                                                   QObject* context, Callback<RepoResult<Unit>> done) {
    // Unit as the model and checked as the mapper give a delete the same path as an add, so its
    // failures are reported in the same way.
    record<key_management::ProtoRaumschluessel, Unit>(
        m_gateway,
        commandOf(communicator::KEY_COMMAND_RAUMSCHLUESSEL, communicator::CRUD_DELETE,
                  KeyManagementRoomKeyMapper::toProto(assignment, tenantId)),
        tenantId, &checked<key_management::ProtoRaumschluessel>, context, std::move(done));
}

// ---- distributions ----

void KeyManagementRepository::addDistribution(const KeyDistribution& distribution, int tenantId,
                                              QObject* context, Callback<RepoResult<KeyDistribution>> done) {
    // The add form again; a later update or return needs the id from the answered record, not the
    // distribution passed in here.
    record<key_management::ProtoSchluesselausgabe, KeyDistribution>(
        m_gateway,
        commandOf(communicator::KEY_COMMAND_SCHLUESSELAUSGABE, communicator::CRUD_ADD,
                  KeyManagementKeyDistributionMapper::toProtoSchluesselausgabe(distribution, tenantId, true)),
        tenantId, &KeyManagementKeyDistributionMapper::fromProtoSchluesselausgabe, context, std::move(done));
}

void KeyManagementRepository::updateDistribution(const KeyDistribution& distribution, int tenantId,
                                                 QObject* context,
                                                 Callback<RepoResult<KeyDistribution>> done) {
    record<key_management::ProtoSchluesselausgabe, KeyDistribution>(
        m_gateway,
        commandOf(communicator::KEY_COMMAND_SCHLUESSELAUSGABE, communicator::CRUD_UPDATE,
                  KeyManagementKeyDistributionMapper::toProtoSchluesselausgabe(distribution, tenantId)),
        tenantId, &KeyManagementKeyDistributionMapper::fromProtoSchluesselausgabe, context, std::move(done));
}

// Maps the distribution just as updateDistribution does and also sends CRUD_UPDATE; the action
// alone marks it as a return. Nothing here fills in the return instant, so a distribution without
// one is sent without it.
void KeyManagementRepository::returnDistribution(const KeyDistribution& distribution, int tenantId,
                                                 QObject* context,
                                                 Callback<RepoResult<KeyDistribution>> done) {
    record<key_management::ProtoSchluesselausgabe, KeyDistribution>(
        m_gateway,
        commandOf(communicator::KEY_COMMAND_SCHLUESSEL_ZURUECKGEBEN, communicator::CRUD_UPDATE,
                  KeyManagementKeyDistributionMapper::toProtoSchluesselausgabe(distribution, tenantId)),
        tenantId, &KeyManagementKeyDistributionMapper::fromProtoSchluesselausgabe, context, std::move(done));
}

// ---- text options ----

void KeyManagementRepository::addType(const TxtModel& txt, int tenantId, QObject* context,
                                      Callback<RepoResult<TxtModel>> done) {
    // Unlike the other mappers, mapTxtToProto takes neither a tenant nor an add argument. The
    // tenant is therefore passed only beside the command, and no flag here asks for id 0 as addKey
    // does.
    record<core::ProtoTxt, TxtModel>(
        m_gateway,
        commandOf(communicator::KEY_COMMAND_TXT, communicator::CRUD_ADD, CoreMappers::mapTxtToProto(txt)),
        tenantId, &CoreMappers::mapProtoToTxt, context, std::move(done));
}

void KeyManagementRepository::updateType(const TxtModel& txt, int tenantId, QObject* context,
                                         Callback<RepoResult<TxtModel>> done) {
    record<core::ProtoTxt, TxtModel>(
        m_gateway,
        commandOf(communicator::KEY_COMMAND_TXT, communicator::CRUD_UPDATE, CoreMappers::mapTxtToProto(txt)),
        tenantId, &CoreMappers::mapProtoToTxt, context, std::move(done));
}

// The three text commands share one action and one mapping and differ in the CRUD value, so a
// change to the mapping reaches add, update and delete together.
void KeyManagementRepository::removeType(const TxtModel& txt, int tenantId, QObject* context,
                                         Callback<RepoResult<Unit>> done) {
    record<core::ProtoTxt, Unit>(
        m_gateway,
        commandOf(communicator::KEY_COMMAND_TXT, communicator::CRUD_DELETE, CoreMappers::mapTxtToProto(txt)),
        tenantId, &checked<core::ProtoTxt>, context, std::move(done));
}

const Provider<KeyManagementRepository> keyManagementRepositoryProvider{
    QStringLiteral("keyManagementRepositoryProvider"), [](AppScope& scope) {
        // The repository holds the gateway by reference and does not own it, so the scope's
        // gateway has to outlive the repository.
        return std::make_unique<KeyManagementRepository>(scope.read(grpcGatewayProvider));
    }};

} // namespace orv

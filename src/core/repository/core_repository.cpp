/*
 * Builds the request envelopes for the core and dashboard actions and leaves sending, judging and
 * logging to the shared helpers of repo_operation.h. Each method describes itself in a
 * RepoOperation, packs a message for its action and names the mapper that turns the answer into
 * models. Lists run through queryStreamList, the stored layout through callOperation, and the two
 * writes through commandRecord. The outcome reaches done as mapped models, the server's own error
 * or a fixed German sentence. The class holds no state besides the gateway reference, so calls do
 * not depend on one another.
 */
#include "core/repository/core_repository.h"

#include "core/grpc/grpc_providers.h"

#include "core.pb.h"
#include "core/mappers/core_mappers.h"
#include "core/mappers/dashboard_config_mapper.h"
#include "core/repository/repo_operation.h"
#include "core/scope/app_scope.h"

namespace orv {

namespace {

const QString kSource = QStringLiteral("CoreRepository");

// The name supplies both log texts: "queryStreamFields" gives "Starte queryStreamFields" and
// "queryStreamFields Exception". tenantId goes only into the log data here; the caller passes it
// to the gateway call separately.
RepoOperation listOperation(const QString& name, const QString& failureText, int tenantId) {
    return RepoOperation{.source = kSource,
                         .startMessage = QStringLiteral("Starte ") + name,
                         .errorMessage = name + QStringLiteral(" Exception"),
                         .failureText = failureText,
                         .data = {{QStringLiteral("tenantId"), tenantId}}};
}

} // namespace

void CoreRepository::queryTxt(int tenantId, const QString& txtArt, QObject* context,
                              Callback<RepoResult<QList<TxtModel>>> done) {
    core::ProtoTxt request;
    request.set_txt_art(txtArt.toStdString());
    request.set_lang_id(1);
    // Spelled out instead of using listOperation because the log data also carries txtArt, and the
    // start text writes QueryTxt where the error text writes queryTxt.
    RepoOperation op{.source = kSource,
                     .startMessage = QStringLiteral("Starte QueryTxt"),
                     .errorMessage = QStringLiteral("queryTxt Exception"),
                     .failureText =
                         QStringLiteral("Texte für \"%1\" konnten nicht geladen werden.").arg(txtArt),
                     .data = {{QStringLiteral("txtArt"), txtArt}, {QStringLiteral("tenantId"), tenantId}}};
    // Both template arguments are named because they cannot be deduced from a plain function
    // pointer passed for a std::function; naming them lets the mapper convert.
    queryStreamList<core::ProtoTxt, TxtModel>(
        m_gateway, std::move(op), queryOf(communicator::PROF_QUERY_STREAM_TXTS_BY_ART, request), tenantId,
        &CoreMappers::mapProtoToTxt, context, std::move(done));
}

// Sets no filter: a default ProtoViewField is packed as the payload, and the tenant travels beside
// the envelope as its own argument.
void CoreRepository::queryStreamViewFields(int tenantId, QObject* context,
                                           Callback<RepoResult<QList<ViewFieldModel>>> done) {
    queryStreamList<core::ProtoViewField, ViewFieldModel>(
        m_gateway,
        listOperation(QStringLiteral("queryStreamViewFields"),
                      QStringLiteral("ViewFields konnten nicht geladen werden."), tenantId),
        queryOf(communicator::PROF_QUERY_STREAM_VIEW_FIELDS, core::ProtoViewField()), tenantId,
        &CoreMappers::mapViewField, context, std::move(done));
}

// If the third of five envelopes does not unpack, the caller gets the failure text and not a list
// of two fields.
void CoreRepository::queryStreamFields(int tenantId, QObject* context,
                                       Callback<RepoResult<QList<FieldModel>>> done) {
    queryStreamList<core::ProtoField, FieldModel>(
        m_gateway,
        listOperation(QStringLiteral("queryStreamFields"),
                      QStringLiteral("Felder konnten nicht geladen werden."), tenantId),
        queryOf(communicator::PROF_QUERY_STREAM_FIELDS, core::ProtoField()), tenantId, &CoreMappers::mapField,
        context, std::move(done));
}

// The message type packed into the query is also the one unpacked from the answers, so the action,
// the Proto argument and the mapper have to change together.
void CoreRepository::queryStreamFieldConfSearch(int tenantId, QObject* context,
                                                Callback<RepoResult<QList<FieldConfSearchModel>>> done) {
    queryStreamList<core::ProtoFieldConfSearch, FieldConfSearchModel>(
        m_gateway,
        listOperation(QStringLiteral("queryStreamFieldConfSearch"),
                      QStringLiteral("FieldConfSearch konnten nicht geladen werden."), tenantId),
        queryOf(communicator::PROF_QUERY_STREAM_FIELDCONFSEARCH, core::ProtoFieldConfSearch()), tenantId,
        &CoreMappers::mapFieldConfSearch, context, std::move(done));
}

void CoreRepository::queryDashboardConfig(int tenantId, QObject* context,
                                          Callback<RepoResult<QList<DashboardCardConfigModel>>> done) {
    using R = RepoResult<QList<DashboardCardConfigModel>>;
    RepoOperation op =
        listOperation(QStringLiteral("queryDashboardConfig"),
                      QStringLiteral("Dashboard-Konfiguration konnte nicht geladen werden."), tenantId);
    // callOperation does not log the start, unlike queryStreamList, so it is done here, and before
    // op is moved into the call.
    op.logStart();
    // The reader runs only for an answer without an error; callOperation has already judged the
    // others. Its payload check has to come before readPayload, which would treat a missing
    // payload as a logged failure. A message with only default values serialises to no bytes, so
    // such a layout also reads as the empty list.
    callOperation<QList<DashboardCardConfigModel>, communicator::ProtoQuery>(
        m_gateway, std::move(op),
        queryOf(communicator::PROF_QUERY_DASHBOARD_CONFIG, core::ProtoDashboardConfig()), tenantId,
        [](const RepoOperation& op, const communicator::ProtoQuery& answer) {
            // No payload: the tenant has no stored layout yet.
            if (!hasPayload(answer))
                return R::success({});
            return readPayload<core::ProtoDashboardConfig, QList<DashboardCardConfigModel>>(
                op, answer.data(), &DashboardConfigMapper::mapDashboardCardConfigs);
        },
        context, std::move(done));
}

// The caller chooses the operation, which goes into both the command and, by name, the log data.
// The start message is empty and commandRecord logs no start, so only a local failure leaves a
// line, under errorSource.
void CoreRepository::commandFieldConfSearch(int tenantId, const FieldConfSearchModel& model,
                                            communicator::ProtoOperation operation, QObject* context,
                                            Callback<RepoResult<FieldConfSearchModel>> done) {
    RepoOperation op{.source = kSource,
                     .startMessage = {},
                     .errorMessage = QStringLiteral("Failed command FieldConfSearch"),
                     .failureText = QStringLiteral("Der FieldConfSearch konnte nicht verarbeitet werden."),
                     .data = {{QStringLiteral("tenantId"), tenantId},
                              {QStringLiteral("operation"),
                               QString::fromStdString(communicator::ProtoOperation_Name(operation))}},
                     .errorSource = QStringLiteral("CoreRepository/commandFieldConfSearch()")};
    // The model is converted to its message before the call goes out, so the reference is not
    // needed once the answer arrives. Whatever the operation, an answer without payload bytes
    // fails with the "Keine gültigen" text, and that case is not logged.
    commandRecord<core::ProtoFieldConfSearch, FieldConfSearchModel>(
        m_gateway, std::move(op),
        commandOf(communicator::PROF_COMMAND_FIELDCONFSEARCH, operation,
                  CoreMappers::mapFieldConfSearchToProto(model)),
        tenantId, QStringLiteral("Keine gültigen FieldConfSearch-Daten vom Server erhalten."),
        &CoreMappers::mapFieldConfSearch, context, std::move(done));
}

// Sends the complete card list in one message. The operation is fixed to CRUD_UPDATE and written
// twice, as a text for the log and as the enum value in the command, so a change has to touch
// both.
void CoreRepository::commandDashboardConfig(int tenantId, const QList<DashboardCardConfigModel>& cards,
                                            QObject* context,
                                            Callback<RepoResult<QList<DashboardCardConfigModel>>> done) {
    RepoOperation op{.source = kSource,
                     .startMessage = {},
                     .errorMessage = QStringLiteral("commandDashboardConfig Exception"),
                     .failureText =
                         QStringLiteral("Die Dashboard-Konfiguration konnte nicht gespeichert werden."),
                     .data = {{QStringLiteral("tenantId"), tenantId},
                              {QStringLiteral("operation"), QStringLiteral("CRUD_UPDATE")}}};
    // An answer without payload bytes is a failure here, while queryDashboardConfig reads it as an
    // empty layout.
    commandRecord<core::ProtoDashboardConfig, QList<DashboardCardConfigModel>>(
        m_gateway, std::move(op),
        commandOf(communicator::PROF_COMMAND_DASHBOARD_CONFIG, communicator::CRUD_UPDATE,
                  DashboardConfigMapper::mapProtoDashboardConfig(cards)),
        tenantId, QStringLiteral("Keine gültigen Dashboard-Konfigurationsdaten vom Server erhalten."),
        &DashboardConfigMapper::mapDashboardCardConfigs, context, std::move(done));
}

// The scope's gateway is made by the sign-in wiring (its token source); until
// a scope provides one, reading this provider is a programming error that
// names what is missing. Tests and tools override it with their own gateway.
const Provider<CoreRepository> coreRepositoryProvider{
    QStringLiteral("coreRepositoryProvider"),
    [](AppScope& scope) { return std::make_unique<CoreRepository>(scope.read(grpcGatewayProvider)); }};

} // namespace orv

/*
 * Sends a tenant's working-time requests through the gRPC gateway and hands the answers to the
 * caller's callback as models or as failures. Lists are read through loadStream(), a single record
 * through loadOne(), and plain writes go through commandHour() and commandLiveTimer(). The
 * configuration and the finalizing and rollover of a live timer build their own calls, because
 * there the request and the answer are different message types. Each call takes along an operation
 * record with its log text and failure sentence, and a mapper that turns the protobuf message into
 * a model.
 */
#include "modules/worktime/data/worktime_repository.h"

#include "core.pb.h"
#include "core/grpc/grpc_providers.h"
#include "core/repository/repo_operation.h"
#include "core/scope/app_scope.h"
#include "modules/worktime/mappers/worktime_mapper.h"
#include "worktime.pb.h"

namespace orv {

namespace {

using communicator::ProtoAction;
using communicator::ProtoOperation;
using communicator::ProtoQuery;

// The log texts of this repository are English; the failure sentences the
// caller sees are German in every language.
const QString kLoadFailed = QStringLiteral("Daten konnten nicht geladen werden.");
const QString kNoReply = QStringLiteral("Keine Rückgabe vom Server.");

// The name is the part after the slash: "_loadOne" becomes "WorktimeRepository/_loadOne". It is
// read as Latin-1, so it should stay plain ASCII.
QString source(const char* operation) {
    return QStringLiteral("WorktimeRepository/") + QLatin1String(operation);
}

// Protobuf returns the enumerator's own name, such as WT_QUERY_LIVE_TIMER, and an empty string for
// a number the enum does not know.
QString actionName(ProtoAction action) {
    return QString::fromStdString(communicator::ProtoAction_Name(action));
}

QString operationName(ProtoOperation operation) {
    return QString::fromStdString(communicator::ProtoOperation_Name(operation));
}

// A failure of this repository: the log line (no start line) and the fixed
// sentence.
RepoOperation operationOf(const char* name, const QString& logMessage, const QString& failureText,
                          LogData data = {}) {
    // Designated initializers have to follow the order in which RepoOperation declares its fields;
    // a field moved there must move here too.
    return RepoOperation{.source = source(name),
                         .startMessage = {},
                         .errorMessage = logMessage,
                         .failureText = failureText,
                         .data = std::move(data)};
}

// Every streamed query: all records in the server's order, or a failure.
template <class Proto, class Model>
void loadStream(GrpcGatewayService& gateway, ProtoAction action, int tenantId, Model (*map)(const Proto&),
                QObject* context, Callback<RepoResult<QList<Model>>> done) {
    // Proto and Model are deduced from the mapper, so callers name neither. The query carries a
    // default-constructed Proto, which means no filter is sent: the action and the tenant alone
    // say what is wanted. Every list logs under the same source, and the action in the log data
    // tells them apart.
    queryStreamList<Proto, Model>(
        gateway,
        operationOf("_loadStream", QStringLiteral("Stream loading failed"), kLoadFailed,
                    {{QStringLiteral("action"), actionName(action)}, {QStringLiteral("tenantId"), tenantId}}),
        queryOf(action, Proto()), tenantId, std::function<Model(const Proto&)>(map), context,
        std::move(done));
}

// One record by a unary query. Deliberately no test for a payload: an
// answer without one fails at the unpacking like one of another type.
template <class Proto, class Model>
void loadOne(GrpcGatewayService& gateway, ProtoAction action, int tenantId, Model (*map)(const Proto&),
             QObject* context, Callback<RepoResult<Model>> done) {
    // Works like loadStream(), with an empty Proto as the request and the same type expected back.
    // A query whose answer has another type than its request cannot use it.
    queryRecord<Proto, Model>(
        gateway,
        operationOf("_loadOne", QStringLiteral("Single load failed"), kLoadFailed,
                    {{QStringLiteral("action"), actionName(action)}, {QStringLiteral("tenantId"), tenantId}}),
        queryOf(action, Proto()), tenantId, map, context, std::move(done));
}

// The shared way of adding, updating and deleting an hour; only the operation differs. The caller
// sees the same failure sentence for all three, so the operation in the log data is what shows
// which one failed. On success the model comes from the server's answer, not from the hour passed
// in.
void commandHour(GrpcGatewayService& gateway, int tenantId, const HourModel& hour, ProtoOperation operation,
                 QObject* context, Callback<RepoResult<HourModel>> done) {
    commandRecord<worktime::ProtoHourData, HourModel>(
        gateway,
        operationOf("_commandHour", QStringLiteral("Hour command failed"),
                    QStringLiteral("Arbeitszeit konnte nicht verarbeitet werden."),
                    {{QStringLiteral("operation"), operationName(operation)},
                     {QStringLiteral("tenantId"), tenantId}}),
        commandOf(communicator::WT_COMMAND_HOUR_DATA, operation, WorktimeMapper::hoursToProto(hour)),
        tenantId, kNoReply, &WorktimeMapper::hoursToModel, context, std::move(done));
}

// The counterpart of commandHour() for live timers, with its own action, mapper pair and failure
// sentence. The two mappers must stay a pair: one writes the message type that the other reads
// back.
void commandLiveTimer(GrpcGatewayService& gateway, int tenantId, const LiveTimerModel& timer,
                      ProtoOperation operation, QObject* context, Callback<RepoResult<LiveTimerModel>> done) {
    commandRecord<worktime::ProtoLiveTimer, LiveTimerModel>(
        gateway,
        operationOf("_commandLiveTimer", QStringLiteral("Live timer command failed"),
                    QStringLiteral("Live Timer konnte nicht verarbeitet werden."),
                    {{QStringLiteral("operation"), operationName(operation)},
                     {QStringLiteral("tenantId"), tenantId}}),
        commandOf(communicator::WT_COMMAND_LIVE_TIMER, operation, WorktimeMapper::liveTimerToProto(timer)),
        tenantId, kNoReply, &WorktimeMapper::liveTimerToModel, context, std::move(done));
}

} // namespace

// Does not go through loadOne(), because the request carries an empty ProtoTxt while the answer is
// unpacked as ProtoOvTimeCfg.
void WorktimeRepository::queryWorktimeConfig(int tenantId, QObject* context,
                                             Callback<RepoResult<WorktimeConfigModel>> done) {
    using R = RepoResult<WorktimeConfigModel>;
    RepoOperation op = operationOf("queryWorktimeConfig", QStringLiteral("Failed to load worktime config"),
                                   QStringLiteral("Konfiguration konnte nicht geladen werden."));
    // The operation is moved away here, so the local op must not be used afterwards. The lambda
    // gets it back as its own parameter of the same name and captures nothing.
    callOperation<WorktimeConfigModel, ProtoQuery>(
        m_gateway, std::move(op), queryOf(communicator::WT_QUERY_OVTIME_CFG, core::ProtoTxt()), tenantId,
        [](const RepoOperation& op, const ProtoQuery& answer) {
            // Tested before unpacking, so an answer without a payload gets its own sentence and
            // not the general one for a failed load.
            if (!answer.has_data())
                return R::failureMessage(QStringLiteral("Keine Konfigurationsdaten erhalten."));
            return readPayload<worktime::ProtoOvTimeCfg, WorktimeConfigModel>(
                op, answer.data(), &WorktimeMapper::worktimeConfigToModel);
        },
        context, std::move(done));
}

// In this and the following list queries the mapper fixes the message type, and the compiler
// checks it against the callback's model. Nothing checks it against the action: a wrong pair
// compiles and shows only when the answers are read. Change both together.
void WorktimeRepository::queryProjects(int tenantId, QObject* context,
                                       Callback<RepoResult<QList<ProjectModel>>> done) {
    loadStream(m_gateway, communicator::WT_QUERY_STREAM_PROJECTS, tenantId, &WorktimeMapper::projectToModel,
               context, std::move(done));
}

void WorktimeRepository::queryProjectStructures(int tenantId, QObject* context,
                                                Callback<RepoResult<QList<ProjectStructureModel>>> done) {
    loadStream(m_gateway, communicator::WT_QUERY_STREAM_PROJECT_STRUCTURES, tenantId,
               &WorktimeMapper::projectStructureToModel, context, std::move(done));
}

void WorktimeRepository::queryProjectSegments(int tenantId, QObject* context,
                                              Callback<RepoResult<QList<ProjectSegmentModel>>> done) {
    loadStream(m_gateway, communicator::WT_QUERY_STREAM_PROJECT_SEGMENTS, tenantId,
               &WorktimeMapper::projectSegmentToModel, context, std::move(done));
}

void WorktimeRepository::queryProjectArticles(int tenantId, QObject* context,
                                              Callback<RepoResult<QList<ProjectArticleModel>>> done) {
    loadStream(m_gateway, communicator::WT_QUERY_STREAM_PROJECT_ARTICLES, tenantId,
               &WorktimeMapper::projectArticleToModel, context, std::move(done));
}

// Neither a period nor a person is sent, so a caller that needs only part of the hours has to pick
// it from the list.
void WorktimeRepository::queryHours(int tenantId, QObject* context,
                                    Callback<RepoResult<QList<HourModel>>> done) {
    loadStream(m_gateway, communicator::WT_QUERY_STREAM_HOUR_DATA, tenantId, &WorktimeMapper::hoursToModel,
               context, std::move(done));
}

void WorktimeRepository::queryRequiredHours(int tenantId, QObject* context,
                                            Callback<RepoResult<QList<RequiredHoursModel>>> done) {
    loadStream(m_gateway, communicator::WT_QUERY_STREAM_REQUIRED_HOURS, tenantId,
               &WorktimeMapper::requiredHoursToModel, context, std::move(done));
}

void WorktimeRepository::queryYearlyBalance(int tenantId, QObject* context,
                                            Callback<RepoResult<QList<YearBalanceModel>>> done) {
    loadStream(m_gateway, communicator::WT_QUERY_STREAM_YEARLY_BALANCE, tenantId,
               &WorktimeMapper::yearBalanceToModel, context, std::move(done));
}

// An answer without a payload arrives as a failure, not as a success with an empty timer.
void WorktimeRepository::queryLiveTimer(int tenantId, QObject* context,
                                        Callback<RepoResult<LiveTimerModel>> done) {
    loadOne(m_gateway, communicator::WT_QUERY_LIVE_TIMER, tenantId, &WorktimeMapper::liveTimerToModel,
            context, std::move(done));
}

// The caller should go on with the hour from the result, since that one holds the values as the
// server answered them.
void WorktimeRepository::addHour(int tenantId, const HourModel& hour, QObject* context,
                                 Callback<RepoResult<HourModel>> done) {
    commandHour(m_gateway, tenantId, hour, communicator::CRUD_ADD, context, std::move(done));
}

void WorktimeRepository::updateHour(int tenantId, const HourModel& hour, QObject* context,
                                    Callback<RepoResult<HourModel>> done) {
    commandHour(m_gateway, tenantId, hour, communicator::CRUD_UPDATE, context, std::move(done));
}

// The whole hour is sent, not just its id, and a success again brings an hour mapped from the
// answer.
void WorktimeRepository::deleteHour(int tenantId, const HourModel& hour, QObject* context,
                                    Callback<RepoResult<HourModel>> done) {
    commandHour(m_gateway, tenantId, hour, communicator::CRUD_DELETE, context, std::move(done));
}

// As with hours, the timer in the result is the server's and may differ from the one passed in.
void WorktimeRepository::addLiveTimer(int tenantId, const LiveTimerModel& timer, QObject* context,
                                      Callback<RepoResult<LiveTimerModel>> done) {
    commandLiveTimer(m_gateway, tenantId, timer, communicator::CRUD_ADD, context, std::move(done));
}

void WorktimeRepository::updateLiveTimer(int tenantId, const LiveTimerModel& timer, QObject* context,
                                         Callback<RepoResult<LiveTimerModel>> done) {
    commandLiveTimer(m_gateway, tenantId, timer, communicator::CRUD_UPDATE, context, std::move(done));
}

// Sends the complete timer like the other two timer commands, and a success needs a timer in the
// answer as well.
void WorktimeRepository::deleteLiveTimer(int tenantId, const LiveTimerModel& timer, QObject* context,
                                         Callback<RepoResult<LiveTimerModel>> done) {
    commandLiveTimer(m_gateway, tenantId, timer, communicator::CRUD_DELETE, context, std::move(done));
}

// Sends the finished hour and the id of its timer in one command, so there is one answer and one
// failure for both.
void WorktimeRepository::finalizeLiveTimer(int tenantId, const HourModel& hour, const LiveTimerModel& timer,
                                           QObject* context, Callback<RepoResult<HourModel>> done) {
    worktime::ProtoFinalizeLiveTimerRequest request;
    // Only the id of the timer travels; its other fields have no effect here, and whatever should
    // be kept from them must already be in the hour.
    request.set_timer_id(timer.id);
    *request.mutable_hour_data() = WorktimeMapper::hoursToProto(hour);
    // The action itself says what is to be done, hence the unspecified operation. Request and
    // result are separate message types: the template argument names the one to unpack, and the
    // lambda takes the hour out of it. The log data stays empty, so tenant and timer do not appear
    // in it.
    commandRecord<worktime::ProtoFinalizeLiveTimerResult, HourModel>(
        m_gateway,
        operationOf("finalizeLiveTimer", QStringLiteral("Live timer finalization failed"),
                    QStringLiteral("Die Live-Erfassung konnte nicht abgeschlossen werden.")),
        commandOf(communicator::WT_COMMAND_FINALIZE_LIVE_TIMER, communicator::CRUD_UNSPECIFIED, request),
        tenantId, kNoReply,
        // An answer without an entry maps the empty one (id 0, the epoch).
        [](const worktime::ProtoFinalizeLiveTimerResult& result) {
            return WorktimeMapper::hoursToModel(result.hour_data());
        },
        context, std::move(done));
}

// Sends the timer to go on with and, if there is one, the hour completed before it, again as one
// command. Without a completed hour the request holds the timer alone.
void WorktimeRepository::rolloverLiveTimer(int tenantId, const std::optional<HourModel>& completedHour,
                                           const LiveTimerModel& restartedTimer, QObject* context,
                                           Callback<RepoResult<LiveTimerRollover>> done) {
    worktime::ProtoRolloverLiveTimerRequest request;
    *request.mutable_restarted_timer() = WorktimeMapper::liveTimerToProto(restartedTimer);
    // Calling mutable_completed_hour() already marks the field as present, even if nothing is
    // written to it. The test keeps "no hour" apart from an hour with default values.
    if (completedHour)
        *request.mutable_completed_hour() = WorktimeMapper::hoursToProto(*completedHour);
    commandRecord<worktime::ProtoRolloverLiveTimerResult, LiveTimerRollover>(
        m_gateway,
        operationOf("rolloverLiveTimer", QStringLiteral("Live timer rollover failed"),
                    QStringLiteral("Der Tageswechsel konnte nicht abgeschlossen werden.")),
        commandOf(communicator::WT_COMMAND_ROLLOVER_LIVE_TIMER, communicator::CRUD_UNSPECIFIED, request),
        tenantId, kNoReply,
        [](const worktime::ProtoRolloverLiveTimerResult& result) {
            // The answer keeps the same distinction: a missing hour becomes nullopt, not an hour
            // with id 0. The timer is mapped without such a test, so an answer that lacks it
            // yields the model of an empty message.
            return LiveTimerRollover{
                .completedHour =
                    result.has_completed_hour()
                        ? std::optional<HourModel>(WorktimeMapper::hoursToModel(result.completed_hour()))
                        : std::nullopt,
                .timer = WorktimeMapper::liveTimerToModel(result.restarted_timer()),
            };
        },
        context, std::move(done));
}

// Builds the repository on the scope's gateway, which the calls above all use.
const Provider<WorktimeRepository> worktimeRepositoryProvider{
    QStringLiteral("worktimeRepositoryProvider"),
    [](AppScope& scope) { return std::make_unique<WorktimeRepository>(scope.read(grpcGatewayProvider)); }};

} // namespace orv

/*
 * Asks the gateway for a tenant's family data, group members, group headers and folders, upcoming
 * birthdays and member movements, and maps the proto answers to models. Each query builds a
 * RepoOperation with its log data and failure text, wraps its request with queryOf and passes both
 * to a helper chosen by the shape of the answer: queryRecord for one record, queryStreamList for a
 * stream, queryOptionalList for a single message that holds a list. The helper also gets the
 * mapper, the context and done, through which the outcome is handed back.
 */
#include "modules/member/data/members_repository.h"

#include "core/grpc/grpc_providers.h"
#include "core/repository/repo_operation.h"
#include "core/scope/app_scope.h"
#include "core/time/app_clock.h"
#include "core/time/app_time.h"
#include "member.pb.h"
#include "modules/member/mappers/members_mapper.h"

namespace orv {

namespace {

// The birthdays asked at a time.
constexpr int kBirthdayLimit = 10;

// name is used twice: queryFamily gives the source MembersRepository/queryFamily and the error
// message "Exception in queryFamily". failureText is kept apart from both, and startMessage stays
// empty for every query here.
RepoOperation operation(const QString& name, const QString& failureText, LogData data) {
    return RepoOperation{.source = QStringLiteral("MembersRepository/") + name,
                         .startMessage = {},
                         .errorMessage = QStringLiteral("Exception in ") + name,
                         .failureText = failureText,
                         .data = std::move(data)};
}

// A unary list query whose answer may come without payload (nothing to
// list). mapAll turns the unpacked answer into the list or says why not.
template <class Proto, class Model>
void queryOptionalList(GrpcGatewayService& gateway, RepoOperation op, communicator::ProtoQuery query,
                       int tenantId, std::function<Result<QList<Model>>(const Proto&)> mapAll,
                       QObject* context, Callback<RepoResult<QList<Model>>> done) {
    using R = RepoResult<QList<Model>>;
    // Request and answer are both a ProtoQuery envelope. mapAll is moved into the lambda because
    // the answer may come after this function has returned.
    callOperation<QList<Model>, communicator::ProtoQuery>(
        gateway, std::move(op), std::move(query), tenantId,
        [mapAll = std::move(mapAll)](const RepoOperation& op, const communicator::ProtoQuery& answer) {
            // Must come before unpacking: a missing payload is a success with nothing to list,
            // while a payload that is there but cannot be unpacked fails below.
            if (!hasPayload(answer))
                return R::success({});
            Result<Proto> payload = unpackPayload<Proto>(answer.data());
            if (!payload)
                return op.fail<QList<Model>>(payload.errorMessage());
            // mapAll can fail the whole list; its message then goes through op.fail just as an
            // unpacking error does, so both reach the caller in the same form.
            Result<QList<Model>> mapped = mapAll(payload.value());
            return mapped ? R::success(std::move(mapped).value())
                          : op.fail<QList<Model>>(mapped.errorMessage());
        },
        context, std::move(done));
}

} // namespace

void MembersRepository::queryFamily(int tenantId, int personId, QObject* context,
                                    Callback<RepoResult<FamilyModel>> done) {
    // personId is used twice: here as log data, and below as the key in queryOf that picks the
    // family.
    RepoOperation op = operation(
        QStringLiteral("queryFamily"), QStringLiteral("Familiendaten konnten nicht geladen werden."),
        {{QStringLiteral("personId"), personId}, {QStringLiteral("tenantId"), tenantId}});
    // The payload is required: an answer without it fails like one of
    // another type.
    queryRecord<member::ProtoHhBwFamily, FamilyModel>(
        m_gateway, std::move(op),
        queryOf(communicator::MEM_QUERY_FAMILY_BY_KEY, member::ProtoHhBwFamily(), personId), tenantId,
        &MembersMapper::mapFamily, context, std::move(done));
}

void MembersRepository::queryStreamMembersByGroup(int tenantId, int groupHeaderId, QObject* context,
                                                  Callback<RepoResult<QList<PersonSummaryModel>>> done) {
    // The empty ProtoMemberSummary carries no filter; the group is chosen by groupHeaderId, the
    // key given to queryOf. fromProtoToSummary maps one streamed summary at a time.
    queryStreamList<member::ProtoMemberSummary, PersonSummaryModel>(
        m_gateway,
        operation(QStringLiteral("queryStreamMembersByGroup"),
                  QStringLiteral("Mitglieder für Gruppe konnten nicht geladen werden."),
                  {{QStringLiteral("groupHeaderId"), groupHeaderId}, {QStringLiteral("tenantId"), tenantId}}),
        queryOf(communicator::MEM_QUERY_STREAM_MEMBER_DATA_BY_GROUP_HEADER, member::ProtoMemberSummary(),
                groupHeaderId),
        tenantId, &MembersMapper::fromProtoToSummary, context, std::move(done));
}

void MembersRepository::queryStreamGroupHeaders(int tenantId, QObject* context,
                                                Callback<RepoResult<QList<GroupHeaderModel>>> done) {
    // No key is given to queryOf here, nor for the folders below: the tenant id is the only thing
    // that narrows the query.
    queryStreamList<member::ProtoGroupHeader, GroupHeaderModel>(
        m_gateway,
        operation(QStringLiteral("queryStreamGroupHeaders"),
                  QStringLiteral("Gruppen-Header konnten nicht geladen werden."),
                  {{QStringLiteral("tenantId"), tenantId}}),
        queryOf(communicator::MEM_QUERY_STREAM_GROUP_HEADERS_BY_TENANT, member::ProtoGroupHeader()), tenantId,
        &MembersMapper::mapGroupHeader, context, std::move(done));
}

void MembersRepository::queryStreamGroupFolders(int tenantId, QObject* context,
                                                Callback<RepoResult<QList<GroupFolderModel>>> done) {
    queryStreamList<member::ProtoGroupFolder, GroupFolderModel>(
        m_gateway,
        operation(QStringLiteral("queryStreamGroupFolders"),
                  QStringLiteral("Gruppen-Ordner konnten nicht geladen werden."),
                  {{QStringLiteral("tenantId"), tenantId}}),
        queryOf(communicator::MEM_QUERY_STREAM_FOLDERS_BY_TENANT, member::ProtoGroupFolder()), tenantId,
        &MembersMapper::mapGroupFolder, context, std::move(done));
}

void MembersRepository::queryUpcomingBirthdays(int tenantId, QObject* context,
                                               Callback<RepoResult<QList<UpcomingBirthdayModel>>> done) {
    member::ProtoUpcomingBirthdaysQuery request;
    request.set_limit(kBirthdayLimit);
    // The start is read from the clock at each call, so a repeated query moves on with time.
    request.set_from_date_ts(AppTime::toProtoMillis(AppTime::now(AppClock::orCurrent(m_clock))));
    queryOptionalList<member::ProtoUpcomingBirthdayList, UpcomingBirthdayModel>(
        m_gateway,
        operation(QStringLiteral("queryUpcomingBirthdays"),
                  QStringLiteral("Anstehende Geburtstage konnten nicht geladen werden."),
                  {{QStringLiteral("tenantId"), tenantId},
                   {QStringLiteral("limit"), kBirthdayLimit},
                   {QStringLiteral("fromDate"), QVariant()}}),
        queryOf(communicator::MEM_QUERY_UPCOMING_BIRTHDAYS, request), tenantId,
        [](const member::ProtoUpcomingBirthdayList& list) {
            QList<UpcomingBirthdayModel> out;
            out.reserve(list.entries_size());
            for (const member::ProtoUpcomingBirthday& entry : list.entries())
                out.append(MembersMapper::mapUpcomingBirthday(entry));
            // mapUpcomingBirthday returns a model directly, so this mapping has no failure to
            // report; the Result is there to fit the type mapAll needs.
            return Result<QList<UpcomingBirthdayModel>>::ok(std::move(out));
        },
        context, std::move(done));
}

void MembersRepository::queryMemberMovementsDashboard(
    int tenantId, const QDateTime& fromDate, const QDateTime& toDate, QObject* context,
    Callback<RepoResult<QList<MemberMovementGroupModel>>> done) {
    // The tenant travels in the envelope's meta only.
    member::ProtoMemberMovementsDashboardRequest request;
    // Both bounds go out as the caller gave them, converted to proto milliseconds; they are not
    // compared or swapped here.
    request.set_from_date(AppTime::toProtoMillis(fromDate));
    request.set_to_date(AppTime::toProtoMillis(toDate));
    queryOptionalList<member::ProtoMemberMovementsDashboardResponse, MemberMovementGroupModel>(
        m_gateway,
        operation(QStringLiteral("queryMemberMovementsDashboard"),
                  QStringLiteral("Mitgliederbewegungen konnten nicht geladen werden."),
                  {{QStringLiteral("tenantId"), tenantId},
                   {QStringLiteral("fromDate"), fromDate.toString(Qt::ISODateWithMs)},
                   {QStringLiteral("toDate"), toDate.toString(Qt::ISODateWithMs)}}),
        queryOf(communicator::MEM_QUERY_MEMBER_MOVEMENTS_DASHBOARD, request), tenantId,
        [](const member::ProtoMemberMovementsDashboardResponse& response) {
            using R = Result<QList<MemberMovementGroupModel>>;
            QList<MemberMovementGroupModel> out;
            out.reserve(response.groups_size());
            for (const member::ProtoMemberMovementDashboardGroup& group : response.groups()) {
                Result<MemberMovementGroupModel> mapped = MembersMapper::mapMemberMovementGroup(group);
                // One group that cannot be mapped fails the query: if the second of three does,
                // the first is dropped and the third is not tried, so the caller gets a failure
                // and not a shortened list.
                if (!mapped)
                    return R::fail(mapped.failure());
                out.append(std::move(mapped).value());
            }
            return R::ok(std::move(out));
        },
        context, std::move(done));
}

// One repository can serve several tenants, since each query takes the tenant id as an argument.
const Provider<MembersRepository> membersRepositoryProvider{
    QStringLiteral("membersRepositoryProvider"),
    [](AppScope& scope) { return std::make_unique<MembersRepository>(scope.read(grpcGatewayProvider)); }};

} // namespace orv

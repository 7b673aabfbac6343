#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>

#include "core/grpc/repo_result.h"
#include "core/scope/provider.h"
#include "core/utils/callback.h"
#include "features/person_search/models/family_model.h"
#include "features/search/models/person_summary_model.h"
#include "modules/member/models/group_folder_model.h"
#include "modules/member/models/group_header_model.h"
#include "modules/member/models/member_movement_model.h"
#include "modules/member/models/upcoming_birthday_model.h"

namespace orv {

class AppClock;
class GrpcGatewayService;

// The members module's whole access to the server: six read operations.
// None throws: the server's error comes back as it was sent, and a local
// failure (transport, deadline, a payload that does not decode) is logged
// and comes back as the operation's fixed sentence. Holds no state of its
// own, so calls may overlap freely.
class MembersRepository {
public:
    // clock: where "now" comes from (null: the process-wide clock).
    explicit MembersRepository(GrpcGatewayService& gateway, const AppClock* clock = nullptr)
        : m_gateway(gateway), m_clock(clock) {}

    // The household of a person, with the field values of the household and
    // of each of its persons.
    void queryFamily(int tenantId, int personId, QObject* context, Callback<RepoResult<FamilyModel>> done);
    void queryStreamMembersByGroup(int tenantId, int groupHeaderId, QObject* context,
                                   Callback<RepoResult<QList<PersonSummaryModel>>> done);
    void queryStreamGroupHeaders(int tenantId, QObject* context,
                                 Callback<RepoResult<QList<GroupHeaderModel>>> done);
    void queryStreamGroupFolders(int tenantId, QObject* context,
                                 Callback<RepoResult<QList<GroupFolderModel>>> done);
    // The next ten birthdays from now.
    void queryUpcomingBirthdays(int tenantId, QObject* context,
                                Callback<RepoResult<QList<UpcomingBirthdayModel>>> done);
    void queryMemberMovementsDashboard(int tenantId, const QDateTime& fromDate, const QDateTime& toDate,
                                       QObject* context,
                                       Callback<RepoResult<QList<MemberMovementGroupModel>>> done);

private:
    GrpcGatewayService& m_gateway;
    const AppClock* m_clock;
};

// The scope's members repository over the scope's gateway.
extern const Provider<MembersRepository> membersRepositoryProvider;

} // namespace orv

#pragma once

#include "core/utils/result.h"
#include "features/person_search/models/family_model.h"
#include "features/search/models/person_summary_model.h"
#include "member.pb.h"
#include "modules/member/models/group_folder_model.h"
#include "modules/member/models/group_header_model.h"
#include "modules/member/models/member_movement_model.h"
#include "modules/member/models/upcoming_birthday_model.h"

namespace orv {

// Wire messages of the members register to the client's models. Optional
// wire fields stay absent when the server left them out.
class MembersMapper {
public:
    static FamilyModel mapFamily(const member::ProtoHhBwFamily& family);
    static HouseholdMemberModel mapHouseholdMember(const member::ProtoHhBw& entry);
    static DataModel mapData(const member::ProtoData& data);
    static GroupFolderModel mapGroupFolder(const member::ProtoGroupFolder& folder);
    static GroupHeaderModel mapGroupHeader(const member::ProtoGroupHeader& header);
    static UpcomingBirthdayModel mapUpcomingBirthday(const member::ProtoUpcomingBirthday& birthday);
    // A movement's date is required: one outside the range of a date-time
    // is a failure, not a made-up date.
    static Result<MemberMovementGroupModel>
    mapMemberMovementGroup(const member::ProtoMemberMovementDashboardGroup& group);
    static Result<MemberMovementModel>
    mapMemberMovementItem(const member::ProtoMemberMovementDashboardItem& item);
    // A person of a group list, a search hit or a history entry.
    static PersonSummaryModel fromProtoToSummary(const member::ProtoMemberSummary& summary);
};

} // namespace orv

/*
 * Builds the client's models from the protobuf messages, field by field and without shared state.
 * Fields read with a presence flag become optionals, and times in milliseconds go through AppTime.
 * Only the movement functions return a Result: a date that cannot be converted fails its item, and
 * with it the whole group.
 */
#include "modules/member/mappers/members_mapper.h"

#include "core/time/app_time.h"

namespace orv {

namespace {

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

// The flag has to be passed along because a protobuf getter returns the default for an unset
// field: without it, a missing name would look like one sent as "".
std::optional<QString> optionalText(bool has, const std::string& s) {
    return has ? std::optional<QString>(text(s)) : std::nullopt;
}

// Zero is a real time, the start of 1970 in UTC, so only the flag can tell it from a field left
// out.
std::optional<qint64> optionalMillis(bool has, qint64 value) {
    return has ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

// Entries and field values stay two separate lists in the order received; nothing is joined here,
// and an empty message gives empty lists.
FamilyModel MembersMapper::mapFamily(const member::ProtoHhBwFamily& family) {
    FamilyModel out;
    out.members.reserve(family.entries_size());
    for (const member::ProtoHhBw& entry : family.entries())
        out.members.append(mapHouseholdMember(entry));
    out.datas.reserve(family.datas_size());
    for (const member::ProtoData& data : family.datas())
        out.datas.append(mapData(data));
    return out;
}

HouseholdMemberModel MembersMapper::mapHouseholdMember(const member::ProtoHhBw& entry) {
    return {.id = entry.id(),
            .keyIdHh = entry.key_id_hh(),
            .keyIdBw = entry.key_id_bw(),
            .stateId = entry.state_id()};
}

DataModel MembersMapper::mapData(const member::ProtoData& data) {
    // An unset value reads as "", the wire default.
    return {.id = data.id(),
            .keyId = data.key_id(),
            .isHh = data.is_hh(),
            .fieldId = data.field_id(),
            .value = text(data.value())};
}

// MembersTreeviewMapper puts a folder without parentId directly under a root, so a missing id must
// not turn into 0, which would name a folder.
GroupFolderModel MembersMapper::mapGroupFolder(const member::ProtoGroupFolder& folder) {
    return {.id = folder.id(),
            .name = text(folder.name()),
            .isHh = folder.is_hh(),
            .parentId = folder.has_parent_id() ? std::optional<int>(folder.parent_id()) : std::nullopt};
}

// Translations are passed on even when blank; localizedGroupHeaderName does the trimming and falls
// back to the default name.
GroupHeaderModel MembersMapper::mapGroupHeader(const member::ProtoGroupHeader& header) {
    return {.id = header.id(),
            .name = text(header.name()),
            .isHousehold = header.is_household(),
            .isRuleBased = header.is_rule_based(),
            .nameFr = optionalText(header.has_name_fr(), header.name_fr()),
            .nameIt = optionalText(header.has_name_it(), header.name_it()),
            .nameEn = optionalText(header.has_name_en(), header.name_en()),
            .groupFolderId =
                header.has_group_folder_id() ? std::optional<int>(header.group_folder_id()) : std::nullopt};
}

UpcomingBirthdayModel MembersMapper::mapUpcomingBirthday(const member::ProtoUpcomingBirthday& birthday) {
    return {
        .bwId = birthday.bw_id(),
        .fullName = text(birthday.full_name()),
        .birthDate =
            AppTime::fromProtoMillis(optionalMillis(birthday.has_birth_date_ts(), birthday.birth_date_ts())),
        .nextBirthday = AppTime::fromProtoMillis(
            optionalMillis(birthday.has_next_birthday_ts(), birthday.next_birthday_ts())),
        .turningAge = birthday.has_turning_age() ? std::optional<int>(birthday.turning_age()) : std::nullopt};
}

// All or nothing: if the second of three items fails, its failure is returned, the third is not
// mapped and the first is dropped.
Result<MemberMovementGroupModel>
MembersMapper::mapMemberMovementGroup(const member::ProtoMemberMovementDashboardGroup& group) {
    // The count is copied from the message, not taken from the items, so the two may differ.
    MemberMovementGroupModel out{.type = group.type(), .count = group.count(), .items = {}};
    out.items.reserve(group.items_size());
    for (const member::ProtoMemberMovementDashboardItem& item : group.items()) {
        Result<MemberMovementModel> mapped = mapMemberMovementItem(item);
        if (!mapped)
            return Result<MemberMovementGroupModel>::fail(mapped.failure());
        out.items.append(std::move(mapped).value());
    }
    return Result<MemberMovementGroupModel>::ok(std::move(out));
}

Result<MemberMovementModel>
MembersMapper::mapMemberMovementItem(const member::ProtoMemberMovementDashboardItem& item) {
    // Converted before the model is built, so that a failure leaves at once and value() is read
    // only from a success.
    Result<QDateTime> date = AppTime::fromMillisecondsSinceEpoch(item.date());
    if (!date)
        return Result<MemberMovementModel>::fail(date.failure());
    return Result<MemberMovementModel>::ok(
        {.displayName = text(item.display_name()), .type = item.type(), .date = std::move(date).value()});
}

PersonSummaryModel MembersMapper::fromProtoToSummary(const member::ProtoMemberSummary& summary) {
    return {.id = summary.bw_id(),
            .firstName = text(summary.first_name()),
            .lastName = text(summary.last_name()),
            .birthDate = AppTime::fromProtoMillis(
                optionalMillis(summary.has_birth_date_ts(), summary.birth_date_ts()))};
}

} // namespace orv

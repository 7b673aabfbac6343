#pragma once

namespace orv {

// The members tab's routes: the list and one person's page (query
// "tenantId" and "name").
inline constexpr char kMembersResultPath[] = "/members";
inline constexpr char kMembersResultRoute[] = "members_result";
inline constexpr char kMemberDetailPath[] = "/members/:id";
inline constexpr char kMemberDetailRoute[] = "member_detail";

} // namespace orv

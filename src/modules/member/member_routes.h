#pragma once

#include <QString>

#include "core/navigation/app_tab.h"

namespace orv {

// The members tab's routes: the list at the tab's own path and one person's
// page below it (query "tenantId" and "name").
inline QString membersResultPath() {
    return tabById(AppTabId::members).path;
}
inline constexpr char kMembersResultRoute[] = "members_result";
inline QString memberDetailPath() {
    return membersResultPath() + QStringLiteral("/:id");
}
inline constexpr char kMemberDetailRoute[] = "member_detail";

} // namespace orv

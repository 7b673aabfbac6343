#pragma once

#include <QString>

#include "core/navigation/app_tab.h"

namespace orv {

// The module's section pages, shown in its own desktop frame: the first at
// the tab's own path, the others below it.
inline QString worktimePath() {
    return tabById(AppTabId::worktime).path;
}
inline constexpr char kWorktimeRoute[] = "worktime";
inline QString worktimeActionsPath() {
    return worktimePath() + QStringLiteral("/actions");
}
inline constexpr char kWorktimeActionsRoute[] = "worktime_actions";
inline QString worktimeWorkPath() {
    return worktimePath() + QStringLiteral("/work");
}
inline constexpr char kWorktimeWorkRoute[] = "worktime_work";
inline QString worktimeHolidayPath() {
    return worktimePath() + QStringLiteral("/holiday");
}
inline constexpr char kWorktimeHolidayRoute[] = "worktime_holiday";
inline QString worktimeAbsencePath() {
    return worktimePath() + QStringLiteral("/absence");
}
inline constexpr char kWorktimeAbsenceRoute[] = "worktime_absence";

namespace WorktimePages {

// The full pages a phone pushes over the section pages: an hour entry and
// the live capture.
inline constexpr char kInputRoute[] = "worktime_input";
inline QString inputPath() {
    return worktimePath() + QStringLiteral("/entry/:id");
}
inline constexpr char kLiveRoute[] = "worktime_live";
inline QString livePath() {
    return worktimePath() + QStringLiteral("/live");
}

} // namespace WorktimePages

} // namespace orv

#pragma once

namespace orv {

// The module's section pages, shown in its own desktop frame.
inline constexpr char kWorktimePath[] = "/worktime";
inline constexpr char kWorktimeRoute[] = "worktime";
inline constexpr char kWorktimeActionsPath[] = "/worktime/actions";
inline constexpr char kWorktimeActionsRoute[] = "worktime_actions";
inline constexpr char kWorktimeWorkPath[] = "/worktime/work";
inline constexpr char kWorktimeWorkRoute[] = "worktime_work";
inline constexpr char kWorktimeHolidayPath[] = "/worktime/holiday";
inline constexpr char kWorktimeHolidayRoute[] = "worktime_holiday";
inline constexpr char kWorktimeAbsencePath[] = "/worktime/absence";
inline constexpr char kWorktimeAbsenceRoute[] = "worktime_absence";

namespace WorktimePages {

// The full pages a phone pushes over the section pages: an hour entry and
// the live capture.
inline constexpr char kInputRoute[] = "worktime_input";
inline constexpr char kInputPath[] = "/worktime/entry/:id";
inline constexpr char kLiveRoute[] = "worktime_live";
inline constexpr char kLivePath[] = "/worktime/live";

} // namespace WorktimePages

} // namespace orv

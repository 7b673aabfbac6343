/*
 * Holds per tenant whether days or weeks are listed, starting with the day, and gives each mode
 * its text; textOf() treats whatever is not day as week.
 */
#include "modules/worktime/state/navigation/worktime_entry_view_mode.h"

#include <memory>

namespace orv {

QString textOf(WorktimeEntryViewModeType type) {
    return QStringLiteral("WorktimeEntryViewModeType.") +
           (type == WorktimeEntryViewModeType::day ? QStringLiteral("day") : QStringLiteral("week"));
}

const Family<WorktimeEntryViewMode, int> worktimeEntryViewModeProvider{
    QStringLiteral("worktimeEntryViewModeProvider"),
    [](AppScope&, const int& tenantId) { return std::make_unique<WorktimeEntryViewMode>(tenantId); }};

} // namespace orv

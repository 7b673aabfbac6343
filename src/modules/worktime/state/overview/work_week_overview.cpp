/*
 * Sums up the current week of one tenant from two lists held elsewhere. A change of either list
 * runs update(), which builds seven days from Monday on, sorts the hour entries into them, adds
 * the required hours and replaces the whole state, so no sum is carried over from an earlier run.
 */
#include "modules/worktime/state/overview/work_week_overview.h"

#include "core/scope/app_scope.h"
#include "core/time/app_date.h"
#include "core/time/app_time.h"
#include "modules/worktime/state/worktime_state_providers.h"

namespace orv {

WorkWeekOverviewNotifier::WorkWeekOverviewNotifier(Hours& hours, RequiredHours& requiredHours,
                                                   const AppClock* clock)
    : m_hours(hours), m_requiredHours(requiredHours), m_clock(clock) {
    // Both holders were made first and so outlive this one in the scope.
    connect(&m_hours, &StateHolder::changed, this, &WorkWeekOverviewNotifier::update);
    connect(&m_requiredHours, &StateHolder::changed, this, &WorkWeekOverviewNotifier::update);
    // The connections report later changes only, so the first week is worked out here.
    update();
}

void WorkWeekOverviewNotifier::update() {
    const auto [monday, sunday] = AppDate::getMondayAndSunday(AppTime::now(AppClock::orCurrent(m_clock)));

    WorkWeekOverview week;
    for (int offset = 0; offset < 7; ++offset) {
        WeekDayHelper day;
        day.date = AppDate::dateOnly(AppDate::addDays(monday, offset));
        const qint64 dayNumber = AppDate::toProtoDays(day.date);
        for (const HourModel& entry : m_hours.state()) {
            // Matched by day number, not by instant, so the time of day in an entry does not
            // matter. An entry from another week matches none of the seven days and is left out; a
            // day without entries is still listed.
            if (entry.date.dayNumber() == dayNumber) {
                day.hours.append(entry);
                day.totalWorkHours += entry.workHours;
            }
        }
        week.workedHours += day.totalWorkHours;
        week.days.append(std::move(day));
    }
    // Compared as instants: a record on Sunday after 00:00 is outside.
    for (const RequiredHoursModel& record : m_requiredHours.state()) {
        const QDateTime& date = record.date.dateTime();
        // Both ends count: a record at Monday 00:00 or Sunday 00:00 is inside the week.
        if (date >= monday && date <= sunday)
            week.requiredHours += record.effectiveRequiredHours();
    }
    setState(std::move(week));
}

const Family<WorkWeekOverviewNotifier, int> workWeekOverviewProvider{
    QStringLiteral("workWeekOverviewProvider"), [](AppScope& scope, const int& tenantId) {
        return std::make_unique<WorkWeekOverviewNotifier>(scope.read(hoursProvider, tenantId),
                                                          scope.read(requiredHoursProvider, tenantId));
    }};

} // namespace orv

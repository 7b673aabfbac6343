/*
 * Reckons where a live timer's day ends and whether an instant lies on an earlier day, comparing
 * calendar dates instead of spans of 24 hours.
 */
#include "modules/worktime/services/live_timer_day_policy.h"

#include "core/time/app_date.h"
#include "core/time/app_time.h"

namespace orv {

QDateTime LiveTimerDayPolicy::nextLocalMidnight(const QDateTime& dateTime) {
    // Stepping the date keeps days of 23 or 25 hours right.
    const QDate next = AppDate::calendarDate(dateTime).addDays(1);
    return AppTime::dateTime(next.year(), next.month(), next.day());
}

bool LiveTimerDayPolicy::isFromPreviousLocalDay(AppInstant instant, const AppClock* clock) {
    const QDate today = AppDate::calendarDate(AppTime::now(AppClock::orCurrent(clock)));
    return AppDate::calendarDate(instant.toDateTime()) < today;
}

} // namespace orv

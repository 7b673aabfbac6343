/*
 * Pairs a date-time with its day number, both fixed at construction.
 */
#include "modules/worktime/models/calendar_instant.h"

#include "core/time/app_date.h"
#include "core/time/app_time.h"

namespace orv {

CalendarInstant::CalendarInstant() : CalendarInstant(epochFallback()) {}

// The day number reads m_dateTime, not the moved-from parameter, so m_dateTime must stay declared
// before m_dayNumber.
CalendarInstant::CalendarInstant(QDateTime dateTime)
    : m_dateTime(dateTime.isValid() ? std::move(dateTime) : epochFallback()),
      m_dayNumber(AppDate::toProtoDays(m_dateTime)) {}

QDateTime CalendarInstant::epochFallback() {
    return AppTime::inAppZone(QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc()));
}

} // namespace orv

#pragma once

#include <optional>

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include "core/time/app_clock.h"
#include "modules/worktime/models/required_hours_model.h"
#include "modules/worktime/models/time_off_types.h"

namespace orv {

// Turns holiday hours into days by the required hours of each day of a
// balance year. A value: built for one period and asked many times. Days
// are keyed by their day number (calendar day in the application zone).
class HolidayDayCalculator {
public:
    // The records dated from start (included) to end (excluded) make the
    // period; the work-time percentage of the fallback day is that of the
    // record of all nearest to today (clock: null is the process clock).
    static HolidayDayCalculator forPeriod(const QDateTime& start, const QList<RequiredHoursModel>& records,
                                          const QDateTime& end, const AppClock* clock = nullptr);

    // The hours booked on the date's calendar day as days: divided by the
    // day's effective required hours, or by the mean of its percentage when
    // it has none; none when the day has no record in the period.
    std::optional<double> daysForEntry(const QDateTime& date, double hours) const;
    // The sum over the range's entries; none as soon as one is none.
    std::optional<double> daysForRange(const TimeOffRange& range) const;
    // Entitlement and carry-over in fallback days less what is taken and
    // planned (may be negative); none without a fallback day or when a sum
    // is none.
    std::optional<double> remainingDays(std::optional<double> takenDays, std::optional<double> plannedDays,
                                        double entitlementHours, double carryOverHours) const;

    const QHash<qint64, double>& effectiveHoursByDay() const { return m_effectiveHoursByDay; }
    const QHash<qint64, double>& workTimeInPercentByDay() const { return m_workTimeInPercentByDay; }
    const QHash<double, double>& averageEffectiveHoursByPercentage() const {
        return m_averageEffectiveHoursByPercentage;
    }
    std::optional<double> fallbackHoursPerDay() const { return m_fallbackHoursPerDay; }

private:
    std::optional<double> daysForDay(qint64 dayNumber, double hours) const;

    QHash<qint64, double> m_effectiveHoursByDay;
    QHash<qint64, double> m_workTimeInPercentByDay;
    QHash<double, double> m_averageEffectiveHoursByPercentage;
    std::optional<double> m_fallbackHoursPerDay;
};

// "1 Tag", "2.5 Tage", "– Tage" for none: at most two decimals, German
// words in every language.
QString formatHolidayDays(std::optional<double> days);
// "16h / 2 Tage".
QString formatHolidayHoursAndDays(std::optional<double> days, double hours);

} // namespace orv

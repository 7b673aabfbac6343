/*
 * Converts booked holiday hours into days by dividing them by the required hours of the day they
 * fall on. forPeriod fills the per-day maps, the mean per work-time percentage and the fallback
 * day; the const queries then only read these. daysForEntry and daysForRange both end in
 * daysForDay, while remainingDays uses the fallback day alone. A value that cannot be determined
 * travels as none up to the formatters, which print a dash.
 */
#include "modules/worktime/services/holiday_day_calculator.h"

#include <cmath>
#include <cstdlib>

#include <QMap>

#include "core/time/app_date.h"
#include "core/time/app_time.h"

namespace orv {

HolidayDayCalculator HolidayDayCalculator::forPeriod(const QDateTime& start,
                                                     const QList<RequiredHoursModel>& records,
                                                     const QDateTime& end, const AppClock* clock) {
    HolidayDayCalculator c;
    QMap<double, std::pair<double, int>> sumsByPercentage;
    double fullTimeSum = 0;
    int fullTimeCount = 0;
    for (const RequiredHoursModel& r : records) {
        const QDateTime& date = r.date.dateTime();
        if (date < start || date >= end)
            continue;
        const double effective = r.effectiveRequiredHours();
        // A second record of the same day replaces the first in both maps, though the sums below
        // count both.
        c.m_effectiveHoursByDay.insert(r.date.dayNumber(), effective);
        c.m_workTimeInPercentByDay.insert(r.date.dayNumber(), r.workTimeInPercent);
        // Days without required hours stay out of the mean: 8, 8 and 0 give 8, not 5.33. Each
        // count is thus at least one when it divides below.
        if (effective > 0) {
            auto& [sum, count] = sumsByPercentage[r.workTimeInPercent];
            sum += effective;
            ++count;
        }
        if (r.requiredHours > 0) {
            fullTimeSum += r.requiredHours;
            ++fullTimeCount;
        }
    }
    // QMap iterators point at the value, so first is the sum and second the count; the percentage
    // is key().
    for (auto it = sumsByPercentage.cbegin(); it != sumsByPercentage.cend(); ++it)
        c.m_averageEffectiveHoursByPercentage.insert(it.key(), it->first / it->second);

    // Calendar days, so a night the clocks change counts as a whole day.
    const qint64 today = AppDate::toProtoDays(AppTime::now(AppClock::orCurrent(clock)));
    const RequiredHoursModel* nearest = nullptr;
    qint64 best = 0;
    // Searches all records, not just the period's. On a tie the one earlier in the list stays.
    for (const RequiredHoursModel& r : records) {
        const qint64 distance = std::llabs(r.date.dayNumber() - today);
        if (!nearest || distance < best) {
            nearest = &r;
            best = distance;
        }
        if (distance == 0)
            break;
    }
    // A mean of 8 required hours at 50 percent gives a fallback day of 4. Without required hours
    // in the period it stays none.
    if (fullTimeCount > 0 && nearest)
        c.m_fallbackHoursPerDay = fullTimeSum / fullTimeCount * (nearest->workTimeInPercent / 100.0);
    return c;
}

std::optional<double> HolidayDayCalculator::daysForDay(qint64 dayNumber, double hours) const {
    std::optional<double> divisor;
    // 4 hours on a day that requires 8 are 0.5 days. A day that requires 0 goes on to the mean of
    // its percentage.
    if (const auto effective = m_effectiveHoursByDay.constFind(dayNumber);
        effective != m_effectiveHoursByDay.cend() && *effective > 0) {
        divisor = *effective;
    } else if (const auto percent = m_workTimeInPercentByDay.constFind(dayNumber);
               percent != m_workTimeInPercentByDay.cend()) {
        // Exact double keys match here because both maps take them from the same field. A
        // percentage with no working day in the period has no mean.
        if (const auto mean = m_averageEffectiveHoursByPercentage.constFind(*percent);
            mean != m_averageEffectiveHoursByPercentage.cend())
            divisor = *mean;
    }
    if (!divisor || *divisor <= 0)
        return std::nullopt;
    return hours / *divisor;
}

std::optional<double> HolidayDayCalculator::daysForEntry(const QDateTime& date, double hours) const {
    return daysForDay(AppDate::toProtoDays(date), hours);
}

std::optional<double> HolidayDayCalculator::daysForRange(const TimeOffRange& range) const {
    double sum = 0;
    // A range without entries gives 0, not none.
    for (const TimeOffEntry& e : range.entries) {
        const std::optional<double> days = daysForDay(e.date.dayNumber(), e.workHours);
        if (!days)
            return std::nullopt;
        sum += *days;
    }
    return sum;
}

std::optional<double> HolidayDayCalculator::remainingDays(std::optional<double> takenDays,
                                                          std::optional<double> plannedDays,
                                                          double entitlementHours,
                                                          double carryOverHours) const {
    if (!m_fallbackHoursPerDay || *m_fallbackHoursPerDay <= 0 || !takenDays || !plannedDays)
        return std::nullopt;
    // With a fallback day of 8 hours, 240 entitled and 16 carried over less 10 days taken and 5
    // planned leave 30 + 2 - 10 - 5 = 17.
    return entitlementHours / *m_fallbackHoursPerDay + carryOverHours / *m_fallbackHoursPerDay - *takenDays -
           *plannedDays;
}

QString formatHolidayDays(std::optional<double> days) {
    if (!days)
        return QStringLiteral("– Tage");
    // At most two decimals, no trailing zeros, a point, no grouping.
    double rounded = std::round(*days * 100) / 100;
    if (rounded == 0)
        rounded = 0; // no "-0"
    // Two decimals are always written, so the loop stops at the point at the latest: "10.00"
    // becomes "10." and then "10", keeping the zero of the ten.
    QString number = QString::number(rounded, 'f', 2);
    while (number.endsWith(u'0'))
        number.chop(1);
    if (number.endsWith(u'.'))
        number.chop(1);
    // The sign is ignored, so -1 is singular too; the tolerance absorbs the error of the division.
    const bool one = std::abs(std::abs(*days) - 1) < 1e-6;
    return number + (one ? QStringLiteral(" Tag") : QStringLiteral(" Tage"));
}

QString formatHolidayHoursAndDays(std::optional<double> days, double hours) {
    return AppTime::doubleHoursToFormatted(hours, true) + QStringLiteral(" / ") + formatHolidayDays(days);
}

} // namespace orv

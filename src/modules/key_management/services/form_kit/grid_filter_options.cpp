/*
 * Supplies the grids' date filter with its selectable days, its date text and the test whether an
 * instant lies in the chosen period.
 */
#include "modules/key_management/services/form_kit/grid_filter_options.h"

#include "core/time/app_date.h"
#include "core/time/app_time.h"

namespace orv {

namespace {

// Ten times 365 days, so leap days put the last offered day slightly before the same date ten
// years on.
constexpr int kOfferedDaysAhead = 3650;

} // namespace

GridDateRangeFilterOption::GridDateRangeFilterOption(
    QString label, std::function<void(const std::optional<GridDateRange>&)> onChanged,
    std::optional<GridDateRange> value)
    : label(std::move(label)), value(std::move(value)), onChanged(std::move(onChanged)),
      firstDate(AppTime::dateTime(2000)), lastDate(AppDate::addDays(AppTime::now(), kOfferedDaysAhead)) {}

QString formatGridDate(const QDateTime& dateTime) {
    return AppDate::calendarDate(dateTime).toString(QString::fromLatin1(kGridDatePattern));
}

bool gridDateInRange(qint64 epochMilliseconds, const std::optional<GridDateRange>& range) {
    if (!range)
        return true;
    if (epochMilliseconds == 0)
        return false;
    const Result<QDateTime> instant = AppTime::fromMillisecondsSinceEpoch(epochMilliseconds);
    if (!instant)
        return false;
    // Times of day in the range are dropped: 3 March 14:00 to 5 March 09:00 covers 3 March 00:00
    // to 5 March 23:59:59.999.
    const QDateTime lower = AppDate::dateOnly(range->start);
    const QDate last = AppDate::calendarDate(range->end);
    const QDateTime upper = AppTime::dateTime(last.year(), last.month(), last.day(), 23, 59, 59, 999);
    return instant.value() >= lower && instant.value() <= upper;
}

} // namespace orv

/*
 * Finds a tenant's required hours for one day or one week in the list already held, without asking
 * the server. Both lookups go through whole day numbers, so the time of day in the argument or in
 * a record does not matter.
 */
#include "modules/worktime/state/required_hours.h"

#include <algorithm>

#include "core/time/app_date.h"

namespace orv {

std::optional<RequiredHoursModel> RequiredHours::getByDate(const QDateTime& date) const {
    const qint64 day = AppDate::toProtoDays(date);
    const QList<RequiredHoursModel>& records = state();
    const auto found = std::find_if(records.cbegin(), records.cend(),
                                    [day](const RequiredHoursModel& r) { return r.date.dayNumber() == day; });
    if (found == records.cend())
        return std::nullopt;
    return *found;
}

// Wednesday 5 March 2025 gives the records from 3 to 9 March. Days without a record are simply
// absent, so the list may be shorter than seven or empty.
QList<RequiredHoursModel> RequiredHours::getForWeek(const QDateTime& date) const {
    const auto [monday, sunday] = AppDate::getMondayAndSunday(date);
    const qint64 first = AppDate::toProtoDays(monday);
    const qint64 last = AppDate::toProtoDays(sunday);
    QList<RequiredHoursModel> week;
    for (const RequiredHoursModel& r : state()) {
        if (r.date.dayNumber() >= first && r.date.dayNumber() <= last)
            week.append(r);
    }
    // The list is not assumed to be in date order. The stable sort leaves records with the same
    // instant in their list order.
    std::stable_sort(week.begin(), week.end(), [](const RequiredHoursModel& a, const RequiredHoursModel& b) {
        return a.date.dateTime() < b.date.dateTime();
    });
    return week;
}

} // namespace orv

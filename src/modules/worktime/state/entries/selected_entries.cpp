/*
 * Derives what the entries tab shows for the selected date: entries of the day and week, their
 * totals, a breakdown by weekday and the week's required-hours records. The worktime_entries
 * functions work on plain lists and hold no state; the providers wrap them in views that compute
 * again when a source holder changes. The selected date is held by a shared watch inside the
 * compute function, while the tenant's hours and required hours are captured by reference and must
 * outlive the views. Totals build on the list views, so a change reaches the list first and the
 * total after it.
 */
#include "modules/worktime/state/entries/selected_entries.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

#include <QSet>

#include "core/scope/app_scope.h"
#include "core/time/app_date.h"
#include "modules/worktime/state/navigation/selected_worktime_entry_date.h"
#include "modules/worktime/state/worktime_state_providers.h"

namespace orv {

namespace worktime_entries {

namespace {

// An entry without a start time ranks with those at midnight. Anything below a whole minute is cut
// off, so such differences do not affect the order.
qint64 startMinute(const HourModel& entry) {
    return entry.startTime ? std::chrono::duration_cast<std::chrono::minutes>(*entry.startTime).count() : 0;
}

// The week's first day as a day number, so that belonging to a week is a plain integer check from
// monday to monday + 6.
qint64 mondayOf(const QDateTime& day) {
    return AppDate::toProtoDays(AppDate::startOfWeek(day));
}

} // namespace

QList<HourModel> hoursOfDay(const QList<HourModel>& entries, const QDateTime& day) {
    const qint64 dayNumber = AppDate::toProtoDays(day);
    QList<HourModel> out;
    for (const HourModel& e : entries)
        if (e.date.dayNumber() == dayNumber)
            out.append(e);
    // Stable, so entries with the same start minute, such as several without a start time, keep
    // the order they have in the tenant's list.
    std::stable_sort(out.begin(), out.end(),
                     [](const HourModel& a, const HourModel& b) { return startMinute(a) < startMinute(b); });
    return out;
}

QList<HourModel> hoursOfWeek(const QList<HourModel>& entries, const QDateTime& day) {
    const qint64 monday = mondayOf(day);
    QList<HourModel> out;
    for (const HourModel& e : entries)
        if (e.date.dayNumber() >= monday && e.date.dayNumber() <= monday + 6)
            out.append(e);
    std::stable_sort(out.begin(), out.end(), [](const HourModel& a, const HourModel& b) {
        const QDateTime& da = a.date.dateTime();
        const QDateTime& db = b.date.dateTime();
        // The date decides first: Tuesday 07:00 comes after Monday 16:00. Start minutes count only
        // between equal dates.
        if (da != db)
            return da < db;
        return startMinute(a) < startMinute(b);
    });
    return out;
}

// Collects the week's days that have a required-hours record, then walks the seven days and
// gathers the entries of each. The record alone makes a work day; its amount is not looked at.
// Entries on a day without a record are left out here, though hoursOfWeek still lists them.
WeekDayHelperMap weekDayHelpers(const QList<HourModel>& entries, const QList<RequiredHoursModel>& required,
                                const QDateTime& day) {
    const qint64 monday = mondayOf(day);
    QSet<qint64> workDays;
    for (const RequiredHoursModel& r : required)
        if (r.date.dayNumber() >= monday && r.date.dayNumber() <= monday + 6)
            workDays.insert(r.date.dayNumber());
    WeekDayHelperMap map;
    for (int offset = 0; offset < 7; ++offset) {
        const qint64 dayNumber = monday + offset;
        const std::optional<QDateTime> midnight = AppDate::fromProtoDays(dayNumber);
        // The key is inserted even for a day off, so the map has all of 1 to 7 and a reader can
        // tell "no work day" from a work day without entries, which gets a helper with an empty
        // list.
        if (!midnight || !workDays.contains(dayNumber)) {
            map.insert(offset + 1, std::nullopt);
            continue;
        }
        WeekDayHelper helper;
        helper.date = *midnight;
        for (const HourModel& e : entries) {
            if (e.date.dayNumber() == dayNumber) {
                helper.hours.append(e);
                helper.totalWorkHours += e.workHours;
            }
        }
        map.insert(offset + 1, std::move(helper));
    }
    return map;
}

// Sums first and rounds once, so rounding errors do not add up: three entries of 0.33 hours make
// 0.99 hours or 59.4 minutes, stored as 59, while rounding each 19.8 to 20 would give 60. An empty
// list gives 0.
WorktimeEntryTotals totals(const QList<HourModel>& entries) {
    double hours = 0;
    for (const HourModel& e : entries)
        hours += e.workHours;
    // llround rounds halves away from zero.
    return WorktimeEntryTotals{std::chrono::minutes(std::llround(hours * 60))};
}

// Several records on one day all stay, in list order, unlike in weekDayHelpers, where a set merges
// them into one work day.
QList<RequiredHoursModel> workDaysOfWeek(const QList<RequiredHoursModel>& required, const QDateTime& day) {
    const qint64 monday = mondayOf(day);
    QList<RequiredHoursModel> out;
    for (const RequiredHoursModel& r : required)
        if (r.date.dayNumber() >= monday && r.date.dayNumber() <= monday + 6)
            out.append(r);
    std::stable_sort(out.begin(), out.end(), [](const RequiredHoursModel& a, const RequiredHoursModel& b) {
        return a.date.dateTime() < b.date.dateTime();
    });
    return out;
}

} // namespace worktime_entries

namespace {

using SelectedDateWatch = std::shared_ptr<Watch<SelectedWorktimeEntryDate>>;

// A std::function must be copyable, so its captured watch is shared: every copy holds the same
// one, and it ends with the last copy.
SelectedDateWatch watchSelectedDate(AppScope& scope, int tenantId) {
    return std::make_shared<Watch<SelectedWorktimeEntryDate>>(
        scope.watch(selectedWorktimeEntryDateProvider, tenantId));
}

// A list of the selected day or week from the tenant's hour entries.
std::unique_ptr<HourEntryListView> entriesView(AppScope& scope, int tenantId,
                                               QList<HourModel> (*select)(const QList<HourModel>&,
                                                                          const QDateTime&)) {
    const SelectedDateWatch date = watchSelectedDate(scope, tenantId);
    const Hours& hours = scope.read(hoursProvider, tenantId);
    // The sources must name every holder the compute function reads; one left out would leave the
    // view stale when it changes.
    return std::make_unique<HourEntryListView>(
        [date, &hours, select] { return select(hours.state(), (*date)->state()); },
        QList<const StateHolder*>{date->get(), &hours});
}

// The total of a list view, which it keeps watched.
std::unique_ptr<WorktimeEntryTotalsView> totalsView(AppScope& scope, const HoursForSelectedDayFamily& list,
                                                    int tenantId) {
    // The selected date is no source of its own here: a new date changes the list view, whose
    // signal then brings the total up to date.
    auto source = std::make_shared<Watch<HourEntryListView>>(scope.watch(list, tenantId));
    return std::make_unique<WorktimeEntryTotalsView>(
        [source] { return worktime_entries::totals((*source)->state()); },
        QList<const StateHolder*>{source->get()});
}

} // namespace

const HoursForSelectedDayFamily hoursForSelectedDayProvider{
    QStringLiteral("hoursForSelectedDayProvider"), [](AppScope& scope, const int& tenantId) {
        return entriesView(scope, tenantId, &worktime_entries::hoursOfDay);
    }};

const HoursForSelectedWeekFamily hoursForSelectedWeekProvider{
    QStringLiteral("hoursForSelectedWeekProvider"), [](AppScope& scope, const int& tenantId) {
        return entriesView(scope, tenantId, &worktime_entries::hoursOfWeek);
    }};

const WeekDayHelpersFamily weekDayHelpersProvider{
    QStringLiteral("weekDayHelpersProvider"), [](AppScope& scope, const int& tenantId) {
        const SelectedDateWatch date = watchSelectedDate(scope, tenantId);
        const Hours& hours = scope.read(hoursProvider, tenantId);
        const RequiredHours& required = scope.read(requiredHoursProvider, tenantId);
        // Entries, required hours and date all feed the map, so a change to any of them rebuilds
        // all seven days.
        return std::make_unique<WeekDayHelpersView>(
            [date, &hours, &required] {
                return worktime_entries::weekDayHelpers(hours.state(), required.state(), (*date)->state());
            },
            QList<const StateHolder*>{date->get(), &hours, &required});
    }};

const SelectedDayEntryTotalsFamily selectedDayEntryTotalsProvider{
    QStringLiteral("selectedDayEntryTotalsProvider"), [](AppScope& scope, const int& tenantId) {
        return totalsView(scope, hoursForSelectedDayProvider, tenantId);
    }};

const SelectedWeekEntryTotalsFamily selectedWeekEntryTotalsProvider{
    QStringLiteral("selectedWeekEntryTotalsProvider"), [](AppScope& scope, const int& tenantId) {
        return totalsView(scope, hoursForSelectedWeekProvider, tenantId);
    }};

const AvailableWorkDaysFamily availableWorkDaysProvider{
    QStringLiteral("availableWorkDaysProvider"), [](AppScope& scope, const int& tenantId) {
        const SelectedDateWatch date = watchSelectedDate(scope, tenantId);
        const RequiredHours& required = scope.read(requiredHoursProvider, tenantId);
        // The hours are no source here, as the records do not depend on what is booked; adding an
        // entry does not rebuild this list.
        return std::make_unique<AvailableWorkDaysView>(
            [date, &required] {
                return worktime_entries::workDaysOfWeek(required.state(), (*date)->state());
            },
            QList<const StateHolder*>{date->get(), &required});
    }};

} // namespace orv

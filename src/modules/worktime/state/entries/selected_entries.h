#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QMap>

#include "core/scope/provider.h"
#include "core/scope/state_holder.h"
#include "core/time/app_instant.h"
#include "modules/worktime/models/hour_model.h"
#include "modules/worktime/models/required_hours_model.h"
#include "modules/worktime/models/week_day_helper.h"

namespace orv {

// The total of a list of hour entries.
struct WorktimeEntryTotals {
    // Whole minutes: the hours times 60, halves rounded away from zero.
    AppDuration workDuration{0};

    friend bool operator==(const WorktimeEntryTotals&, const WorktimeEntryTotals&) = default;
};

// Weekday 1 (Monday) to 7 (Sunday): the day with its entries, or none on a
// day without required hours.
using WeekDayHelperMap = QMap<int, std::optional<WeekDayHelper>>;

// A value worked out from other holders of the scope, again whenever one
// of them changes. Whatever compute reads it keeps alive itself.
template <class T> class WorktimeDerivedView : public Notifier<T> {
public:
    WorktimeDerivedView(std::function<T()> compute, const QList<const StateHolder*>& sources)
        : Notifier<T>(compute()), m_compute(std::move(compute)) {
        for (const StateHolder* source : sources)
            QObject::connect(source, &StateHolder::changed, this, [this] { this->setState(m_compute()); });
    }

private:
    std::function<T()> m_compute;
};

using HourEntryListView = WorktimeDerivedView<QList<HourModel>>;
using WeekDayHelpersView = WorktimeDerivedView<WeekDayHelperMap>;
using WorktimeEntryTotalsView = WorktimeDerivedView<WorktimeEntryTotals>;
using AvailableWorkDaysView = WorktimeDerivedView<QList<RequiredHoursModel>>;

// The entries tab's views of one tenant, all following the selected entry
// date. Keyed by tenant id; each goes when nothing watches it any more.
using HoursForSelectedDayFamily = Family<HourEntryListView, int>;
using HoursForSelectedWeekFamily = Family<HourEntryListView, int>;
using WeekDayHelpersFamily = Family<WeekDayHelpersView, int>;
using SelectedDayEntryTotalsFamily = Family<WorktimeEntryTotalsView, int>;
using SelectedWeekEntryTotalsFamily = Family<WorktimeEntryTotalsView, int>;
using AvailableWorkDaysFamily = Family<AvailableWorkDaysView, int>;

// The selected day's entries by start minute (none counts as 0).
extern const HoursForSelectedDayFamily hoursForSelectedDayProvider;
// Monday to Sunday of the selected week, by date, then start minute.
extern const HoursForSelectedWeekFamily hoursForSelectedWeekProvider;
extern const WeekDayHelpersFamily weekDayHelpersProvider;
extern const SelectedDayEntryTotalsFamily selectedDayEntryTotalsProvider;
extern const SelectedWeekEntryTotalsFamily selectedWeekEntryTotalsProvider;
// The required-hours records of the selected week, earliest first.
extern const AvailableWorkDaysFamily availableWorkDaysProvider;

// The pieces the views are made of, over plain lists.
namespace worktime_entries {
QList<HourModel> hoursOfDay(const QList<HourModel>& entries, const QDateTime& day);
QList<HourModel> hoursOfWeek(const QList<HourModel>& entries, const QDateTime& day);
WeekDayHelperMap weekDayHelpers(const QList<HourModel>& entries, const QList<RequiredHoursModel>& required,
                                const QDateTime& day);
WorktimeEntryTotals totals(const QList<HourModel>& entries);
QList<RequiredHoursModel> workDaysOfWeek(const QList<RequiredHoursModel>& required, const QDateTime& day);
} // namespace worktime_entries

} // namespace orv

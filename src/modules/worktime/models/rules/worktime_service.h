#pragma once

#include <optional>

#include <QDateTime>
#include <QList>

#include "core/time/app_clock.h"
#include "core/time/app_instant.h"
#include "modules/worktime/models/hour_model.h"
#include "modules/worktime/models/project_model.h"
#include "modules/worktime/models/required_hours_model.h"
#include "modules/worktime/models/time_off_types.h"
#include "modules/worktime/models/worktime_config_model.h"

namespace orv {

// A proposed work block of a day, each value a time of day since 00:00.
struct SuggestedWorkPeriod {
    AppDuration start{0};
    AppDuration end{0};
    // Always zero: the proposal has no break.
    AppDuration breakTime{0};
    // end - start.
    AppDuration total{0};

    friend bool operator==(const SuggestedWorkPeriod&, const SuggestedWorkPeriod&) = default;
};

// The booking rules and lookups shared by the live timer, the input form,
// the saving and the ranges. It keeps no state: every operation takes the
// lists it needs, never changes them and returns a value. Days and weeks
// are calendar days in the application zone (the records' day numbers).
class WorktimeService {
public:
    // clock: where "today" comes from (null: the process-wide clock).
    explicit WorktimeService(const AppClock* clock = nullptr) : m_clock(clock) {}

    // Hours booked on the date's day, of every kind, without the excluded
    // entry.
    double getRegisteredWorkHoursForDay(const QDateTime& date, std::optional<int> excludeHourDataId,
                                        const QList<HourModel>& entries) const;
    // The same for Monday to Sunday of the date's week.
    double getRegisteredWorkHoursForWeek(const QDateTime& date, std::optional<int> excludeHourDataId,
                                         const QList<HourModel>& entries) const;
    // Whether the week's hours plus these would pass the limit by more than
    // 1e-6 (reaching it is allowed); a limit of 0 or less is no limit.
    bool wouldExceedMaxHoursForWeek(const QDateTime& date, double hours, const QList<HourModel>& entries,
                                    double limit, std::optional<int> excludeHourDataId = std::nullopt) const;
    // The day's effective required hours less its booked hours, not below
    // 0; 0 when the day has no record.
    double getRemainingRequiredHoursForDay(const QDateTime& date, const QList<HourModel>& entries,
                                           const QList<RequiredHoursModel>& requiredHours) const;
    // The next free block after the day's latest timed entry: in the
    // morning up to 12:00, else in the afternoon up to 17:00.
    SuggestedWorkPeriod getSuggestedWorkPeriodForDay(const QDateTime& date,
                                                     const QList<HourModel>& entries) const;
    // The entry with the highest id booked on a productive article, whatever
    // its date; none when there is none.
    std::optional<HourModel> getLastEntry(const QList<HourModel>& entries,
                                          const QList<ProjectArticleModel>& articles) const;
    // The project of the structure; 0 (logged) when the structure is not
    // listed.
    int getProjectIdFromProjectStructureId(int structureId,
                                           const QList<ProjectStructureModel>& structures) const;
    // Whether an entry of that day may still be changed: at most the
    // configuration's return-booking days in the past (0 without one);
    // future days always. An invalid date is logged and not editable.
    bool checkIsHourEditable(const QDateTime& dayDate,
                             const std::optional<WorktimeConfigModel>& config) const;
    // The entries within from..to (calendar days, both ends) booked on the
    // given articles, grouped into runs of consecutive days of the same
    // article name. An entry whose day has no required-hours record stays,
    // marked and logged as a warning. Invalid bounds give an empty list
    // (logged).
    QList<TimeOffRange> getTimeOffRanges(const QDateTime& from, const QDateTime& to,
                                         const QList<ProjectArticleModel>& articles,
                                         const QList<HourModel>& entries,
                                         const QList<RequiredHoursModel>& requiredHours) const;

private:
    const AppClock* m_clock;
};

} // namespace orv

#pragma once

#include <optional>

#include <QDateTime>

#include "core/scope/app_scope.h"
#include "core/scope/async_value.h"
#include "core/scope/provider.h"
#include "core/scope/state_holder.h"
#include "core/time/app_clock.h"
#include "core/time/time_of_day.h"
#include "modules/worktime/models/rules/worktime_service.h"
#include "modules/worktime/state/input/worktime_input_state.h"
#include "modules/worktime/state/worktime_authorizations.h"
#include "modules/worktime/state/worktime_state_providers.h"

namespace orv {

// The hour-entry form of one tenant: a work entry as a period or as hours,
// or time off over a range of days. It reads the tenant's loaded lists
// (never the server), keeps the project cascade and the four times
// consistent with each other and the minute interval, and publishes a new
// state after every change. The form calls loadData each time it opens,
// since the holder lives as long as the scope.
//
// Without the tenant's booked hours (their load failed) the form cannot
// show an entry nor the day's open hours: its load fails with the hours'
// cause, and loads again once the hours do. A failed load runs again with
// the program's failed loads (RebuildsWhenFailed), the hours' through
// their own reload.
class WorktimeInput : public Notifier<AsyncValue<WorktimeInputState>>, public RebuildsWhenFailed {
public:
    // clock: "now" of the placeholder and the booking window (null: the
    // process-wide clock).
    WorktimeInput(AppScope& scope, int tenantId, const AppClock* clock = nullptr);

    int tenantId() const { return m_tenantId; }

    // Loads the form for an entry (0: a new one) on a date; a new one filled
    // from preset when given (a clocked time to book by hand). A failure is
    // the error state.
    void loadData(int hourDataId, const QDateTime& date,
                  const std::optional<HourModel>& preset = std::nullopt);
    void rebuildIfFailed() override;
    std::optional<FailureMark> lastFailure() const override { return state().failureMark(); }
    // The range of a time-off booking, its hours per day and editability.
    // A new entry is filled with the first day's open required hours, kept
    // as they are (filledTotalHours).
    void selectDateRange(const QDateTime& start, const std::optional<QDateTime>& end = std::nullopt);
    // Select the first absence or holiday article with its levels; false,
    // changing nothing, when the tenant has none.
    bool trySelectAbsence();
    bool trySelectHoliday();

    // The cascade: each step publishes, then a single child is selected.
    void selectProject(const ProjectModel& project);
    void selectProjectStructure(const ProjectStructureModel& structure);
    void selectProjectSegment(const ProjectSegmentModel& segment);
    void selectProjectArticle(const ProjectArticleModel& article);

    void selectedStartTime(TimeOfDay time);
    void selectedEndTime(TimeOfDay time);
    void selectedBreakTime(TimeOfDay time);
    // Hours the user picked, rounded to the interval; the filled hours
    // picked again as shown stay as they are.
    void selectedTotalHours(TimeOfDay time);
    void toggleLunch(bool lunch);
    // true: from/to mode; false: hours mode.
    void toggleTimeSpaceWithBreak(bool fromTo);

private:
    enum class ArticleKind { absence, holiday };
    // What the last loadData asked for.
    struct Request {
        int hourDataId;
        QDateTime date;
        std::optional<HourModel> preset;
    };

    bool _trySelectArticle(ArticleKind kind);
    static TimeOfDay _roundTimeToInterval(TimeOfDay time, int interval);
    static TimeOfDay _timeOfDayFromMinutes(int minutes);
    static TimeOfDay _calculateSuggestedEndTime(TimeOfDay breakTime, TimeOfDay start, TimeOfDay total);
    double _remainingRequiredHoursForDay(const QDateTime& date) const;
    bool _checkIsEditable(const QDateTime& date, const std::optional<WorktimeConfigModel>& config) const;

    WorktimeInputState loadedState(int hourDataId, const QDateTime& date,
                                   const std::optional<HourModel>& preset) const;
    double openHoursOfFirstDay(const QDateTime& first, const QDateTime& last) const;
    bool editedEntryApproved(int hourDataId) const;
    // Start, end and break in minutes of the day, the total what is left.
    void publishPeriod(WorktimeInputState next, int start, int end, int breakMinutes);
    void publish(WorktimeInputState next);
    // n of the configuration (1 without one).
    static int intervalOf(const std::optional<WorktimeConfigModel>& config);
    // The current value; none while loading or failed.
    std::optional<WorktimeInputState> current() const { return state().valueOrNull(); }
    QDateTime now() const;

    AppScope& m_scope;
    int m_tenantId;
    const AppClock* m_clock;
    std::optional<Request> m_request;
    // The last load waits for the hours, or failed with them.
    bool m_needsHours = false;
    WorktimeService m_service;
    Hours& m_hours;
    Projects& m_projects;
    ProjectStructures& m_structures;
    ProjectSegments& m_segments;
    ProjectArticles& m_articles;
    RequiredHours& m_requiredHours;
    WorktimeConfig& m_config;
    WorktimeAuthorizationsNotifier& m_authorizations;
};

// Keyed by tenant id; kept for the scope's life.
using WorktimeInputFamily = Family<WorktimeInput, int>;
extern const WorktimeInputFamily worktimeInputProvider;

} // namespace orv

#pragma once

#include <optional>

#include <QString>

#include "core/scope/app_scope.h"
#include "core/scope/async_value.h"
#include "core/scope/provider.h"
#include "core/scope/state_holder.h"
#include "core/time/app_clock.h"
#include "core/utils/result.h"
#include "modules/worktime/models/live_timer_model.h"
#include "modules/worktime/models/rules/worktime_service.h"
#include "modules/worktime/state/input_live/live_timer_query.h"
#include "modules/worktime/state/input_live/worktime_input_live_state.h"
#include "modules/worktime/state/worktime_state_providers.h"

namespace orv {

// The live capture of one tenant: the server's timer while one exists,
// else the selection for the next start, preset to the project and article
// of the user's last productive entry. It starts from the live-timer query
// and then follows the tenant's LiveTimer holder.
class WorktimeInputLive : public Notifier<AsyncValue<WorktimeInputLiveState>> {
public:
    // clock: "now" of the running figures (null: the process-wide clock).
    WorktimeInputLive(AppScope& scope, int tenantId, const AppClock* clock = nullptr);

    int tenantId() const { return m_tenantId; }

    // The state becomes the timer's.
    void applyLiveTimerUpdate(const LiveTimerModel& timer);
    // No timer any more: back to the selection.
    void applyLiveTimerDelete() { reset(); }
    // The selection of the last productive entry, or the default state.
    void reset();
    // Chooses the project and article of the next start; a running timer
    // keeps its own until it is restarted. Fails, changing nothing, while
    // there is no value (the error of a failed load, when there is one).
    Status setSelectedProject(int projectId, int structureId, int segmentId, int articleId);

    // The finished pauses plus the one in progress.
    AppDuration getBreakDuration() const;
    // Since the start, without the pauses.
    AppDuration getWorkDuration() const;
    // Today's booked entries (of every kind) plus the running work.
    AppDuration getWorkDurationTotal() const;
    // Whether an article is chosen; false while loading. Fails with the
    // load's error while the state holds only that.
    Result<bool> canLiveStart() const;

    // "Project / Article"; a name not found is empty.
    QString _getDisplayName(int projectId, int articleId) const;

private:
    void build();
    void onQueryChanged();
    void onLiveTimerChanged();
    WorktimeInputLiveState _modelToState(const LiveTimerModel& timer) const;
    WorktimeInputLiveState lastProductiveSelection() const;
    std::optional<WorktimeInputLiveState> currentValue() const { return state().valueOrNull(); }
    AppInstant now() const { return AppClock::orCurrent(m_clock).now(); }

    int m_tenantId;
    const AppClock* m_clock;
    WorktimeService m_service;
    Hours& m_hours;
    LiveTimer& m_liveTimer;
    Projects& m_projects;
    ProjectStructures& m_structures;
    ProjectArticles& m_articles;
    Watch<LiveTimerQuery> m_query;
    // The booked hours of one day (its proto day number), until the
    // entries change.
    struct BookedDay {
        qint64 day = 0;
        AppDuration total{0};
    };
    mutable std::optional<BookedDay> m_bookedToday;
    // Set while the load hands its timer to the LiveTimer holder, whose
    // change must not come back here.
    bool m_publishingTimer = false;
    // The holder's ticket while the query runs.
    std::optional<LiveTimer::LoadTicket> m_timerLoad;
};

// Keyed by tenant id; kept for the scope's life.
extern const Family<WorktimeInputLive, int> worktimeInputLiveProvider;

} // namespace orv

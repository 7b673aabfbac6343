/*
 * Builds the live capture's state from two sources, the answer of the live-timer query and the
 * changes of the LiveTimer holder. When the query leaves, a ticket is taken from the holder; when
 * it answers, the holder accepts or refuses the timer by that ticket, and the state follows
 * whichever timer won. With no timer, the state is the selection of the last productive entry. The
 * durations are not part of that flow: they are worked out from the state and the clock at each
 * call, with only the day's booked sum kept between calls.
 */
#include "modules/worktime/state/input_live/worktime_input_live.h"

#include <utility>

#include "core/time/app_date.h"
#include "core/time/app_time.h"

namespace orv {

namespace {

const QString kNotLoaded = QStringLiteral("Die Live-Erfassung ist noch nicht geladen.");

// The first match wins; an unknown id gives an empty name instead of an error.
template <class Model> QString nameOfFirst(const QList<Model>& list, int id) {
    for (const Model& m : list) {
        if (m.id == id)
            return m.name;
    }
    return {};
}

AppDuration since(AppInstant now, const QDateTime& start) {
    return now - AppInstant::fromDateTime(start);
}

} // namespace

// The query is watched, not just read: its provider drops it once nothing watches it, so m_query
// keeps it alive as long as this holder needs its signals.
WorktimeInputLive::WorktimeInputLive(AppScope& scope, int tenantId, const AppClock* clock)
    : m_tenantId(tenantId), m_clock(clock), m_service(clock), m_hours(scope.read(hoursProvider, tenantId)),
      m_liveTimer(scope.read(liveTimerProvider, tenantId)),
      m_projects(scope.read(projectsProvider, tenantId)),
      m_structures(scope.read(projectStructuresProvider, tenantId)),
      m_articles(scope.read(projectArticlesProvider, tenantId)),
      m_query(scope.watch(liveTimerQueryProvider, tenantId)) {
    connect(&m_liveTimer, &StateHolder::changed, this, &WorktimeInputLive::onLiveTimerChanged);
    // Only drops the kept sum; the next getWorkDurationTotal adds the entries up again.
    connect(&m_hours, &StateHolder::changed, this, [this] { m_bookedToday.reset(); });
    connect(m_query.get(), &StateHolder::changed, this, &WorktimeInputLive::onQueryChanged);
    build();
}

void WorktimeInputLive::build() {
    // The query existed before its signal was connected, so its present state is handled by hand.
    // Waiting for the signal would miss a load already under way, and with it the moment to take
    // the ticket.
    onQueryChanged();
}

void WorktimeInputLive::onQueryChanged() {
    if (!m_query)
        return;
    const AsyncValue<std::optional<LiveTimerModel>>& query = m_query->state();
    if (query.isLoading()) {
        // The query leaves now: what reaches the holder from here on (a
        // push) is at least as new as its answer.
        m_timerLoad = m_liveTimer.beginLoad();
        // A reload keeps showing the value it replaces.
        setState(AsyncValue<WorktimeInputLiveState>::reloading(state()));
        return;
    }
    // Taken out whatever the outcome, so a failed load leaves no ticket behind for a later answer.
    // There is none when no loading state was seen here, for example when the query had already
    // finished as this holder was made.
    const std::optional<LiveTimer::LoadTicket> ticket = std::exchange(m_timerLoad, std::nullopt);
    if (query.hasError()) {
        setState(AsyncValue<WorktimeInputLiveState>::error(query.failure()));
        return;
    }
    // The answer is laid unless the holder changed since the query left;
    // then the holder's timer is the newer one.
    m_publishingTimer = true;
    bool laid = true;
    // Without a ticket there is nothing to compare the answer with, so laid stays true and the
    // answer decides the state.
    if (ticket)
        laid = m_liveTimer.finishLoad(*ticket, query.value());
    else if (query.value())
        m_liveTimer.set(*query.value());
    // The flag covers only signals sent during the calls above, so it must not be cleared before
    // they return.
    m_publishingTimer = false;
    // When the answer was refused, the holder may have no timer either, because it was removed
    // while the query ran; the selection is shown then.
    const std::optional<LiveTimerModel> timer = laid ? query.value() : m_liveTimer.state();
    setState(
        AsyncValue<WorktimeInputLiveState>::data(timer ? _modelToState(*timer) : lastProductiveSelection()));
}

void WorktimeInputLive::onLiveTimerChanged() {
    // Before the first value the load decides; the holder's changes are
    // not this state's yet.
    if (m_publishingTimer || !state().hasValue())
        return;
    if (const std::optional<LiveTimerModel>& timer = m_liveTimer.state())
        applyLiveTimerUpdate(*timer);
    else
        applyLiveTimerDelete();
}

void WorktimeInputLive::applyLiveTimerUpdate(const LiveTimerModel& timer) {
    setState(AsyncValue<WorktimeInputLiveState>::data(_modelToState(timer)));
}

void WorktimeInputLive::reset() {
    setState(AsyncValue<WorktimeInputLiveState>::data(lastProductiveSelection()));
}

// The ids are taken as given and not checked against the lists; an unknown project or article only
// leaves its half of the display name empty.
Status WorktimeInputLive::setSelectedProject(int projectId, int structureId, int segmentId, int articleId) {
    const std::optional<WorktimeInputLiveState> current = currentValue();
    if (!current)
        return Status::fail(state().hasError() ? state().errorMessage() : kNotLoaded);
    // Changing a copy keeps the timer's id, start, pauses and note, so the durations do not jump
    // when another project is chosen.
    WorktimeInputLiveState next = *current;
    next.selectedProjectId = projectId;
    next.projectStructureId = structureId;
    next.projectSegementId = segmentId;
    next.projectArticleId = articleId;
    next.displaySelectedProjNames = _getDisplayName(projectId, articleId);
    setState(AsyncValue<WorktimeInputLiveState>::data(std::move(next)));
    return Status::ok({});
}

WorktimeInputLiveState WorktimeInputLive::_modelToState(const LiveTimerModel& timer) const {
    // The project is found through the timer's structure and serves only the display name.
    const int project =
        m_service.getProjectIdFromProjectStructureId(timer.projectStructureId, m_structures.state());
    WorktimeInputLiveState s;
    s.liveTimerId = timer.id;
    s.startTimeUtc = timer.startTimeUtc;
    s.breakDuration = timer.breakDuration;
    s.isRunning = timer.isRunning;
    s.breakStartTimeUtc = timer.breakStartTimeUtc;
    s.note = timer.note;
    s.projectStructureId = timer.projectStructureId;
    s.projectSegementId = timer.projectSegementId;
    s.projectArticleId = timer.projectArticleId;
    s.displaySelectedProjNames = _getDisplayName(project, timer.projectArticleId);
    return s;
}

WorktimeInputLiveState WorktimeInputLive::lastProductiveSelection() const {
    const std::optional<HourModel> last = m_service.getLastEntry(m_hours.state(), m_articles.state());
    // With no entry to go by, the default state is returned. It has no article, so canLiveStart
    // answers false until one is chosen.
    if (!last)
        return {};
    const int project =
        m_service.getProjectIdFromProjectStructureId(last->projectStructureId, m_structures.state());
    WorktimeInputLiveState s;
    s.projectStructureId = last->projectStructureId;
    s.projectSegementId = last->projectSegmentId;
    s.projectArticleId = last->projectArticleId;
    s.selectedProjectId = project;
    s.displaySelectedProjNames = _getDisplayName(project, last->projectArticleId);
    return s;
}

QString WorktimeInputLive::_getDisplayName(int projectId, int articleId) const {
    // The separator is put in even when a name is missing: a known project "Alpha" with an unknown
    // article gives "Alpha / ".
    return nameOfFirst(m_projects.state(), projectId) + QStringLiteral(" / ") +
           nameOfFirst(m_articles.state(), articleId);
}

AppDuration WorktimeInputLive::getBreakDuration() const {
    const std::optional<WorktimeInputLiveState> s = currentValue();
    if (!s)
        return AppDuration(0);
    // A pause in progress is counted only while the timer is not running. With 15 minutes of
    // finished pauses and one open since 12:00, the result at 12:10 is 25 minutes.
    if (s->isRunning || !s->breakStartTimeUtc)
        return s->breakDuration;
    return s->breakDuration + since(now(), *s->breakStartTimeUtc);
}

AppDuration WorktimeInputLive::getWorkDuration() const {
    const std::optional<WorktimeInputLiveState> s = currentValue();
    if (!s || !s->startTimeUtc)
        return AppDuration(0);
    // The clock is read once for both figures, so the work time stands still during a pause.
    // Started at 08:00, 15 minutes of earlier pauses, paused at 12:00: at 12:10 it is 4:10 less
    // 0:25, at 12:20 it is 4:20 less 0:35, both 3:45.
    const AppInstant at = now();
    AppDuration breaks = s->breakDuration;
    if (!s->isRunning && s->breakStartTimeUtc)
        breaks += since(at, *s->breakStartTimeUtc);
    return since(at, *s->startTimeUtc) - breaks;
}

AppDuration WorktimeInputLive::getWorkDurationTotal() const {
    if (!currentValue())
        return AppDuration(0);
    // The entry form dates bookings at local midnight, so "today" is the
    // calendar day in the application zone, not the UTC date.
    const qint64 today = AppDate::toProtoDays(now().toDateTime());
    // Asked every second while a timer runs; the entries change far less.
    if (!m_bookedToday || m_bookedToday->day != today) {
        AppDuration total{0};
        for (const HourModel& e : m_hours.state()) {
            if (e.date.dayNumber() == today)
                total += AppTime::doubleHoursToDuration(e.workHours);
        }
        m_bookedToday = BookedDay{today, total};
    }
    // Only the booked part is kept; the running part is fresh at each call. 3.5 booked hours and
    // 45 running minutes give 4:15.
    return m_bookedToday->total + getWorkDuration();
}

Result<bool> WorktimeInputLive::canLiveStart() const {
    if (state().hasError())
        return Result<bool>::fail(state().errorMessage());
    const std::optional<WorktimeInputLiveState> s = currentValue();
    // An article id of 0 counts as not chosen, just like none.
    return Result<bool>::ok(s && s->projectArticleId.value_or(0) != 0);
}

const Family<WorktimeInputLive, int> worktimeInputLiveProvider{
    QStringLiteral("worktimeInputLiveProvider"), [](AppScope& scope, const int& tenantId) {
        return std::make_unique<WorktimeInputLive>(scope, tenantId);
    }};

} // namespace orv

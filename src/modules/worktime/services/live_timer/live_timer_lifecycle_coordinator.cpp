/*
 * Carries one tenant's live timer over the day change from two triggers. A change of the timer's
 * state leads to inspect(), which acts on a paused timer of an earlier day; the armed callback
 * leads to handleMidnight(), which also rolls over a running one. Both paths share m_busy, which
 * is set before an action starts and cleared by settle() once it answers. The scheduler holds one
 * callback, either the next midnight or a retry of the last, so each way out of handleMidnight()
 * has to arm it again until dispose() ends the chain.
 */
#include "modules/worktime/services/live_timer/live_timer_lifecycle_coordinator.h"

#include <utility>

#include "core/logging/app_logger.h"
#include "core/time/app_time.h"
#include "modules/worktime/services/forgotten_clock_out_prompt.h"
#include "modules/worktime/services/live_timer_day_policy.h"
#include "modules/worktime/state/worktime_state_providers.h"

namespace orv {

namespace {

// Lands the callback after the date change. Fired just before 00:00, it would find the same
// midnight still ahead and arm it a second time.
constexpr std::chrono::milliseconds kPastMidnight{200};

const QString kCoordinatorSource = QStringLiteral("LiveTimerLifecycleCoordinator");

} // namespace

TimerMidnightScheduler::TimerMidnightScheduler() {
    m_timer.setSingleShot(true);
    // Qt's default coarse timer may be off by 5 percent, which on a ten-hour wait is 30 minutes.
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        // Taken out first: the callback arms the next one.
        std::function<void()> fire = std::exchange(m_fire, nullptr);
        if (fire)
            fire();
    });
}

void TimerMidnightScheduler::arm(std::chrono::milliseconds delay, std::function<void()> fire) {
    m_fire = std::move(fire);
    m_timer.start(delay);
}

LiveTimerLifecycleCoordinator::LiveTimerLifecycleCoordinator(AppScope& scope, int tenantId,
                                                             const AppClock* clock,
                                                             std::unique_ptr<MidnightScheduler> scheduler)
    : m_scope(scope), m_tenantId(tenantId), m_clock(clock),
      m_scheduler(scheduler ? std::move(scheduler) : std::make_unique<TimerMidnightScheduler>()),
      m_liveTimer(scope.read(liveTimerProvider, tenantId)),
      m_actions(scope.watch(liveTimerActionsProvider, tenantId)) {}

// At 23:59:50 this gives 10,000 + 200 = 10,200 ms.
std::chrono::milliseconds LiveTimerLifecycleCoordinator::delayToNextMidnight(const QDateTime& now) {
    const QDateTime midnight = LiveTimerDayPolicy::nextLocalMidnight(now);
    return std::chrono::milliseconds(now.msecsTo(midnight)) + kPastMidnight;
}

// To be called once, as a second call would connect inspect() twice. The direct inspect() covers a
// timer that was already loaded and so signals no change.
void LiveTimerLifecycleCoordinator::start() {
    connect(&m_liveTimer, &StateHolder::changed, this, &LiveTimerLifecycleCoordinator::inspect);
    inspect();
    scheduleNextMidnight();
}

void LiveTimerLifecycleCoordinator::dispose() {
    // An action still under way may answer later; this flag keeps its answer from arming the
    // scheduler again.
    m_disposed = true;
    m_scheduler->cancel();
    disconnect(&m_liveTimer, nullptr, this, nullptr);
}

namespace {

// Paused only after its start day: booking it up to its pause would end on
// another day, so the forgotten clock-out prompt asks for its end.
bool pausedAfterItsDay(const LiveTimerModel& timer) {
    return !timer.isRunning && timer.breakStartTimeUtc &&
           LiveTimerDayPolicy::isPausedAfterItsDay(AppInstant::fromDateTime(timer.startTimeUtc),
                                                   AppInstant::fromDateTime(*timer.breakStartTimeUtc));
}

} // namespace

// Seen on Tuesday, a timer started on Monday and paused on Monday at 17:00 is resolved, while one
// paused on Tuesday at 08:00 goes to the prompt.
void LiveTimerLifecycleCoordinator::inspect() {
    const std::optional<LiveTimerModel>& timer = m_liveTimer.state();
    if (!timer || timer->isRunning ||
        !LiveTimerDayPolicy::isFromPreviousLocalDay(AppInstant::fromDateTime(timer->startTimeUtc), m_clock))
        return;
    if (pausedAfterItsDay(*timer))
        return askUser();
    resolvePausedTimer();
}

void LiveTimerLifecycleCoordinator::resolvePausedTimer() {
    if (m_busy)
        return;
    // Set before the call, so a state change during the action that leads back here starts no
    // second one.
    m_busy = true;
    m_actions->resolvePausedPreviousDay(this, [this](bool ok) { settle("resolve", ok); });
}

void LiveTimerLifecycleCoordinator::settle(const char* what, bool ok) {
    m_busy = false;
    if (!ok)
        AppLogger::warning(
            QStringLiteral("Tageswechsel der Live-Erfassung (%1) für Mandant %2 ohne Ergebnis.")
                .arg(QLatin1String(what))
                .arg(m_tenantId),
            {.source = kCoordinatorSource});
}

void LiveTimerLifecycleCoordinator::scheduleNextMidnight() {
    m_scheduler->cancel();
    if (m_disposed)
        return;
    const QDateTime now = AppTime::now(AppClock::orCurrent(m_clock));
    // The callback keeps this midnight, so one that comes late still works with the day boundary
    // it was armed for.
    const QDateTime midnight = LiveTimerDayPolicy::nextLocalMidnight(now);
    // Armed again after every handling, also one that failed, so the day
    // handling never stops.
    m_scheduler->arm(delayToNextMidnight(now), [this, midnight] { handleMidnight(midnight, 0); });
}

void LiveTimerLifecycleCoordinator::handleMidnight(const QDateTime& midnight, int attempt) {
    if (m_disposed)
        return;
    const std::optional<LiveTimerModel>& timer = m_liveTimer.state();
    // A timer started at or after this midnight already belongs to the new day, for instance one
    // started between two retries.
    if (!timer || timer->startTimeUtc >= midnight)
        return scheduleNextMidnight();
    // Something else of this tenant's day handling runs: this midnight is
    // not dropped but tried again shortly.
    if (m_busy)
        return retryOrAsk(midnight, attempt);
    if (pausedAfterItsDay(*timer)) {
        askUser();
        return scheduleNextMidnight();
    }
    m_busy = true;
    if (!timer->isRunning) {
        m_actions->resolvePausedPreviousDay(this, [this](bool ok) {
            settle("midnight resolve", ok);
            scheduleNextMidnight();
        });
        return;
    }
    m_actions->rolloverRunningTimerAt(
        midnight.toUTC(), this, [this, midnight, attempt](LiveTimerRolloverOutcome outcome) {
            // Has to come before the switch: a retry that found m_busy still set would use up its
            // try without doing anything.
            settle("rollover", outcome == LiveTimerRolloverOutcome::rolledOver ||
                                   outcome == LiveTimerRolloverOutcome::nothingToDo);
            switch (outcome) {
            case LiveTimerRolloverOutcome::rolledOver:
            case LiveTimerRolloverOutcome::nothingToDo:
                return scheduleNextMidnight();
            case LiveTimerRolloverOutcome::retryLater:
                return retryOrAsk(midnight, attempt);
            case LiveTimerRolloverOutcome::askUser:
                askUser();
                return scheduleNextMidnight();
            }
        });
}

void LiveTimerLifecycleCoordinator::retryOrAsk(const QDateTime& midnight, int attempt) {
    // With three delays the tries come at about 00:00:00, 00:00:30, 00:02:30 and 00:10:30; the
    // last one carries attempt 3 and ends here. A try skipped because of m_busy counts as well.
    if (attempt >= int(kRetryDelays.size())) {
        askUser();
        return scheduleNextMidnight();
    }
    m_scheduler->cancel();
    if (m_disposed)
        return;
    // The one armed callback is this retry now; the next midnight is armed
    // once the tries have ended.
    m_scheduler->arm(kRetryDelays[size_t(attempt)],
                     [this, midnight, attempt] { handleMidnight(midnight, attempt + 1); });
}

void LiveTimerLifecycleCoordinator::askUser() {
    m_scope.read(forgottenClockOutRequestsProvider).request(m_tenantId);
}

const Family<LiveTimerLifecycleCoordinator, int> liveTimerLifecycleProvider{
    QStringLiteral("liveTimerLifecycleProvider"), [](AppScope& scope, const int& tenantId) {
        auto coordinator = std::make_unique<LiveTimerLifecycleCoordinator>(scope, tenantId);
        coordinator->start();
        return coordinator;
    }};

} // namespace orv

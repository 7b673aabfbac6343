#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <memory>

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include "core/scope/app_scope.h"
#include "core/scope/provider.h"
#include "core/time/app_clock.h"
#include "modules/worktime/services/live_timer/live_timer_actions.h"
#include "modules/worktime/state/worktime_state_providers.h"

namespace orv {

// Runs one callback once after a delay; arming again replaces it.
class MidnightScheduler {
public:
    virtual ~MidnightScheduler() = default;
    virtual void arm(std::chrono::milliseconds delay, std::function<void()> fire) = 0;
    virtual void cancel() = 0;
};

// The scheduler of the running program: a single-shot timer.
class TimerMidnightScheduler final : public MidnightScheduler {
public:
    TimerMidnightScheduler();
    void arm(std::chrono::milliseconds delay, std::function<void()> fire) override;
    void cancel() override { m_timer.stop(); }

private:
    QTimer m_timer;
    std::function<void()> m_fire;
};

// Keeps one tenant's live timer inside its day: a timer left paused on an
// earlier day is booked or dropped as soon as it is seen, and at each local
// midnight a running timer is rolled over into the new day. A running
// timer of an earlier day found at start-up is left to the forgotten
// clock-out prompt. One handling at a time. A midnight that could not roll
// the timer over (refused, failed, or skipped while something else held
// the timer) is tried again after kRetryDelays; when the last try fails
// too, or the day cannot be booked as it is, the forgotten clock-out
// prompt is asked for.
class LiveTimerLifecycleCoordinator : public QObject {
    Q_OBJECT

public:
    // clock: "now" for arming (null: the process-wide clock); scheduler
    // null: a real timer.
    LiveTimerLifecycleCoordinator(AppScope& scope, int tenantId, const AppClock* clock = nullptr,
                                  std::unique_ptr<MidnightScheduler> scheduler = {});
    ~LiveTimerLifecycleCoordinator() override { dispose(); }

    int tenantId() const { return m_tenantId; }
    bool isBusy() const { return m_busy; }

    void start();
    // Stops the midnight timer; nothing fires afterwards.
    void dispose();

    // 200 ms past the next local midnight, measured between instants so the
    // nights the clocks change come out right.
    static std::chrono::milliseconds delayToNextMidnight(const QDateTime& now);

    // The waits before each further try of a midnight, growing.
    static constexpr std::array<std::chrono::milliseconds, 3> kRetryDelays{
        std::chrono::seconds(30), std::chrono::minutes(2), std::chrono::minutes(8)};

private:
    void inspect();
    void resolvePausedTimer();
    void scheduleNextMidnight();
    // attempt: 0 at midnight, then the number of the retry.
    void handleMidnight(const QDateTime& midnight, int attempt);
    void retryOrAsk(const QDateTime& midnight, int attempt);
    void askUser();
    void settle(const char* what, bool ok);

    AppScope& m_scope;
    int m_tenantId;
    const AppClock* m_clock;
    std::unique_ptr<MidnightScheduler> m_scheduler;
    LiveTimer& m_liveTimer;
    Watch<LiveTimerActions> m_actions;
    bool m_busy = false;
    bool m_disposed = false;
};

// Keyed by tenant id: created and started at the first read, kept until
// invalidated (the tenant left) or the scope goes.
extern const Family<LiveTimerLifecycleCoordinator, int> liveTimerLifecycleProvider;

} // namespace orv

#pragma once

#include <functional>
#include <optional>

#include <QWidget>

#include "core/scope/app_scope.h"
#include "core/utils/callback.h"
#include "modules/worktime/services/forgotten_clock_out_prompt.h"
#include "modules/worktime/services/live_timer/live_timer_actions.h"
#include "shared/dialogs/save_failed_decision.h"

class QPushButton;

namespace orv {

class LiveTimerActions;
class WorktimeAuthorizationsNotifier;
class WorktimeInputLive;
struct HourModel;
struct LiveTimerClockOutResult;
struct LiveTimerIdentity;

// The entry of a clock-out that a rule refused (reason, shown first), made
// from timer: opened over parent with its times editable for the user to
// book; once it is saved, that timer is removed, and no other. The outcome
// tells whether it was booked and whether the timer went (when it could
// not, the user is told, and the timer is never booked again). Runs only
// while context lives.
void bookLiveTimerByHand(AppScope& scope, int tenantId, QWidget* parent, const HourModel& entry,
                         const LiveTimerIdentity& timer, const QString& reason, QObject* context,
                         Callback<ByHandOutcome> booked);

// The stop and start/pause buttons of one tenant's live timer. Which are
// shown and enabled follows the start/stop permission and the live
// capture; one operation at a time per instance (a clock-out holds the
// controls through its save-failed dialog too). Failures never leave a
// click handler: the data side reports them on the error bus, and a
// clock-out that fails is resolved with the user (retry once, keep or
// discard); one a rule refuses opens the entry for the user to book. A
// timer from an earlier day is closed through the forgotten clock-out
// prompt instead.
class WorktimeLiveControls : public QWidget {
    Q_OBJECT

public:
    // showWhenIdle: the buttons show while no timer exists. onClockedOut
    // runs after a clock-out or a discard went through.
    WorktimeLiveControls(AppScope& scope, int tenantId, bool showWhenIdle,
                         std::function<void()> onClockedOut = {}, QWidget* parent = nullptr);
    ~WorktimeLiveControls() override;

    int tenantId() const { return m_tenantId; }
    bool isBusy() const { return m_busy; }
    QPushButton* stopButton() const { return m_stop; }
    QPushButton* startPauseButton() const { return m_startPause; }

private:
    enum class TimerState { none, running, paused };

    void refresh();
    void applyTexts();
    void setBusy(bool busy);
    void onStartPause();
    void onStop();
    void afterFirstClockOut(const LiveTimerClockOutResult& result);
    void onFailureDecision(std::optional<SaveFailedDecision> decision);
    void finishClockOut(bool done);
    // Runs step; anything it throws ends the operation and goes to the bus.
    void guarded(const std::function<void()>& step);

    AppScope& m_scope;
    int m_tenantId;
    bool m_showWhenIdle;
    std::function<void()> m_onClockedOut;
    WorktimeInputLive& m_live;
    WorktimeAuthorizationsNotifier& m_authorizations;
    Watch<LiveTimerActions> m_actions;
    QPushButton* m_stop = nullptr;
    QPushButton* m_startPause = nullptr;
    bool m_busy = false;
    // As seen at the last refresh; decides what the start/pause button does.
    TimerState m_timer = TimerState::none;
    // The timer a clock-out was pressed for: the save-failed dialog's
    // answers act on it and on no other.
    std::optional<LiveTimerIdentity> m_clockingOut;
};

} // namespace orv

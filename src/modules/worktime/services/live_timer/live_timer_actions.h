#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include "core/grpc/repo_result.h"
#include "core/scope/provider.h"
#include "core/time/app_clock.h"
#include "core/utils/callback.h"
#include "modules/worktime/models/hour_model.h"
#include "modules/worktime/models/live_timer_model.h"
#include "modules/worktime/services/saving/hour_entry_actions.h"
#include "modules/worktime/state/input_live/worktime_input_live_state.h"

namespace orv {

class AppScope;

namespace live_timer {
template <class T> struct Command;
}

// The outcome of a clock-out. A success has no message and is not
// retryable.
struct LiveTimerClockOutResult {
    QString failureMessage;
    bool retryable = false;
    bool success = false;
    // The entry a rule refused (the week limit): the user books it with
    // times of their own, which the rules then check.
    std::optional<HourModel> editable;
    // The timer that entry was made from: once it is booked, only that
    // timer may go.
    std::optional<LiveTimerIdentity> editableFrom;

    static LiveTimerClockOutResult ok() { return {QString(), false, true, std::nullopt, std::nullopt}; }
    static LiveTimerClockOutResult failed(QString message, bool retryable) {
        return {std::move(message), retryable, false, std::nullopt, std::nullopt};
    }

    friend bool operator==(const LiveTimerClockOutResult&, const LiveTimerClockOutResult&) = default;
};

// The hour entry a clock-out books; present exactly when result succeeded.
struct PreparedHourData {
    std::optional<HourModel> entry;
    LiveTimerClockOutResult result;
    // The failure was that nothing remained to book after rounding.
    bool nothingBookable = false;
    // The failure was that the end lies past the start day: only the
    // forgotten clock-out prompt, which asks for the end, closes the timer.
    bool beyondStartDay = false;
};

// What a day change did with the running timer.
enum class LiveTimerRolloverOutcome {
    // The day was booked (or had nothing bookable) and the timer restarted.
    rolledOver,
    // Nothing to roll over: no running timer, or it began at the change.
    nothingToDo,
    // Not carried out for now (refused, failed, or another command held
    // the timer); worth another try.
    retryLater,
    // Cannot be closed without the user: the timer began before the day
    // that ends, or its day cannot be booked as it is.
    askUser,
};

// What the hours read back tell of an open booking by hand (the LiveTimer
// holder keeps it).
enum class BookingByHandCheck {
    // None was open (or its save still waits for its answer).
    none,
    // Its entries are stored: the timer is marked booked by hand.
    stored,
    // None of them is: the booking is dropped, the timer keeps its time.
    notStored,
    // More than one new entry, or only some: dropped as well, and the user
    // is asked to look at the day's entries.
    unclear,
};

// One tenant's claim on its live timer. While a command on the timer
// waits for the server, a second one is refused: a double click would
// otherwise start two timers or send two clock-outs. Kept for the scope's
// life, so the claim outlasts the actions object that took it; answers
// that arrive are applied to the tenant's state even when the screen that
// asked is gone.
class LiveTimerCommandGuard : public QObject {
    Q_OBJECT

public:
    explicit LiveTimerCommandGuard(int tenantId, QObject* parent = nullptr)
        : QObject(parent), m_tenantId(tenantId) {}

    int tenantId() const { return m_tenantId; }
    bool isBusy() const { return m_busy; }
    // A timer command ended without knowing what the server did (the answer
    // was lost): the timer and the hours are read again before the next.
    bool needsReload() const { return m_needsReload; }
    void setNeedsReload(bool needed) { m_needsReload = needed; }

private:
    friend class LiveTimerCommandLock;
    bool acquire() {
        if (m_busy)
            return false;
        m_busy = true;
        return true;
    }
    void releaseClaim() { m_busy = false; }

    int m_tenantId;
    bool m_busy = false;
    bool m_needsReload = false;
};

extern const Family<LiveTimerCommandGuard, int> liveTimerCommandGuardProvider;

// A held claim. Copies share it; it is given up by release() or when the
// last copy goes. The runner of the timer's commands takes it and hands it
// to the steps of the command, the last of which gives it up.
class LiveTimerCommandLock {
public:
    // None while another command of the tenant waits.
    static std::optional<LiveTimerCommandLock> tryAcquire(LiveTimerCommandGuard& guard);

    void release() const { m_token->release(); }
    bool isHeld() const { return m_token->guard && m_token->held; }

private:
    struct Token {
        QPointer<LiveTimerCommandGuard> guard;
        bool held = true;
        void release() {
            if (held && guard)
                guard->releaseClaim();
            held = false;
        }
        ~Token() { release(); }
    };
    explicit LiveTimerCommandLock(std::shared_ptr<Token> token) : m_token(std::move(token)) {}

    std::shared_ptr<Token> m_token;
};

// Clocking in and out of one tenant's live timer: start, pause, resume,
// clock out and discard, from the live input state. Each sends one command
// and, on success, updates the tenant's LiveTimer and Hours holders and the
// live input state; failures go to the error bus (a clock-out's failure to
// prepare its entry goes only to the caller). Answers come back through
// done, later, while context lives; the tenant's state is updated also
// when context is gone.
class LiveTimerActions {
public:
    // clock: "now" of every operation (null: the process-wide clock).
    LiveTimerActions(AppScope& scope, int tenantId, const AppClock* clock = nullptr);

    int tenantId() const { return m_tenantId; }

    // Starts a running timer for the selected structure, segment and
    // article. Refused (false, nothing sent) without the start/stop write
    // permission or without a complete selection.
    void start(QObject* context, Callback<bool> done);
    void pause(QObject* context, Callback<bool> done);
    void resume(QObject* context, Callback<bool> done);
    // Books the running or paused timer up to endTimeUtc (none: now, or the
    // start of the pause in progress) and removes it.
    void finalizeCurrentTimer(std::optional<QDateTime> endTimeUtc, QObject* context,
                              Callback<LiveTimerClockOutResult> done);
    void deleteEntry(QObject* context, Callback<bool> done);
    // The same for the timer a question was asked about (the save-failed
    // dialog of a clock-out): when it is no longer the tenant's (ended or
    // replaced meanwhile, on another device say), nothing is sent, the user
    // is told, and the answer is a failure that is not retryable (false).
    void finalizeTimer(const LiveTimerIdentity& timer, QObject* context,
                       Callback<LiveTimerClockOutResult> done);
    void deleteTimer(const LiveTimerIdentity& timer, QObject* context, Callback<bool> done);

    // A timer (running or paused) is there.
    bool timerExists() const;
    // The timer's time was booked by hand and it is still to be removed:
    // it is never booked again, only removed.
    bool isBookedByHand(const LiveTimerIdentity& timer) const;
    // The current timer's id and start; none without a started timer.
    std::optional<LiveTimerIdentity> currentTimer() const;
    // A running timer from an earlier day: closed only by the forgotten
    // clock-out prompt, which asks for the end on its start day.
    bool needsForgottenClockOut() const;

    // The day boundary. Each takes the tenant's command claim for all its
    // commands and answers false (or retryLater) when another command
    // holds it.
    // Books the running timer's day up to at (the day change) and restarts
    // it from at in one command. Never more than the day that ends: a timer
    // that began before it is left to the user.
    void rolloverRunningTimerAt(const QDateTime& at, QObject* context,
                                Callback<LiveTimerRolloverOutcome> done);
    // Books a timer left paused on an earlier day up to its pause, or drops
    // it when it holds less than five minutes of work.
    void resolvePausedPreviousDay(QObject* context, Callback<bool> done);
    // The answers to the forgotten clock-out prompt: book the running timer
    // up to end (after its start, not in the future); a failure says why in
    // the user's language. Or delete the timer the prompt was opened for
    // (its id and start), and no other. A timer running past its start day,
    // or paused only after it, keeps, whatever the answer, the minutes from
    // the next midnight on: they go on on a timer from that midnight, and
    // the user is told.
    void finishForgottenClockOut(const QDateTime& end, QObject* context,
                                 Callback<LiveTimerClockOutResult> done);
    void discardPreviousDayTimer(int timerId, const QDateTime& startUtc, QObject* context,
                                 Callback<bool> done);
    // Removes the timer whose time the user booked by hand, and only that
    // one (carried over as above when paused after its start day): true
    // once it is gone (also when it already was). Until it is,
    // a clock-out, rollover or prompt answer of that timer only removes it
    // and books nothing; a refusal says so.
    void discardBookedTimer(const LiveTimerIdentity& timer, QObject* context, Callback<bool> done);
    // What the save of the timer's time, booked by hand, stands for: an
    // open booking of the timer, kept until its entries are known to be
    // stored or not.
    HourSaveHook bookingByHand(const LiveTimerIdentity& timer);

    // The tenant's claim; none while another command holds it.
    std::optional<LiveTimerCommandLock> tryLock();

    // Send the command; on success the LiveTimer holder takes the sent
    // timer with the server's id and user id (deleted: cleared).
    void addLiveTimer(const LiveTimerModel& timer, QObject* context,
                      Callback<RepoResult<LiveTimerModel>> done);
    void updateLiveTimer(const LiveTimerModel& timer, QObject* context,
                         Callback<RepoResult<LiveTimerModel>> done);
    void deleteLiveTimer(const LiveTimerModel& timer, QObject* context,
                         Callback<RepoResult<LiveTimerModel>> done);

    // The entry a clock-out at end (none: now, or the pause's start) books.
    PreparedHourData _prepareHourData(std::optional<QDateTime> endTimeUtc) const;
    LiveTimerModel _stateToModel(const WorktimeInputLiveState& state, int userId) const;
    static LiveTimerModel _withServerIdentity(const LiveTimerModel& sent, const LiveTimerModel& stored);
    void _showFailure(const std::optional<RepoError>& error, const QString& fallback) const;

private:
    // The live input's value, or the one it keeps while it reloads.
    std::optional<WorktimeInputLiveState> liveState() const;
    QDateTime nowUtc() const;
    // lock: the claim the command runs under, given up when it ends.
    // bookedByHand: only removes the timer and books nothing.
    void runFinalize(const LiveTimerCommandLock& lock, std::optional<QDateTime> endTimeUtc, bool bookedByHand,
                     QObject* context, Callback<LiveTimerClockOutResult> done);
    // The clock-out of that timer (none: the current one) up to the end
    // (none: now, or the pause's start).
    live_timer::Command<LiveTimerClockOutResult> clockOutCommand(std::optional<LiveTimerIdentity> timer,
                                                                 std::optional<QDateTime> endTimeUtc);
    void runDelete(const LiveTimerCommandLock& lock, QObject* context, Callback<bool> done);
    // Ends the current timer without booking it: deleted, or carried over
    // when it was paused only after its start day.
    void runDrop(const LiveTimerCommandLock& lock, QObject* context, Callback<bool> done);
    // A timer running past its start day, or paused only after it, closed
    // on that day: books it up to end (none: nothing, its day was discarded
    // or booked by hand) and keeps the minutes from the next midnight on on
    // the timer, in one rollover. failed: the fallback text of a failure.
    void carryOverTimer(const LiveTimerCommandLock& lock, std::optional<QDateTime> end, const QString& failed,
                        QObject* context, Callback<LiveTimerClockOutResult> done);
    // The current timer was paused only after its start day.
    bool currentIsPausedAfterItsDay() const;
    // The current timer holds minutes after its start day: it runs past
    // that day's end, or was paused only after it.
    bool currentGoesOnAfterItsDay() const;

    AppScope& m_scope;
    int m_tenantId;
    const AppClock* m_clock;
};

// Keyed by tenant id; goes when nothing watches it any more.
extern const Family<LiveTimerActions, int> liveTimerActionsProvider;

} // namespace orv

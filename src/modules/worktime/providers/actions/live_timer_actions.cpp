/*
 * Carries out the commands on a tenant's live timer: start, pause, resume, discard, clock-out and
 * the handling of a timer left from an earlier day. Such a command needs a live state and the
 * tenant's lock, waits for the session's user id and then sends the change to the repository. A
 * successful answer updates the shared timer and hours holders before the lock is released and the
 * caller is told. The plain add, update and delete methods take no lock and set no user id, which
 * leaves both to their caller. Answers work on a copied Parts and the tenant's guard, so the
 * actions object need not outlive the request.
 */
#include "modules/worktime/providers/actions/live_timer_actions.h"

#include <functional>

#include "core/errors/error_bus.h"
#include "core/l10n/app_locale.h"
#include "core/logging/app_logger.h"
#include "core/messages/app_message_bus.h"
#include "core/scope/app_scope.h"
#include "core/session/session_manager.h"
#include "core/time/app_time.h"
#include "core/time/live_timer_day_policy.h"
#include "core/time/minute_interval.h"
#include "modules/worktime/helpers/action_callbacks.h"
#include "modules/worktime/providers/infra/worktime_authorizations.h"
#include "modules/worktime/providers/input_live/worktime_input_live.h"
#include "modules/worktime/providers/state/worktime_state_providers.h"
#include "modules/worktime/repository/worktime_repository.h"
#include "modules/worktime/services/worktime_service.h"

namespace orv {

namespace {

const QString kInvalidInterval =
    QStringLiteral("Der konfigurierte Minutenintervall ist ungültig. Er muss die Zahl 60 ohne Rest teilen.");
const QString kWeekLimit =
    QStringLiteral("Die maximale Anzahl Stunden pro Woche kann nicht überschritten werden.");
const QString kNoConfig = QStringLiteral("Keine OvTimeConfig gefunden.");
// 23:59:59 as seconds since midnight (23 * 3600 + 59 * 60 + 59). It stands in for an end at 24:00,
// which as a time of day would read 0 and lie before the start.
constexpr qint64 kLastSecondOfDay = 86399;

// Which repository call sendTimer makes; remove also decides that success clears the timer holder
// instead of setting it.
enum class TimerCommand { add, update, remove };

// What an operation touches, read once when it starts. Answers are applied
// through these, never through the actions object, which may be gone by
// then; everything here lives as long as the tenant's guard.
struct Parts {
    // The pointers below are borrowed from the scope and not owned, so a Parts can be copied
    // freely into callbacks.
    int tenantId;
    WorktimeRepository* repository;
    LiveTimer* liveTimer;
    Hours* hours;
    WorktimeInputLive* inputLive;
    ErrorBus* errorBus;
    AppMessageBus* messages;
    // The holder rather than the texts, so a message composed when an answer arrives uses the
    // language of that moment.
    const AppLocalizationsHolder* l10n;
    SessionManager* session;
    // Holds the tenant's one command slot and is also the context object for the repository calls
    // and the session connection.
    LiveTimerCommandGuard* guard;

    const AppLocalizations& texts() const { return l10n->l10n(); }

    void showFailure(const std::optional<communicator::ProtoError>& error, const QString& fallback) const {
        worktime::showFailure(*errorBus, error, fallback);
    }
};

// Each holder read here must also be read in liveTimerCommandGuardProvider before the guard is
// made, or it may be gone before an answer that uses it.
Parts partsOf(AppScope& scope, int tenantId) {
    return Parts{tenantId,
                 &scope.read(worktimeRepositoryProvider),
                 &scope.read(liveTimerProvider, tenantId),
                 &scope.read(hoursProvider, tenantId),
                 &scope.read(worktimeInputLiveProvider, tenantId),
                 &scope.read(errorBusProvider),
                 &scope.read(appMessageBusProvider),
                 &scope.read(appLocalizationsProvider),
                 &scope.read(sessionManagerProvider),
                 &scope.read(liveTimerCommandGuardProvider, tenantId)};
}

using worktime::answerLater;
using worktime::guarded;

// Runs next with the user id of the session, waiting for a session that
// is still being built; none when it failed or names no user.
void withUserId(const Parts& parts, Callback<std::optional<int>> next) {
    SessionManager* session = parts.session;
    // Shared by both paths below. A failed session and a user id of 0 or less both count as no
    // user.
    auto settle = [next](const AsyncValue<SessionModel>& state) {
        if (state.hasValue() && state.value().userId > 0)
            next(state.value().userId);
        else
            next(std::nullopt);
    };
    // A settled session still answers through postToUi instead of calling next directly, with the
    // guard as the context.
    if (!session->state().isLoading()) {
        const AsyncValue<SessionModel> state = session->state();
        postToUi(QPointer<QObject>(parts.guard), [settle, state] { settle(state); });
        return;
    }
    // The slot has to disconnect itself, but its connection is only known after connect returns.
    // The shared pointer lets the lambda hold it before it is filled.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection =
        QObject::connect(session, &StateHolder::changed, parts.guard, [session, settle, connection] {
            if (session->state().isLoading())
                return;
            // Disconnected before settling, so a later change of the session cannot run next a
            // second time and send the command twice.
            QObject::disconnect(*connection);
            settle(session->state());
        });
}

// Sends one command and brings the timer holder in line with a successful answer before done runs,
// so done already sees the new timer. A failed answer leaves the holder as it was and is passed on
// for the caller to report. It neither takes nor releases the lock.
void sendTimer(const Parts& parts, TimerCommand command, const LiveTimerModel& timer,
               Callback<RepoResult<LiveTimerModel>> done) {
    auto apply = [parts, command, timer, done = std::move(done)](RepoResult<LiveTimerModel> result) {
        if (result.isSuccess()) {
            if (command == TimerCommand::remove)
                parts.liveTimer->clear();
            else if (result.data())
                parts.liveTimer->set(LiveTimerActions::_withServerIdentity(timer, *result.data()));
        }
        done(std::move(result));
    };
    // The guard is the context of the calls, not the caller's widget, so the holder is updated
    // even when the page that sent the command has closed.
    switch (command) {
    case TimerCommand::add:
        parts.repository->addLiveTimer(parts.tenantId, timer, parts.guard, std::move(apply));
        break;
    case TimerCommand::update:
        parts.repository->updateLiveTimer(parts.tenantId, timer, parts.guard, std::move(apply));
        break;
    case TimerCommand::remove:
        parts.repository->deleteLiveTimer(parts.tenantId, timer, parts.guard, std::move(apply));
        break;
    }
}

// Unset and 0 both mean nothing chosen; 0 is also what _stateToModel writes for a missing id.
bool hasSelection(const std::optional<int>& id) {
    return id.value_or(0) != 0;
}

// Sends the timer with the change for the session's user; on success the
// live input takes the answered timer with the same change at once.
void changeTimer(const Parts& parts, const LiveTimerModel& base, const LiveTimerCommandLock& lock,
                 const QString& fallback, std::function<void(LiveTimerModel&)> change, Callback<bool> done) {
    withUserId(parts, [parts, base, lock, fallback, change, done](std::optional<int> userId) {
        if (!userId) {
            // Released before the callback on each path, so that done may start the next command
            // right away. The same order is kept in the other commands.
            lock.release();
            parts.showFailure(std::nullopt, fallback);
            return done(false);
        }
        // base arrives with user id 0, since the state carries none; the session's id is filled in
        // before sending.
        LiveTimerModel model = base;
        model.userId = *userId;
        change(model);
        sendTimer(parts, TimerCommand::update, model,
                  [parts, lock, fallback, change, done](RepoResult<LiveTimerModel> result) {
                      lock.release();
                      if (!result.isSuccess()) {
                          parts.showFailure(result.error(), fallback);
                          return done(false);
                      }
                      if (result.data()) {
                          LiveTimerModel answered = *result.data();
                          // The change is applied a second time, to the answer, so the live input
                          // shows the new break and running values even if the stored timer came
                          // back without them. change must therefore set fixed values and not add
                          // to what is there: a resume that added 30 minutes would count them
                          // twice.
                          change(answered);
                          parts.inputLive->applyLiveTimerUpdate(answered);
                      }
                      done(true);
                  });
    });
}

} // namespace

// Gives no lock when the guard refuses because a command is already open. Copies of a lock share
// one token, so it can travel through several callbacks and still stand for a single acquisition.
std::optional<LiveTimerCommandLock> LiveTimerCommandLock::tryAcquire(LiveTimerCommandGuard& guard) {
    if (!guard.acquire())
        return std::nullopt;
    auto token = std::make_shared<Token>();
    token->guard = &guard;
    return LiveTimerCommandLock(std::move(token));
}

LiveTimerActions::LiveTimerActions(AppScope& scope, int tenantId, const AppClock* clock)
    : m_scope(scope), m_tenantId(tenantId), m_clock(clock) {}

// While the live input reloads or after it failed there is no current value; the previous one then
// keeps the commands usable. Empty only when neither exists, and the commands answer false for
// that.
std::optional<WorktimeInputLiveState> LiveTimerActions::liveState() const {
    const AsyncValue<WorktimeInputLiveState>& state =
        m_scope.read(worktimeInputLiveProvider, m_tenantId).state();
    if (state.hasValue())
        return state.value();
    return state.previousValue();
}

// Uses the process-wide clock unless one was passed in.
QDateTime LiveTimerActions::nowUtc() const {
    return AppClock::orCurrent(m_clock).now().toUtc();
}

std::optional<LiveTimerCommandLock> LiveTimerActions::tryLock() {
    return LiveTimerCommandLock::tryAcquire(m_scope.read(liveTimerCommandGuardProvider, m_tenantId));
}

// Missing ids become 0 and a missing start becomes now, as the model has no empty form for them.
// The commands here pass user id 0 and replace it once the session has named the user.
LiveTimerModel LiveTimerActions::_stateToModel(const WorktimeInputLiveState& state, int userId) const {
    LiveTimerModel m;
    m.id = state.liveTimerId;
    m.userId = userId;
    m.projectStructureId = state.projectStructureId.value_or(0);
    m.projectSegementId = state.projectSegementId.value_or(0);
    m.projectArticleId = state.projectArticleId.value_or(0);
    m.startTimeUtc = state.startTimeUtc.value_or(nowUtc());
    m.breakStartTimeUtc = state.breakStartTimeUtc;
    m.breakDuration = state.breakDuration;
    m.isRunning = state.isRunning;
    m.note = state.note.value_or(QString());
    return m;
}

// Takes only id and user id from the answer and keeps the sent values for the rest. A new timer is
// sent without an id of its own and gets it here.
LiveTimerModel LiveTimerActions::_withServerIdentity(const LiveTimerModel& sent,
                                                     const LiveTimerModel& stored) {
    LiveTimerModel m = sent;
    m.id = stored.id;
    m.userId = stored.userId;
    return m;
}

void LiveTimerActions::_showFailure(const std::optional<communicator::ProtoError>& error,
                                    const QString& fallback) const {
    partsOf(m_scope, m_tenantId).showFailure(error, fallback);
}

// Only the caller's callback is tied to context; the update of the timer holder inside sendTimer
// happens even if context is gone. The same holds for the update and the delete below.
void LiveTimerActions::addLiveTimer(const LiveTimerModel& timer, QObject* context,
                                    Callback<RepoResult<LiveTimerModel>> done) {
    sendTimer(partsOf(m_scope, m_tenantId), TimerCommand::add, timer, guarded(context, std::move(done)));
}

void LiveTimerActions::updateLiveTimer(const LiveTimerModel& timer, QObject* context,
                                       Callback<RepoResult<LiveTimerModel>> done) {
    sendTimer(partsOf(m_scope, m_tenantId), TimerCommand::update, timer, guarded(context, std::move(done)));
}

void LiveTimerActions::deleteLiveTimer(const LiveTimerModel& timer, QObject* context,
                                       Callback<RepoResult<LiveTimerModel>> done) {
    sendTimer(partsOf(m_scope, m_tenantId), TimerCommand::remove, timer, guarded(context, std::move(done)));
}

void LiveTimerActions::start(QObject* context, Callback<bool> done) {
    const Parts parts = partsOf(m_scope, m_tenantId);
    const std::optional<WorktimeInputLiveState> state = liveState();
    const WorktimeAuthorizationLevel level =
        m_scope.read(worktimeAuthorizationsProvider, m_tenantId).state().startStop;
    // A start needs the right to clock in and a complete selection; the
    // screens enable their button only then, this keeps other callers to it.
    if (!state || level != WorktimeAuthorizationLevel::write || !hasSelection(state->projectStructureId) ||
        !hasSelection(state->projectSegementId) || !hasSelection(state->projectArticleId))
        return answerLater(context, std::move(done), false);
    // Taken after the checks, so the refusals above have nothing to release.
    std::optional<LiveTimerCommandLock> lock = LiveTimerCommandLock::tryAcquire(*parts.guard);
    if (!lock)
        return answerLater(context, std::move(done), false);

    LiveTimerModel timer;
    timer.projectStructureId = *state->projectStructureId;
    timer.projectSegementId = *state->projectSegementId;
    timer.projectArticleId = *state->projectArticleId;
    // Read before waiting for the session and the server, so a slow answer does not shorten the
    // worked time.
    timer.startTimeUtc = nowUtc();
    timer.note = state->note.value_or(QString());
    timer.isRunning = true;
    // The copied lock stays with the callbacks until the answer is in; a second start in the
    // meantime is refused at tryAcquire.
    withUserId(parts, [parts, timer, lock = *lock,
                       done = guarded(context, std::move(done))](std::optional<int> userId) mutable {
        if (!userId) {
            lock.release();
            parts.showFailure(std::nullopt, parts.texts().worktimeTimerStartFailed());
            return done(false);
        }
        timer.userId = *userId;
        sendTimer(parts, TimerCommand::add, timer, [parts, lock, done](RepoResult<LiveTimerModel> result) {
            lock.release();
            if (!result.isSuccess())
                parts.showFailure(result.error(), parts.texts().worktimeTimerStartFailed());
            done(result.isSuccess());
        });
    });
}

// Opens a break by noting its start and stopping the timer. breakDuration stays as it is, because
// the open break is only added to it by resume.
void LiveTimerActions::pause(QObject* context, Callback<bool> done) {
    const Parts parts = partsOf(m_scope, m_tenantId);
    const std::optional<WorktimeInputLiveState> state = liveState();
    if (!state)
        return answerLater(context, std::move(done), false);
    std::optional<LiveTimerCommandLock> lock = LiveTimerCommandLock::tryAcquire(*parts.guard);
    if (!lock)
        return answerLater(context, std::move(done), false);
    // Fixed once here, so the sent timer and the answered one get the same break start.
    const QDateTime now = nowUtc();
    changeTimer(
        parts, _stateToModel(*state, 0), *lock, parts.texts().worktimeTimerPauseFailed(),
        [now](LiveTimerModel& t) {
            t.breakStartTimeUtc = now;
            t.isRunning = false;
        },
        guarded(context, std::move(done)));
}

void LiveTimerActions::resume(QObject* context, Callback<bool> done) {
    const Parts parts = partsOf(m_scope, m_tenantId);
    const std::optional<WorktimeInputLiveState> state = liveState();
    if (!state)
        return answerLater(context, std::move(done), false);
    // Without an open break there is no length to add, so this is reported instead of sent.
    if (!state->breakStartTimeUtc) {
        parts.errorBus->show(parts.texts().worktimeTimerPauseCannotEnd());
        return answerLater(context, std::move(done), false);
    }
    const QDateTime now = nowUtc();
    // Adds the open break to the earlier ones: with 15 minutes taken before, a break from 12:00
    // and now 12:30, the new total is 45 minutes. It is computed up front because changeTimer
    // applies the change twice.
    const AppDuration newBreak = state->breakDuration + (AppInstant::fromDateTime(now) -
                                                         AppInstant::fromDateTime(*state->breakStartTimeUtc));
    // A break start after now cannot be ended; sending it would store a
    // negative break.
    if (newBreak < AppDuration::zero()) {
        parts.errorBus->show(parts.texts().worktimeTimerBreakDurationInvalid());
        return answerLater(context, std::move(done), false);
    }
    std::optional<LiveTimerCommandLock> lock = LiveTimerCommandLock::tryAcquire(*parts.guard);
    if (!lock)
        return answerLater(context, std::move(done), false);
    changeTimer(
        parts, _stateToModel(*state, 0), *lock, parts.texts().worktimeTimerPauseEndFailed(),
        [newBreak](LiveTimerModel& t) {
            t.breakDuration = newBreak;
            // Cleared together with the new total; if it stayed, the same break would count as
            // still open.
            t.breakStartTimeUtc.reset();
            t.isRunning = true;
        },
        guarded(context, std::move(done)));
}

void LiveTimerActions::deleteEntry(QObject* context, Callback<bool> done) {
    std::optional<LiveTimerCommandLock> lock = tryLock();
    if (!lock)
        return answerLater(context, std::move(done), false);
    runDelete(std::move(lock), context, std::move(done));
}

// For a caller that already holds the lock: acquiring again would be refused by the caller's own
// lock. The reference proves the lock is held, and releasing it stays with the caller.
void LiveTimerActions::deleteEntry(const LiveTimerCommandLock&, QObject* context, Callback<bool> done) {
    runDelete(std::nullopt, context, std::move(done));
}

// owned is the lock to release when the delete is over, on each path; it is empty when the caller
// keeps its own lock.
void LiveTimerActions::runDelete(std::optional<LiveTimerCommandLock> owned, QObject* context,
                                 Callback<bool> done) {
    const Parts parts = partsOf(m_scope, m_tenantId);
    const std::optional<WorktimeInputLiveState> state = liveState();
    if (!state) {
        if (owned)
            owned->release();
        return answerLater(context, std::move(done), false);
    }
    // Taken now, so the delete names the timer that was showing when the user asked, even if the
    // state changes while the session loads.
    const LiveTimerModel base = _stateToModel(*state, 0);
    withUserId(
        parts, [parts, base, owned, done = guarded(context, std::move(done))](std::optional<int> userId) {
            auto finish = [owned, done](bool ok) {
                if (owned)
                    owned->release();
                done(ok);
            };
            if (!userId) {
                parts.showFailure(std::nullopt, parts.texts().worktimeTimerDiscardFailed());
                return finish(false);
            }
            LiveTimerModel model = base;
            model.userId = *userId;
            sendTimer(parts, TimerCommand::remove, model, [parts, finish](RepoResult<LiveTimerModel> result) {
                if (!result.isSuccess())
                    parts.showFailure(result.error(), parts.texts().worktimeTimerDiscardFailed());
                finish(result.isSuccess());
            });
        });
}

void LiveTimerActions::finalizeCurrentTimer(std::optional<QDateTime> endTimeUtc, QObject* context,
                                            Callback<LiveTimerClockOutResult> done) {
    std::optional<LiveTimerCommandLock> lock = tryLock();
    // Refused while another command waits: nothing to show, worth a retry.
    if (!lock)
        return answerLater(context, std::move(done), LiveTimerClockOutResult::failed(QString(), true));
    runFinalize(std::move(lock), std::move(endTimeUtc), context, std::move(done));
}

// For a caller that already holds the lock; the empty owned below makes runFinalize leave it
// alone.
void LiveTimerActions::finalizeCurrentTimer(const LiveTimerCommandLock&, std::optional<QDateTime> endTimeUtc,
                                            QObject* context, Callback<LiveTimerClockOutResult> done) {
    runFinalize(std::nullopt, std::move(endTimeUtc), context, std::move(done));
}

// Books the timer as an hour entry and ends it in a single repository call. The entry is prepared
// before anything is sent, and a refusal comes back in the result without a message shown here.
// Failures after that are shown and marked retryable, with the timer left in place.
void LiveTimerActions::runFinalize(std::optional<LiveTimerCommandLock> owned,
                                   std::optional<QDateTime> endTimeUtc, QObject* context,
                                   Callback<LiveTimerClockOutResult> done) {
    const Parts parts = partsOf(m_scope, m_tenantId);
    const PreparedHourData prepared = _prepareHourData(std::move(endTimeUtc));
    if (!prepared.entry) {
        if (owned)
            owned->release();
        return answerLater(context, std::move(done), prepared.result);
    }
    // The state can be dereferenced: an entry exists only if _prepareHourData found a state with a
    // start time.
    const LiveTimerModel base = _stateToModel(*liveState(), 0);
    const HourModel entry = *prepared.entry;
    withUserId(parts, [parts, base, entry, owned,
                       done = guarded(context, std::move(done))](std::optional<int> userId) {
        auto finish = [owned, done](LiveTimerClockOutResult result) {
            if (owned)
                owned->release();
            done(std::move(result));
        };
        // An error of the server supplies its own message for the result; without one, as when no
        // user is known, the general text is used.
        auto fail = [parts, finish](const std::optional<communicator::ProtoError>& error) {
            parts.showFailure(error, parts.texts().worktimeClockOutFailed());
            finish(LiveTimerClockOutResult::failed(error ? QString::fromStdString(error->message())
                                                         : parts.texts().worktimeLiveTimerFinalizeFailed(),
                                                   true));
        };
        if (!userId)
            return fail(std::nullopt);
        LiveTimerModel timer = base;
        timer.userId = *userId;
        parts.repository->finalizeLiveTimer(parts.tenantId, entry, timer, parts.guard,
                                            [parts, finish, fail](RepoResult<HourModel> result) {
                                                // Success without an entry counts as a failure too,
                                                // since there would be nothing to add to the hours.
                                                if (!result.isSuccess() || !result.data())
                                                    return fail(result.error());
                                                // Both holders change before finish, so the caller
                                                // already finds the new entry and no timer.
                                                parts.hours->add(*result.data());
                                                parts.liveTimer->clear();
                                                finish(LiveTimerClockOutResult::ok());
                                            });
    });
}

// Splits a running timer at a moment, such as midnight: the time before it is booked and the timer
// goes on from there. Paused timers are refused; resolvePausedPreviousDay handles those.
void LiveTimerActions::rolloverRunningTimerAt(const QDateTime& at, QObject* context, Callback<bool> done) {
    const std::optional<WorktimeInputLiveState> state = liveState();
    if (!state || !state->isRunning || !state->startTimeUtc)
        return answerLater(context, std::move(done), false);
    // The timer starts at or after that moment, so there is nothing to split, and the answer is
    // true as the goal is already met.
    if (at <= *state->startTimeUtc)
        return answerLater(context, std::move(done), true);
    std::optional<LiveTimerCommandLock> lock = tryLock();
    if (!lock)
        return answerLater(context, std::move(done), false);
    const Parts parts = partsOf(m_scope, m_tenantId);
    const PreparedHourData prepared = _prepareHourData(at);
    // Only a day without bookable minutes restarts without an entry; any
    // other failure keeps the timer running, so the day's time is not lost.
    if (!prepared.entry && !prepared.nothingBookable) {
        // A retryable failure, such as a configuration that is not loaded yet, stays silent
        // because a later attempt may succeed. The others are shown.
        lock->release();
        if (!prepared.result.retryable)
            parts.errorBus->show(prepared.result.failureMessage);
        return answerLater(context, std::move(done), false);
    }
    const LiveTimerModel base = _stateToModel(*state, 0);
    withUserId(parts, [parts, base, at, prepared, lock = *lock,
                       done = guarded(context, std::move(done))](std::optional<int> userId) {
        auto finish = [lock, done](bool ok) {
            lock.release();
            done(ok);
        };
        if (!userId) {
            parts.showFailure(std::nullopt, parts.texts().worktimeTimerNextDayStartFailed());
            return finish(false);
        }
        // Keeps id, selection and note, while start and breaks begin afresh: the breaks so far
        // were already deducted from the booked entry.
        LiveTimerModel restarted = base;
        restarted.userId = *userId;
        restarted.startTimeUtc = at.toUTC();
        restarted.breakStartTimeUtc.reset();
        restarted.breakDuration = AppDuration::zero();
        restarted.isRunning = true;
        parts.repository->rolloverLiveTimer(
            parts.tenantId, prepared.entry, restarted, parts.guard,
            [parts, booked = prepared.entry.has_value(), finish](RepoResult<LiveTimerRollover> result) {
                if (!result.isSuccess()) {
                    parts.showFailure(result.error(), parts.texts().worktimeTimerNextDayStartFailed());
                    return finish(false);
                }
                // Without the restarted timer there is nothing to put in the holder, so the call
                // does not count as done.
                if (!result.data())
                    return finish(false);
                parts.liveTimer->set(result.data()->timer);
                if (result.data()->completedHour)
                    parts.hours->add(*result.data()->completedHour);
                if (booked)
                    parts.messages->success(parts.texts().worktimePreviousDayAutoCompleted());
                else
                    parts.messages->warning(parts.texts().worktimeDayRolloverNoBookableTime(),
                                            {.persistent = false});
                finish(true);
            });
    });
}

// Closes a timer left in a break: the work up to the break's start is booked if there is enough of
// it, otherwise the timer is deleted. One lock covers the decision and the command that follows.
void LiveTimerActions::resolvePausedPreviousDay(QObject* context, Callback<bool> done) {
    const std::optional<WorktimeInputLiveState> state = liveState();
    if (!state || state->isRunning || !state->startTimeUtc || !state->breakStartTimeUtc)
        return answerLater(context, std::move(done), false);
    std::optional<LiveTimerCommandLock> lock = tryLock();
    if (!lock)
        return answerLater(context, std::move(done), false);
    const Parts parts = partsOf(m_scope, m_tenantId);
    // Counts from the start to the begin of the open break, less the earlier breaks, so the time
    // since that begin is not taken for work.
    const AppDuration work = LiveTimerDayPolicy::workDuration(
        AppInstant::fromDateTime(*state->startTimeUtc), AppInstant::fromDateTime(*state->breakStartTimeUtc),
        state->breakDuration);
    // Messages show also when the caller's context is gone: the work was
    // booked or dropped all the same.
    if (!LiveTimerDayPolicy::hasNoWork(work) && !LiveTimerDayPolicy::isBelowMinimum(work)) {
        // The guard is the context of the inner call and only the caller's callback is tied to
        // context. The break's start is the end of the entry, which keeps the open break out of
        // it.
        return runFinalize(lock, *state->breakStartTimeUtc, parts.guard,
                           [parts, done = guarded(context, std::move(done))](LiveTimerClockOutResult result) {
                               if (result.success)
                                   parts.messages->success(parts.texts().worktimePausedPreviousDaySaved());
                               done(result.success);
                           });
    }
    // Decides only the wording: no work at all, or work below the minimum.
    const bool noWork = LiveTimerDayPolicy::hasNoWork(work);
    runDelete(lock, parts.guard, [parts, noWork, done = guarded(context, std::move(done))](bool deleted) {
        if (deleted)
            parts.messages->warning(noWork ? parts.texts().worktimePausedPreviousDayNoWorkDiscarded()
                                           : parts.texts().worktimePausedPreviousDayTooShortDiscarded(),
                                    {.persistent = false});
        done(deleted);
    });
}

// Clocks out a running timer at an end the user names afterwards.
void LiveTimerActions::finishForgottenClockOut(const QDateTime& end, QObject* context, Callback<bool> done) {
    const std::optional<WorktimeInputLiveState> state = liveState();
    if (!state || !state->isRunning || !state->startTimeUtc)
        return answerLater(context, std::move(done), false);
    const Parts parts = partsOf(m_scope, m_tenantId);
    // The end must lie after the start and not in the future. For a start at 08:00 yesterday and
    // now 09:00 today, 17:00 yesterday passes, while 08:00 yesterday and 10:00 today are refused.
    if (end <= *state->startTimeUtc || end > nowUtc()) {
        parts.errorBus->show(parts.texts().worktimeTimerInvalidEndTime());
        return answerLater(context, std::move(done), false);
    }
    std::optional<LiveTimerCommandLock> lock = tryLock();
    if (!lock)
        return answerLater(context, std::move(done), false);
    // The lock moves into runFinalize, which releases it before the callback here runs.
    runFinalize(std::move(lock), end, parts.guard,
                [parts, done = guarded(context, std::move(done))](LiveTimerClockOutResult result) {
                    if (result.success)
                        parts.messages->success(parts.texts().worktimeForgottenClockOutSaved());
                    done(result.success);
                });
}

void LiveTimerActions::discardPreviousDayTimer(QObject* context, Callback<bool> done) {
    const Parts parts = partsOf(m_scope, m_tenantId);
    std::optional<LiveTimerCommandLock> lock = tryLock();
    if (!lock)
        return answerLater(context, std::move(done), false);
    // Runs on the guard so that the notice appears even if the page that asked has closed; done
    // still depends on context.
    runDelete(std::move(lock), parts.guard, [parts, done = guarded(context, std::move(done))](bool deleted) {
        if (deleted)
            parts.messages->info(parts.texts().worktimeLivePreviousDayDiscarded());
        done(deleted);
    });
}

// Turns the live state into a bookable hour entry without sending or changing anything. Either the
// entry is set and the result is ok, or the entry is empty and the result says why and whether a
// retry makes sense.
PreparedHourData LiveTimerActions::_prepareHourData(std::optional<QDateTime> endTimeUtc) const {
    const AppLocalizations& texts = m_scope.read(appLocalizationsProvider).l10n();
    auto failure = [](QString message, bool retryable) {
        return PreparedHourData{std::nullopt, LiveTimerClockOutResult::failed(std::move(message), retryable)};
    };
    const std::optional<WorktimeInputLiveState> state = liveState();
    if (!state || !state->startTimeUtc)
        return failure(texts.worktimeLiveTimerNotStarted(), false);
    const std::optional<WorktimeConfigModel>& config =
        m_scope.read(worktimeConfigProvider, m_tenantId).state();
    if (!config) {
        AppLogger::warning(kNoConfig, {.source = QStringLiteral("LiveTimerActions/_prepareHourData")});
        // Retryable, as the configuration may still arrive; the refusals further down depend on
        // the values themselves and are not.
        return failure(texts.worktimeConfigLoadFailed(), true);
    }
    const int n = config->timeMinuteIntervalInput;
    // Checked before the rounding below, which needs a usable interval.
    if (!MinuteInterval::isValid(n))
        return failure(kInvalidInterval, false);

    // A given end wins and a running timer ends now. A paused one ends where its break began: with
    // a break open since 16:30 and a clock-out at 17:00 the end is 16:30, so the open break is
    // neither worked time nor part of the deducted breaks.
    QDateTime end;
    if (endTimeUtc)
        end = *endTimeUtc;
    else if (state->isRunning)
        end = nowUtc();
    else
        end = state->breakStartTimeUtc.value_or(nowUtc());

    // Start, end and break are rounded separately, and the worked time comes from the rounded
    // values. With 15 minutes, 08:07 to 16:52 and a 20-minute break become 08:00 to 16:45 and 15
    // minutes: 525 - 15 = 510 minutes, or 8.5 hours.
    const QDateTime start = AppTime::roundToNearestInterval(*state->startTimeUtc, n);
    const QDateTime stop = AppTime::roundToNearestInterval(end, n);
    const AppDuration pause = AppTime::roundDurationNearest(state->breakDuration, n);
    // Equal ends are let through here and lead to the case without bookable minutes below.
    if (stop < start)
        return failure(texts.worktimeEndBeforeStart(), false);
    const AppDuration worked = (AppInstant::fromDateTime(stop) - AppInstant::fromDateTime(start)) - pause;
    const qint64 minutes = std::chrono::duration_cast<std::chrono::minutes>(worked).count();
    // Also reached when the rounded break is as long as the rounded span or longer. Only this
    // refusal sets nothingBookable, which lets a rollover restart the timer without an entry.
    if (minutes <= 0) {
        PreparedHourData none = failure(texts.worktimeNoBookableAfterRounding(), false);
        none.nothingBookable = true;
        return none;
    }

    // The entry belongs to the start's calendar day here, written as 00:00
    // UTC of that date as the server keeps entry dates.
    const QDateTime date(start.date(), QTime(0, 0), QTimeZone::utc());
    const double hours = double(minutes) / 60.0;
    const WorktimeService service(m_clock);
    // Compares with the entries in the hours holder, so the limit is judged by what is loaded
    // there.
    if (service.wouldExceedMaxHoursForWeek(date, hours, m_scope.read(hoursProvider, m_tenantId).state(),
                                           double(config->maxHoursWeekLimit)))
        return failure(kWeekLimit, false);

    // Milliseconds since midnight on the moment's own clock; the date is dropped.
    auto timeOfDay = [](const QDateTime& at) {
        return AppDuration(std::chrono::milliseconds(at.time().msecsSinceStartOfDay()));
    };
    // An entry holds times of day within one date. Work from 22:00 to 00:00 would end at 0, before
    // its start, so the end is written as 23:59:59 while the hours stay at the full 2.0.
    const bool endsAtNextMidnight = stop.time() == QTime(0, 0) && stop.date() > start.date();
    HourModel entry;
    entry.date = CalendarInstant(date);
    entry.projectStructureId = state->projectStructureId.value_or(0);
    entry.projectSegmentId = state->projectSegementId.value_or(0);
    entry.projectArticleId = state->projectArticleId.value_or(0);
    entry.workHours = hours;
    entry.comment = state->note.value_or(QString());
    entry.startTime = timeOfDay(start);
    entry.endTime =
        endsAtNextMidnight ? AppDuration(std::chrono::seconds(kLastSecondOfDay)) : timeOfDay(stop);
    // The rounded break, so that end minus start minus break agrees with workHours, apart from the
    // one second at midnight.
    entry.breakTime = pause;
    return PreparedHourData{entry, LiveTimerClockOutResult::ok()};
}

// One guard for each tenant, kept apart from the actions, so that all actions objects of a tenant
// share the same lock.
const Family<LiveTimerCommandGuard, int> liveTimerCommandGuardProvider{
    QStringLiteral("liveTimerCommandGuardProvider"), [](AppScope& scope, const int& tenantId) {
        // Read first, so they outlive the guard that answers reach them by.
        scope.read(worktimeRepositoryProvider);
        scope.read(liveTimerProvider, tenantId);
        scope.read(hoursProvider, tenantId);
        scope.read(worktimeInputLiveProvider, tenantId);
        scope.read(errorBusProvider);
        scope.read(appMessageBusProvider);
        scope.read(appLocalizationsProvider);
        scope.read(sessionManagerProvider);
        return std::make_unique<LiveTimerCommandGuard>(tenantId);
    }};

// Passes no clock, so these actions run on the process-wide one.
const Family<LiveTimerActions, int> liveTimerActionsProvider{
    QStringLiteral("liveTimerActionsProvider"),
    [](AppScope& scope, const int& tenantId) { return std::make_unique<LiveTimerActions>(scope, tenantId); }};

} // namespace orv

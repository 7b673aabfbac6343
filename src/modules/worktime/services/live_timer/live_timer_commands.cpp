// The commands on the running timer: start, pause, resume, discard and
// clock out. Each runs through runCommand and sends one command.

#include "core/l10n/app_locale.h"
#include "core/scope/app_scope.h"
#include "modules/worktime/data/worktime_repository.h"
#include "modules/worktime/services/live_timer/live_timer_parts.h"
#include "modules/worktime/state/input_live/worktime_input_live.h"
#include "modules/worktime/state/worktime_authorizations.h"
#include "modules/worktime/state/worktime_state_providers.h"

namespace orv {

namespace live_timer {

namespace {

// Turns a user's action on the timer into a Command whose check can answer early and whose run
// reads the live input, fills a model, waits for the user id and then calls the server. The run
// gets the command's lock and either releases it before answering or hands it to runDelete,
// runDrop or runFinalize, which then owe the release. Pause and resume share changeTimer,
// discarding ends in runDelete or runDrop, and clocking out in runFinalize. When the answer to a
// start, discard or clock-out is lost, the timer read back from the server decides whether it
// counts as done.
bool hasSelection(const std::optional<int>& id) {
    // An id of 0 counts as no choice, just like an empty one: nullopt and 0 give false, 12 gives
    // true.
    return id.value_or(0) != 0;
}

QString noLongerThereText(const AppLocalizations& l) {
    return l.pick(u"Diese Erfassung läuft nicht mehr: Sie wurde inzwischen anderswo beendet. Hier wurde "
                  u"nichts gebucht oder verworfen.",
                  u"This entry is no longer running: it was ended elsewhere in the meantime. Nothing was "
                  u"booked or discarded here.",
                  u"Cette saisie n'est plus en cours : elle a été terminée ailleurs entre-temps. Rien n'a "
                  u"été enregistré ni supprimé ici.",
                  u"Questa registrazione non è più in corso: nel frattempo è stata terminata altrove. Qui "
                  u"non è stato registrato né scartato nulla.");
}

// Sends the timer with the change for the session's user; on success the
// live input takes the answered timer with the same change at once.
void changeTimer(const Parts& parts, const LiveTimerModel& base, const LiveTimerCommandLock& lock,
                 const QString& fallback, std::function<void(LiveTimerModel&)> change, Callback<bool> done) {
    // The lock is copied into both callbacks because the command stays open until the server has
    // answered. Each way out releases it before calling done, so done runs with the lock already
    // given back.
    withUserId(parts, [parts, base, lock, fallback, change, done](std::optional<int> userId) {
        if (!userId) {
            lock.release();
            parts.showFailure(std::nullopt, fallback);
            return done(false);
        }
        LiveTimerModel model = base;
        model.userId = *userId;
        // The change runs twice, on the model sent and again on the one answered. It must
        // therefore set final values and not add to what it finds: adding a pause of 25 minutes to
        // an answer that already holds 35 would make 60.
        change(model);
        sendTimer(parts, TimerCommand::update, model,
                  [parts, lock, fallback, change, done](RepoResult<LiveTimerModel> result) {
                      lock.release();
                      if (!result.isSuccess()) {
                          parts.showFailure(result.error(), fallback);
                          return done(false);
                      }
                      // A success without a timer in it still answers true; the live input then
                      // stays as it was.
                      if (result.data()) {
                          LiveTimerModel answered = *result.data();
                          change(answered);
                          parts.inputLive->applyLiveTimerUpdate(answered);
                      }
                      done(true);
                  });
    });
}

} // namespace

} // namespace live_timer

void LiveTimerActions::start(QObject* context, Callback<bool> done) {
    using namespace live_timer;
    Command<bool> command = commandAnswering(false);
    // An answer returned here ends the command with that result, while nullopt lets it go on to
    // run.
    command.check = [](LiveTimerActions& a, const CommandFacts& facts) -> std::optional<bool> {
        // A timer read back (the answer to an earlier start was lost) is not
        // started a second time.
        if (facts.readBack && a.timerExists())
            return false;
        const std::optional<WorktimeInputLiveState> state = a.liveState();
        const WorktimeAuthorizationLevel level =
            a.m_scope.read(worktimeAuthorizationsProvider, a.m_tenantId).state().startStop;
        // A start needs the right to clock in and a complete selection; the
        // screens enable their button only then, this keeps other callers
        // to it.
        if (!state || level != WorktimeAuthorizationLevel::write ||
            !hasSelection(state->projectStructureId) || !hasSelection(state->projectSegementId) ||
            !hasSelection(state->projectArticleId))
            return false;
        return std::nullopt;
    };
    command.run = [](LiveTimerActions& a, const CommandRun& run, QObject* context, Callback<bool> done) {
        const Parts parts = partsOf(a.m_scope, a.m_tenantId);
        // The state and the three ids are read without a test because check has refused a missing
        // state and missing ids. Loosening check means adding tests here.
        const WorktimeInputLiveState state = *a.liveState();
        LiveTimerModel timer;
        timer.projectStructureId = *state.projectStructureId;
        timer.projectSegementId = *state.projectSegementId;
        timer.projectArticleId = *state.projectArticleId;
        // Taken before the user id is fetched, so a slow lookup does not cut minutes off the
        // recorded time.
        timer.startTimeUtc = a.nowUtc();
        timer.note = state.note.value_or(QString());
        timer.isRunning = true;
        withUserId(parts, [parts, timer, lock = run.lock,
                           done = guarded(context, std::move(done))](std::optional<int> userId) mutable {
            if (!userId) {
                lock.release();
                parts.showFailure(std::nullopt, parts.texts().worktimeTimerStartFailed());
                return done(false);
            }
            timer.userId = *userId;
            sendTimer(parts, TimerCommand::add, timer,
                      [parts, lock, done](RepoResult<LiveTimerModel> result) {
                          // Released before the outcome is judged, so success, failure and a lost
                          // answer all give the lock back.
                          lock.release();
                          // The answer was lost, and the timer read back shows the
                          // server started it.
                          if (carriedOutAfterAll(parts, result.error(), true))
                              return done(true);
                          if (!result.isSuccess())
                              parts.showFailure(result.error(), parts.texts().worktimeTimerStartFailed());
                          done(result.isSuccess());
                      });
        });
    };
    runCommand(m_scope, m_tenantId, m_clock, command, context, std::move(done));
}

void LiveTimerActions::pause(QObject* context, Callback<bool> done) {
    using namespace live_timer;
    Command<bool> command = commandAnswering(false);
    command.check = [](LiveTimerActions& a, const CommandFacts&) -> std::optional<bool> {
        if (!a.liveState())
            return false;
        return std::nullopt;
    };
    command.run = [](LiveTimerActions& a, const CommandRun& run, QObject* context, Callback<bool> done) {
        const Parts parts = partsOf(a.m_scope, a.m_tenantId);
        // Read once and captured, so the timer sent and the one put into the live input carry the
        // same break start.
        const QDateTime now = a.nowUtc();
        changeTimer(
            parts, a._stateToModel(*a.liveState(), 0), run.lock, parts.texts().worktimeTimerPauseFailed(),
            [now](LiveTimerModel& t) {
                // breakDuration is left alone here: it holds the pauses already ended, and resume
                // adds this one when it is over.
                t.breakStartTimeUtc = now;
                t.isRunning = false;
            },
            guarded(context, std::move(done)));
    };
    runCommand(m_scope, m_tenantId, m_clock, command, context, std::move(done));
}

void LiveTimerActions::resume(QObject* context, Callback<bool> done) {
    using namespace live_timer;
    // The break's sum once the pause in progress ends now.
    auto breakUntil = [](const WorktimeInputLiveState& state, const QDateTime& now) {
        // With 10 minutes of earlier breaks, a pause begun at 12:00 and a now of 12:25, this gives
        // 35 minutes. breakStartTimeUtc must be set, as it is read without a test.
        return state.breakDuration +
               (AppInstant::fromDateTime(now) - AppInstant::fromDateTime(*state.breakStartTimeUtc));
    };
    Command<bool> command = commandAnswering(false);
    command.check = [breakUntil](LiveTimerActions& a, const CommandFacts&) -> std::optional<bool> {
        const Parts parts = partsOf(a.m_scope, a.m_tenantId);
        const std::optional<WorktimeInputLiveState> state = a.liveState();
        if (!state)
            return false;
        // Has to come before the call to breakUntil, which reads the break start unchecked.
        if (!state->breakStartTimeUtc) {
            parts.errorBus->show(parts.texts().worktimeTimerPauseCannotEnd());
            return false;
        }
        // A break start after now cannot be ended; sending it would store a
        // negative break.
        if (breakUntil(*state, a.nowUtc()) < AppDuration::zero()) {
            // With no earlier breaks, a pause start of 12:30 and a now of 12:10 give minus 20
            // minutes and end here.
            parts.errorBus->show(parts.texts().worktimeTimerBreakDurationInvalid());
            return false;
        }
        return std::nullopt;
    };
    command.run = [breakUntil](LiveTimerActions& a, const CommandRun& run, QObject* context,
                               Callback<bool> done) {
        const Parts parts = partsOf(a.m_scope, a.m_tenantId);
        const WorktimeInputLiveState state = *a.liveState();
        // Worked out afresh from the time at which run starts, and fixed before anything is sent,
        // so that both uses of the change below set the same sum.
        const AppDuration newBreak = breakUntil(state, a.nowUtc());
        changeTimer(
            parts, a._stateToModel(state, 0), run.lock, parts.texts().worktimeTimerPauseEndFailed(),
            [newBreak](LiveTimerModel& t) {
                t.breakDuration = newBreak;
                // The ended pause is now part of breakDuration. If its start stayed set, the next
                // resume would pass check and count the same pause again.
                t.breakStartTimeUtc.reset();
                t.isRunning = true;
            },
            guarded(context, std::move(done)));
    };
    runCommand(m_scope, m_tenantId, m_clock, command, context, std::move(done));
}

void LiveTimerActions::deleteEntry(QObject* context, Callback<bool> done) {
    using namespace live_timer;
    Command<bool> command = commandAnswering(false);
    // No check is needed, as runDelete handles a missing state itself. Unlike deleteTimer, this
    // removes the timer whole, even when it has run on past midnight.
    command.run = [](LiveTimerActions& a, const CommandRun& run, QObject* context, Callback<bool> done) {
        a.runDelete(run.lock, context, std::move(done));
    };
    runCommand(m_scope, m_tenantId, m_clock, command, context, std::move(done));
}

void LiveTimerActions::runDelete(const LiveTimerCommandLock& lock, QObject* context, Callback<bool> done) {
    using namespace live_timer;
    const Parts parts = partsOf(m_scope, m_tenantId);
    const std::optional<WorktimeInputLiveState> state = liveState();
    // The day change calls this too, so it tests the state itself. The lock was handed over with
    // the call and must be released on this early way out as well.
    if (!state) {
        lock.release();
        return answerLater(context, std::move(done), false);
    }
    const LiveTimerModel base = _stateToModel(*state, 0);
    withUserId(
        parts, [parts, base, lock, done = guarded(context, std::move(done))](std::optional<int> userId) {
            // Wraps the two steps owed on every way out from here on, in their order: release the
            // lock, then answer.
            auto finish = [lock, done](bool ok) {
                lock.release();
                done(ok);
            };
            if (!userId) {
                parts.showFailure(std::nullopt, parts.texts().worktimeTimerDiscardFailed());
                return finish(false);
            }
            LiveTimerModel model = base;
            model.userId = *userId;
            sendTimer(parts, TimerCommand::remove, model, [parts, finish](RepoResult<LiveTimerModel> result) {
                // Passes false where start passes true: a lost answer to a removal counts as
                // carried out when no timer is left, not when one is found.
                if (carriedOutAfterAll(parts, result.error(), false))
                    return finish(true);
                if (!result.isSuccess())
                    parts.showFailure(result.error(), parts.texts().worktimeTimerDiscardFailed());
                finish(result.isSuccess());
            });
        });
}

// Shared by both ways to clock out: finalizeTimer names the timer and gives no end time,
// finalizeCurrentTimer names no timer and may give an end.
live_timer::Command<LiveTimerClockOutResult>
LiveTimerActions::clockOutCommand(std::optional<LiveTimerIdentity> timer,
                                  std::optional<QDateTime> endTimeUtc) {
    using namespace live_timer;
    using Result = LiveTimerClockOutResult;
    const AppLocalizations& texts = m_scope.read(appLocalizationsProvider).l10n();
    Command<Result> command;
    command.timer = std::move(timer);
    // Not worth a retry, since the named timer would still be gone. The text is shown here and
    // also returned for the caller.
    command.gone = [](const Parts& parts) {
        const QString gone = noLongerThereText(parts.texts());
        parts.errorBus->show(gone);
        return Result::failed(gone, false);
    };
    // Refused while another command waits: nothing to show, worth a retry.
    command.busy = [](const Parts&) { return Result::failed(QString(), true); };
    command.reloadFailed = Result::failed(reloadFailedText(texts), true);
    command.hoursFailed = Result::failed(texts.worktimeHoursNotLoaded(), true);
    command.books = [](LiveTimerActions&) { return true; };
    command.run = [endTimeUtc](LiveTimerActions& a, const CommandRun& run, QObject* context,
                               Callback<Result> done) {
        a.runFinalize(run.lock, endTimeUtc, run.bookedByHand, context, std::move(done));
    };
    return command;
}

void LiveTimerActions::finalizeTimer(const LiveTimerIdentity& timer, QObject* context,
                                     Callback<LiveTimerClockOutResult> done) {
    live_timer::runCommand(m_scope, m_tenantId, m_clock, clockOutCommand(timer, std::nullopt), context,
                           std::move(done));
}

void LiveTimerActions::deleteTimer(const LiveTimerIdentity& timer, QObject* context, Callback<bool> done) {
    using namespace live_timer;
    Command<bool> command = commandAnswering(false);
    // Ties the command to the timer the caller meant, so that another one started meanwhile is not
    // discarded in its place.
    command.timer = timer;
    command.gone = [](const Parts& parts) {
        parts.errorBus->show(noLongerThereText(parts.texts()));
        return false;
    };
    command.run = [](LiveTimerActions& a, const CommandRun& run, QObject* context, Callback<bool> done) {
        // runDrop keeps work done after the start day. A timer begun on Monday at 22:00 and still
        // running on Tuesday at 01:00 goes on from 00:00, and only Monday's two hours are dropped.
        a.runDrop(run.lock, context, std::move(done));
    };
    runCommand(m_scope, m_tenantId, m_clock, command, context, std::move(done));
}

void LiveTimerActions::finalizeCurrentTimer(std::optional<QDateTime> endTimeUtc, QObject* context,
                                            Callback<LiveTimerClockOutResult> done) {
    live_timer::runCommand(m_scope, m_tenantId, m_clock, clockOutCommand(std::nullopt, std::move(endTimeUtc)),
                           context, std::move(done));
}

void LiveTimerActions::runFinalize(const LiveTimerCommandLock& lock, std::optional<QDateTime> endTimeUtc,
                                   bool bookedByHand, QObject* context,
                                   Callback<LiveTimerClockOutResult> done) {
    using namespace live_timer;
    const Parts parts = partsOf(m_scope, m_tenantId);
    if (bookedByHand) {
        // Its time is booked already: what is left is to remove it.
        return runDrop(lock, context, [parts, done = std::move(done)](bool deleted) {
            // The mark stays set when the removal fails, so a retry comes back to this branch and
            // does not book the time a second time.
            if (!deleted)
                return done(
                    LiveTimerClockOutResult::failed(parts.texts().worktimeBookedTimerNotRemoved(), true));
            parts.liveTimer->markBookedByHand(std::nullopt);
            done(LiveTimerClockOutResult::ok());
        });
    }
    const PreparedHourData prepared = _prepareHourData(std::move(endTimeUtc));
    if (!prepared.entry) {
        // Nothing has been sent yet, and finish does not exist at this point, so the lock is
        // released by hand. The prepared result tells the caller the reason and whether to retry.
        lock.release();
        return answerLater(context, std::move(done), prepared.result);
    }
    // Copied together with the entry, so both describe the same moment even if the live input
    // changes while the user id is fetched.
    const LiveTimerModel base = _stateToModel(*liveState(), 0);
    const HourModel entry = *prepared.entry;
    withUserId(parts, [parts, base, entry, lock,
                       done = guarded(context, std::move(done))](std::optional<int> userId) {
        auto finish = [lock, done](LiveTimerClockOutResult result) {
            lock.release();
            done(std::move(result));
        };
        // Shows the failure and answers with a retryable result. Without an error, as when no user
        // id came, a general text takes the place of the error's message.
        auto fail = [parts, finish](const std::optional<RepoError>& error) {
            parts.showFailure(error, parts.texts().worktimeClockOutFailed());
            finish(LiveTimerClockOutResult::failed(
                error ? error->message() : parts.texts().worktimeLiveTimerFinalizeFailed(), true));
        };
        if (!userId)
            return fail(std::nullopt);
        LiveTimerModel timer = base;
        timer.userId = *userId;
        parts.repository->finalizeLiveTimer(
            parts.tenantId, entry, timer, parts.guard,
            [parts, finish, fail, timerId = base.id](RepoResult<HourModel> result) {
                if (result.isFailure() && outcomeUnknown(result.error())) {
                    // The answer is lost, not the booking: when the server
                    // holds the timer no more, it booked it, and the reload
                    // brought the entry. Sending it again would count twice.
                    return reloadAfterUnknownOutcome(
                        parts, [parts, finish, fail, timerId, result](bool reloaded) {
                            // If timer 7 was sent, reading back no timer or timer 8 means the
                            // clock-out went through; reading back 7 means it did not. A failed
                            // reload proves neither and is reported as a failure.
                            const std::optional<LiveTimerModel>& now = parts.liveTimer->state();
                            if (reloaded && (!now || now->id != timerId))
                                return finish(LiveTimerClockOutResult::ok());
                            fail(result.error());
                        });
                }
                // A success without an entry is treated as a failure, because there would be
                // nothing to add to the hours.
                if (!result.isSuccess() || !result.data())
                    return fail(result.error());
                // The holders change only now, with the entry as the server answered it, so a
                // failed clock-out leaves the timer in place for another try.
                parts.hours->add(*result.data());
                parts.liveTimer->clear();
                finish(LiveTimerClockOutResult::ok());
            });
    });
}

} // namespace orv

// The day change and what it leaves: the running timer rolled over at
// midnight, a timer left paused on an earlier day, the answers to the
// forgotten clock-out prompt, and the removal of a timer the user booked
// by hand.

#include "core/l10n/app_locale.h"
#include "core/messages/app_message_bus.h"
#include "core/scope/app_scope.h"
#include "modules/worktime/data/worktime_repository.h"
#include "modules/worktime/services/forgotten_clock_out_prompt.h"
#include "modules/worktime/services/live_timer/live_timer_parts.h"
#include "modules/worktime/services/live_timer_day_policy.h"
#include "modules/worktime/state/worktime_state_providers.h"

namespace orv {

namespace live_timer {

namespace {

QString busyText(const AppLocalizations& l) {
    return l.pick(u"Der Timer wird gerade gespeichert. Bitte versuche es gleich nochmals.",
                  u"The timer is being saved. Please try again in a moment.",
                  u"Le minuteur est en cours d'enregistrement. Veuillez réessayer dans un instant.",
                  u"Il timer è in fase di salvataggio. Riprova tra un momento.");
}

QString keptAfterMidnightText(const AppLocalizations& l) {
    return l.pick(u"Die Zeit ab Mitternacht läuft auf einer Erfassung ab 00:00 weiter.",
                  u"The time since midnight goes on on an entry from 00:00.",
                  u"Le temps depuis minuit continue sur une saisie à partir de 00:00.",
                  u"Il tempo dalla mezzanotte continua su una registrazione dalle 00:00.");
}

// Sends the day's entry (none: nothing to book) and the timer that goes on
// from midnight in one command; on success the holders take the server's
// answer. done(true) once it was carried out, also when its answer was lost
// and the read-back shows the server's timer starting at midnight or
// later; else done(false) with the error to show.
void sendRollover(const Parts& parts, const std::optional<HourModel>& entry, const LiveTimerModel& carried,
                  std::function<void(bool carriedOut, std::optional<RepoError> error)> done) {
    const QDateTime midnight = carried.startTimeUtc;
    parts.repository->rolloverLiveTimer(
        parts.tenantId, entry, carried, parts.guard,
        [parts, midnight, done](RepoResult<LiveTimerRollover> result) {
            if (!result.isSuccess()) {
                if (outcomeUnknown(result.error())) {
                    return reloadAfterUnknownOutcome(parts, [parts, midnight, done, result](bool reloaded) {
                        const std::optional<LiveTimerModel>& now = parts.liveTimer->state();
                        if (reloaded && now && now->startTimeUtc >= midnight)
                            return done(true, std::nullopt);
                        done(false, result.error());
                    });
                }
                return done(false, result.error());
            }
            if (!result.data())
                return done(false, std::nullopt);
            parts.liveTimer->set(result.data()->timer);
            if (result.data()->completedHour)
                parts.hours->add(*result.data()->completedHour);
            done(true, std::nullopt);
        });
}

} // namespace

} // namespace live_timer

void LiveTimerActions::rolloverRunningTimerAt(const QDateTime& at, QObject* context,
                                              Callback<LiveTimerRolloverOutcome> done) {
    using namespace live_timer;
    using Outcome = LiveTimerRolloverOutcome;
    Command<Outcome> command = commandAnswering(Outcome::retryLater);
    command.check = [at](LiveTimerActions& a, const CommandFacts& facts) -> std::optional<Outcome> {
        const std::optional<WorktimeInputLiveState> state = a.liveState();
        if (!state || !state->isRunning || !state->startTimeUtc || at <= *state->startTimeUtc)
            return Outcome::nothingToDo;
        // Begun before the day that ends: booking up to at would make one
        // entry of more than a day. Its end is the user's to say. (Booked by
        // hand, it is only removed.)
        if (!facts.bookedByHand && LiveTimerDayPolicy::endOfDay(*state->startTimeUtc) < at)
            return Outcome::askUser;
        return std::nullopt;
    };
    command.books = [](LiveTimerActions&) { return true; };
    command.run = [at](LiveTimerActions& a, const CommandRun& run, QObject* context, Callback<Outcome> done) {
        if (run.bookedByHand) {
            // Its time is booked already: it is removed, not rolled over.
            return a.runDelete(run.lock, context, [done = std::move(done)](bool deleted) {
                done(deleted ? Outcome::nothingToDo : Outcome::retryLater);
            });
        }
        const Parts parts = partsOf(a.m_scope, a.m_tenantId);
        const PreparedHourData prepared = a._prepareHourData(at);
        // Only a day without bookable minutes restarts without an entry; any
        // other failure keeps the timer running, so the day's time is not
        // lost: a missing configuration may come, the rest needs the user.
        if (!prepared.entry && !prepared.nothingBookable) {
            run.lock.release();
            if (prepared.result.retryable)
                return answerLater(context, std::move(done), Outcome::retryLater);
            parts.errorBus->show(prepared.result.failureMessage);
            return answerLater(context, std::move(done), Outcome::askUser);
        }
        const LiveTimerModel base = a._stateToModel(*a.liveState(), 0);
        withUserId(parts, [parts, base, at, prepared, lock = run.lock,
                           done = guarded(context, std::move(done))](std::optional<int> userId) {
            auto finish = [lock, done](Outcome outcome) {
                lock.release();
                done(outcome);
            };
            if (!userId) {
                parts.showFailure(std::nullopt, parts.texts().worktimeTimerNextDayStartFailed());
                return finish(Outcome::retryLater);
            }
            LiveTimerModel restarted = base;
            restarted.userId = *userId;
            restarted.startTimeUtc = at.toUTC();
            restarted.breakStartTimeUtc.reset();
            restarted.breakDuration = AppDuration::zero();
            restarted.isRunning = true;
            auto succeeded = [parts, booked = prepared.entry.has_value(), finish] {
                if (booked)
                    parts.messages->success(parts.texts().worktimePreviousDayAutoCompleted());
                else
                    parts.messages->warning(parts.texts().worktimeDayRolloverNoBookableTime(),
                                            {.persistent = false});
                finish(Outcome::rolledOver);
            };
            sendRollover(parts, prepared.entry, restarted,
                         [parts, finish, succeeded](bool carriedOut, std::optional<RepoError> error) {
                             if (carriedOut)
                                 return succeeded();
                             // An answer without data was not refused:
                             // nothing to show, worth another try.
                             if (error)
                                 parts.showFailure(error, parts.texts().worktimeTimerNextDayStartFailed());
                             finish(Outcome::retryLater);
                         });
        });
    };
    runCommand(m_scope, m_tenantId, m_clock, command, context, std::move(done));
}

namespace {

// The work of a paused timer up to its pause.
AppDuration workOf(const WorktimeInputLiveState& state) {
    return LiveTimerDayPolicy::workDuration(AppInstant::fromDateTime(*state.startTimeUtc),
                                            AppInstant::fromDateTime(*state.breakStartTimeUtc),
                                            state.breakDuration);
}

// Worth booking: neither nothing nor less than the minimum.
bool bookable(AppDuration work) {
    return !LiveTimerDayPolicy::hasNoWork(work) && !LiveTimerDayPolicy::isBelowMinimum(work);
}

} // namespace

void LiveTimerActions::resolvePausedPreviousDay(QObject* context, Callback<bool> done) {
    using namespace live_timer;
    Command<bool> command = commandAnswering(false);
    command.check = [](LiveTimerActions& a, const CommandFacts&) -> std::optional<bool> {
        const std::optional<WorktimeInputLiveState> state = a.liveState();
        if (!state || state->isRunning || !state->startTimeUtc || !state->breakStartTimeUtc)
            return false;
        // Paused only after its day: its end is asked for in the prompt.
        if (a.currentIsPausedAfterItsDay())
            return false;
        return std::nullopt;
    };
    command.books = [](LiveTimerActions& a) { return bookable(workOf(*a.liveState())); };
    command.run = [](LiveTimerActions& a, const CommandRun& run, QObject* context, Callback<bool> done) {
        const Parts parts = partsOf(a.m_scope, a.m_tenantId);
        const WorktimeInputLiveState state = *a.liveState();
        const AppDuration work = workOf(state);
        // Messages show also when the caller's context is gone: the work was
        // booked or dropped all the same.
        if (bookable(work)) {
            ForgottenClockOutRequests* prompt = &a.m_scope.read(forgottenClockOutRequestsProvider);
            return a.runFinalize(
                run.lock, *state.breakStartTimeUtc, run.bookedByHand, parts.guard,
                [parts, prompt, done = guarded(context, std::move(done))](LiveTimerClockOutResult result) {
                    if (result.success)
                        parts.messages->success(parts.texts().worktimePausedPreviousDaySaved());
                    // A rule refused the booking (the week's limit, nothing
                    // left after rounding): only the user can close this
                    // timer, in the forgotten clock-out prompt.
                    else if (!result.retryable)
                        prompt->request(parts.tenantId);
                    done(result.success);
                });
        }
        const bool noWork = LiveTimerDayPolicy::hasNoWork(work);
        a.runDelete(
            run.lock, parts.guard, [parts, noWork, done = guarded(context, std::move(done))](bool deleted) {
                if (deleted)
                    parts.messages->warning(noWork
                                                ? parts.texts().worktimePausedPreviousDayNoWorkDiscarded()
                                                : parts.texts().worktimePausedPreviousDayTooShortDiscarded(),
                                            {.persistent = false});
                done(deleted);
            });
    };
    runCommand(m_scope, m_tenantId, m_clock, command, context, std::move(done));
}

void LiveTimerActions::finishForgottenClockOut(const QDateTime& end, QObject* context,
                                               Callback<LiveTimerClockOutResult> done) {
    using namespace live_timer;
    using Result = LiveTimerClockOutResult;
    const AppLocalizations& texts = m_scope.read(appLocalizationsProvider).l10n();
    Command<Result> command;
    command.gone = [](const Parts&) { return Result::failed(QString(), false); };
    command.busy = [](const Parts& parts) { return Result::failed(busyText(parts.texts()), true); };
    command.reloadFailed = Result::failed(reloadFailedText(texts), true);
    command.hoursFailed = Result::failed(texts.worktimeHoursNotLoaded(), true);
    command.check = [end](LiveTimerActions& a, const CommandFacts&) -> std::optional<Result> {
        const Parts parts = partsOf(a.m_scope, a.m_tenantId);
        const std::optional<WorktimeInputLiveState> state = a.liveState();
        if (!state || !state->startTimeUtc)
            return Result::failed(parts.texts().worktimeLiveTimerNotStarted(), false);
        // A paused timer ends at the latest where its pause began.
        QDateTime latest = a.nowUtc();
        if (!state->isRunning && state->breakStartTimeUtc && *state->breakStartTimeUtc < latest)
            latest = *state->breakStartTimeUtc;
        if (end <= *state->startTimeUtc || end > latest) {
            parts.errorBus->show(parts.texts().worktimeTimerInvalidEndTime());
            return Result::failed(parts.texts().worktimeTimerInvalidEndTime(), false);
        }
        return std::nullopt;
    };
    command.books = [](LiveTimerActions&) { return true; };
    command.run = [end](LiveTimerActions& a, const CommandRun& run, QObject* context, Callback<Result> done) {
        const Parts parts = partsOf(a.m_scope, a.m_tenantId);
        auto saved = [parts, done = guarded(context, std::move(done))](Result result) {
            if (result.success)
                parts.messages->success(parts.texts().worktimeForgottenClockOutSaved());
            done(std::move(result));
        };
        // Running past its start day, or paused only after it: the minutes
        // from the next midnight on are work of that day and stay on the
        // timer. (Booked by hand already, it books nothing; the booked case
        // keeps them too.)
        if (!run.bookedByHand && a.currentGoesOnAfterItsDay())
            return a.carryOverTimer(run.lock, end, parts.texts().worktimeClockOutFailed(), parts.guard,
                                    std::move(saved));
        a.runFinalize(run.lock, end, run.bookedByHand, parts.guard, std::move(saved));
    };
    runCommand(m_scope, m_tenantId, m_clock, command, context, std::move(done));
}

bool LiveTimerActions::currentIsPausedAfterItsDay() const {
    const std::optional<WorktimeInputLiveState> state = liveState();
    return state && state->startTimeUtc && !state->isRunning && state->breakStartTimeUtc &&
           LiveTimerDayPolicy::isPausedAfterItsDay(AppInstant::fromDateTime(*state->startTimeUtc),
                                                   AppInstant::fromDateTime(*state->breakStartTimeUtc));
}

bool LiveTimerActions::currentGoesOnAfterItsDay() const {
    const std::optional<WorktimeInputLiveState> state = liveState();
    if (!state || !state->startTimeUtc)
        return false;
    if (state->isRunning)
        return nowUtc() > LiveTimerDayPolicy::endOfDay(*state->startTimeUtc);
    return currentIsPausedAfterItsDay();
}

void LiveTimerActions::carryOverTimer(const LiveTimerCommandLock& lock, std::optional<QDateTime> end,
                                      const QString& failed, QObject* context,
                                      Callback<LiveTimerClockOutResult> done) {
    using namespace live_timer;
    const Parts parts = partsOf(m_scope, m_tenantId);
    std::optional<HourModel> entry;
    if (end) {
        const PreparedHourData prepared = _prepareHourData(*end);
        if (!prepared.entry) {
            lock.release();
            return answerLater(context, std::move(done), prepared.result);
        }
        entry = prepared.entry;
    }
    const std::optional<WorktimeInputLiveState> state = liveState();
    // The timer goes on from the midnight after its start day, running or
    // paused where it was paused, as a rollover at that midnight would have
    // left it, with the breaks taken from that midnight on.
    const QDateTime midnight = LiveTimerDayPolicy::endOfDay(*state->startTimeUtc).toUTC();
    LiveTimerModel carried = _stateToModel(*state, 0);
    carried.startTimeUtc = midnight;
    carried.breakStartTimeUtc = state->isRunning ? std::nullopt : state->breakStartTimeUtc;
    carried.breakDuration =
        m_scope.read(liveTimerProvider, m_tenantId)
            .endedBreakBetween(state->liveTimerId, *state->startTimeUtc, state->breakDuration,
                               AppInstant::fromDateTime(midnight),
                               AppInstant::fromMSecsSinceEpoch(AppInstant::maxEpochMilliseconds));
    carried.isRunning = state->isRunning;
    withUserId(parts, [parts, carried, entry, lock, failed,
                       done = guarded(context, std::move(done))](std::optional<int> userId) mutable {
        auto finish = [lock, done](LiveTimerClockOutResult result) {
            lock.release();
            done(std::move(result));
        };
        auto fail = [parts, failed, finish](const std::optional<RepoError>& error) {
            parts.showFailure(error, failed);
            finish(LiveTimerClockOutResult::failed(
                error ? error->message() : parts.texts().worktimeLiveTimerFinalizeFailed(), true));
        };
        if (!userId)
            return fail(std::nullopt);
        carried.userId = *userId;
        sendRollover(parts, entry, carried,
                     [parts, finish, fail](bool carriedOut, std::optional<RepoError> error) {
                         if (!carriedOut)
                             return fail(error);
                         // Whatever the answer did with the start day, the
                         // user learns where the minutes after it went.
                         parts.messages->info(keptAfterMidnightText(parts.texts()));
                         finish(LiveTimerClockOutResult::ok());
                     });
    });
}

void LiveTimerActions::runDrop(const LiveTimerCommandLock& lock, QObject* context, Callback<bool> done) {
    if (!currentGoesOnAfterItsDay())
        return runDelete(lock, context, std::move(done));
    const QString failed = m_scope.read(appLocalizationsProvider).l10n().worktimeTimerDiscardFailed();
    carryOverTimer(lock, std::nullopt, failed, context,
                   [done = std::move(done)](LiveTimerClockOutResult result) { done(result.success); });
}

void LiveTimerActions::discardPreviousDayTimer(int timerId, const QDateTime& startUtc, QObject* context,
                                               Callback<bool> done) {
    using namespace live_timer;
    // The prompt was opened for this timer; a rollover meanwhile made
    // another, which is today's and not the prompt's to delete.
    Command<bool> command = commandAnswering(false);
    command.timer = LiveTimerIdentity{timerId, startUtc};
    command.run = [](LiveTimerActions& a, const CommandRun& run, QObject* context, Callback<bool> done) {
        const Parts parts = partsOf(a.m_scope, a.m_tenantId);
        a.runDrop(run.lock, parts.guard, [parts, done = guarded(context, std::move(done))](bool deleted) {
            if (deleted)
                parts.messages->info(parts.texts().worktimeLivePreviousDayDiscarded());
            done(deleted);
        });
    };
    runCommand(m_scope, m_tenantId, m_clock, command, context, std::move(done));
}

void LiveTimerActions::discardBookedTimer(const LiveTimerIdentity& timer, QObject* context,
                                          Callback<bool> done) {
    using namespace live_timer;
    const Parts parts = partsOf(m_scope, m_tenantId);
    // Marked first: from here on nothing books this timer again.
    parts.liveTimer->markBookedByHand(timer);
    auto notRemoved = [](const Parts& parts) {
        parts.messages->warning(parts.texts().worktimeBookedTimerNotRemoved(), {.persistent = true});
        return false;
    };
    Command<bool> command = commandAnswering(false);
    command.timer = timer;
    // Gone already, or another timer is the tenant's now: nothing of this
    // one is left to remove, and the other is not this booking's.
    command.gone = [](const Parts& parts) {
        parts.liveTimer->markBookedByHand(std::nullopt);
        return true;
    };
    command.busy = notRemoved;
    command.run = [timer, notRemoved](LiveTimerActions& a, const CommandRun& run, QObject* context,
                                      Callback<bool> done) {
        const Parts parts = partsOf(a.m_scope, a.m_tenantId);
        a.runDrop(run.lock, parts.guard,
                  [parts, timer, notRemoved, done = guarded(context, std::move(done))](bool deleted) {
                      if (deleted && parts.liveTimer->isMarkedBookedByHand(timer))
                          parts.liveTimer->markBookedByHand(std::nullopt);
                      if (!deleted)
                          notRemoved(parts);
                      done(deleted);
                  });
    };
    runCommand(m_scope, m_tenantId, m_clock, command, context, std::move(done));
}

HourSaveHook LiveTimerActions::bookingByHand(const LiveTimerIdentity& timer) {
    QPointer<LiveTimer> holder(&m_scope.read(liveTimerProvider, m_tenantId));
    QPointer<const Hours> hours(&m_scope.read(hoursProvider, m_tenantId));
    return HourSaveHook{
        [holder, hours, timer](const QList<HourModel>& entries) {
            if (!holder)
                return;
            OpenBookingByHand open{
                timer, idsOnTheDaysOf(entries, hours ? hours->state() : QList<HourModel>{}), {}};
            for (const HourModel& e : entries)
                open.entries.append({e.date.dayNumber(), e.projectArticleId});
            holder->beginBookingByHand(open);
        },
        [holder](bool saved) {
            if (!holder)
                return;
            holder->endBookingByHandSave();
            if (!saved)
                return;
            if (const std::optional<OpenBookingByHand> open = holder->openBookingByHand())
                holder->markBookedByHand(open->timer);
        }};
}

} // namespace orv

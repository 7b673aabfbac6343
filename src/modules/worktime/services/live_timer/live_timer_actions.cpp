#include "modules/worktime/services/live_timer/live_timer_actions.h"

#include <functional>

#include "core/errors/error_bus.h"
#include "core/l10n/app_locale.h"
#include "core/logging/app_logger.h"
#include "core/messages/app_message_bus.h"
#include "core/scope/app_scope.h"
#include "core/session/session_manager.h"
#include "core/time/app_time.h"
#include "core/time/minute_interval.h"
#include "modules/worktime/data/worktime_repository.h"
#include "modules/worktime/models/rules/worktime_service.h"
#include "modules/worktime/services/action_callbacks.h"
#include "modules/worktime/services/live_timer_day_policy.h"
#include "modules/worktime/state/input_live/live_timer_query.h"
#include "modules/worktime/state/input_live/worktime_input_live.h"
#include "modules/worktime/state/worktime_authorizations.h"
#include "modules/worktime/state/worktime_state_providers.h"

namespace orv {

namespace {

// The interval text is the same in every language, as the configuration
// it speaks of is the administrator's.
const QString kInvalidInterval =
    QStringLiteral("Der konfigurierte Minutenintervall ist ungültig. Er muss die Zahl 60 ohne Rest teilen.");

// What the user reads about a clock-out that is not carried out, in the
// interface language.
QString weekLimitText(const AppLocalizations& l) {
    return l.pick(u"Die maximale Anzahl Stunden pro Woche kann nicht überschritten werden.",
                  u"The maximum number of hours per week cannot be exceeded.",
                  u"Le nombre maximal d'heures par semaine ne peut pas être dépassé.",
                  u"Il numero massimo di ore settimanali non può essere superato.");
}
QString beyondStartDayText(const AppLocalizations& l) {
    return l.pick(u"Eine Erfassung endet am Tag ihres Starts. Wähle die tatsächliche Endzeit am Starttag.",
                  u"An entry ends on the day it started. Select the actual end time on the start day.",
                  u"Une saisie se termine le jour de son début. Sélectionnez l'heure de fin réelle ce "
                  u"jour-là.",
                  u"Una registrazione termina il giorno in cui è iniziata. Seleziona l'orario di fine "
                  u"effettivo in quel giorno.");
}
QString busyText(const AppLocalizations& l) {
    return l.pick(u"Der Timer wird gerade gespeichert. Bitte versuche es gleich nochmals.",
                  u"The timer is being saved. Please try again in a moment.",
                  u"Le minuteur est en cours d'enregistrement. Veuillez réessayer dans un instant.",
                  u"Il timer è in fase di salvataggio. Riprova tra un momento.");
}
QString reloadFailedText(const AppLocalizations& l) {
    return l.pick(u"Der Stand der Live-Erfassung konnte nicht vom Server geladen werden. Bitte versuche es "
                  u"erneut.",
                  u"The state of the live entry could not be loaded from the server. Please try again.",
                  u"L'état de la saisie en direct n'a pas pu être chargé depuis le serveur. Veuillez "
                  u"réessayer.",
                  u"Non è stato possibile caricare dal server lo stato della registrazione live. Riprova.");
}
QString bookedTimerNotRemovedText(const AppLocalizations& l) {
    return l.pick(u"Die Erfassung ist gebucht, aber der Timer konnte nicht entfernt werden. „Ausstempeln“ "
                  u"entfernt ihn, ohne die Zeit nochmals zu buchen.",
                  u"The entry is booked, but the timer could not be removed. “Clock out” removes it "
                  u"without booking the time again.",
                  u"La saisie est enregistrée, mais le minuteur n'a pas pu être supprimé. « Pointer la "
                  u"sortie » le supprime sans comptabiliser le temps une seconde fois.",
                  u"La registrazione è salvata, ma il timer non è stato rimosso. «Timbra uscita» lo "
                  u"rimuove senza registrare di nuovo il tempo.");
}
const QString kNoConfig = QStringLiteral("Keine OvTimeConfig gefunden.");
constexpr qint64 kLastSecondOfDay = 86399;

enum class TimerCommand { add, update, remove };

// What an operation touches, read once when it starts. Answers are applied
// through these, never through the actions object, which may be gone by
// then; everything here lives as long as the tenant's guard.
struct Parts {
    int tenantId;
    WorktimeRepository* repository;
    LiveTimer* liveTimer;
    Hours* hours;
    WorktimeInputLive* inputLive;
    ErrorBus* errorBus;
    AppMessageBus* messages;
    const AppLocalizationsHolder* l10n;
    SessionManager* session;
    LiveTimerCommandGuard* guard;

    const AppLocalizations& texts() const { return l10n->l10n(); }

    void showFailure(const std::optional<RepoError>& error, const QString& fallback) const {
        worktime::showFailure(*errorBus, error, fallback);
    }
};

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

// Runs next with the user id of the session, waiting for a session that
// is still being built; none when it failed or names no user.
void withUserId(const Parts& parts, Callback<std::optional<int>> next) {
    SessionManager* session = parts.session;
    auto settle = [next](const AsyncValue<SessionModel>& state) {
        if (state.hasValue() && state.value().userId > 0)
            next(state.value().userId);
        else
            next(std::nullopt);
    };
    if (!session->state().isLoading()) {
        const AsyncValue<SessionModel> state = session->state();
        postToUi(QPointer<QObject>(parts.guard), [settle, state] { settle(state); });
        return;
    }
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection =
        QObject::connect(session, &StateHolder::changed, parts.guard, [session, settle, connection] {
            if (session->state().isLoading())
                return;
            QObject::disconnect(*connection);
            settle(session->state());
        });
}

// A failure made on our side (the answer was lost, or could not be read):
// the server may have carried the command out all the same.
bool outcomeUnknown(const std::optional<RepoError>& error) {
    return error && error->code() == RepoErrorCode::internal;
}

// Reads the tenant's timer and hours from the server and sets them; true
// when both came. Run under the tenant's command claim, so no answer of
// another timer command lands in between; an entry saved or pushed
// meanwhile is kept, as in every load of the hours.
void reloadTimerAndHours(const Parts& parts, Callback<bool> done) {
    liveTimerQuery(*parts.repository, parts.tenantId, parts.guard,
                   [parts, done = std::move(done)](Result<std::optional<LiveTimerModel>> timer) {
                       if (!timer.isOk())
                           return done(false);
                       loadHours(*parts.hours, *parts.repository, parts.guard, HoursLoadFailure::keep,
                                 [parts, timer = timer.value(), done](RepoResult<QList<HourModel>> hours) {
                                     if (hours.isFailure() || !hours.data())
                                         return done(false);
                                     if (timer)
                                         parts.liveTimer->set(*timer);
                                     else
                                         parts.liveTimer->clear();
                                     parts.guard->setNeedsReload(false);
                                     done(true);
                                 });
                   });
}

// After a command whose outcome is unknown: marks the tenant for a reload
// and reloads at once, then continues (also when the reload failed; the
// mark then makes the next command reload first).
void reloadAfterUnknownOutcome(const Parts& parts, std::function<void(bool reloaded)> next) {
    parts.guard->setNeedsReload(true);
    reloadTimerAndHours(parts, std::move(next));
}

// When an earlier command of the tenant ended without knowing what the
// server did, the timer and the hours are read again under the command
// claim and again runs on the fresh state; failed goes to done when that
// cannot be done. False when nothing had to be read.
template <class T>
bool reloadedFirst(AppScope& scope, int tenantId, const AppClock* clock, QObject* context, Callback<T>& done,
                   T failed, std::function<void(LiveTimerActions&, QObject*, Callback<T>)> again) {
    LiveTimerCommandGuard& guard = scope.read(liveTimerCommandGuardProvider, tenantId);
    if (!guard.needsReload())
        return false;
    std::optional<LiveTimerCommandLock> lock = LiveTimerCommandLock::tryAcquire(guard);
    if (!lock) {
        answerLater(context, std::move(done), std::move(failed));
        return true;
    }
    const Parts parts = partsOf(scope, tenantId);
    reloadTimerAndHours(parts, [&scope, tenantId, clock, parts, lock = *lock, failed, again,
                                done = guarded(context, std::move(done))](bool ok) {
        lock.release();
        if (!ok) {
            parts.errorBus->show(reloadFailedText(parts.texts()));
            return done(failed);
        }
        LiveTimerActions actions(scope, tenantId, clock);
        again(actions, parts.guard, done);
    });
    return true;
}

// A start (timerAfter) or a delete whose answer was lost, when the read
// back shows the server carried it out.
bool carriedOutAfterAll(const Parts& parts, const std::optional<RepoError>& error, bool timerAfter) {
    return outcomeUnknown(error) && !parts.guard->needsReload() &&
           parts.liveTimer->state().has_value() == timerAfter;
}

void sendTimer(const Parts& parts, TimerCommand command, const LiveTimerModel& timer,
               Callback<RepoResult<LiveTimerModel>> done) {
    auto apply = [parts, command, timer, done = std::move(done)](RepoResult<LiveTimerModel> result) {
        if (result.isSuccess()) {
            if (command == TimerCommand::remove)
                parts.liveTimer->clear();
            else if (result.data())
                parts.liveTimer->set(LiveTimerActions::_withServerIdentity(timer, *result.data()));
        } else if (outcomeUnknown(result.error())) {
            // A start whose answer was lost may have made a timer, a delete
            // may have removed it: read what the server holds first.
            return reloadAfterUnknownOutcome(parts, [done, result](bool) { done(result); });
        }
        done(std::move(result));
    };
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

bool hasSelection(const std::optional<int>& id) {
    return id.value_or(0) != 0;
}

// Sends the timer with the change for the session's user; on success the
// live input takes the answered timer with the same change at once.
void changeTimer(const Parts& parts, const LiveTimerModel& base, const LiveTimerCommandLock& lock,
                 const QString& fallback, std::function<void(LiveTimerModel&)> change, Callback<bool> done) {
    withUserId(parts, [parts, base, lock, fallback, change, done](std::optional<int> userId) {
        if (!userId) {
            lock.release();
            parts.showFailure(std::nullopt, fallback);
            return done(false);
        }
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
                          change(answered);
                          parts.inputLive->applyLiveTimerUpdate(answered);
                      }
                      done(true);
                  });
    });
}

} // namespace

std::optional<LiveTimerCommandLock> LiveTimerCommandLock::tryAcquire(LiveTimerCommandGuard& guard) {
    if (!guard.acquire())
        return std::nullopt;
    auto token = std::make_shared<Token>();
    token->guard = &guard;
    return LiveTimerCommandLock(std::move(token));
}

LiveTimerActions::LiveTimerActions(AppScope& scope, int tenantId, const AppClock* clock)
    : m_scope(scope), m_tenantId(tenantId), m_clock(clock) {}

std::optional<WorktimeInputLiveState> LiveTimerActions::liveState() const {
    const AsyncValue<WorktimeInputLiveState>& state =
        m_scope.read(worktimeInputLiveProvider, m_tenantId).state();
    if (state.hasValue())
        return state.value();
    return state.previousValue();
}

QDateTime LiveTimerActions::nowUtc() const {
    return AppClock::orCurrent(m_clock).now().toUtc();
}

std::optional<LiveTimerCommandLock> LiveTimerActions::tryLock() {
    return LiveTimerCommandLock::tryAcquire(m_scope.read(liveTimerCommandGuardProvider, m_tenantId));
}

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

LiveTimerModel LiveTimerActions::_withServerIdentity(const LiveTimerModel& sent,
                                                     const LiveTimerModel& stored) {
    LiveTimerModel m = sent;
    m.id = stored.id;
    m.userId = stored.userId;
    return m;
}

void LiveTimerActions::_showFailure(const std::optional<RepoError>& error, const QString& fallback) const {
    partsOf(m_scope, m_tenantId).showFailure(error, fallback);
}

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
    // A timer read back (the answer to an earlier start was lost) is not
    // started a second time.
    if (reloadedFirst<bool>(m_scope, m_tenantId, m_clock, context, done, false,
                            [](LiveTimerActions& a, QObject* c, Callback<bool> d) {
                                if (a.timerExists())
                                    return answerLater(c, std::move(d), false);
                                a.start(c, std::move(d));
                            }))
        return;
    const Parts parts = partsOf(m_scope, m_tenantId);
    const std::optional<WorktimeInputLiveState> state = liveState();
    const WorktimeAuthorizationLevel level =
        m_scope.read(worktimeAuthorizationsProvider, m_tenantId).state().startStop;
    // A start needs the right to clock in and a complete selection; the
    // screens enable their button only then, this keeps other callers to it.
    if (!state || level != WorktimeAuthorizationLevel::write || !hasSelection(state->projectStructureId) ||
        !hasSelection(state->projectSegementId) || !hasSelection(state->projectArticleId))
        return answerLater(context, std::move(done), false);
    std::optional<LiveTimerCommandLock> lock = LiveTimerCommandLock::tryAcquire(*parts.guard);
    if (!lock)
        return answerLater(context, std::move(done), false);

    LiveTimerModel timer;
    timer.projectStructureId = *state->projectStructureId;
    timer.projectSegementId = *state->projectSegementId;
    timer.projectArticleId = *state->projectArticleId;
    timer.startTimeUtc = nowUtc();
    timer.note = state->note.value_or(QString());
    timer.isRunning = true;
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
            // The answer was lost, and the timer read back shows the server
            // started it.
            if (carriedOutAfterAll(parts, result.error(), true))
                return done(true);
            if (!result.isSuccess())
                parts.showFailure(result.error(), parts.texts().worktimeTimerStartFailed());
            done(result.isSuccess());
        });
    });
}

void LiveTimerActions::pause(QObject* context, Callback<bool> done) {
    if (reloadedFirst<bool>(
            m_scope, m_tenantId, m_clock, context, done, false,
            [](LiveTimerActions& a, QObject* c, Callback<bool> d) { a.pause(c, std::move(d)); }))
        return;
    const Parts parts = partsOf(m_scope, m_tenantId);
    const std::optional<WorktimeInputLiveState> state = liveState();
    if (!state)
        return answerLater(context, std::move(done), false);
    std::optional<LiveTimerCommandLock> lock = LiveTimerCommandLock::tryAcquire(*parts.guard);
    if (!lock)
        return answerLater(context, std::move(done), false);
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
    if (reloadedFirst<bool>(
            m_scope, m_tenantId, m_clock, context, done, false,
            [](LiveTimerActions& a, QObject* c, Callback<bool> d) { a.resume(c, std::move(d)); }))
        return;
    const Parts parts = partsOf(m_scope, m_tenantId);
    const std::optional<WorktimeInputLiveState> state = liveState();
    if (!state)
        return answerLater(context, std::move(done), false);
    if (!state->breakStartTimeUtc) {
        parts.errorBus->show(parts.texts().worktimeTimerPauseCannotEnd());
        return answerLater(context, std::move(done), false);
    }
    const QDateTime now = nowUtc();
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
            t.breakStartTimeUtc.reset();
            t.isRunning = true;
        },
        guarded(context, std::move(done)));
}

void LiveTimerActions::deleteEntry(QObject* context, Callback<bool> done) {
    if (reloadedFirst<bool>(
            m_scope, m_tenantId, m_clock, context, done, false,
            [](LiveTimerActions& a, QObject* c, Callback<bool> d) { a.deleteEntry(c, std::move(d)); }))
        return;
    std::optional<LiveTimerCommandLock> lock = tryLock();
    if (!lock)
        return answerLater(context, std::move(done), false);
    runDelete(std::move(lock), context, std::move(done));
}

void LiveTimerActions::deleteEntry(const LiveTimerCommandLock&, QObject* context, Callback<bool> done) {
    runDelete(std::nullopt, context, std::move(done));
}

void LiveTimerActions::runDelete(std::optional<LiveTimerCommandLock> owned, QObject* context,
                                 Callback<bool> done) {
    const Parts parts = partsOf(m_scope, m_tenantId);
    const std::optional<WorktimeInputLiveState> state = liveState();
    if (!state) {
        if (owned)
            owned->release();
        return answerLater(context, std::move(done), false);
    }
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
                if (carriedOutAfterAll(parts, result.error(), false))
                    return finish(true);
                if (!result.isSuccess())
                    parts.showFailure(result.error(), parts.texts().worktimeTimerDiscardFailed());
                finish(result.isSuccess());
            });
        });
}

void LiveTimerActions::finalizeCurrentTimer(std::optional<QDateTime> endTimeUtc, QObject* context,
                                            Callback<LiveTimerClockOutResult> done) {
    const AppLocalizations& texts = m_scope.read(appLocalizationsProvider).l10n();
    if (reloadedFirst<LiveTimerClockOutResult>(
            m_scope, m_tenantId, m_clock, context, done,
            LiveTimerClockOutResult::failed(reloadFailedText(texts), true),
            [endTimeUtc](LiveTimerActions& a, QObject* c, Callback<LiveTimerClockOutResult> d) {
                a.finalizeCurrentTimer(endTimeUtc, c, std::move(d));
            }))
        return;
    std::optional<LiveTimerCommandLock> lock = tryLock();
    // Refused while another command waits: nothing to show, worth a retry.
    if (!lock)
        return answerLater(context, std::move(done), LiveTimerClockOutResult::failed(QString(), true));
    runFinalize(std::move(lock), std::move(endTimeUtc), context, std::move(done));
}

void LiveTimerActions::finalizeCurrentTimer(const LiveTimerCommandLock&, std::optional<QDateTime> endTimeUtc,
                                            QObject* context, Callback<LiveTimerClockOutResult> done) {
    runFinalize(std::nullopt, std::move(endTimeUtc), context, std::move(done));
}

void LiveTimerActions::runFinalize(std::optional<LiveTimerCommandLock> owned,
                                   std::optional<QDateTime> endTimeUtc, QObject* context,
                                   Callback<LiveTimerClockOutResult> done) {
    const Parts parts = partsOf(m_scope, m_tenantId);
    if (currentIsBookedByHand()) {
        // Its time is booked already: what is left is to remove it.
        return runDelete(std::move(owned), context, [parts, done = std::move(done)](bool deleted) {
            if (!deleted)
                return done(LiveTimerClockOutResult::failed(bookedTimerNotRemovedText(parts.texts()), true));
            parts.guard->setBookedByHand(std::nullopt);
            done(LiveTimerClockOutResult::ok());
        });
    }
    const PreparedHourData prepared = _prepareHourData(std::move(endTimeUtc));
    if (!prepared.entry) {
        if (owned)
            owned->release();
        return answerLater(context, std::move(done), prepared.result);
    }
    const LiveTimerModel base = _stateToModel(*liveState(), 0);
    const HourModel entry = *prepared.entry;
    withUserId(parts, [parts, base, entry, owned,
                       done = guarded(context, std::move(done))](std::optional<int> userId) {
        auto finish = [owned, done](LiveTimerClockOutResult result) {
            if (owned)
                owned->release();
            done(std::move(result));
        };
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
                            const std::optional<LiveTimerModel>& now = parts.liveTimer->state();
                            if (reloaded && (!now || now->id != timerId))
                                return finish(LiveTimerClockOutResult::ok());
                            fail(result.error());
                        });
                }
                if (!result.isSuccess() || !result.data())
                    return fail(result.error());
                parts.hours->add(*result.data());
                parts.liveTimer->clear();
                finish(LiveTimerClockOutResult::ok());
            });
    });
}

bool LiveTimerActions::timerExists() const {
    const std::optional<WorktimeInputLiveState> state = liveState();
    return state && state->startTimeUtc;
}

bool LiveTimerActions::needsForgottenClockOut() const {
    const std::optional<WorktimeInputLiveState> state = liveState();
    return state && state->startTimeUtc &&
           LiveTimerDayPolicy::isFromPreviousLocalDay(AppInstant::fromDateTime(*state->startTimeUtc),
                                                      m_clock);
}

bool LiveTimerActions::currentIsBookedByHand() const {
    const std::optional<WorktimeInputLiveState> state = liveState();
    return state && state->startTimeUtc &&
           m_scope.read(liveTimerCommandGuardProvider, m_tenantId)
               .isBookedByHand({state->liveTimerId, *state->startTimeUtc});
}

void LiveTimerActions::rolloverRunningTimerAt(const QDateTime& at, QObject* context,
                                              Callback<LiveTimerRolloverOutcome> done) {
    using Outcome = LiveTimerRolloverOutcome;
    if (reloadedFirst<Outcome>(m_scope, m_tenantId, m_clock, context, done, Outcome::retryLater,
                               [at](LiveTimerActions& a, QObject* c, Callback<Outcome> d) {
                                   a.rolloverRunningTimerAt(at, c, std::move(d));
                               }))
        return;
    const std::optional<WorktimeInputLiveState> state = liveState();
    if (!state || !state->isRunning || !state->startTimeUtc || at <= *state->startTimeUtc)
        return answerLater(context, std::move(done), Outcome::nothingToDo);
    if (currentIsBookedByHand()) {
        // Its time is booked already: it is removed, not rolled over.
        std::optional<LiveTimerCommandLock> lock = tryLock();
        if (!lock)
            return answerLater(context, std::move(done), Outcome::retryLater);
        return runDelete(std::move(lock), context, [done = std::move(done)](bool deleted) {
            done(deleted ? Outcome::nothingToDo : Outcome::retryLater);
        });
    }
    // Begun before the day that ends: booking up to at would make one entry
    // of more than a day. Its end is the user's to say.
    if (LiveTimerDayPolicy::endOfDay(*state->startTimeUtc) < at)
        return answerLater(context, std::move(done), Outcome::askUser);
    std::optional<LiveTimerCommandLock> lock = tryLock();
    if (!lock)
        return answerLater(context, std::move(done), Outcome::retryLater);
    const Parts parts = partsOf(m_scope, m_tenantId);
    const PreparedHourData prepared = _prepareHourData(at);
    // Only a day without bookable minutes restarts without an entry; any
    // other failure keeps the timer running, so the day's time is not lost:
    // a missing configuration may come, the rest needs the user.
    if (!prepared.entry && !prepared.nothingBookable) {
        lock->release();
        if (prepared.result.retryable)
            return answerLater(context, std::move(done), Outcome::retryLater);
        parts.errorBus->show(prepared.result.failureMessage);
        return answerLater(context, std::move(done), Outcome::askUser);
    }
    const LiveTimerModel base = _stateToModel(*state, 0);
    withUserId(parts, [parts, base, at, prepared, lock = *lock,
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
        parts.repository->rolloverLiveTimer(
            parts.tenantId, prepared.entry, restarted, parts.guard,
            [parts, at, finish, succeeded](RepoResult<LiveTimerRollover> result) {
                if (!result.isSuccess()) {
                    if (outcomeUnknown(result.error())) {
                        // Carried out when the server's timer now starts at
                        // the change; the reload brought the booked day.
                        return reloadAfterUnknownOutcome(
                            parts, [parts, at, finish, succeeded, result](bool reloaded) {
                                const std::optional<LiveTimerModel>& now = parts.liveTimer->state();
                                if (reloaded && now && now->startTimeUtc >= at)
                                    return succeeded();
                                parts.showFailure(result.error(),
                                                  parts.texts().worktimeTimerNextDayStartFailed());
                                finish(Outcome::retryLater);
                            });
                    }
                    parts.showFailure(result.error(), parts.texts().worktimeTimerNextDayStartFailed());
                    return finish(Outcome::retryLater);
                }
                if (!result.data())
                    return finish(Outcome::retryLater);
                parts.liveTimer->set(result.data()->timer);
                if (result.data()->completedHour)
                    parts.hours->add(*result.data()->completedHour);
                succeeded();
            });
    });
}

void LiveTimerActions::resolvePausedPreviousDay(QObject* context, Callback<bool> done) {
    if (reloadedFirst<bool>(m_scope, m_tenantId, m_clock, context, done, false,
                            [](LiveTimerActions& a, QObject* c, Callback<bool> d) {
                                a.resolvePausedPreviousDay(c, std::move(d));
                            }))
        return;
    const std::optional<WorktimeInputLiveState> state = liveState();
    if (!state || state->isRunning || !state->startTimeUtc || !state->breakStartTimeUtc)
        return answerLater(context, std::move(done), false);
    // Paused only after its day: its end is asked for in the prompt.
    if (LiveTimerDayPolicy::isPausedAfterItsDay(AppInstant::fromDateTime(*state->startTimeUtc),
                                                AppInstant::fromDateTime(*state->breakStartTimeUtc)))
        return answerLater(context, std::move(done), false);
    std::optional<LiveTimerCommandLock> lock = tryLock();
    if (!lock)
        return answerLater(context, std::move(done), false);
    const Parts parts = partsOf(m_scope, m_tenantId);
    const AppDuration work = LiveTimerDayPolicy::workDuration(
        AppInstant::fromDateTime(*state->startTimeUtc), AppInstant::fromDateTime(*state->breakStartTimeUtc),
        state->breakDuration);
    // Messages show also when the caller's context is gone: the work was
    // booked or dropped all the same.
    if (!LiveTimerDayPolicy::hasNoWork(work) && !LiveTimerDayPolicy::isBelowMinimum(work)) {
        return runFinalize(lock, *state->breakStartTimeUtc, parts.guard,
                           [parts, done = guarded(context, std::move(done))](LiveTimerClockOutResult result) {
                               if (result.success)
                                   parts.messages->success(parts.texts().worktimePausedPreviousDaySaved());
                               done(result.success);
                           });
    }
    const bool noWork = LiveTimerDayPolicy::hasNoWork(work);
    runDelete(lock, parts.guard, [parts, noWork, done = guarded(context, std::move(done))](bool deleted) {
        if (deleted)
            parts.messages->warning(noWork ? parts.texts().worktimePausedPreviousDayNoWorkDiscarded()
                                           : parts.texts().worktimePausedPreviousDayTooShortDiscarded(),
                                    {.persistent = false});
        done(deleted);
    });
}

void LiveTimerActions::finishForgottenClockOut(const QDateTime& end, QObject* context,
                                               Callback<LiveTimerClockOutResult> done) {
    const Parts parts = partsOf(m_scope, m_tenantId);
    if (reloadedFirst<LiveTimerClockOutResult>(
            m_scope, m_tenantId, m_clock, context, done,
            LiveTimerClockOutResult::failed(reloadFailedText(parts.texts()), true),
            [end](LiveTimerActions& a, QObject* c, Callback<LiveTimerClockOutResult> d) {
                a.finishForgottenClockOut(end, c, std::move(d));
            }))
        return;
    const std::optional<WorktimeInputLiveState> state = liveState();
    if (!state || !state->startTimeUtc)
        return answerLater(
            context, std::move(done),
            LiveTimerClockOutResult::failed(parts.texts().worktimeLiveTimerNotStarted(), false));
    // A paused timer ends at the latest where its pause began.
    QDateTime latest = nowUtc();
    if (!state->isRunning && state->breakStartTimeUtc && *state->breakStartTimeUtc < latest)
        latest = *state->breakStartTimeUtc;
    if (end <= *state->startTimeUtc || end > latest) {
        parts.errorBus->show(parts.texts().worktimeTimerInvalidEndTime());
        return answerLater(
            context, std::move(done),
            LiveTimerClockOutResult::failed(parts.texts().worktimeTimerInvalidEndTime(), false));
    }
    std::optional<LiveTimerCommandLock> lock = tryLock();
    if (!lock)
        return answerLater(context, std::move(done),
                           LiveTimerClockOutResult::failed(busyText(parts.texts()), true));
    runFinalize(std::move(lock), end, parts.guard,
                [parts, done = guarded(context, std::move(done))](LiveTimerClockOutResult result) {
                    if (result.success)
                        parts.messages->success(parts.texts().worktimeForgottenClockOutSaved());
                    done(std::move(result));
                });
}

void LiveTimerActions::discardPreviousDayTimer(int timerId, const QDateTime& startUtc, QObject* context,
                                               Callback<bool> done) {
    if (reloadedFirst<bool>(m_scope, m_tenantId, m_clock, context, done, false,
                            [timerId, startUtc](LiveTimerActions& a, QObject* c, Callback<bool> d) {
                                a.discardPreviousDayTimer(timerId, startUtc, c, std::move(d));
                            }))
        return;
    // The prompt was opened for this timer; a rollover meanwhile made
    // another, which is today's and not the prompt's to delete.
    const Parts parts = partsOf(m_scope, m_tenantId);
    deleteTimerIfStill({timerId, startUtc}, parts.guard,
                       [parts, done = guarded(context, std::move(done))](bool deleted) {
                           if (deleted)
                               parts.messages->info(parts.texts().worktimeLivePreviousDayDiscarded());
                           done(deleted);
                       });
}

void LiveTimerActions::discardBookedTimer(const LiveTimerIdentity& timer, QObject* context,
                                          Callback<bool> done) {
    const Parts parts = partsOf(m_scope, m_tenantId);
    // Marked first: from here on nothing books this timer again.
    parts.guard->setBookedByHand(timer);
    if (reloadedFirst<bool>(m_scope, m_tenantId, m_clock, context, done, false,
                            [timer](LiveTimerActions& a, QObject* c, Callback<bool> d) {
                                a.discardBookedTimer(timer, c, std::move(d));
                            }))
        return;
    const std::optional<WorktimeInputLiveState> state = liveState();
    if (!state || state->liveTimerId != timer.id || state->startTimeUtc != timer.startTimeUtc) {
        // Gone already, or another timer is the tenant's now: nothing of
        // this one is left to remove, and the other is not this booking's.
        parts.guard->setBookedByHand(std::nullopt);
        return answerLater(context, std::move(done), true);
    }
    deleteTimerIfStill(
        timer, parts.guard, [parts, timer, done = guarded(context, std::move(done))](bool deleted) {
            if (deleted && parts.guard->isBookedByHand(timer))
                parts.guard->setBookedByHand(std::nullopt);
            if (!deleted)
                parts.messages->warning(bookedTimerNotRemovedText(parts.texts()), {.persistent = true});
            done(deleted);
        });
}

void LiveTimerActions::deleteTimerIfStill(const LiveTimerIdentity& timer, QObject* context,
                                          Callback<bool> done) {
    const std::optional<WorktimeInputLiveState> state = liveState();
    if (!state || state->liveTimerId != timer.id || state->startTimeUtc != timer.startTimeUtc)
        return answerLater(context, std::move(done), false);
    std::optional<LiveTimerCommandLock> lock = tryLock();
    if (!lock)
        return answerLater(context, std::move(done), false);
    runDelete(std::move(lock), context, std::move(done));
}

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
        return failure(texts.worktimeConfigLoadFailed(), true);
    }
    const int n = config->timeMinuteIntervalInput;
    if (!MinuteInterval::isValid(n))
        return failure(kInvalidInterval, false);

    QDateTime end;
    if (endTimeUtc)
        end = *endTimeUtc;
    else if (state->isRunning)
        end = nowUtc();
    else
        end = state->breakStartTimeUtc.value_or(nowUtc());

    const QDateTime start = AppTime::roundToNearestInterval(*state->startTimeUtc, n);
    const QDateTime stop = AppTime::roundToNearestInterval(end, n);
    const AppDuration pause = AppTime::roundDurationNearest(state->breakDuration, n);
    if (stop < start)
        return failure(texts.worktimeEndBeforeStart(), false);
    // An entry never reaches past its start day: an end that rounds to the
    // next midnight is booked up to 23:59:59, anything later is the
    // forgotten clock-out prompt's, which asks for the end on that day.
    if (stop > LiveTimerDayPolicy::endOfDay(start)) {
        PreparedHourData beyond = failure(beyondStartDayText(texts), false);
        beyond.beyondStartDay = true;
        return beyond;
    }
    const AppDuration worked = (AppInstant::fromDateTime(stop) - AppInstant::fromDateTime(start)) - pause;
    const qint64 minutes = std::chrono::duration_cast<std::chrono::minutes>(worked).count();
    if (minutes <= 0) {
        PreparedHourData none = failure(texts.worktimeNoBookableAfterRounding(), false);
        none.nothingBookable = true;
        return none;
    }

    // The entry belongs to the start's calendar day here, written as 00:00
    // UTC of that date as the server keeps entry dates.
    const QDateTime date(start.date(), QTime(0, 0), QTimeZone::utc());
    const double hours = double(minutes) / 60.0;

    auto timeOfDay = [](const QDateTime& at) {
        return AppDuration(std::chrono::milliseconds(at.time().msecsSinceStartOfDay()));
    };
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
    entry.breakTime = pause;
    // The booked entry is shown from the names it carries, like any entry
    // the server lists; without them it reads " / ".
    const auto nameOf = [](const auto& list, int id) {
        for (const auto& item : list)
            if (item.id == id)
                return item.name;
        return QString();
    };
    const QList<ProjectStructureModel>& structures =
        m_scope.read(projectStructuresProvider, m_tenantId).state();
    for (const ProjectStructureModel& structure : structures) {
        if (structure.id == entry.projectStructureId) {
            entry.projectName =
                nameOf(m_scope.read(projectsProvider, m_tenantId).state(), structure.projectId);
            break;
        }
    }
    entry.projectStructureName = nameOf(structures, entry.projectStructureId);
    entry.projectSegmentName =
        nameOf(m_scope.read(projectSegmentsProvider, m_tenantId).state(), entry.projectSegmentId);
    entry.projectArticleName =
        nameOf(m_scope.read(projectArticlesProvider, m_tenantId).state(), entry.projectArticleId);

    // Over the week's limit the clocked time is not lost: the entry goes
    // back to the caller for the user to book with times of their own.
    const WorktimeService service(m_clock);
    if (service.wouldExceedMaxHoursForWeek(date, hours, m_scope.read(hoursProvider, m_tenantId).state(),
                                           double(config->maxHoursWeekLimit))) {
        PreparedHourData refused = failure(weekLimitText(texts), false);
        refused.result.editable = entry;
        refused.result.editableFrom = LiveTimerIdentity{state->liveTimerId, *state->startTimeUtc};
        return refused;
    }
    return PreparedHourData{entry, LiveTimerClockOutResult::ok()};
}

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

const Family<LiveTimerActions, int> liveTimerActionsProvider{
    QStringLiteral("liveTimerActionsProvider"),
    [](AppScope& scope, const int& tenantId) { return std::make_unique<LiveTimerActions>(scope, tenantId); }};

} // namespace orv

// Reload after an unknown outcome: a timer command whose answer was lost
// may have been carried out, so the timer and the hours are read back from
// the server, under the tenant's command claim, before anything is sent
// again; a command that was carried out after all is not sent twice. And
// the runner every timer command goes through, which does that read-back,
// the check of the timer and the hours' load once for all of them.

#include "core/l10n/app_locale.h"
#include "core/messages/app_message_bus.h"
#include "core/scope/app_scope.h"
#include "modules/worktime/data/worktime_repository.h"
#include "modules/worktime/services/live_timer/live_timer_parts.h"
#include "modules/worktime/state/input_live/live_timer_query.h"
#include "modules/worktime/state/worktime_state_providers.h"

namespace orv {

namespace live_timer {

namespace {

QString bookingByHandUnclearText(const AppLocalizations& l) {
    return l.pick(
        u"Ob die Zeit des Timers schon von Hand gebucht wurde, ist unklar: Am Tag sind mehrere neue "
        u"Einträge gespeichert. Bitte prüfe die Einträge des Tages, bevor du den Timer ausstempelst.",
        u"It is unclear whether the timer's time was already booked by hand: several new entries "
        u"are stored for the day. Please check the day's entries before you clock the timer out.",
        u"On ne sait pas si le temps du minuteur a déjà été saisi à la main : plusieurs nouvelles "
        u"saisies sont enregistrées pour ce jour. Vérifiez-les avant de pointer la sortie.",
        u"Non è chiaro se il tempo del timer sia già stato registrato a mano: per il giorno sono "
        u"salvate più registrazioni nuove. Controllale prima di timbrare l'uscita.");
}

// Settles an open booking by hand whose save no longer waits by the hours
// the server holds: its timer is marked booked when they list its entries,
// else the booking is dropped. Unclear, the timer is not taken as booked
// in silence: its time stays on it, and the user is asked to look at the
// day's entries.
BookingByHandCheck resolveBookingByHand(const Parts& parts) {
    LiveTimer& holder = *parts.liveTimer;
    const std::optional<OpenBookingByHand> open = holder.openBookingByHand();
    if (!open || holder.isBookingByHandSent())
        return BookingByHandCheck::none;
    const BookingByHandCheck check = checkBookingByHand(*open, parts.hours->state());
    if (check == BookingByHandCheck::stored)
        holder.markBookedByHand(open->timer);
    else
        holder.dropBookingByHand();
    return check;
}

// Reads the tenant's timer and hours from the server and sets them; true
// when both came. Run under the tenant's command claim, so no answer of
// another timer command lands in between. What arrives meanwhile (a timer
// pushed by another device, an entry saved or pushed) is newer than the
// answers and is kept: the timer read is laid only when the timer did not
// change since its query left, as the hours keep their changes.
void reloadTimerAndHours(const Parts& parts, Callback<bool> done) {
    const LiveTimer::LoadTicket ticket = parts.liveTimer->beginLoad();
    liveTimerQuery(*parts.repository, parts.tenantId, parts.guard,
                   [parts, ticket, done = std::move(done)](Result<std::optional<LiveTimerModel>> timer) {
                       if (!timer.isOk())
                           return done(false);
                       loadHours(
                           *parts.hours, *parts.repository, parts.guard, HoursLoadFailure::keep,
                           [parts, ticket, timer = timer.value(), done](RepoResult<QList<HourModel>> hours) {
                               if (hours.isFailure() || !hours.data())
                                   return done(false);
                               parts.liveTimer->finishLoad(ticket, timer);
                               // A booking by hand left open is settled by
                               // the hours the server holds.
                               if (resolveBookingByHand(parts) == BookingByHandCheck::unclear)
                                   parts.messages->warning(bookingByHandUnclearText(parts.texts()),
                                                           {.persistent = true});
                               parts.guard->setNeedsReload(false);
                               done(true);
                           });
                   });
}

} // namespace

QString reloadFailedText(const AppLocalizations& l) {
    return l.pick(u"Der Stand der Live-Erfassung konnte nicht vom Server geladen werden. Bitte versuche es "
                  u"erneut.",
                  u"The state of the live entry could not be loaded from the server. Please try again.",
                  u"L'état de la saisie en direct n'a pas pu être chargé depuis le serveur. Veuillez "
                  u"réessayer.",
                  u"Non è stato possibile caricare dal server lo stato della registrazione live. Riprova.");
}

bool readBackDue(const Parts& parts) {
    return parts.guard->needsReload() || parts.liveTimer->hasUncheckedBookingByHand();
}

// After a command whose outcome is unknown: marks the tenant for a reload
// and reloads at once, then continues (also when the reload failed; the
// mark then makes the next command reload first).
void reloadAfterUnknownOutcome(const Parts& parts, std::function<void(bool reloaded)> next) {
    parts.guard->setNeedsReload(true);
    reloadTimerAndHours(parts, std::move(next));
}

namespace {

// When an earlier command of the tenant ended without knowing what the
// server did, the timer and the hours are read again under the command
// claim and again runs on the fresh state; failed goes to done when that
// cannot be done. False when nothing had to be read.
template <class T>
bool reloadedFirst(AppScope& scope, int tenantId, const AppClock* clock, QObject* context, Callback<T>& done,
                   T failed, std::function<void(LiveTimerActions&, QObject*, Callback<T>)> again) {
    const Parts parts = partsOf(scope, tenantId);
    if (!readBackDue(parts))
        return false;
    std::optional<LiveTimerCommandLock> lock = LiveTimerCommandLock::tryAcquire(*parts.guard);
    if (!lock) {
        answerLater(context, std::move(done), std::move(failed));
        return true;
    }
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

QString hoursLoadingText(const AppLocalizations& l) {
    return l.pick(u"Die gebuchten Stunden werden zuerst geladen, damit die Limiten geprüft werden können.",
                  u"The booked hours are loaded first, so that the limits can be checked.",
                  u"Les heures saisies sont d'abord chargées, afin que les limites puissent être vérifiées.",
                  u"Le ore registrate vengono prima caricate, affinché i limiti possano essere verificati.");
}

template <class T>
bool hoursLoadedFirst(AppScope& scope, int tenantId, const AppClock* clock, QObject* context,
                      Callback<T>& done, T failed,
                      std::function<void(LiveTimerActions&, QObject*, Callback<T>)> again) {
    const Parts parts = partsOf(scope, tenantId);
    if (!parts.hours->loadFailed())
        return false;
    parts.messages->info(hoursLoadingText(parts.texts()));
    loadHours(*parts.hours, *parts.repository, parts.guard, HoursLoadFailure::empty,
              [&scope, tenantId, clock, parts, failed, again,
               done = guarded(context, std::move(done))](RepoResult<QList<HourModel>> result) {
                  if (result.isFailure() || parts.hours->loadFailed()) {
                      parts.showFailure(result.error(), parts.texts().worktimeHoursNotLoaded());
                      return done(failed);
                  }
                  LiveTimerActions actions(scope, tenantId, clock);
                  again(actions, parts.guard, done);
              });
    return true;
}

} // namespace

template <class T>
void runCommand(AppScope& scope, int tenantId, const AppClock* clock, const Command<T>& command,
                QObject* context, Callback<T> done) {
    auto again = [&scope, tenantId, clock, command](bool readBack) {
        return [&scope, tenantId, clock, command, readBack](LiveTimerActions&, QObject* c, Callback<T> d) {
            Command<T> next = command;
            next.readBack = next.readBack || readBack;
            runCommand(scope, tenantId, clock, next, c, std::move(d));
        };
    };
    if (reloadedFirst<T>(scope, tenantId, clock, context, done, command.reloadFailed, again(true)))
        return;
    LiveTimerActions actions(scope, tenantId, clock);
    const Parts parts = partsOf(scope, tenantId);
    const std::optional<LiveTimerIdentity> current = actions.currentTimer();
    // A question was asked about one timer; ended or replaced meanwhile (on
    // another device, by a rollover), the answer is not another's.
    if (command.timer && current != command.timer)
        return answerLater(context, std::move(done), command.gone(parts));
    const CommandFacts facts{current && actions.isBookedByHand(*current), command.readBack};
    if (command.check) {
        if (std::optional<T> answer = command.check(actions, facts))
            return answerLater(context, std::move(done), std::move(*answer));
    }
    if (!facts.bookedByHand && command.books && command.books(actions) &&
        hoursLoadedFirst<T>(scope, tenantId, clock, context, done, command.hoursFailed, again(false)))
        return;
    std::optional<LiveTimerCommandLock> lock = actions.tryLock();
    if (!lock)
        return answerLater(context, std::move(done), command.busy(parts));
    command.run(actions, CommandRun{*lock, facts.bookedByHand}, context, std::move(done));
}

// A start (timerAfter) or a delete whose answer was lost, when the read
// back shows the server carried it out.
bool carriedOutAfterAll(const Parts& parts, const std::optional<RepoError>& error, bool timerAfter) {
    return outcomeUnknown(error) && !readBackDue(parts) && parts.liveTimer->state().has_value() == timerAfter;
}

template void runCommand<bool>(AppScope&, int, const AppClock*, const Command<bool>&, QObject*,
                               Callback<bool>);
template void runCommand<LiveTimerClockOutResult>(AppScope&, int, const AppClock*,
                                                  const Command<LiveTimerClockOutResult>&, QObject*,
                                                  Callback<LiveTimerClockOutResult>);
template void runCommand<LiveTimerRolloverOutcome>(AppScope&, int, const AppClock*,
                                                   const Command<LiveTimerRolloverOutcome>&, QObject*,
                                                   Callback<LiveTimerRolloverOutcome>);

} // namespace live_timer

} // namespace orv

#pragma once

// What the live timer's steps share: the parts an operation touches, the
// sending of one timer command, and the reload that follows a command whose
// outcome is unknown. Internal to LiveTimerActions' files.

#include <functional>
#include <optional>

#include <QString>

#include "core/grpc/repo_result.h"
#include "core/l10n/app_locale.h"
#include "core/utils/callback.h"
#include "modules/worktime/services/action_callbacks.h"
#include "modules/worktime/services/live_timer/live_timer_actions.h"

namespace orv {

class AppMessageBus;
class ErrorBus;
class Hours;
class LiveTimer;
class SessionManager;
struct OpenBookingByHand;
class WorktimeInputLive;
class WorktimeRepository;

namespace live_timer {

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

Parts partsOf(AppScope& scope, int tenantId);

using worktime::answerLater;

// Runs next with the user id of the session, waiting for a session that
// is still being built; none when it failed or names no user.
void withUserId(const Parts& parts, Callback<std::optional<int>> next);
// Sends the command; on success the LiveTimer holder follows it, and a lost
// answer reloads first (live_timer_actions.cpp).
void sendTimer(const Parts& parts, TimerCommand command, const LiveTimerModel& timer,
               Callback<RepoResult<LiveTimerModel>> done);

// What hours tell of the entries of an open booking by hand, known by
// the ids the server gave them: each one's only new entry of its day and
// article is there (stored), none is (not stored), or it cannot be told.
// An entry of equal values never counts.
BookingByHandCheck checkBookingByHand(const OpenBookingByHand& open, const QList<HourModel>& hours);

// The reload after an unknown outcome (live_timer_reload.cpp).
QString reloadFailedText(const AppLocalizations& l);
// The timer and the hours are to be read again before the next command:
// a command ended without knowing what the server did, or a booking by
// hand is open and its save no longer waits.
bool readBackDue(const Parts& parts);
using worktime::outcomeUnknown;
// Marks the tenant for a reload, reloads at once, then continues.
void reloadAfterUnknownOutcome(const Parts& parts, std::function<void(bool reloaded)> next);
// A start (timerAfter) or a delete whose answer was lost, when the read
// back shows the server carried it out.
bool carriedOutAfterAll(const Parts& parts, const std::optional<RepoError>& error, bool timerAfter);
// What the runner found out before a command's own step.
struct CommandFacts {
    // The current timer's time was booked by hand: it books nothing and is
    // only removed.
    bool bookedByHand = false;
    // The timer and the hours were read back first, after an answer was
    // lost.
    bool readBack = false;
};

// What a command runs with under the tenant's claim.
struct CommandRun {
    LiveTimerCommandLock lock;
    bool bookedByHand = false;
};

// A command of the live timer. Everything but run is optional.
template <class T> struct Command {
    // The timer the user answered about; none: whichever is current.
    std::optional<LiveTimerIdentity> timer;
    // Each tells the user what they need to know, if anything, and answers:
    // the timer is no longer that one; another command holds the claim.
    std::function<T(const Parts&)> gone;
    std::function<T(const Parts&)> busy;
    // The answers when the read-back or the hours' load failed (each has
    // said so already).
    T reloadFailed{};
    T hoursFailed{};
    // Checks of the state before the claim is taken; an answer ends the
    // command there.
    std::function<std::optional<T>(LiveTimerActions&, const CommandFacts&)> check;
    // It books from the timer, so the week's sum is checked against the
    // hours: they are loaded first. A timer booked by hand books nothing.
    std::function<bool(LiveTimerActions&)> books;
    std::function<void(LiveTimerActions&, const CommandRun&, QObject*, Callback<T>)> run;
    bool readBack = false;
};

// A command whose every refusal answers failed and shows nothing.
template <class T> Command<T> commandAnswering(T failed) {
    Command<T> command;
    command.gone = [failed](const Parts&) { return failed; };
    command.busy = command.gone;
    command.reloadFailed = failed;
    command.hoursFailed = failed;
    return command;
}

// Runs a command of the tenant's live timer through what every command
// needs before it sends, in this order: when an earlier command ended
// without knowing what the server did, the timer and the hours are read
// back; the timer must still be the one the command was for; whether it
// was booked by hand is looked up once; its checks; the hours when it
// books; the tenant's claim. After every wait (the read-back, the hours)
// it starts again from the top on the state as it is then. For the
// answers bool, LiveTimerClockOutResult and LiveTimerRolloverOutcome
// (live_timer_reload.cpp).
template <class T>
void runCommand(AppScope& scope, int tenantId, const AppClock* clock, const Command<T>& command,
                QObject* context, Callback<T> done);

} // namespace live_timer

} // namespace orv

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

// The reload after an unknown outcome (live_timer_reload.cpp).
QString reloadFailedText(const AppLocalizations& l);
using worktime::outcomeUnknown;
// Marks the tenant for a reload, reloads at once, then continues.
void reloadAfterUnknownOutcome(const Parts& parts, std::function<void(bool reloaded)> next);
// A start (timerAfter) or a delete whose answer was lost, when the read
// back shows the server carried it out.
bool carriedOutAfterAll(const Parts& parts, const std::optional<RepoError>& error, bool timerAfter);
// When an earlier command ended without knowing what the server did, reads
// the timer and the hours again and runs again on the fresh state; false
// when nothing had to be read. For the answers bool,
// LiveTimerClockOutResult and LiveTimerRolloverOutcome.
template <class T>
bool reloadedFirst(AppScope& scope, int tenantId, const AppClock* clock, QObject* context, Callback<T>& done,
                   T failed, std::function<void(LiveTimerActions&, QObject*, Callback<T>)> again);
// When a failed load left the tenant's hours out, loads them (telling the
// user) and runs again once they came; failed goes to done when they did
// not. False when the hours are there. Every step that books from the
// timer checks the week's sum against them.
template <class T>
bool hoursLoadedFirst(AppScope& scope, int tenantId, const AppClock* clock, QObject* context,
                      Callback<T>& done, T failed,
                      std::function<void(LiveTimerActions&, QObject*, Callback<T>)> again);

} // namespace live_timer

} // namespace orv

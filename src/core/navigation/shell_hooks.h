#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QObject>

#include "core/navigation/search_category.h"
#include "core/scope/provider.h"
#include "core/time/app_instant.h"
#include "core/utils/callback.h"
#include "core/utils/result.h"

class QWidget;

namespace orv {

// The live timer of a tenant as the main shell watches it.
struct ShellLiveTimer {
    int id = 0;
    AppInstant startTimeUtc;
    bool isRunning = false;

    friend bool operator==(const ShellLiveTimer&, const ShellLiveTimer&) = default;
};

// What the user chose in the forgotten clock-out dialog.
enum class ForgottenClockOutDecision { discard, clockOut };

struct ForgottenClockOutResult {
    ForgottenClockOutDecision decision = ForgottenClockOutDecision::discard;
    // The chosen end (UTC); set for clockOut.
    std::optional<AppInstant> endUtc;
};

// What the forgotten clock-out dialog opens with: the timer's start, and
// when it asks again after an answer that could not be carried out, why
// (in the user's language) and the end chosen before.
struct ForgottenClockOutAsk {
    AppInstant start;
    QString reason = {};
    std::optional<AppInstant> endUtc = {};
};

// What the main shell calls of the features and modules put together with
// it. They fill these where the scope is made (ResettableProviderScope's
// configure step), reading the providers of that scope; a slot left empty
// does nothing, so the shell works before its neighbours exist.
struct ShellHooks {
    // Makes category the selected one of the tenant's search state that all
    // desktop views share, running the search again when there is a query;
    // done when that is finished.
    std::function<void(int tenantId, std::optional<SearchCategory> category, QObject* context,
                       Callback<Unit> done)>
        setSearchCategory;

    // The working-time module's part of the forgotten clock-out prompt.
    struct LiveTimerSlot {
        // Subscribes to the tenant's live timer: onValue runs at once with
        // the current value and again at every change, until the returned
        // object is destroyed.
        std::function<std::unique_ptr<QObject>(int tenantId,
                                               std::function<void(std::optional<ShellLiveTimer>)> onValue)>
            watch;
        // Starts the tenant's live-timer watcher (it settles a paused timer
        // of an earlier day and rolls a running one over at midnight); a
        // watcher already running is left as it is.
        std::function<void(int tenantId)> startWatcher;
        // Ends that watcher.
        std::function<void(int tenantId)> stopWatcher;
        // Opens the modal forgotten clock-out dialog over parent for a timer
        // started at ask.start; done with the decision, or none when the
        // dialog was closed otherwise.
        std::function<void(QWidget* parent, const ForgottenClockOutAsk& ask, QObject* context,
                           Callback<std::optional<ForgottenClockOutResult>> done)>
            showDialog;
        // Deletes the timer of an earlier day, only while it is still that
        // timer; a failure says why in the user's language.
        std::function<void(int tenantId, const ShellLiveTimer& timer, QObject* context,
                           Callback<Status> done)>
            discardPreviousDayTimer;
        // Books the running timer with that end (UTC); a failure says why.
        std::function<void(int tenantId, AppInstant end, QObject* context, Callback<Status> done)>
            finishForgottenClockOut;
    } liveTimer;
};

extern const Provider<ShellHooks> shellHooksProvider;

} // namespace orv

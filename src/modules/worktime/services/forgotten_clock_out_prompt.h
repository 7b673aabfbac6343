#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QString>

#include "core/navigation/shell_hooks.h"
#include "core/scope/provider.h"
#include "core/time/app_instant.h"
#include "core/utils/callback.h"
#include "core/utils/result.h"

class QWidget;

namespace orv {

// The live timer of a tenant as the prompt watches it.
struct ShellLiveTimer {
    int id = 0;
    AppInstant startTimeUtc;
    bool isRunning = false;
    // Where the pause in progress began (a paused timer).
    std::optional<AppInstant> breakStartUtc = {};

    friend bool operator==(const ShellLiveTimer&, const ShellLiveTimer&) = default;
};

// What the user chose in the forgotten clock-out dialog: discard the timer,
// clock it out at an end, or (its time booked by hand already) remove it.
enum class ForgottenClockOutDecision { discard, clockOut, removeBooked };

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
    // A paused timer ends at the latest where its pause began.
    std::optional<AppInstant> pausedAt = {};
    // Its time is booked (by hand) and only its removal failed: the dialog
    // says so and offers only to remove it.
    bool bookedAlready = false;
};

// What came of booking a clocked time by hand: nothing was booked (the
// entry was closed unsaved), it was booked and its timer removed, or it was
// booked and the timer could not be removed (it is never booked again).
enum class ByHandOutcome { notBooked, booked, bookedTimerLeft };

// Opens the entry that a clock-out could not book as it is (over the
// week's limit) with its times editable, for the user to book by hand.
using BookByHand = std::function<void(QObject* context, Callback<ByHandOutcome> outcome)>;

// What came of a forgotten clock-out: done, or why not; and when the entry
// can be booked by hand instead, the way to do it.
struct ForgottenClockOutOutcome {
    ForgottenClockOutOutcome(Status outcome, BookByHand byHand = {})
        : status(std::move(outcome)), bookByHand(std::move(byHand)) {}

    Status status;
    BookByHand bookByHand;
};

// What the forgotten clock-out prompt uses of the live timer and its
// dialog; the registration fills it from the module's providers, tests
// with stand-ins. A slot left empty does nothing.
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
    std::function<void(int tenantId, const ShellLiveTimer& timer, QObject* context, Callback<Status> done)>
        discardPreviousDayTimer;
    // Removes the timer whose time was booked by hand, only while it is
    // still that timer; books nothing.
    std::function<void(int tenantId, const ShellLiveTimer& timer, QObject* context, Callback<Status> done)>
        removeBookedTimer;
    // Whether the timer's time was booked by hand already (also before a
    // restart).
    std::function<bool(int tenantId, const ShellLiveTimer& timer)> isBookedByHand;
    // Books the timer with that end (UTC); a failure says why, and offers
    // booking by hand where that is the way out.
    std::function<void(int tenantId, AppInstant end, QObject* context,
                       Callback<ForgottenClockOutOutcome> done)>
        finishForgottenClockOut;
};

// Asks for the forgotten clock-out prompt of a tenant from outside the
// shell: the live controls for a timer of an earlier day, and the day
// handling when a midnight could not close the day or a pause began after
// its timer's day. The shell's prompt
// listens; nothing happens while no prompt follows that tenant.
class ForgottenClockOutRequests : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    void request(int tenantId) { emit requested(tenantId); }

signals:
    void requested(int tenantId);
};

extern const Provider<ForgottenClockOutRequests> forgottenClockOutRequestsProvider;

// The decisions of the forgotten clock-out prompt, without widgets: which
// live timer raises it (one running since an earlier day, or paused only
// after its start day, which nothing books on its own), that it is raised at most once per timer and start
// until that timer is answered, never twice at a time, and what the user's
// answer sets off. An answer that cannot be carried out asks again with the
// reason; a timer counts as answered once it is booked or discarded. The
// dialog itself is opened through openDialog.
class ForgottenClockOutPrompt : public QObject {
    Q_OBJECT

public:
    // Opens the dialog; done with the user's decision, or none when the
    // dialog was closed otherwise.
    using OpenDialog = std::function<void(const ForgottenClockOutAsk& ask, QObject* context,
                                          Callback<std::optional<ForgottenClockOutResult>> done)>;

    // requests: asked for from outside as well (may be null).
    ForgottenClockOutPrompt(LiveTimerSlot liveTimer, OpenDialog openDialog,
                            ForgottenClockOutRequests* requests = nullptr, QObject* parent = nullptr);

    // Follows the live timer of a tenant (the one followed before is let go).
    void watch(int tenantId);
    // Follows no timer and forgets the last one prompted for.
    void stop();
    // Forgets the last timer prompted for (the tenant changed).
    void forget() { m_lastKey.reset(); }
    // Raises the prompt for the followed tenant's timer of an earlier day,
    // running or paused, also one answered before; nothing when another
    // tenant is followed, there is no such timer or the prompt is open.
    void ask(int tenantId);

    bool isOpen() const { return m_open; }

private:
    void onTimer(int tenantId, const std::optional<ShellLiveTimer>& timer);
    // Asks for the followed timer's end when only the user can close it and
    // it was not asked for yet; not while the prompt is open.
    void askIfDue(int tenantId);
    void raise(int tenantId, const ShellLiveTimer& timer, const ForgottenClockOutAsk& ask);
    void answered(int tenantId, const ShellLiveTimer& timer, const std::optional<AppInstant>& end,
                  const ForgottenClockOutOutcome& outcome);
    void askAgain(int tenantId, const ShellLiveTimer& timer, const std::optional<AppInstant>& end,
                  const QString& reason);
    static QString keyOf(const ShellLiveTimer& timer);
    ForgottenClockOutAsk askFor(int tenantId, const ShellLiveTimer& timer) const;

    LiveTimerSlot m_liveTimer;
    OpenDialog m_openDialog;
    std::unique_ptr<QObject> m_watch;
    std::optional<int> m_tenant;
    std::optional<ShellLiveTimer> m_current;
    bool m_open = false;
    std::optional<QString> m_lastKey;
};

// The prompt as the main shell holds it: follows the live timer of the
// active tenant while the tenant has working time, keeps the tenant's
// watcher running while it is active, and opens its dialog over the shell.
class ForgottenClockOutShellPrompt : public ShellPrompt {
public:
    ForgottenClockOutShellPrompt(LiveTimerSlot liveTimer, QWidget* shell,
                                 ForgottenClockOutRequests* requests);

    void follow(int tenantId) override;
    void stop() override { m_prompt.stop(); }
    void left(int tenantId) override;
    bool isOpen() const override { return m_prompt.isOpen(); }

private:
    static ForgottenClockOutPrompt::OpenDialog dialogOver(const LiveTimerSlot& liveTimer, QWidget* shell);

    LiveTimerSlot m_liveTimer;
    ForgottenClockOutPrompt m_prompt;
};

} // namespace orv

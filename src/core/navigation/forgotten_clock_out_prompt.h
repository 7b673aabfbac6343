#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QString>

#include "core/navigation/shell_hooks.h"
#include "core/scope/provider.h"

namespace orv {

// Asks for the forgotten clock-out prompt of a tenant from outside the
// shell: the live controls for a timer of an earlier day, and the day
// handling when a midnight could not close the day. The shell's prompt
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
// live timer raises it, that it is raised at most once per timer and start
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
    ForgottenClockOutPrompt(ShellHooks::LiveTimerSlot liveTimer, OpenDialog openDialog,
                            ForgottenClockOutRequests* requests = nullptr, QObject* parent = nullptr);

    // Follows the live timer of a tenant (the one followed before is let go).
    void watch(int tenantId);
    // Follows no timer and forgets the last one prompted for.
    void stop();
    // Forgets the last timer prompted for (the tenant changed).
    void forget() { m_lastKey.reset(); }
    // Raises the prompt for the followed tenant's running timer, also one
    // answered before; nothing when another tenant is followed, no timer
    // runs or the prompt is open.
    void ask(int tenantId);

    bool isOpen() const { return m_open; }

private:
    void onTimer(int tenantId, const std::optional<ShellLiveTimer>& timer);
    void raise(int tenantId, const ShellLiveTimer& timer, const ForgottenClockOutAsk& ask);
    void answered(int tenantId, const ShellLiveTimer& timer, const std::optional<AppInstant>& end,
                  const Status& outcome);
    static QString keyOf(const ShellLiveTimer& timer);

    ShellHooks::LiveTimerSlot m_liveTimer;
    OpenDialog m_openDialog;
    std::unique_ptr<QObject> m_watch;
    std::optional<int> m_tenant;
    std::optional<ShellLiveTimer> m_current;
    bool m_open = false;
    std::optional<QString> m_lastKey;
};

} // namespace orv

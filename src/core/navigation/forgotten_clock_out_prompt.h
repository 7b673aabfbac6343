#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QString>

#include "core/navigation/shell_hooks.h"

namespace orv {

// The decisions of the forgotten clock-out prompt, without widgets: which
// live timer raises it, that it is raised at most once per timer and start
// while remembered, never twice at a time, and what the user's answer sets
// off. The dialog itself is opened through openDialog.
class ForgottenClockOutPrompt : public QObject {
    Q_OBJECT

public:
    // Opens the dialog for a timer started at start; done with the user's
    // decision, or none when the dialog was closed otherwise.
    using OpenDialog = std::function<void(AppInstant start, QObject* context,
                                          Callback<std::optional<ForgottenClockOutResult>> done)>;

    ForgottenClockOutPrompt(ShellHooks::LiveTimerSlot liveTimer, OpenDialog openDialog,
                            QObject* parent = nullptr);

    // Follows the live timer of a tenant (the one followed before is let go).
    void watch(int tenantId);
    // Follows no timer and forgets the last one prompted for.
    void stop();
    // Forgets the last timer prompted for (the tenant changed).
    void forget() { m_lastKey.reset(); }

    bool isOpen() const { return m_open; }

private:
    void onTimer(int tenantId, const std::optional<ShellLiveTimer>& timer);
    void raise(int tenantId, AppInstant start);
    void closed();

    ShellHooks::LiveTimerSlot m_liveTimer;
    OpenDialog m_openDialog;
    std::unique_ptr<QObject> m_watch;
    bool m_open = false;
    std::optional<QString> m_lastKey;
};

} // namespace orv

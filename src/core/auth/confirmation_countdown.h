#pragma once

#include <chrono>
#include <optional>

#include <QObject>
#include <QTimer>

#include "core/auth/confirmation_code_cooldown.h"
#include "core/time/app_clock.h"

namespace orv {

// The code window as the confirmation page shows it: the current instant
// is read from the clock every second while the page is shown, and the
// page learns when the window closes.
class ConfirmationCountdown : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultInterval{1000};

    // clock null: the process-wide one. The interval only matters to tests.
    explicit ConfirmationCountdown(const AppClock* clock = nullptr,
                                   std::chrono::milliseconds interval = defaultInterval,
                                   QObject* parent = nullptr);

    // Shows the window that ends at codeExpiresAt and starts ticking; a new
    // code calls it again with its own expiry.
    void start(AppInstant codeExpiresAt);
    void stop();
    bool isRunning() const { return m_timer.isActive(); }

    // Reads the clock now, as the timer does; a submit calls it first so a
    // code typed after the window closed is never sent.
    void refresh();

    AppInstant now() const { return m_now; }
    // False before start().
    bool isOpen() const;
    // "01:00" ... "00:00"; "00:00" before start().
    QString formattedRemaining() const;

signals:
    void changed();
    // The window turned from open to over (the page then clears the code).
    void windowClosed();

private:
    const AppClock* m_clock;
    QTimer m_timer;
    std::optional<ConfirmationCodeCooldown> m_window;
    AppInstant m_now;
    bool m_wasOpen = false;
};

} // namespace orv

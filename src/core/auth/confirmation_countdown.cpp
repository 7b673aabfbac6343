/*
 * Runs the countdown of a code window. A start or a timer tick leads to refresh, which reads the
 * clock once into m_now; isOpen and formattedRemaining answer from that instant until the next
 * refresh.
 */
#include "core/auth/confirmation_countdown.h"

namespace orv {

ConfirmationCountdown::ConfirmationCountdown(const AppClock* clock, std::chrono::milliseconds interval,
                                             QObject* parent)
    : QObject(parent), m_clock(clock) {
    m_timer.setInterval(interval);
    connect(&m_timer, &QTimer::timeout, this, &ConfirmationCountdown::refresh);
}

void ConfirmationCountdown::start(AppInstant codeExpiresAt) {
    m_window = ConfirmationCodeCooldown::endingAt(codeExpiresAt);
    // Without this reset, restarting with an expiry already past could report a close for a window
    // that never opened.
    m_wasOpen = false;
    m_timer.start();
    refresh();
}

void ConfirmationCountdown::stop() {
    m_timer.stop();
}

void ConfirmationCountdown::refresh() {
    m_now = AppClock::orCurrent(m_clock).now();
    const bool open = isOpen();
    const bool closed = m_wasOpen && !open;
    // Stored before the signals, so a slot that calls refresh again does not report the same close
    // twice.
    m_wasOpen = open;
    emit changed();
    if (closed)
        emit windowClosed();
}

bool ConfirmationCountdown::isOpen() const {
    return m_window && !m_window->isExpired(m_now);
}

QString ConfirmationCountdown::formattedRemaining() const {
    return m_window ? m_window->formattedRemaining(m_now) : QStringLiteral("00:00");
}

} // namespace orv

/*
 * Computes what is left of the code window at the instant the caller passes, and its mm:ss text.
 */
#include "core/auth/confirmation_code_cooldown.h"

namespace orv {

AppDuration ConfirmationCodeCooldown::remaining(AppInstant now) const {
    const AppDuration left = std::chrono::duration_cast<AppDuration>(window) - (now - startedAt);
    return left < AppDuration::zero() ? AppDuration::zero() : left;
}

QString ConfirmationCodeCooldown::formattedRemaining(AppInstant now) const {
    const qint64 us = remaining(now).count();
    // Rounds up: 59'200'000 us gives 60, 1 us gives 1, and only zero gives 0.
    const qint64 seconds = (us + 999'999) / 1'000'000;
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace orv

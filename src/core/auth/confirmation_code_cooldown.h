#pragma once

#include <chrono>

#include <QString>

#include "core/time/app_instant.h"

namespace orv {

// The window in which a confirmation code is accepted: 60 seconds from
// startedAt. Only a client-side limit; every operation takes "now".
struct ConfirmationCodeCooldown {
    static constexpr std::chrono::seconds window{60};

    AppInstant startedAt;

    // The window that ends at a state's codeExpiresAt.
    static ConfirmationCodeCooldown endingAt(AppInstant codeExpiresAt) {
        return {codeExpiresAt - std::chrono::duration_cast<AppDuration>(window)};
    }

    // What is left of the window, never below zero.
    AppDuration remaining(AppInstant now) const;
    bool isExpired(AppInstant now) const { return remaining(now) == AppDuration::zero(); }
    // Whole seconds rounded up, as mm:ss: 59.2 s left is 01:00, 9 s 00:09.
    QString formattedRemaining(AppInstant now) const;
};

} // namespace orv

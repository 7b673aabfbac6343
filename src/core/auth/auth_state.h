#pragma once

#include <optional>
#include <variant>

#include <QString>

#include "core/time/app_instant.h"

namespace orv {

// A token check or a request to the sign-in server is running.
struct AuthLoading {
    bool operator==(const AuthLoading&) const = default;
};

// No usable tokens: the sign-in page is due.
struct AuthUnauthenticated {
    bool operator==(const AuthUnauthenticated&) const = default;
};

// Sign-in failed; the message is shown on the sign-in page.
struct AuthFailure {
    QString message;
    bool operator==(const AuthFailure&) const = default;
};

// The password was accepted; the code the server sent is awaited.
struct AuthAwaitingConfirmation {
    qint64 userId = 0;
    QString username;
    std::optional<QString> errorMessage;
    // The end of the 60-second code window (UTC instant).
    std::optional<AppInstant> codeExpiresAt;
    bool operator==(const AuthAwaitingConfirmation&) const = default;
};

// Tokens are stored; the user is signed in.
struct AuthAuthenticated {
    QString accessToken;
    bool operator==(const AuthAuthenticated&) const = default;
};

// Where the user stands with signing in: exactly one of these.
using AuthState =
    std::variant<AuthLoading, AuthUnauthenticated, AuthFailure, AuthAwaitingConfirmation, AuthAuthenticated>;

} // namespace orv

#pragma once

#include <optional>

#include <QObject>
#include <QString>

#include "core/utils/callback.h"
#include "core/utils/result.h"

namespace orv {

// What the gateway needs of the sign-in side: bearer tokens and a refresh.
// The sign-in repository implements it; tests may use a small fake.
class TokenSource {
public:
    virtual ~TokenSource() = default;

    // A token valid for at least 30 more seconds, refreshed when needed.
    // Fails with "Token expired and refresh failed" or "No valid access
    // token available".
    virtual void getValidAccessToken(QObject* context, Callback<Result<QString>> done) = 0;

    // True when a new token pair was stored.
    virtual void tryRefresh(QObject* context, Callback<bool> done) = 0;

    // The server refused this access token (status 16): it is not handed
    // out again, and a new pair is asked for as tryRefresh() does.
    virtual void renewRefused(const QString& accessToken, QObject* context, Callback<bool> done) {
        Q_UNUSED(accessToken);
        tryRefresh(context, std::move(done));
    }

    // The stored access token as it is.
    virtual std::optional<QString> getAccessToken() = 0;

    // The stored access token unless the server refused it: what a repeat
    // after renewRefused() may send.
    virtual std::optional<QString> getUnrefusedAccessToken() { return getAccessToken(); }
};

} // namespace orv

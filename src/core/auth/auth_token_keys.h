#pragma once

#include <QString>

#include "core/config/app_environment.h"

namespace orv {

// Keys of the session store. The token keys depend on the track, so a
// development build never picks up the tokens of a production one.
struct AuthTokenKeys {
    QString accessToken;
    QString refreshToken;

    // The installation id is the same on every track; signing out keeps it.
    static QString installationId() { return QStringLiteral("installation_id"); }

    static AuthTokenKeys forTrack(AppEnvironment track);
};

} // namespace orv

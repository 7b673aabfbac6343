/*
 * Maps a build track to the store keys of its tokens: dev and staging share one pair, local has
 * its own, beta and stable share the unsuffixed one.
 */
#include "core/auth/auth_token_keys.h"

namespace orv {

AuthTokenKeys AuthTokenKeys::forTrack(AppEnvironment track) {
    switch (track) {
    case AppEnvironment::dev:
    case AppEnvironment::staging:
        return {QStringLiteral("access_token_dev"), QStringLiteral("refresh_token_dev")};
    case AppEnvironment::local:
        return {QStringLiteral("access_token_local"), QStringLiteral("refresh_token_local")};
    case AppEnvironment::beta:
    case AppEnvironment::stable:
        break;
    }
    return {QStringLiteral("access_token"), QStringLiteral("refresh_token")};
}

} // namespace orv

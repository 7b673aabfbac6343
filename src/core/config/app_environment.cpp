/*
 * Maps the build's track text to an enum value and back to a name. Callers that need the track go
 * through parseTrack(), so spelling variants end there and name() gives out one fixed form.
 */
#include "core/config/app_environment.h"

#include "core/config/build_info.h"

namespace orv {

AppEnvironment AppEnv::parseTrack(const QString& text) {
    // " Beta " becomes "beta" before the comparisons.
    const QString word = text.trimmed().toLower();
    if (word == u"dev")
        return AppEnvironment::dev;
    if (word == u"local")
        return AppEnvironment::local;
    if (word == u"staging")
        return AppEnvironment::staging;
    if (word == u"beta")
        return AppEnvironment::beta;
    // A misspelt word such as "stagin" also lands here, and AppConfig::forTrack() then picks the
    // production hosts.
    return AppEnvironment::stable;
}

AppEnvironment AppEnv::track() {
    return parseTrack(BuildInfo::current().trackText);
}

bool AppEnv::isTestServer() {
    return isTestServer(track());
}

bool AppEnv::isTestServer(AppEnvironment track) {
    return track == AppEnvironment::dev || track == AppEnvironment::local || track == AppEnvironment::staging;
}

QString AppEnv::trackHeader() {
    // Goes through the enum rather than sending the raw text, so " Beta " is sent as "beta".
    return name(track());
}

QString AppEnv::name(AppEnvironment track) {
    switch (track) {
    case AppEnvironment::dev:
        return QStringLiteral("dev");
    case AppEnvironment::local:
        return QStringLiteral("local");
    case AppEnvironment::staging:
        return QStringLiteral("staging");
    case AppEnvironment::beta:
        return QStringLiteral("beta");
    case AppEnvironment::stable:
        // Leaves for the return below, which also covers a value outside the enum.
        break;
    }
    return QStringLiteral("stable");
}

} // namespace orv

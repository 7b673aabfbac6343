/*
 * Composes the version texts from a BuildInfo. The two display labels share versionOrPlaceholder()
 * and normalise the track through AppEnv, while getAppVersionString() joins the raw parts.
 */
#include "core/config/app_info.h"

#include <memory>

#include "core/config/app_environment.h"

namespace orv {

namespace {

// Each part is replaced on its own: an empty version with build 57 gives "x.x.x+57", and both
// empty give "x.x.x+x".
QString versionOrPlaceholder(const BuildInfo& build) {
    const QString version = build.version.isEmpty() ? QStringLiteral("x.x.x") : build.version;
    const QString number = build.buildNumber.isEmpty() ? QStringLiteral("x") : build.buildNumber;
    return version + QLatin1Char('+') + number;
}

} // namespace

const Provider<QString> appVersionLabelProvider{
    QStringLiteral("appVersionLabelProvider"),
    [](AppScope&) { return std::make_unique<QString>(AppInfo::getTrackAndVersionAndBuild()); }};

QString AppInfo::getAppVersionString(const BuildInfo& build) {
    // No placeholders here: an empty version with build 57 gives "+57".
    return build.version + QLatin1Char('+') + build.buildNumber;
}

QString AppInfo::getTrackAndVersionAndBuild(const BuildInfo& build) {
    // Parsing first means that " Beta " shows as "BETA" and an unknown word as "STABLE".
    return AppEnv::name(AppEnv::parseTrack(build.trackText)).toUpper() + QLatin1Char(' ') +
           versionOrPlaceholder(build);
}

QString AppInfo::getFullVersionLabel(const BuildInfo& build) {
    return versionOrPlaceholder(build) + QStringLiteral(" \u2022 ") +
           AppEnv::name(AppEnv::parseTrack(build.trackText)) + QStringLiteral(" \u2022 RID ") +
           QLatin1String(releaseId);
}

} // namespace orv

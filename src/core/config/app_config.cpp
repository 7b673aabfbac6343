/*
 * Turns the build settings and the track into one configuration record and holds it for the whole
 * program. init() fills the slot through forTrack() or from a given record, and instance() hands
 * out a reference to it, so init() has to run before the first read.
 */
#include "core/config/app_config.h"

#include <optional>

#include "core/config/build_info.h"
#include "core/config/build_settings.h"

namespace orv {

namespace {

// A function-local static is made on first use, so the slot exists whichever source file asks
// first; it stays empty until init().
std::optional<AppConfig>& slot() {
    static std::optional<AppConfig> config;
    return config;
}

QString setting(const char* value) {
    return QString::fromUtf8(value);
}

} // namespace

AppConfig AppConfig::forTrack(AppEnvironment track, const QString& appVersion) {
    AppConfig c;
    c.appVersion = appVersion;
    c.sessionStoreKey = setting(build::sessionStoreKey);
    c.tokenVerificationKey = setting(build::tokenVerificationKey);
    c.reviewAccountUserName = setting(build::reviewAccountUserName);
    c.clientTypeName = setting(build::clientTypeName);

    const QString https = QStringLiteral("https://");
    // The fields set above are the same on all tracks; each branch adds servers and a name. What a
    // branch leaves alone keeps its default, such as port 443 and TLS everywhere but on dev.
    switch (track) {
    case AppEnvironment::dev: {
        // The only track on the developer's machine: REST over plain HTTP
        // and the gateway without TLS; sign-in still over HTTPS.
        const QString loopback = setting(build::loopbackHost);
        c.authApiUrl = https + setting(build::devSignInHost);
        c.restApiUrl = QStringLiteral("http://") + loopback + QStringLiteral(":5002");
        c.grpcHost = loopback;
        c.grpcPort = 5003;
        c.appName = QStringLiteral("Orvanta DEV");
        c.plainText = true;
        c.extraCaFile = setting(build::devExtraCaFile);
        return c;
    }
    // Both use the development hosts and differ only in the display name.
    case AppEnvironment::local:
    case AppEnvironment::staging:
        c.authApiUrl = https + setting(build::devSignInHost);
        c.restApiUrl = https + setting(build::devRestHost);
        c.grpcHost = setting(build::devGrpcHost);
        c.appName = track == AppEnvironment::local ? QStringLiteral("Orvanta LOCAL")
                                                   : QStringLiteral("Orvanta STAGING");
        return c;
    case AppEnvironment::beta:
    case AppEnvironment::stable:
        // Leaves the switch for the production hosts below, which beta and stable share.
        break;
    }
    c.authApiUrl = https + setting(build::prodSignInHost);
    c.restApiUrl = https + setting(build::prodRestHost);
    c.grpcHost = setting(build::prodGrpcHost);
    c.appName = track == AppEnvironment::beta ? QStringLiteral("Orvanta BETA") : QStringLiteral("Orvanta");
    return c;
}

void AppConfig::init() {
    init(forTrack(AppEnv::track(), BuildInfo::current().version));
}

void AppConfig::init(const AppConfig& config) {
    std::optional<AppConfig>& s = slot();
    // Assign in place: references taken earlier stay valid.
    if (s)
        *s = config;
    else
        s.emplace(config);
}

bool AppConfig::isInitialized() {
    return slot().has_value();
}

const AppConfig& AppConfig::instance() {
    const std::optional<AppConfig>& s = slot();
    // An early read throws instead of returning a record with empty host names.
    if (!s)
        throw AppConfigError("AppConfig is not initialised");
    return *s;
}

} // namespace orv

#pragma once

#include <stdexcept>

#include <QString>

#include "core/config/app_environment.h"

namespace orv {

// Reading AppConfig::instance() before AppConfig::init(): a programming
// error (main() initialises before any screen exists).
class AppConfigError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// The fixed configuration of this run, built once at start-up from the
// build's track. Host names and keys are build settings (CMake cache
// variables), never program text.
struct AppConfig {
    // Base URL of the sign-in server, scheme and host, no trailing slash.
    QString authApiUrl;
    // Base URL of the REST server that moves document bytes by ticket.
    QString restApiUrl;
    // Gateway server host and port.
    QString grpcHost;
    int grpcPort = 443;
    // Display name of the track, sent with every sign-in request.
    QString appName;
    // The program's version, without the build number.
    QString appVersion;
    // True when the gateway is reached without TLS (dev track only).
    bool plainText = false;

    // Build settings, each read by one part only.
    // Base64 of the 32-byte AES key of the encrypted session store.
    QString sessionStoreKey;
    // The 64-character key access tokens are verified with (its UTF-8 bytes).
    QString tokenVerificationKey;
    // The store-review account's user name; empty: never offered.
    QString reviewAccountUserName;
    // Device type word sent as "deviceinfoType" at sign-in.
    QString clientTypeName;
    // PEM file of an extra CA that the sign-in and REST clients trust; set
    // on the dev track only (the devserver's own CA), empty otherwise.
    QString extraCaFile;

    // The record of a track, from the build's host names and settings.
    static AppConfig forTrack(AppEnvironment track, const QString& appVersion);

    // Builds the record of this build's track (AppEnv::track()) with the
    // build's version and makes it the instance.
    static void init();
    // Makes the given record the instance (tests and tools that point the
    // program at their own servers). Call before anything reads it.
    static void init(const AppConfig& config);
    static bool isInitialized();
    // The record; throws AppConfigError before init().
    static const AppConfig& instance();
};

} // namespace orv

#pragma once

#include <QString>

namespace orv {

// The environment track: chosen when the program is built, it selects the
// servers and a few behaviours. In this order; the name of each value is
// its lower-case word.
enum class AppEnvironment { dev, local, staging, beta, stable };

// The track of this build and what follows from it.
class AppEnv {
public:
    // Trimmed and lower-cased: "dev", "local", "staging" and "beta" are
    // their tracks; anything else, the empty text included, is stable.
    static AppEnvironment parseTrack(const QString& text);

    // The track of this build (BuildInfo::current()), read on every call.
    static AppEnvironment track();

    // dev, local and staging talk to the development servers.
    static bool isTestServer();
    static bool isTestServer(AppEnvironment track);

    // The track's name: the value of the "x-track" and "X-Track" headers.
    static QString trackHeader();

    // "dev" ... "stable".
    static QString name(AppEnvironment track);
};

} // namespace orv

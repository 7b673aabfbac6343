#pragma once

#include <QString>

namespace orv {

// What the build fixed about this program: the track word and the version
// with its build number (CMake cache variables ORV_TRACK, the project
// version and ORV_BUILD_NUMBER). Tests may put other values in place with
// ScopedBuildInfo; everything that reads the track or the version asks
// BuildInfo::current().
struct BuildInfo {
    QString trackText;   // as the build passed it, untrimmed ("stable", " Beta ")
    QString version;     // "1.4.2"; may be empty
    QString buildNumber; // "57"; may be empty

    static BuildInfo compiled();
    // compiled(), unless a ScopedBuildInfo is in place.
    static BuildInfo current();
};

// Puts other build values in place while it lives (tests). Guards nest.
class ScopedBuildInfo {
public:
    explicit ScopedBuildInfo(BuildInfo info);
    ~ScopedBuildInfo();

    ScopedBuildInfo(const ScopedBuildInfo&) = delete;
    ScopedBuildInfo& operator=(const ScopedBuildInfo&) = delete;

private:
    BuildInfo m_info;
    const BuildInfo* m_previous;
};

} // namespace orv

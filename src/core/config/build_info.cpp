#include "core/config/build_info.h"

#include <atomic>

#include "core/config/build_settings.h"

namespace orv {

namespace {
// Read from any thread: the track header goes out with calls made on the
// network threads.
std::atomic<const BuildInfo*> g_override{nullptr};
} // namespace

BuildInfo BuildInfo::compiled() {
    return BuildInfo{QString::fromUtf8(build::track), QString::fromUtf8(build::appVersion),
                     QString::fromUtf8(build::buildNumber)};
}

BuildInfo BuildInfo::current() {
    if (const BuildInfo* info = g_override.load())
        return *info;
    return compiled();
}

ScopedBuildInfo::ScopedBuildInfo(BuildInfo info)
    : m_info(std::move(info)), m_previous(g_override.exchange(&m_info)) {}

ScopedBuildInfo::~ScopedBuildInfo() {
    g_override.store(m_previous);
}

} // namespace orv

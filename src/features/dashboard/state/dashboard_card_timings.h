#pragma once

#include <chrono>

#include "core/scope/provider.h"

namespace orv {

// How often the movements and birthdays cards look whether the date has
// moved on; tests shorten it.
struct DashboardCardTimings {
    std::chrono::milliseconds dayWatchInterval{std::chrono::seconds(300)};
};

extern const Provider<DashboardCardTimings> dashboardCardTimingsProvider;

} // namespace orv

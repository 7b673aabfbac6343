/*
 * Defines the provider whose factory makes the timings with their default interval of 300 seconds.
 */
#include "features/dashboard/state/dashboard_card_timings.h"

#include <memory>

namespace orv {

const Provider<DashboardCardTimings> dashboardCardTimingsProvider{
    QStringLiteral("dashboardCardTimingsProvider"),
    [](AppScope&) { return std::make_unique<DashboardCardTimings>(); }};

} // namespace orv

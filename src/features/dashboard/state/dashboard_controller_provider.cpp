/*
 * Defines the per-tenant family; its factory ignores scope and tenant id, so new controllers start
 * out alike.
 */
#include "features/dashboard/state/dashboard_controller_provider.h"

#include <memory>

namespace orv {

const Family<SuperDashboardController, int> dashboardControllerProvider{
    QStringLiteral("dashboardControllerProvider"),
    [](AppScope&, const int&) { return std::make_unique<SuperDashboardController>(); }};

} // namespace orv

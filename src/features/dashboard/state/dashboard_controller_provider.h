#pragma once

#include "core/scope/provider.h"
#include "shared/controls/dashboard/super_dashboard_controller.h"

namespace orv {

// One board controller per tenant, kept for the life of the scope, so a
// tenant's board keeps its cards while the user works elsewhere.
extern const Family<SuperDashboardController, int> dashboardControllerProvider;

} // namespace orv

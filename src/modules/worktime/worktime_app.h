#pragma once

#include <QObject>

#include "core/scope/app_scope.h"
#include "core/utils/callback.h"
#include "core/utils/result.h"

namespace orv {

// The module's start-up for one tenant.
class WorktimeApp {
public:
    // Loads the projects with their levels, the required hours, the hour
    // entries and the configuration one after the other (a failed list is
    // shown and left empty; the start-up goes on), then the live timer, and
    // starts the tenant's day handling. Fails only when the live timer
    // cannot be loaded.
    static void bootstrap(AppScope& scope, int tenantId, QObject* context, Callback<Status> done);
};

} // namespace orv

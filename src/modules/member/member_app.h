#pragma once

#include <QObject>

#include "core/utils/callback.h"
#include "core/utils/result.h"

namespace orv {

class AppScope;

// The members module's start-up in a tenant.
class MemberApp {
public:
    // Starts the tenant's drawer load (reading its state holder creates it)
    // and completes once that first load has finished; fails only when the
    // load ends in the error state.
    static void bootstrap(AppScope& scope, int tenantId, QObject* context, Callback<Status> done);
};

} // namespace orv

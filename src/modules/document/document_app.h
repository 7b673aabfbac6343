#pragma once

#include <QObject>

#include "core/utils/callback.h"
#include "core/utils/result.h"

namespace orv {

class AppScope;

// The documents module's start-up in a tenant that became active.
class DocumentApp {
public:
    // Makes the tenant's drawer tree, which loads the folder list and keeps
    // it for as long as the tree lives; done without waiting for the load.
    static void bootstrap(AppScope& scope, int tenantId, QObject* context, Callback<Status> done);
};

} // namespace orv

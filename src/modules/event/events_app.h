#pragma once

#include <QObject>

#include "core/utils/callback.h"
#include "core/utils/result.h"

namespace orv {

class AppScope;

// The events module's start-up in a tenant.
class EventsApp {
public:
    // Queries those of the tenant's addresses, rooms, room overlays and
    // appointments that are still empty, one after the other. A failed
    // list is shown on the error bus and left as it is; the others still
    // load, except that failed appointments end the start-up there (as a
    // failure, so the next showing of the tab tries again). Then it awaits
    // the tenant's drawer and calendar filter and selects the tenant node;
    // when a list brought no answer of the server (FailureCause), the
    // start-up still ends as that list's failure, so that it runs again
    // once the cause is gone.
    static void bootstrap(AppScope& scope, int tenantId, QObject* context, Callback<Status> done);
};

} // namespace orv

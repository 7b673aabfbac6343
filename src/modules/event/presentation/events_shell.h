#pragma once

namespace orv {

class AppScope;

// The events tab shown for a tenant in which it is allowed: the drawer is
// made once the start-up has its lists. One that failed loads again with
// the program's failed loads (FailedLoadRetry, "Erneut versuchen"), not
// here.
void reactivateEventsTab(AppScope& scope, int tenantId);

// The module's route ("/events", name "events") with its page, the
// re-activation of its tab, and the tab's drawer, drawer command bar and
// main command bar.
void registerEventsShell(AppScope& scope);

} // namespace orv

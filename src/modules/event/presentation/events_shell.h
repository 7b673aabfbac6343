#pragma once

namespace orv {

class AppScope;

// The events tab shown again for a tenant in which it is allowed: a drawer
// that failed loads again, a loaded one reloads only after an error, one
// that is loading is left alone.
void reactivateEventsTab(AppScope& scope, int tenantId);

// The module's route ("/events", name "events") with its page, the
// re-activation of its tab, and the tab's drawer, drawer command bar and
// main command bar.
void registerEventsShell(AppScope& scope);

} // namespace orv

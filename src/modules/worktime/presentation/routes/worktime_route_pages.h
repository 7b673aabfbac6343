#pragma once

namespace orv {

class AppScope;

// Adds the section pages, shown in the module's own desktop frame, and the
// full pages a phone pushes over them: an hour entry and the live capture.
void worktimeRoutes(AppScope& scope);

} // namespace orv

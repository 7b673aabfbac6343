#pragma once

#include "modules/worktime/services/forgotten_clock_out_prompt.h"

class QWidget;

namespace orv {

class AppScope;

// Plugs the working-time module into the program: its shell views, start-up,
// push handler, forgotten clock-out prompt, routes and pages. Called from
// the scope's configure step.
void registerWorktimeModule(AppScope& scope);

// The live timer and dialog of the scope's working time as the forgotten
// clock-out prompt uses them; an entry to be booked by hand opens over
// shell (none: it is not offered).
LiveTimerSlot worktimeLiveTimerSlot(AppScope& scope, QWidget* shell = nullptr);

} // namespace orv

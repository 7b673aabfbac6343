#pragma once

#include "modules/worktime/services/forgotten_clock_out_prompt.h"

namespace orv {

class AppScope;

// Plugs the working-time module into the program: its shell views, start-up,
// push handler, forgotten clock-out prompt, routes and pages. Called from
// the scope's configure step.
void registerWorktimeModule(AppScope& scope);

// The live timer and dialog of the scope's working time as the forgotten
// clock-out prompt uses them.
LiveTimerSlot worktimeLiveTimerSlot(AppScope& scope);

} // namespace orv

#pragma once

#include <optional>

namespace orv {

// Whether see-through parts of a top-level window show what lies beneath
// (per-pixel translucency). Only X11 without a compositing manager cannot
// do it: there those parts draw black. Wayland, Windows and macOS always
// composite, and an offscreen window renders into an image.
bool topLevelTranslucencyWorks();

// Tests pose as a system without (false) or with (true) compositing; none
// asks the system again.
void overrideTopLevelTranslucency(std::optional<bool> works);

} // namespace orv

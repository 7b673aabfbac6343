#pragma once

#include <optional>

class QColor;
class QWidget;

namespace orv {

// Whether see-through parts of a top-level window show what lies beneath
// (per-pixel translucency). Only X11 without a compositing manager cannot
// do it: there those parts draw black. Wayland, Windows and macOS always
// composite, and an offscreen window renders into an image.
bool topLevelTranslucencyWorks();

// Tests pose as a system without (false) or with (true) compositing; none
// asks the system again.
void overrideTopLevelTranslucency(std::optional<bool> works);

// A floating panel window (menu, popup) draws a rounded panel with a shadow
// in a see-through margin where translucency works. Where it does not, the
// window gets no translucent background, no room for a shadow, and the
// panel fills it: square, outlined so that it stands off what lies beneath,
// its content kept kSquarePanelOutline clear of the edge.
inline constexpr int kSquarePanelOutline = 1;

// Sets the window's translucent background where that works; returns
// whether it does.
bool useTranslucentBackground(QWidget* window);

// The square panel over the whole window, from its paintEvent.
void paintSquarePanel(QWidget* window, const QColor& fill, const QColor& outline);

} // namespace orv

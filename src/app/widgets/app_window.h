#pragma once

#include <chrono>

class QWidget;

namespace orv {

// The options of the main window at start: title "Orvanta Plus", 1280 x 820
// centred on the screen under the pointer (the primary one if none), at
// least 1050 x 600, no system title bar (the program draws its own), a
// transparent background, shown in the task bar, never on top, and back in
// the normal state when it was left maximised, minimised or full screen.
void applyAppWindowOptions(QWidget& window);

// Shows the window and, a moment later, gives it the keyboard focus. Returns
// at once: the focus step runs from the event loop while the first screen is
// built.
void showAndFocusAppWindow(QWidget& window,
                           std::chrono::milliseconds focusDelay = std::chrono::milliseconds(80));

} // namespace orv

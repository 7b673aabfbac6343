#pragma once

#include <optional>

#include <QRect>
#include <QSize>

#include "core/navigation/shell_controller.h"
#include "core/theme/color_scheme.h"

namespace orv {

// The arithmetic of a module workspace: drawer | result | main over the
// debug console, separated by splitter bars. Kept apart from the widgets so
// that every rule is checked without a window.
namespace FeatureShellMetrics {

inline constexpr int kSplitterThickness = 10;
inline constexpr int kCommandBarHeight = 58;
// Gap around the result and main panes and beside the console.
inline constexpr int kPanePadding = 8;
inline constexpr int kPaneRadius = 12;
inline constexpr int kConsoleRadius = 8;

inline constexpr double kMinResultWidth = 320;
inline constexpr double kMaxResultWidth = 600;
// What a result pane leaves of the row: 300 for the main pane, 10 for its
// splitter and 5 spare.
inline constexpr double kMainPaneReserve = 315;

inline constexpr double kMinConsoleHeight = 80;
// What the console leaves of the module area's height.
inline constexpr double kConsoleReserve = 430;

// How far past its minimum width the drawer is dragged before it collapses.
inline constexpr double kCollapseOvershoot = 60;

// The greatest width of the result pane in a row of the given width:
// 320 up to a row of 635, 600 from a row of 915 on, in between the row
// less 315.
double greatestResultWidth(double rowWidth);

// A stored result width as shown: within 320 and the greatest width.
double shownResultWidth(double storedWidth, double greatestWidth);

// The greatest console height in a module area of the given height; never
// below 80.
double greatestConsoleHeight(double moduleAreaHeight);

// The console height after the console splitter moved by delta (positive
// downwards: dragging up enlarges the console).
double consoleHeightAfterDrag(double storedHeight, double delta, double greatestHeight);

} // namespace FeatureShellMetrics

// Sizes one workspace keeps for itself while it is shown; a workspace built
// anew starts again from these.
struct FeatureShellPaneSizes {
    double resultWidth = FeatureShellMetrics::kMinResultWidth;
    double consoleHeight = 200;
    // How far the running drag is below the drawer's minimum width (0 or
    // negative).
    double drawerOvershoot = 0;

    friend bool operator==(const FeatureShellPaneSizes&, const FeatureShellPaneSizes&) = default;
};

// What one size report of the drawer splitter asks of the module's shell
// controller.
struct DrawerDragStep {
    bool expand = false;
    // The new stored width, when it changes.
    std::optional<double> width = std::nullopt;
    bool collapse = false;
    double overshoot = 0;

    friend bool operator==(const DrawerDragStep&, const DrawerDragStep&) = default;
};

// The drawer rule for a proposed width (the width at the press plus the
// pointer's travel since). At 180 and above the drawer follows up to 600.
// Below it the drawer stays at 180 and collapses once the pointer is 60
// past that edge. The overshoot is measured from the minimum, not from the
// width of the last build, so a fast flick does not collapse the drawer
// earlier than a slow drag, and a rebuild during the drag counts nothing
// twice.
DrawerDragStep drawerDragStep(double proposedWidth, const ShellState& state);

// What the workspace holds besides the main view.
struct FeatureShellParts {
    bool drawer = false; // a drawer or a drawer command bar
    bool mainCommandBar = false;
    bool resultView = false;
    bool console = false; // the debug console flag
};

// Where everything sits, in the workspace's coordinates. Empty rectangles
// for what is not shown.
struct FeatureShellGeometry {
    QRect drawerPane;
    QRect drawerSplitter;
    QRect moduleArea;
    QRect mainCommandBar;
    QRect resultPane;
    QRect resultSplitter;
    QRect mainPane;
    QRect consoleSplitter;
    QRect consolePane;
    double greatestResultWidth = 0;
    double greatestConsoleHeight = 0;
    // The stored console height as this build uses it (lowered to the
    // greatest height while the console is shown).
    double consoleHeight = 0;
};

// Lays a workspace of the given size out. drawerWidth is the width the
// drawer pane shows; stored and shown widths share the controller's
// 180..600.
FeatureShellGeometry layoutFeatureShell(QSize size, const FeatureShellParts& parts, const ShellState& drawer,
                                        double drawerWidth, const FeatureShellPaneSizes& sizes);

// The frame's colours: the rail colour behind drawer, strips and splitter
// bars (the navigation column's), the content colour of the panes.
Argb featureShellRailColor(Brightness brightness);
Argb featureShellContentColor(Brightness brightness);

} // namespace orv

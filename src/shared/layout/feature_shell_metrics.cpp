/*
 * Computes the sizes and rectangles of a workspace from plain numbers, without touching a widget
 * or keeping state. The small functions hold the limits of the result pane and the console;
 * layoutFeatureShell() applies them when it places the parts, and the drag functions turn a
 * pointer's travel into new sizes. The caller stores the results and passes them in again next
 * time.
 */
#include "shared/layout/feature_shell_metrics.h"

#include <algorithm>
#include <cmath>

namespace orv {

namespace FeatureShellMetrics {

double greatestResultWidth(double rowWidth) {
    return std::min(kMaxResultWidth, std::max(kMinResultWidth, rowWidth - kMainPaneReserve));
}

// std::clamp needs a lower bound that is not above the upper one, so a greatest width below 320 is
// raised to 320 first. A stored 500 with a greatest width of 485 is shown as 485.
double shownResultWidth(double storedWidth, double greatestWidth) {
    return std::clamp(storedWidth, kMinResultWidth, std::max(kMinResultWidth, greatestWidth));
}

double greatestConsoleHeight(double moduleAreaHeight) {
    return std::max(kMinConsoleHeight, moduleAreaHeight - kConsoleReserve);
}

// A stored 200 with a delta of -30 becomes 230, if the greatest height allows it.
double consoleHeightAfterDrag(double storedHeight, double delta, double greatestHeight) {
    return std::clamp(storedHeight - delta, kMinConsoleHeight, std::max(kMinConsoleHeight, greatestHeight));
}

} // namespace FeatureShellMetrics

DrawerDragStep drawerDragStep(double proposedWidth, const ShellState& state) {
    using namespace FeatureShellMetrics;
    DrawerDragStep step;
    // NaN would fail the comparison below and end up as the overshoot; the empty step changes
    // nothing.
    if (std::isnan(proposedWidth))
        return step;
    if (proposedWidth >= ShellState::kMinDrawerWidth) {
        step.expand = state.isCollapsed;
        const double width = std::min(proposedWidth, ShellState::kMaxDrawerWidth);
        if (width != state.drawerWidth)
            step.width = width;
        return step;
    }
    // The pointer may have jumped past the minimum in one move: the drawer
    // still ends at its minimum before it may collapse.
    if (state.drawerWidth != ShellState::kMinDrawerWidth)
        step.width = ShellState::kMinDrawerWidth;
    step.overshoot = proposedWidth - ShellState::kMinDrawerWidth;
    // With the minimum at 180, a proposed 150 gives an overshoot of -30 and the drawer stays open;
    // 120 gives -60 and collapses it.
    if (step.overshoot <= -kCollapseOvershoot) {
        step.collapse = true;
        step.overshoot = 0;
    }
    return step;
}

// The drawer takes the left edge, the command bar the top of the rest, the console its bottom, and
// the row gets what remains. With all parts in 1000 x 700, drawer 200, result 320 and console 200,
// the module area starts at 210, the row runs from 58 to 490, the main pane spans 548 to 992 and
// the console pane starts at 500.
FeatureShellGeometry layoutFeatureShell(QSize size, const FeatureShellParts& parts, const ShellState& drawer,
                                        double drawerWidth, const FeatureShellPaneSizes& sizes) {
    using namespace FeatureShellMetrics;
    FeatureShellGeometry g;
    const int width = std::max(0, size.width());
    const int height = std::max(0, size.height());

    int areaLeft = 0;
    if (parts.drawer && !drawer.isCollapsed) {
        const int drawerPx = int(std::lround(drawerWidth));
        g.drawerPane = QRect(0, 0, drawerPx, height);
        g.drawerSplitter = QRect(drawerPx, 0, kSplitterThickness, height);
        areaLeft = drawerPx + kSplitterThickness;
    }
    const int areaWidth = std::max(0, width - areaLeft);
    g.moduleArea = QRect(areaLeft, 0, areaWidth, height);

    int rowTop = 0;
    if (parts.mainCommandBar) {
        g.mainCommandBar = QRect(areaLeft, 0, areaWidth, kCommandBarHeight);
        rowTop = kCommandBarHeight;
    }

    g.consoleHeight = sizes.consoleHeight;
    int consoleBlock = 0;
    if (parts.console) {
        // Measured on the full height, command bar included.
        g.greatestConsoleHeight = greatestConsoleHeight(height);
        g.consoleHeight = std::min(sizes.consoleHeight, g.greatestConsoleHeight);
        consoleBlock = kSplitterThickness + int(std::lround(g.consoleHeight));
    }
    const int rowHeight = std::max(0, height - rowTop - consoleBlock);
    const int paneTop = rowTop + kPanePadding;
    const int paneHeight = std::max(0, rowHeight - kPanePadding);

    g.greatestResultWidth = greatestResultWidth(areaWidth);
    int mainLeft = areaLeft + kPanePadding;
    if (parts.resultView) {
        const int resultPx = int(std::lround(shownResultWidth(sizes.resultWidth, g.greatestResultWidth)));
        g.resultPane = QRect(areaLeft + kPanePadding, paneTop, resultPx, paneHeight);
        // QRect::right() is left + width - 1, the last pixel inside, so + 1 gives the first free
        // one.
        g.resultSplitter = QRect(g.resultPane.right() + 1, rowTop, kSplitterThickness, rowHeight);
        mainLeft = g.resultSplitter.right() + 1;
    }
    const int mainRight = areaLeft + areaWidth - kPanePadding;
    g.mainPane = QRect(mainLeft, paneTop, std::max(0, mainRight - mainLeft), paneHeight);

    if (parts.console) {
        const int consoleTop = rowTop + rowHeight;
        const int consoleWidth = std::max(0, areaWidth - 2 * kPanePadding);
        g.consoleSplitter = QRect(areaLeft + kPanePadding, consoleTop, consoleWidth, kSplitterThickness);
        g.consolePane = QRect(areaLeft + kPanePadding, consoleTop + kSplitterThickness, consoleWidth,
                              int(std::lround(g.consoleHeight)));
    }
    return g;
}

Argb featureShellRailColor(Brightness brightness) {
    return brightness == Brightness::dark ? 0xFF3B3B3Bu : 0xFFF3F3F3u;
}

Argb featureShellContentColor(Brightness brightness) {
    return brightness == Brightness::dark ? 0xFF242424u : 0xFFFFFFFFu;
}

} // namespace orv

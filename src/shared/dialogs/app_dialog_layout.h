#pragma once

#include <QRect>
#include <QSize>

namespace orv {

// Size limits of the framed app dialog in a window of the given size: it
// keeps 16 px from every window edge, is between 420 and 700 px wide where
// the window allows, and at most 85 % of the window high.
struct AppDialogSizeLimits {
    int minWidth = 0;
    int maxWidth = 0;
    int maxHeight = 0;

    bool operator==(const AppDialogSizeLimits&) const = default;
};

AppDialogSizeLimits appDialogSizeLimits(QSize window);

// Where the dialog goes: its preferred size held within the limits, centred
// in the window (window coordinates).
QRect appDialogGeometry(QSize window, QSize preferred);

} // namespace orv

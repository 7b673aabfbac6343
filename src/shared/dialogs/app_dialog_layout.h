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

// The box of the question dialogs and the time picker: they keep 40 px from
// the window's sides and 24 px from its top and bottom, and within that are
// between minWidth and maxWidth wide and at most maxHeight high.
struct InsetDialogBox {
    int minWidth = 0;
    int maxWidth = 0;
    int maxHeight = 0;
};

inline constexpr InsetDialogBox kAlertDialogBox{280, 560, 100000};

// Where such a dialog goes: its preferred size held within the box and the
// window's insets, centred in the window.
QRect insetDialogGeometry(QSize window, QSize preferred, InsetDialogBox box);

} // namespace orv

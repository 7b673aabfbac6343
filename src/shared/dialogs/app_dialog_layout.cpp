/*
 * Computes where a dialog goes in a window from the two sizes and the limits alone, keeping no
 * state between calls. Both geometry functions first cut their limits down to the room the window
 * has, then clamp the preferred size and centre the result.
 */
#include "shared/dialogs/app_dialog_layout.h"

#include <algorithm>

namespace orv {

namespace {

constexpr int kInset = 16; // on every side
constexpr int kMinWidth = 420;
constexpr int kMaxWidth = 700;
constexpr int kMaxHeightPercent = 85;
constexpr int kSideInset = 40;
constexpr int kEndInset = 24;

// The room left inside the insets; a window too small for them gives all of it.
int inner(int extent) {
    // An extent of 32 is still given whole, while 33 leaves 1.
    return extent > 2 * kInset ? extent - 2 * kInset : std::max(0, extent);
}

} // namespace

AppDialogSizeLimits appDialogSizeLimits(QSize window) {
    const int width = inner(window.width());
    const int height = std::max(0, window.height());
    // A 600 x 200 window gives 420, 568 and 168: 85 % would be 170, so the inset decides the
    // height.
    return AppDialogSizeLimits{
        std::min(width, kMinWidth),
        std::min(width, kMaxWidth),
        std::min(inner(height), int(qint64(height) * kMaxHeightPercent / 100)),
    };
}

QRect appDialogGeometry(QSize window, QSize preferred) {
    const AppDialogSizeLimits limits = appDialogSizeLimits(window);
    const int width = std::clamp(preferred.width(), limits.minWidth, limits.maxWidth);
    const int height = std::clamp(preferred.height(), 0, limits.maxHeight);
    return QRect((window.width() - width) / 2, (window.height() - height) / 2, width, height);
}

QRect insetDialogGeometry(QSize window, QSize preferred, InsetDialogBox box) {
    const int roomWidth = std::max(0, window.width() - 2 * kSideInset);
    const int roomHeight = std::max(0, window.height() - 2 * kEndInset);
    const int maxWidth = std::min(roomWidth, std::max(0, box.maxWidth));
    // Capped by maxWidth because std::clamp needs its lower bound not above the upper: for 280 to
    // 560 in a 300 px window both become 220.
    const int minWidth = std::min(maxWidth, std::max(0, box.minWidth));
    const int maxHeight = std::min(roomHeight, std::max(0, box.maxHeight));
    const int width = std::clamp(preferred.width(), minWidth, maxWidth);
    const int height = std::clamp(preferred.height(), 0, maxHeight);
    return QRect((window.width() - width) / 2, (window.height() - height) / 2, width, height);
}

} // namespace orv

/*
 * Holds the plain rules of a context menu, free of widgets: which entries fit the place, how wide
 * the menu is, where it opens and which buttons open it.
 */
#include "shared/controls/context_menu/super_context_menu.h"

#include <algorithm>

namespace orv {

namespace {
constexpr qreal kMinWidth = 140;
constexpr qreal kMaxWidth = 320;
constexpr qreal kEntryChrome = 44; // side margins 2 × 10, icon 16, gap 8
constexpr qreal kAnchorOffset = 4;
} // namespace

bool contextMenuTargetFits(ContextMenuTarget target, bool hasItem) {
    switch (target) {
    case ContextMenuTarget::itemOnly:
        return hasItem;
    case ContextMenuTarget::noItemOnly:
        return !hasItem;
    case ContextMenuTarget::always:
        return true;
    }
    return false;
}

qreal contextMenuWidth(const QList<qreal>& labelWidths, std::optional<qreal> fixedWidth) {
    qreal width = kMinWidth;
    // Labels of 100 and 200 give max(140, 144, 244) = 244. A label of 400 counts as 320 and makes
    // 364, which the clamp below cuts to 320.
    for (qreal label : labelWidths)
        width = std::max(width, std::min(label, kMaxWidth) + kEntryChrome);
    if (fixedWidth)
        width = *fixedWidth;
    // A fixed width is bound by the same limits: 500 becomes 320.
    return std::clamp(width, kMinWidth, kMaxWidth);
}

QPointF contextMenuAnchor(QPointF pointer, bool anchorLeft) {
    return pointer + QPointF(anchorLeft ? -kAnchorOffset : kAnchorOffset, 0);
}

bool opensContextMenu(Qt::MouseButtons buttons) {
    return buttons == Qt::RightButton;
}

} // namespace orv

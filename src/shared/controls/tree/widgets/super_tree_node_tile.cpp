/*
 * Computes the rectangles of one tree row inside its cell: below a gap chosen by level and
 * position, expander, icon, title and optional checkbox follow left to right, each placed from the
 * one before.
 */
#include "shared/controls/tree/widgets/super_tree_node_tile.h"

#include <algorithm>

namespace orv {

int SuperTreeNodeTile::gapBefore(const SuperTreeViewSpacing& spacing, bool isRoot, int row) {
    if (isRoot)
        return row == 0 ? spacing.listInsets.top() : rootGap;
    return row == 0 ? spacing.childrenTopGap : spacing.childGap;
}

SuperTreeNodeTile SuperTreeNodeTile::layout(const QRect& cell, int gap, int depth, bool showCheckbox,
                                            const SuperTreeViewSpacing& spacing) {
    const int left = cell.left() + spacing.listInsets.left();
    int width = cell.width() - spacing.listInsets.left() - spacing.listInsets.right();
    if (spacing.maxTileWidth)
        width = std::min(width, *spacing.maxTileWidth);
    SuperTreeNodeTile t;
    t.tile = QRect(left, cell.top() + gap, std::max(0, width), tileHeight);
    // Depth moves only the left edge, so deeper rows leave less room for the title.
    t.row = t.tile.adjusted(indentPerLevel * depth, rowMargin, 0, -rowMargin);
    const int top = t.row.top();
    t.expander = QRect(t.row.left(), top, expanderWidth, rowHeight);
    t.icon = QRect(t.expander.right() + 1, top + (rowHeight - iconSize) / 2, iconSize, iconSize);
    const int titleLeft = t.icon.right() + 1 + iconGap;
    const int trailing = showCheckbox ? checkboxSize + checkboxRightGap : 0;
    // QRect::right() is left + width - 1, hence the + 1.
    const int room = t.row.right() + 1 - titleLeft - trailing;
    // The minimum wins over the room: in a narrow cell the title and checkbox run past the row's
    // right edge.
    t.title = QRect(titleLeft, top, std::clamp(room, titleMinWidth, titleMaxWidth), rowHeight);
    if (showCheckbox)
        t.checkbox =
            QRect(t.title.right() + 1, top + (rowHeight - checkboxSize) / 2, checkboxSize, checkboxSize);
    return t;
}

} // namespace orv

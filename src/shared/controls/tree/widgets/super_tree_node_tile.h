#pragma once

#include <optional>

#include <QMargins>
#include <QRect>

namespace orv {

// The gaps of a tree view.
struct SuperTreeViewSpacing {
    int childGap = 4;                     // between two child blocks of one parent
    int childrenTopGap = 6;               // between a row and its first child
    QMargins listInsets{8, 8, 8, 8};      // inner margin of the scrolling list
    std::optional<int> maxTileWidth{420}; // widest a node's block may be
};

// Where the parts of one tree row lie. A row is 30 high with 2 above and
// below, indented 16 per level; left to right: the 24-wide expander slot,
// the 16-pixel icon, a gap of 8, the title (120 to 300 wide) and, where
// shown, the check box with 4 to its right.
struct SuperTreeNodeTile {
    static constexpr int rowHeight = 30;
    static constexpr int rowMargin = 2;
    static constexpr int indentPerLevel = 16;
    static constexpr int expanderWidth = 24;
    static constexpr int arrowSize = 20;
    static constexpr int iconSize = 16;
    static constexpr int iconGap = 8;
    static constexpr int titleMinWidth = 120;
    static constexpr int titleMaxWidth = 300;
    static constexpr int checkboxSize = 24;
    static constexpr int checkboxBox = 16;
    static constexpr int checkboxRightGap = 4;
    static constexpr int cornerRadius = 6;
    static constexpr int rootGap = 8; // between two roots
    static constexpr int tileHeight = rowHeight + 2 * rowMargin;

    QRect tile;     // the row with its indentation: drop target and menu area
    QRect row;      // the tap target with its selection background
    QRect expander; // the slot; an arrow shows only for a node with children
    QRect icon;
    QRect title;
    QRect checkbox; // empty without a check box

    // The gap above a row: the list's top inset above the first root, 8
    // between roots, childrenTopGap above a first child, childGap between
    // children.
    static int gapBefore(const SuperTreeViewSpacing& spacing, bool isRoot, int row);

    // The parts of a row drawn in cell, the full-width strip of the list
    // that holds the gap above the row and the row.
    static SuperTreeNodeTile layout(const QRect& cell, int gap, int depth, bool showCheckbox,
                                    const SuperTreeViewSpacing& spacing);
};

} // namespace orv

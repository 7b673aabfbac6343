#pragma once

#include "shared/controls/dashboard/super_dashboard_model.h"

namespace orv {

// The cards of the two board columns, each sorted by row.
struct SuperDashboardColumns {
    SuperDashboardCards left;
    SuperDashboardCards right;
};

// What the board shows for a card list: every card in edit mode, only the
// visible ones outside it. Outside edit mode an empty left column takes the
// right column's cards, so a board never starts with a gap on the left; in
// edit mode the columns stay as they are so cards can be dropped into either.
SuperDashboardColumns layoutDashboardColumns(const SuperDashboardCards& cards, bool isEditing);

// Hidden cards are dimmed in edit mode; outside it they are not shown at all.
inline double dashboardCardOpacity(const SuperDashboardModel& card, bool isEditing) {
    return isEditing && !card.isVisible ? 0.4 : 1.0;
}

// The board's scroll offset after one pointer movement over a drop target
// during a drag: near the top edge it jumps back, near the bottom edge
// forward, by a fixed step and within 0..maxOffset. pointerY and boardTop
// are in the same (global) coordinates. A board without height yet leaves the
// offset alone.
double dashboardAutoScrollOffset(double pointerY, double boardTop, double boardHeight, double offset,
                                 double maxOffset);

} // namespace orv

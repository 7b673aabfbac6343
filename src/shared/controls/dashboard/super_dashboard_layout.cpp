/*
 * Computes what the board shows and how far it scrolls, as plain functions without widgets or
 * stored state. One splits the card list into sorted columns; the other turns a pointer position
 * into a new scroll offset.
 */
#include "shared/controls/dashboard/super_dashboard_layout.h"

#include <algorithm>

namespace orv {

namespace {

constexpr double kAutoScrollEdge = 80;
constexpr double kAutoScrollStep = 14;

} // namespace

SuperDashboardColumns layoutDashboardColumns(const SuperDashboardCards& cards, bool isEditing) {
    SuperDashboardColumns columns;
    for (const SuperDashboardModel& card : cards) {
        if (!isEditing && !card.isVisible)
            continue;
        (card.column == 0 ? columns.left : columns.right).append(card);
    }
    const auto byRow = [](const SuperDashboardModel& a, const SuperDashboardModel& b) {
        return a.row < b.row;
    };
    // Stable, so cards with equal rows keep their list order.
    std::stable_sort(columns.left.begin(), columns.left.end(), byRow);
    std::stable_sort(columns.right.begin(), columns.right.end(), byRow);
    if (!isEditing && columns.left.isEmpty())
        std::swap(columns.left, columns.right);
    return columns;
}

double dashboardAutoScrollOffset(double pointerY, double boardTop, double boardHeight, double offset,
                                 double maxOffset) {
    if (boardHeight <= 0)
        return offset;
    // With boardTop 100, a pointer at 150 is above 180, so offset 10 becomes max(0, -4) = 0. This
    // edge is tested first and wins where the two zones overlap on a low board.
    if (pointerY < boardTop + kAutoScrollEdge)
        return std::max(0.0, offset - kAutoScrollStep);
    // A negative maxOffset counts as 0.
    if (pointerY > boardTop + boardHeight - kAutoScrollEdge)
        return std::min(std::max(0.0, maxOffset), offset + kAutoScrollStep);
    return offset;
}

} // namespace orv

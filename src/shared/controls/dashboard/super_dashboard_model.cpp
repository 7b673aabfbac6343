/*
 * Implements card copies and the two list operations behind the controller. Both operations take
 * the list by const reference and return a new one, so a caller's list stays intact. A move ends
 * in the renumbering step, which derives the final rows from list order.
 */
#include "shared/controls/dashboard/super_dashboard_model.h"

#include <algorithm>

namespace orv {

SuperDashboardModel SuperDashboardModel::copyWith(std::optional<int> newColumn, std::optional<int> newRow,
                                                  std::optional<bool> newIsVisible) const {
    SuperDashboardModel copy = *this;
    if (newColumn)
        copy.column = *newColumn;
    if (newRow)
        copy.row = *newRow;
    if (newIsVisible)
        copy.isVisible = *newIsVisible;
    return copy;
}

SuperDashboardCards renumberDashboardRows(const SuperDashboardCards& cards) {
    int nextRow[2] = {0, 0};
    SuperDashboardCards result;
    result.reserve(cards.size());
    for (const SuperDashboardModel& card : cards) {
        // Clamped before use, since it also indexes the two counters. Columns 0, 1, 0 get rows 0,
        // 0, 1.
        const int column = clampDashboardColumn(card.column);
        result.append(card.copyWith(column, nextRow[column]++));
    }
    return result;
}

std::optional<SuperDashboardCards> moveDashboardCard(const SuperDashboardCards& cards, const QString& cardId,
                                                     int column, int row) {
    const auto found = std::find_if(cards.cbegin(), cards.cend(),
                                    [&](const SuperDashboardModel& c) { return c.id == cardId; });
    if (found == cards.cend())
        return std::nullopt;
    const SuperDashboardModel moved = *found;

    SuperDashboardCards columns[2];
    for (auto it = cards.cbegin(); it != cards.cend(); ++it) {
        // Compares positions, not ids, so a second card with the same id stays in the list.
        if (it != found)
            columns[it->column == 0 ? 0 : 1].append(*it);
    }

    const int target = clampDashboardColumn(column);
    // The card no longer takes a place above the target once it is lifted out.
    if (target == moved.column && moved.row < row)
        --row;
    // With A, B, C at rows 0 to 2, moving A to row 2 lowers the row to 1; inserted into B, C this
    // gives B, A, C.
    SuperDashboardCards& into = columns[target];
    // The copy needs the target column, because renumbering reads the column from the card.
    into.insert(std::clamp(row, 0, int(into.size())), moved.copyWith(target));

    return renumberDashboardRows(columns[0] + columns[1]);
}

} // namespace orv

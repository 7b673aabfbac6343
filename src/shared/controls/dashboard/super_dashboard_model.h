#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QString>

class QWidget;

namespace orv {

// Makes the body of a card. The board calls it with the card frame as parent
// and owns what it returns; it stays a forward-declared type here so that the
// card list can live in logic code that links no widgets.
using SuperDashboardCardBuilder = std::function<QWidget*(QWidget* parent)>;

// One card of the dashboard board. Immutable: changes go through copyWith.
struct SuperDashboardModel {
    QString id;     // unique card key
    QString title;  // shown in the card header
    int column = 0; // 0 left, 1 right
    int row = 0;    // position within the column, dense after every controller operation
    bool isVisible = true;
    SuperDashboardCardBuilder builder;

    // A copy with the given fields replaced and the rest kept.
    SuperDashboardModel copyWith(std::optional<int> newColumn = std::nullopt,
                                 std::optional<int> newRow = std::nullopt,
                                 std::optional<bool> newIsVisible = std::nullopt) const;

    // Equal in everything the board shows; the builder is not comparable.
    bool sameLayout(const SuperDashboardModel& other) const {
        return id == other.id && title == other.title && column == other.column && row == other.row &&
               isVisible == other.isVisible;
    }
};

using SuperDashboardCards = QList<SuperDashboardModel>;

// Clamps a column index to the board's two columns.
inline int clampDashboardColumn(int column) {
    return column < 0 ? 0 : (column > 1 ? 1 : column);
}

// Renumbers rows from list order alone: each card's column is clamped to 0..1
// and the cards of a column get rows 0, 1, 2, ... in the order they appear.
// The rows passed in are ignored.
SuperDashboardCards renumberDashboardRows(const SuperDashboardCards& cards);

// The list after moving the first card with cardId to (column, row), or
// nothing when no card has that id. Out-of-range columns and rows are clamped;
// rows of the result are renumbered. Moving a card down within its own column
// counts the target row as if the card were already taken out.
std::optional<SuperDashboardCards> moveDashboardCard(const SuperDashboardCards& cards, const QString& cardId,
                                                     int column, int row);

} // namespace orv

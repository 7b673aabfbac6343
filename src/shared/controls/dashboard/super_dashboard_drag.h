#pragma once

#include <optional>

#include <QPoint>
#include <QString>

#include "core/scope/state_holder.h"

namespace orv {

// A move the board asks its owner for (its onMove callback).
struct SuperDashboardMoveRequest {
    QString cardId;
    int column = 0;
    int row = 0;

    bool operator==(const SuperDashboardMoveRequest&) const = default;
};

// Where a dragged card would land. In edit mode a column is, top to bottom:
// a row gap before each card, the card itself, a last gap after the cards and
// an invisible footer area below the column.
struct SuperDashboardDropTarget {
    enum class Kind {
        rowGap, // the gap before card `index`, or after the last card when index == count
        card,   // card `index` of the column; `after` when the pointer is on its lower half
        footer, // the area below the column; `index` is the column's card count
    };
    Kind kind = Kind::rowGap;
    int column = 0;
    int index = 0;
    bool after = false;

    bool operator==(const SuperDashboardDropTarget&) const = default;
};

struct SuperDashboardDragState {
    std::optional<QString> draggedId;              // the payload while a drag runs
    QPoint anchor;                                 // pointer offset within the dragged card
    std::optional<SuperDashboardDropTarget> hover; // the target that would accept a drop now

    bool operator==(const SuperDashboardDragState&) const = default;
};

// Which edge of a card shows the insertion line.
enum class SuperDashboardInsertionLine { none, top, bottom };

// The drag-and-drop state of one board in edit mode. The board widget turns
// its drag events into the calls below (one target at a time: entering a new
// target replaces the old one) and paints from state(); only drop() yields a
// move, which the board passes on through its onMove callback. changed() is
// emitted only when something the board paints differs.
class SuperDashboardDrag : public Notifier<SuperDashboardDragState> {
public:
    explicit SuperDashboardDrag(QObject* parent = nullptr);

    // A drag of the card starts; anchor is where the pointer grabbed it, so
    // the dragged image keeps that point under the pointer.
    void start(const QString& cardId, QPoint anchor);

    // The pointer is over the gap before row `row` of the column.
    void hoverRowGap(int column, int row);

    // The pointer is at localY within card `index` (id cardId, height
    // cardHeight) of the column. A card refuses itself: over its own place the
    // drag has no target and shows no insertion line. Returns whether the
    // card accepts the drag.
    bool hoverCard(int column, int index, const QString& cardId, double localY, double cardHeight);

    // The pointer is over the footer area of a column with `count` cards.
    void hoverFooter(int column, int count);

    // The pointer left every target.
    void leave();

    // Ends the drag; the move to request, when the pointer was over a target.
    std::optional<SuperDashboardMoveRequest> drop();

    // Ends the drag without a move (Escape, drop outside the board, edit mode left).
    void cancel();

    bool isDragging() const { return state().draggedId.has_value(); }
    // The card whose place shows the faded original while it is dragged.
    bool isDragged(const QString& cardId) const { return state().draggedId == cardId; }

    // Whether the gap before `row` of a column with `count` cards is opened
    // up: it is hovered, or it is the last gap and the column's footer is.
    bool isRowGapActive(int column, int row, int count) const;

    SuperDashboardInsertionLine insertionLine(int column, int index) const;

private:
    void setHover(std::optional<SuperDashboardDropTarget> hover);
};

// Whether a point at localY lies on the lower half of a card of that height.
inline bool isOnLowerHalf(double localY, double cardHeight) {
    return localY >= cardHeight / 2;
}

} // namespace orv

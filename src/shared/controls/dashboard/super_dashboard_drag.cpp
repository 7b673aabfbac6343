/*
 * Tracks one drag as a single value: the card's id, the grab point and the current target. start()
 * opens it, the hover calls and leave() replace the target through setHover(), and drop() or
 * cancel() returns to the empty state. The query methods derive from that value which gap or card
 * edge to highlight.
 */
#include "shared/controls/dashboard/super_dashboard_drag.h"

namespace orv {

using Kind = SuperDashboardDropTarget::Kind;

SuperDashboardDrag::SuperDashboardDrag(QObject* parent)
    : Notifier<SuperDashboardDragState>(SuperDashboardDragState{}, parent) {}

void SuperDashboardDrag::start(const QString& cardId, QPoint anchor) {
    setState(SuperDashboardDragState{cardId, anchor, std::nullopt});
}

void SuperDashboardDrag::hoverRowGap(int column, int row) {
    setHover(SuperDashboardDropTarget{Kind::rowGap, column, row, false});
}

bool SuperDashboardDrag::hoverCard(int column, int index, const QString& cardId, double localY,
                                   double cardHeight) {
    // Over its own place the old target is cleared, not kept, so a release there requests no move.
    if (!isDragging() || isDragged(cardId)) {
        setHover(std::nullopt);
        return false;
    }
    setHover(SuperDashboardDropTarget{Kind::card, column, index, isOnLowerHalf(localY, cardHeight)});
    return true;
}

void SuperDashboardDrag::hoverFooter(int column, int count) {
    setHover(SuperDashboardDropTarget{Kind::footer, column, count, false});
}

void SuperDashboardDrag::leave() {
    setHover(std::nullopt);
}

std::optional<SuperDashboardMoveRequest> SuperDashboardDrag::drop() {
    // Copied first, because cancel() wipes the state that the move is built from.
    const SuperDashboardDragState ended = state();
    cancel();
    if (!ended.draggedId || !ended.hover)
        return std::nullopt;
    const SuperDashboardDropTarget& t = *ended.hover;
    // A drop on the lower half of card 2 gives row 3, on its upper half row 2; gaps and footers
    // already carry the row to insert at.
    const int row = t.kind == Kind::card && t.after ? t.index + 1 : t.index;
    return SuperDashboardMoveRequest{*ended.draggedId, t.column, row};
}

void SuperDashboardDrag::cancel() {
    if (state() != SuperDashboardDragState{})
        setState(SuperDashboardDragState{});
}

bool SuperDashboardDrag::isRowGapActive(int column, int row, int count) const {
    const std::optional<SuperDashboardDropTarget>& h = state().hover;
    if (!h || h->column != column)
        return false;
    if (h->kind == Kind::rowGap)
        return h->index == row;
    // The footer stands for the end of the column, so it opens the last gap, whose row equals the
    // card count.
    return h->kind == Kind::footer && row == count;
}

SuperDashboardInsertionLine SuperDashboardDrag::insertionLine(int column, int index) const {
    const std::optional<SuperDashboardDropTarget>& h = state().hover;
    if (!h || h->kind != Kind::card || h->column != column || h->index != index)
        return SuperDashboardInsertionLine::none;
    return h->after ? SuperDashboardInsertionLine::bottom : SuperDashboardInsertionLine::top;
}

void SuperDashboardDrag::setHover(std::optional<SuperDashboardDropTarget> hover) {
    // Targets only count while a drag runs; hovering without one is a stray event.
    if (!isDragging())
        hover.reset();
    // Pointer moves over an unchanged target stop here, so they cause no repaint.
    if (state().hover == hover)
        return;
    SuperDashboardDragState next = state();
    next.hover = hover;
    setState(std::move(next));
}

} // namespace orv

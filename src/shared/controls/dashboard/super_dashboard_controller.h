#pragma once

#include <QString>

#include "core/scope/state_holder.h"
#include "shared/controls/dashboard/super_dashboard_model.h"

namespace orv {

// Holds the board's ordered card list and performs moves and visibility
// changes. The board itself keeps no layout: its owner passes cards() in and
// routes the board's move and toggle requests here. changed() follows every
// change, synchronously; requests for unknown ids change nothing and stay
// silent.
class SuperDashboardController : public Notifier<SuperDashboardCards> {
public:
    explicit SuperDashboardController(QObject* parent = nullptr);

    // A copy of the card list, in board order.
    SuperDashboardCards cards() const { return state(); }

    // Replaces the list by the given cards in the given order; rows follow
    // from that order alone.
    void setCards(const SuperDashboardCards& cards);

    // Flips isVisible of the first card with the id. Rows stay as they are.
    void toggleVisible(const QString& cardId);

    // Moves the first card with the id to (column, row), both clamped.
    void moveCard(const QString& cardId, int column, int row);
};

} // namespace orv

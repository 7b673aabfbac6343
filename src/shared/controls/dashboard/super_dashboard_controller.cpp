/*
 * Keeps the dashboard's card list as notifier state and rewrites it by value: a request works on a
 * copy, which setState then publishes. Replacing and moving cards go through the model's
 * renumbering, so rows stay dense within a column.
 */
#include "shared/controls/dashboard/super_dashboard_controller.h"

namespace orv {

SuperDashboardController::SuperDashboardController(QObject* parent)
    : Notifier<SuperDashboardCards>(SuperDashboardCards{}, parent) {}

void SuperDashboardController::setCards(const SuperDashboardCards& cards) {
    setState(renumberDashboardRows(cards));
}

void SuperDashboardController::toggleVisible(const QString& cardId) {
    SuperDashboardCards next = state();
    for (SuperDashboardModel& card : next) {
        if (card.id == cardId) {
            // The two nullopts keep column and row.
            card = card.copyWith(std::nullopt, std::nullopt, !card.isVisible);
            setState(std::move(next));
            return;
        }
    }
}

void SuperDashboardController::moveCard(const QString& cardId, int column, int row) {
    if (std::optional<SuperDashboardCards> next = moveDashboardCard(state(), cardId, column, row))
        setState(std::move(*next));
}

} // namespace orv

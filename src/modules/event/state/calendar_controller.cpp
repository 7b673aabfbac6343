/*
 * Holds the view and dates a calendar shares and passes moves and hit tests on to the functions
 * the shown calendar installed. Setters store first and then signal, so a directly connected
 * listener already reads the new value.
 */
#include "modules/event/state/calendar_controller.h"

namespace orv {

void CalendarController::setView(CalendarViewKind view) {
    m_view = view;
    emit propertyChanged(Property::view);
}

void CalendarController::setDisplayDate(const QDateTime& date) {
    m_displayDate = date;
    emit propertyChanged(Property::displayDate);
}

void CalendarController::setSelectedDate(const std::optional<QDateTime>& date) {
    m_selectedDate = date;
    emit propertyChanged(Property::selectedDate);
}

// The latest install wins, whoever owned the previous set.
void CalendarController::install(const void* owner, Operations operations) {
    m_owner = owner;
    m_operations = std::move(operations);
}

// If A installs, then B, a late uninstall by A changes nothing.
void CalendarController::uninstall(const void* owner) {
    if (m_owner != owner)
        return;
    m_owner = nullptr;
    m_operations = {};
}

void CalendarController::forward() {
    // Calling an empty std::function would throw.
    if (m_operations.forward)
        m_operations.forward();
}

void CalendarController::backward() {
    if (m_operations.backward)
        m_operations.backward();
}

std::optional<CalendarTapDetails> CalendarController::hitTest(QPointF position) const {
    if (!m_operations.hitTest)
        return std::nullopt;
    return m_operations.hitTest(position);
}

} // namespace orv

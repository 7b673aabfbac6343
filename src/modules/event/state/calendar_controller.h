#pragma once

#include <functional>
#include <optional>

#include <QDateTime>
#include <QObject>
#include <QPointF>

#include "modules/event/models/calendar_types.h"

namespace orv {

// The state a calendar shares with other screens: current view, display
// date and selected date. Every set announces the property it changed
// (also when the value stays). A shown calendar installs its moves and its
// hit test; without one they do nothing and the hit test finds nothing.
class CalendarController : public QObject {
    Q_OBJECT
public:
    enum class Property { view, displayDate, selectedDate };
    Q_ENUM(Property)

    struct Operations {
        std::function<void()> forward;
        std::function<void()> backward;
        std::function<std::optional<CalendarTapDetails>(QPointF)> hitTest;
    };

    using QObject::QObject;

    std::optional<CalendarViewKind> view() const { return m_view; }
    std::optional<QDateTime> displayDate() const { return m_displayDate; }
    std::optional<QDateTime> selectedDate() const { return m_selectedDate; }

    void setView(CalendarViewKind view);
    void setDisplayDate(const QDateTime& date);
    void setSelectedDate(const std::optional<QDateTime>& date);

    // owner: who installs them; only the same owner can take them out
    // again, so a calendar going away does not remove its successor's.
    void install(const void* owner, Operations operations);
    void uninstall(const void* owner);

    // One visible period later or earlier (the schedule stays).
    void forward();
    void backward();
    std::optional<CalendarTapDetails> hitTest(QPointF position) const;

signals:
    void propertyChanged(orv::CalendarController::Property property);

private:
    std::optional<CalendarViewKind> m_view;
    std::optional<QDateTime> m_displayDate;
    std::optional<QDateTime> m_selectedDate;
    const void* m_owner = nullptr;
    Operations m_operations;
};

} // namespace orv

#pragma once

#include <functional>

#include <QPointer>
#include <QWidget>

#include "core/time/app_clock.h"
#include "modules/event/state/calendar_controller.h"

class QPainter;

namespace orv {

// One day of the desktop month view: its tint outside the month, the day
// number (today as a pill) and, when the row cannot show all of the day's
// appointments, a "+n weitere" label that opens the day view. A click
// selects the day, a double click asks for a new appointment on it. The
// appointments themselves are the calendar's.
class EventMonthCell : public QWidget {
    Q_OBJECT
public:
    using NewAppointment = std::function<void(const QDateTime&)>;

    EventMonthCell(CalendarMonthCellDetails details, CalendarController* controller, int displayCount,
                   NewAppointment newAppointment, const AppClock* clock = nullptr, QWidget* parent = nullptr);

    QDateTime day() const;
    int hidden() const;
    bool outsideMonth() const;
    bool isToday() const;
    // The label of hidden appointments; empty when none are hidden.
    // context: the widget whose language and theme count (the cell itself
    // when none; the month view draws cells that are not shown).
    QString hiddenText(const QWidget* context = nullptr) const;
    // Where that label sits in a cell of that size.
    QRectF hiddenLabelRect(QSizeF cellSize, const QWidget* context = nullptr) const;

    // The press of a click at a position in the cell: the label opens the
    // day view, anywhere else selects the day.
    void click(QPointF position);
    void doubleClick();
    // Shows the day in the day view.
    void goToDayView();

    // Draws the cell into a rectangle (the calendar's month cell builder).
    void paintCell(QPainter& painter, QRectF rect, const QWidget* context = nullptr) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    CalendarMonthCellDetails m_details;
    QPointer<CalendarController> m_controller;
    int m_displayCount;
    NewAppointment m_newAppointment;
    const AppClock* m_clock;
};

} // namespace orv

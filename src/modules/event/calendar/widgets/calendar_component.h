#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QLocale>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "core/time/app_clock.h"
#include "modules/event/calendar/calendar_controller.h"
#include "modules/event/calendar/calendar_data_source.h"
#include "modules/event/calendar/calendar_layout.h"

class QPainter;

namespace orv {

struct CalendarComponentSettings {
    CalendarViewKind initialView = CalendarViewKind::month;
    int firstDayOfWeek = 1;
    std::optional<QDateTime> initialSelectedDate;
    // Weekday and month names are written in the user's language.
    QLocale locale;
    TimeSlotSettings timeSlots;
    MonthSettings month;
    ScheduleSettings schedule;
    // Draws one appointment area; none: a rectangle in its colour.
    std::function<void(QPainter&, const CalendarAppointmentDetails&)> appointmentBuilder;
    // Draws one month cell's background; none: a plain cell.
    std::function<void(QPainter&, const CalendarMonthCellDetails&)> monthCellBuilder;
    std::function<void(const CalendarTapDetails&)> onTap;
    std::function<void(const CalendarTapDetails&)> onLongPress;
    std::function<void(const CalendarTapDetails&)> onDoubleTap;
    std::function<void(const std::optional<QDateTime>&)> onSelectionChanged;
    std::function<void(const QList<QDateTime>&)> onViewChanged;
    const AppClock* clock = nullptr; // none: the process-wide clock
};

// The painted calendar: day, week, work week, month and schedule views
// of a data source, following a controller that other screens share.
class CalendarComponent : public QWidget {
    Q_OBJECT
public:
    CalendarComponent(CalendarController* controller, std::shared_ptr<const CalendarDataSource> dataSource,
                      CalendarComponentSettings settings, QWidget* parent = nullptr);
    ~CalendarComponent() override;

    CalendarViewKind view() const;
    QList<QDateTime> visibleDates() const;
    // What lies at a position of the widget; none outside the views.
    std::optional<CalendarTapDetails> hitTest(QPointF position) const;
    // Where an appointment area of the shown view lies, in widget
    // coordinates (for the records' id and start); empty when not shown.
    QList<CalendarAppointmentDetails> appointmentAreas() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void onControllerChanged(CalendarController::Property property);
    void step(int direction);
    void relayout();
    void reportVisibleDates();
    QDate displayDay() const;
    QDateTime dateAt(QDate day, int minute) const;
    CalendarTapDetails detailsOf(const HitResult& hit) const;
    CalendarAppointmentDetails areaOf(const PlacedEntry& placed) const;
    void drawArea(QPainter& painter, const PlacedEntry& placed) const;
    void paintTimeGrid(QPainter& painter) const;
    void paintMonth(QPainter& painter) const;
    void paintSchedule(QPainter& painter) const;

    // Other screens own it; it may go first.
    QPointer<CalendarController> m_controller;
    std::shared_ptr<const CalendarDataSource> m_dataSource;
    CalendarComponentSettings m_settings;
    CalendarViewKind m_view;
    QList<QDate> m_days;
    QList<QDate> m_reportedDays;
    TimeGridLayout m_timeGrid;
    MonthLayout m_month;
    ScheduleLayout m_schedule;
    double m_scroll = 0;
    QTimer m_holdTimer;
    QPoint m_pressPosition;
    bool m_pressed = false;
    bool m_longPressFired = false;
};

} // namespace orv

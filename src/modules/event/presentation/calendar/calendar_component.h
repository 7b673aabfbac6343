#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QLineF>
#include <QLocale>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "core/time/app_clock.h"
#include "modules/event/services/calendar/calendar_data_source.h"
#include "modules/event/services/calendar/calendar_layout.h"
#include "modules/event/state/calendar_controller.h"

class QHelpEvent;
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
    // The tooltip of the appointment area under the pointer; none or an
    // empty text: no tooltip. The areas are painted, not widgets, so the
    // calendar shows it.
    std::function<QString(const CalendarAppointmentDetails&)> appointmentToolTip;
    // Draws one month cell's background; none: a plain cell.
    std::function<void(QPainter&, const CalendarMonthCellDetails&)> monthCellBuilder;
    std::function<void(const CalendarTapDetails&)> onTap;
    std::function<void(const CalendarTapDetails&)> onLongPress;
    std::function<void(const CalendarTapDetails&)> onDoubleTap;
    std::function<void(const std::optional<QDateTime>&)> onSelectionChanged;
    std::function<void(const QList<QDateTime>&)> onViewChanged;
    const AppClock* clock = nullptr; // none: the process-wide clock

    // The calendar's own bar above the views (0: none): the display date in
    // headerDateFormat and the buttons below that are on.
    double headerHeight = 0;
    QString headerDateFormat = QStringLiteral("MMMM y");
    bool showDatePickerButton = false;
    bool showTodayButton = false;
    // Previous and next in the bar, in the month view only.
    bool showNavigationArrow = false;
    // A tap on a day's header in the time grid shows that day.
    bool allowViewNavigation = false;
    // A line at the present time across today in the time grid.
    bool showCurrentTimeIndicator = false;
    // ISO week numbers: per row of the month, above the time ruler.
    bool showWeekNumber = false;
    // Where the time grid and the schedule start scrolled to (pixels from
    // their top), so that a calendar built again for the same days shows
    // what the one before showed.
    double initialScrollOffset = 0;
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
    // The calendar's own bar; none without a header height.
    QWidget* header() const { return m_header; }
    // Where the present time is drawn in the time grid; empty when not.
    QLineF currentTimeLine() const;
    // The week numbers drawn, by where they stand (widget coordinates).
    QList<std::pair<QRectF, int>> weekNumbers() const;
    // How far the time grid or the schedule is scrolled (pixels).
    double scrollOffset() const { return m_scroll; }

protected:
    bool event(QEvent* event) override;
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
    void showToolTip(const QHelpEvent& help);
    void drawArea(QPainter& painter, const PlacedEntry& placed) const;
    // The hours, which scroll, and the day header row above them, which
    // stays.
    void paintTimeGrid(QPainter& painter) const;
    void paintTimeGridHeader(QPainter& painter) const;
    // How far the content at a height below the calendar's bar is
    // scrolled: the time grid's header row not at all.
    double scrollAt(double y) const;
    // exposed: what the paint event asks for, in the painter's coordinates;
    // cells and appointments beside it are not drawn.
    void paintMonth(QPainter& painter, const QRectF& exposed) const;
    void paintSchedule(QPainter& painter) const;
    void buildHeader();
    void updateHeader();
    void pickDate();
    double top() const { return m_settings.headerHeight; }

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
    QWidget* m_header = nullptr;
};

} // namespace orv

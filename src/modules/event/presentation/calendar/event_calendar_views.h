#pragma once

#include <functional>
#include <memory>

#include <QPointer>
#include <QWidget>

#include "core/time/app_clock.h"
#include "modules/event/presentation/calendar/calendar_component.h"
#include "modules/event/presentation/calendar/event_calendar_layout.h"
#include "modules/event/services/calendar/calendar_layout.h"
#include "modules/event/services/calendar/extended_appointment_data_source.h"
#include "modules/event/state/calendar_controller.h"

class QPainter;
class QScrollArea;

namespace orv {

// What a view wrapper hands to the calendar builder: the settings per view
// and, for the desktop month, the drawing of its cells.
struct EventCalendarViewSettings {
    TimeSlotSettings timeSlots = defaultTimeSlots(96);
    MonthSettings month;
    ScheduleSettings schedule;
    std::function<void(QPainter&, const CalendarMonthCellDetails&)> monthCellBuilder;

    // Puts these into the settings a calendar component is made with.
    void applyTo(CalendarComponentSettings& settings) const {
        settings.timeSlots = timeSlots;
        settings.month = month;
        settings.schedule = schedule;
        settings.monthCellBuilder = monthCellBuilder;
    }

    static TimeSlotSettings defaultTimeSlots(double slotHeight) {
        TimeSlotSettings s;
        s.slotHeight = slotHeight;
        return s;
    }
};

// Builds the calendar component for a view's settings.
using CalendarBuilder = std::function<QWidget*(const EventCalendarViewSettings&)>;

// The day, week and work-week views: the hour as high as the visible
// appointments need, and the week rail at the left.
class EventTimeGridView : public QWidget {
    Q_OBJECT
public:
    // mobile: the narrow layouts' arrangement, a week heading above the
    // calendar instead of the rail beside it.
    EventTimeGridView(CalendarViewKind view, QList<QDateTime> visibleDates,
                      std::shared_ptr<const ExtendedAppointmentDataSource> dataSource,
                      CalendarBuilder builder, double textScale = 1.0, bool mobile = false,
                      QWidget* parent = nullptr);

    const EventCalendarLayout& measured() const { return m_measured; }
    QWidget* calendar() const { return m_calendar; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();

    CalendarViewKind m_view;
    QList<QDateTime> m_dates;
    std::shared_ptr<const ExtendedAppointmentDataSource> m_dataSource;
    CalendarBuilder m_builder;
    double m_scale;
    bool m_mobile;
    EventCalendarLayout m_measured;
    QPointer<QWidget> m_calendar;
    QWidget* m_calendarBox = nullptr;
};

// The month: on the desktop only the weeks of the month, each row high
// enough for the busiest visible day (the view scrolls when that is taller
// than the space), the program's month cells and the week rail. On the
// narrow layouts all six weeks with dots for the appointments, the
// selected day's list below them and a week heading above.
class EventMonthView : public QWidget {
    Q_OBJECT
public:
    EventMonthView(QList<QDateTime> visibleDates,
                   std::shared_ptr<const ExtendedAppointmentDataSource> dataSource,
                   CalendarController* controller, std::function<void(const QDateTime&)> newAppointment,
                   CalendarBuilder builder, double textScale = 1.0, const AppClock* clock = nullptr,
                   bool mobile = false, QWidget* parent = nullptr);

    int rows() const { return m_rows; }
    int displayCount() const { return m_displayCount; }
    double line() const;
    double viewportHeight() const { return m_viewportHeight; }
    QWidget* calendar() const { return m_calendar; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout();
    void relayoutMobile();
    void rebuildRail(const QList<QDateTime>& dates);
    // The cell of the calendar at a position of it; none outside the rows.
    std::optional<CalendarMonthCellDetails> cellAt(QPointF position, QRectF* bounds) const;

    QList<QDateTime> m_visible;
    std::shared_ptr<const ExtendedAppointmentDataSource> m_dataSource;
    QPointer<CalendarController> m_controller;
    std::function<void(const QDateTime&)> m_newAppointment;
    CalendarBuilder m_builder;
    double m_scale;
    const AppClock* m_clock;
    bool m_mobile;
    int m_rows = 6;
    int m_displayCount = 0;
    double m_viewportHeight = 0;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_viewport = nullptr;
    QWidget* m_mobileBox = nullptr;
    QWidget* m_rail = nullptr;
    QWidget* m_clip = nullptr;
    QPointer<QWidget> m_calendar;
};

// The schedule ("Agenda"): one line per appointment; four on the narrow
// layouts (two of title, two of time and notes).
class EventAgendaView : public QWidget {
    Q_OBJECT
public:
    explicit EventAgendaView(CalendarBuilder builder, double textScale = 1.0, bool mobile = false,
                             QWidget* parent = nullptr);

    static double itemHeight(double textScale, bool mobile = false);

private:
    QPointer<QWidget> m_calendar;
};

} // namespace orv

#pragma once

#include <optional>

#include <QDate>
#include <QList>
#include <QRectF>
#include <QString>

#include "modules/event/models/calendar_types.h"

namespace orv {

// The day, week and work-week views.
struct TimeSlotSettings {
    int startHour = 0;
    int endHour = 24;
    QList<int> nonWorkingDays{6, 7}; // 1 Monday to 7 Sunday
    int slotMinutes = 60;
    double slotHeight = 48;
    QString timeFormat = QStringLiteral("HH:mm");
    double headerHeight = 40;
    QString weekdayFormat = QStringLiteral("EE");
    QString dayFormat = QStringLiteral("d");
    double timeRulerWidth = 60;
    double allDayLineHeight = 22;
};

struct MonthSettings {
    // Bars with the appointment drawn in them, or one dot per appointment.
    enum class Display { appointments, indicators };

    int appointmentsPerCell = 3;
    double headerHeight = 40;
    QString weekdayFormat = QStringLiteral("EE");
    bool showNeighbouringMonths = true;
    double dayNumberHeight = 20;
    Display display = Display::appointments;
    // The selected day's appointments in a list below the month.
    bool showAgenda = false;
    double agendaHeight = 300;
    double agendaItemHeight = 50;
};

struct ScheduleSettings {
    QString monthHeaderFormat = QStringLiteral("MMMM yyyy");
    double monthHeaderHeight = 150;
    double weekHeaderHeight = 30;
    QString dayHeaderFormat = QStringLiteral("EEE");
    double dayHeaderWidth = 60;
    std::optional<double> itemHeight; // none: from the text size
    bool showEmptyWeeks = true;
    Argb textColor = argbFromRgb(128, 128, 128);
    int textPointSize = 15;
};

// A date pattern of the calendar settings ("EE", "EEE", "MMMM y", "HH:mm")
// as a QLocale format.
QString calendarFormatPattern(const QString& pattern);

// The days a view shows for a display date: the day; the week from its
// first day; Monday to Friday; six weeks from the first day of the week on
// or before the month's first; the schedule's whole weeks of the month.
QList<QDate> visibleDays(CalendarViewKind view, QDate displayDate, int firstDayOfWeek = 1);

// The display date one visible period later (direction 1) or earlier (-1).
QDate movedDisplayDate(CalendarViewKind view, QDate displayDate, int direction);

// One appointment area: where an entry (or its part on one day) is drawn.
struct PlacedEntry {
    CalendarEntry entry;
    QDate day;
    QRectF rect;
};

// Positions in the time grid, from its top-left corner (header included).
struct TimeGridLayout {
    QList<QDate> days;
    TimeSlotSettings settings;
    double dayWidth = 0;
    double allDayHeight = 0;
    double hourHeight = 0;
    double gridTop = 0;
    double height = 0;
    QList<PlacedEntry> allDay;
    QList<PlacedEntry> timed;

    double xOfDay(int dayIndex) const { return settings.timeRulerWidth + dayIndex * dayWidth; }
    // The y of a time of day in minutes after midnight.
    double yOfMinute(int minute) const {
        return gridTop + (minute - settings.startHour * 60) * hourHeight / 60.0;
    }
};

// Overlapping appointments share their day's width in columns; all-day
// ones sit in the all-day row; each day an appointment touches gets its
// part.
TimeGridLayout layoutTimeGrid(const QList<QDate>& days, const QList<CalendarEntry>& entries,
                              const TimeSlotSettings& settings, double width);

struct MonthLayout {
    QList<QDate> days; // 42
    QDate month;       // its first day
    MonthSettings settings;
    double cellWidth = 0;
    double cellHeight = 0;
    QList<QList<CalendarEntry>> entriesPerDay;
    QList<PlacedEntry> bars;
    // Indicators: one dot per shown appointment of a cell.
    QList<PlacedEntry> dots;
    // The day list below the month: its area and one row per appointment
    // of the selected day.
    QRectF agenda;
    QList<PlacedEntry> agendaRows;

    QRectF cellRect(int index) const {
        return {(index % 7) * cellWidth, settings.headerHeight + (index / 7) * cellHeight, cellWidth,
                cellHeight};
    }
};

// selected: the day whose appointments the day list shows (none: empty).
MonthLayout layoutMonth(const QList<QDate>& days, QDate month, const QList<CalendarEntry>& entries,
                        const MonthSettings& settings, QSizeF size, QDate selected = {});

struct ScheduleRow {
    enum class Kind { monthHeader, weekHeader, item };
    Kind kind = Kind::item;
    QDate date; // the month's first day, the week's first day, the item's day
    QRectF rect;
    std::optional<CalendarEntry> entry;
    bool firstOfDay = false;
    // The first item of a day: where its day label stands, beside all of
    // the day's items (so that it never reaches into the next day's).
    QRectF dayLabel{};
};

struct ScheduleLayout {
    ScheduleSettings settings;
    QList<ScheduleRow> rows;
    double height = 0;
};

// A month header, then per week its header and per day its appointments
// (one on each of its days).
ScheduleLayout layoutSchedule(const QList<QDate>& days, const QList<CalendarEntry>& entries,
                              const ScheduleSettings& settings, double width);

// What lies at a position (in layout coordinates); none outside.
struct HitResult {
    QDate day;
    int minute = 0; // the slot's start in the time grid
    CalendarElement element = CalendarElement::calendarCell;
    QList<CalendarEntry> entries;
};

std::optional<HitResult> hitTimeGrid(const TimeGridLayout& layout, QPointF position);
std::optional<HitResult> hitMonth(const MonthLayout& layout, QPointF position);
std::optional<HitResult> hitSchedule(const ScheduleLayout& layout, QPointF position);

} // namespace orv

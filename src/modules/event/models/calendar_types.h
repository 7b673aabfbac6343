#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include "core/utils/color_super_utils.h"
#include "modules/event/models/appointment_model.h"
#include "shared/controls/command_bar/command_bar_date_label.h"

namespace orv {

// The views of the calendar component are the command bar's
// CalendarViewKind, so the main command bar's date label speaks of them.

// What lies under a position of a shown calendar.
enum class CalendarElement { header, timeRuler, allDayPanel, calendarCell, appointment };

// One appointment as the calendar shows it: a single entry of the data
// source, or one occurrence of a series (its own start and end, the rest
// from the series).
struct CalendarEntry {
    int sourceIndex = -1;
    int id = 0;
    QString subject;
    QDateTime start;
    QDateTime end;
    bool allDay = false;
    std::optional<QString> notes;
    Argb color = argbFromRgb(255, 255, 255);
    std::optional<QString> rule;
    std::optional<int> recurrenceId;
    bool occurrence = false;
};

// A hit at a position: the date (with the slot's time in the time grid),
// the kind of element and the appointments there, as program records.
struct CalendarTapDetails {
    QDateTime date;
    CalendarElement element = CalendarElement::calendarCell;
    QList<AppointmentModel> appointments;
};

// What an appointment builder draws: the area's date and bounds and the
// appointments in it.
struct CalendarAppointmentDetails {
    QDateTime date;
    QRectF bounds;
    QList<AppointmentModel> appointments;
};

// What a month-cell builder draws: one day's cell of the month view.
struct CalendarMonthCellDetails {
    QDateTime date;
    QRectF bounds;
    QList<AppointmentModel> appointments;
    QList<QDateTime> visibleDates;
};

} // namespace orv

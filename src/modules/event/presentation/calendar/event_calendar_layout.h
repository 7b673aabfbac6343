#pragma once

#include <QDateTime>
#include <QList>
#include <Qt>

#include "modules/event/models/calendar_types.h"

namespace orv {

// How big the calendar must be for its visible appointments: the hour
// height at which every timed tile has room for its time, title and up to
// three lines of notes, and the most appointments on one visible day.
struct EventCalendarLayout {
    static constexpr double minHourHeight = 96;
    static constexpr double maxHourHeight = 480;

    int maxAppointmentsPerDay = 1;
    double hourHeight = minHourHeight;

    // cellWidth: the width a tile gets (texts are measured at cellWidth - 16,
    // at least 40). measureText off leaves the hour height at its least.
    static EventCalendarLayout measure(const QList<CalendarEntry>& entries, Qt::LayoutDirection direction,
                                       double textScale, const QList<QDateTime>& visibleDates,
                                       double cellWidth, bool measureText = true);

    // The most timed appointments (all-day and day-long ones left out) that
    // run at one moment; one ending when another starts does not overlap it.
    static int concurrentCount(const QList<CalendarEntry>& entries);
};

} // namespace orv

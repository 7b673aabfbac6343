#pragma once

#include <QList>
#include <QString>

#include "modules/worktime/models/calendar_instant.h"

namespace orv {

// One booked absence or holiday day of a range.
struct TimeOffEntry {
    // The hour entry's date.
    CalendarInstant date;
    double workHours = 0.0;
    // True when the booking is approved.
    bool approval = false;
    // The name of the article the entry is booked on.
    QString projectArticleName;
    // No required-hours record exists for the entry's day: its hours count,
    // but it cannot be turned into days.
    bool withoutRequiredHours = false;

    friend bool operator==(const TimeOffEntry&, const TimeOffEntry&) = default;
};

// A run of consecutive days booked on articles of the same name.
struct TimeOffRange {
    // The date of the first entry and of the last.
    CalendarInstant start;
    CalendarInstant end;
    double totalAbsenceHours = 0.0;
    // By ascending date, at least one.
    QList<TimeOffEntry> entries;

    friend bool operator==(const TimeOffRange&, const TimeOffRange&) = default;
};

} // namespace orv

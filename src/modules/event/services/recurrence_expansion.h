#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include "modules/event/models/appointment_model.h"

namespace orv {

// The occurrences of a series for the dashboard's card of upcoming
// appointments. It reads FREQ (DAILY, WEEKLY, MONTHLY, YEARLY), INTERVAL,
// COUNT, UNTIL and plain two-letter BYDAY codes and ignores every other
// key; the calendar and the room check use RecurrenceEngine instead.

// A rule text as read by parseRRule().
struct RRuleParts {
    std::optional<QString> freq; // upper-cased
    // 1 when absent or no integer; 0 and negative values are kept (the
    // expansion treats them as 1).
    int interval = 1;
    std::optional<int> count;
    std::optional<QDateTime> until;
    QSet<QString> byDay; // trimmed, upper-cased, no empty codes

    friend bool operator==(const RRuleParts&, const RRuleParts&) = default;
};

// "KEY=value" pieces joined by ";": keys trimmed and upper-cased, values
// trimmed, a later key replacing an earlier one; pieces without a key are
// skipped.
RRuleParts parseRRule(const QString& text);

// An UNTIL value: a text ending in "Z" is that instant; eight digits are
// that day up to 23:59:59 in the application zone; anything else is read
// by AppTime::parse. Empty or unreadable: none (the series has no end).
std::optional<QDateTime> parseUntil(const QString& value);

// So many months later (or earlier), on the same day of the month, or on
// the last day of a shorter month; the same wall-clock time of day.
QDateTime addMonthsPreserveDay(const QDateTime& dateTime, qint64 months);

// The starts, ascending and at most maxCount, of the appointment's
// occurrences that touch the window: an occurrence counts when it starts
// by windowEnd and has not ended before windowStart. Occurrences before
// the window and those on an exception date (to the minute) still count
// towards COUNT. An appointment without a readable frequency is a single
// one.
QList<QDateTime> generateOccurrences(const AppointmentModel& appointment, int maxCount,
                                     const QDateTime& windowEnd, const QDateTime& windowStart);

} // namespace orv

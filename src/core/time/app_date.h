#pragma once

#include <optional>
#include <utility>

#include <QDate>
#include <QDateTime>
#include <QString>

namespace orv {

// Calendar-day arithmetic in the application zone (see AppTime). A day is
// the zoned date-time of its 00:00; every argument is read as the calendar
// day (and wall clock) it has in the application zone, whatever its own
// zone.
class AppDate {
public:
    // The calendar day of the instant in the application zone.
    static QDate calendarDate(const QDateTime& dateTime);

    // 00:00 of that day.
    static QDateTime dateOnly(const QDateTime& dateTime);

    // The same wall-clock time so many days later (or earlier): across a
    // change to or from summer time the time of day stays, not the 24-hour
    // distance.
    static QDateTime addDays(const QDateTime& dateTime, qint64 days);
    static QDateTime addWeeks(const QDateTime& dateTime, qint64 weeks);
    // The same wall clock in a later year; 29 February becomes 1 March in a
    // year without it.
    static QDateTime addYears(const QDateTime& dateTime, int years);

    // Monday 00:00 of the week; the pair of Monday and Sunday, both at 00:00.
    static QDateTime startOfWeek(const QDateTime& dateTime);
    static std::pair<QDateTime, QDateTime> getMondayAndSunday(const QDateTime& dateTime);
    // 1 January 00:00; 31 December 00:00 (the start of the last day).
    static QDateTime startOfYear(const QDateTime& dateTime);
    static QDateTime endOfYear(const QDateTime& dateTime);

    static bool isSameDay(const QDateTime& a, const QDateTime& b);
    // from <= day <= to, compared as calendar days.
    static bool isWithinDateRange(const QDateTime& date, const QDateTime& from, const QDateTime& to);
    // Calendar days from b to a (positive when a is the later day).
    static qint64 calendarDayDifference(const QDateTime& a, const QDateTime& b);

    // The simple week of the year: 1 to 7 January is week 1, 8 January
    // starts week 2 (so the last day or two of a year are week 53).
    static int getWeekInYear(const QDateTime& dateTime);
    // The ISO 8601 week number (1 January 2021 is week 53, 31 December 2024
    // week 1).
    static int getWeekInYearIso(const QDateTime& dateTime);

    // Day numbers since 1970-01-01 (day 0; 1969-12-31 is day -1) of the
    // calendar day in the application zone. Absent or invalid gives absent.
    static qint64 toProtoDays(const QDateTime& dateTime);
    static std::optional<qint64> toProtoDays(const std::optional<QDateTime>& dateTime);
    // 00:00 of the day with that number; absent beyond +-100000 days
    // (1696-03-17 to 2243-10-17) and for an absent value.
    static std::optional<QDateTime> fromProtoDays(qint64 days);
    static std::optional<QDateTime> fromProtoDays(std::optional<qint64> days);

    // "Montag, 15.01.2024": Swiss German weekday and date.
    static QString formatDate(const QDateTime& dateTime);
};

} // namespace orv

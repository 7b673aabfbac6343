#pragma once

#include <optional>

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include "core/time/app_clock.h"
#include "core/time/app_instant.h"
#include "core/time/time_of_day.h"
#include "core/utils/result.h"

namespace google::protobuf {
class Duration;
class Timestamp;
} // namespace google::protobuf

namespace orv {

// Instants and wall-clock date-times in the application zone,
// Europe/Zurich, whatever zone the machine is set to, and their wire forms.
//
// A "zoned date-time" here is a QDateTime whose zone is AppTime::zone();
// every date-time result is one, except utcNow(). QDateTime keeps
// milliseconds; where microseconds matter, AppInstant carries the instant.
// A calendar day is the zoned date-time of its 00:00 (see AppDate).
//
// Argument errors (an interval below 1) are programming errors and throw
// ArgumentError. Bad outside input (text, wire values) never throws: it
// comes back as a failed Result or as absent.
class AppTime {
public:
    static constexpr const char* zoneId = "Europe/Zurich";
    // The Julian day number of 1970-01-01.
    static constexpr qint64 epochJulianDay = 2440588;

    // Failure codes of parse() and fromMillisecondsSinceEpoch().
    enum ErrorCode { FormatError = 1, RangeError = 2 };

    // Loads the zone from the time-zone database once; later calls only
    // report whether it is there. False when the database lacks it (the
    // program cannot run correctly then). Every operation calls it first.
    static bool initialize();
    // The application zone.
    static const QTimeZone& zone();

    // The current instant in the application zone, from the process-wide
    // clock or the given one.
    static QDateTime now();
    static QDateTime now(const AppClock& clock);
    // The current instant in UTC.
    static QDateTime utcNow();

    // The same instant, seen in the application zone.
    static QDateTime inAppZone(const QDateTime& dateTime);

    // The instant whose wall clock in the application zone reads these
    // fields. Fields beyond their range roll over as in the calendar (day 32
    // of January is 1 February, minute 60 the next hour, day 0 the last day
    // of the month before). A wall-clock time skipped when summer time
    // begins moves forward by the gap (02:30 becomes 03:30); one that occurs
    // twice takes Qt's choice. The result keeps milliseconds; instantAt()
    // keeps the microseconds too.
    static QDateTime dateTime(int year, int month = 1, int day = 1, int hour = 0, int minute = 0,
                              int second = 0, int millisecond = 0, int microsecond = 0);
    static AppInstant instantAt(int year, int month = 1, int day = 1, int hour = 0, int minute = 0,
                                int second = 0, int millisecond = 0, int microsecond = 0);

    // The calendar fields of the given date-time as they read in its own
    // zone, taken as wall clock in the application zone.
    static QDateTime fromWallClock(const QDateTime& dateTime);

    // Epoch milliseconds. Beyond +-8,640,000,000,000,000 ms: RangeError.
    static Result<QDateTime> fromMillisecondsSinceEpoch(qint64 milliseconds);
    // The same for an optional wire value; absent and out-of-range values
    // give absent (a wire value never throws).
    static std::optional<QDateTime> fromProtoMillis(std::optional<qint64> milliseconds);
    static qint64 toProtoMillis(const QDateTime& dateTime);

    // Timestamp: seconds rounded down, nanos 0 to 999,999,000 (whole
    // microseconds). An invalid or absent date-time gives absent.
    static google::protobuf::Timestamp toProtoTimestamp(AppInstant instant);
    static google::protobuf::Timestamp toProtoTimestamp(const QDateTime& dateTime);
    static std::optional<google::protobuf::Timestamp>
    toProtoTimestamp(const std::optional<QDateTime>& dateTime);
    // Nanoseconds below a microsecond are dropped.
    static AppInstant fromProtoTimestamp(const google::protobuf::Timestamp& timestamp);

    // Duration: seconds truncated toward zero, nanos carrying the same sign.
    static google::protobuf::Duration toProtoDuration(AppDuration duration);
    static std::optional<google::protobuf::Duration> toProtoDuration(std::optional<AppDuration> duration);
    // seconds x 1,000,000 + nanos / 1000 (truncated toward zero); saturates
    // instead of overflowing on absurd wire values.
    static AppDuration fromProtoDuration(const google::protobuf::Duration& duration);

    // The ISO 8601 subset of the wire and of user input: YYYY-MM-DD or
    // YYYYMMDD (a year of four to six digits, optionally signed), then
    // optionally "T" or a blank and HH, HH:MM or HH:MM:SS (colons optional,
    // a fraction after "." or "," on seconds), then optionally "Z" or an
    // offset (+HH, +HH:MM or +HHMM, optionally after a blank). Text with a
    // zone is that instant; text without one is wall clock in the
    // application zone; a date alone is its 00:00 there. Anything else, and
    // fields out of range (month 13, 30 February, 25 o'clock), fail with
    // FormatError; an instant beyond the supported range with RangeError.
    static Result<QDateTime> parse(const QString& text);
    // parse() keeping the microseconds of the fraction.
    static Result<AppInstant> parseInstant(const QString& text);
    // parse(), with every failure as absent.
    static std::optional<QDateTime> tryParse(const QString& text);

    // The date's year, month and day as they read in the date's own zone,
    // with the hour and minute of the time, as wall clock here.
    static QDateTime combineDateAndTime(const QDateTime& date, TimeOfDay time);
    // The same with the hour and minute read from a second date-time (in its
    // own zone).
    static QDateTime combineDateAndTimeFromDate(const QDateTime& date, const QDateTime& time);

    static AppDuration timeOfDayToDuration(TimeOfDay time);
    // Whole hours and remaining whole minutes; no wrap at 24 hours; absent
    // and negative durations give 00:00.
    static TimeOfDay convertDurationToTimeOfDay(std::optional<AppDuration> duration);
    // Hours to the nearest minute (halves away from zero), 23:59 at most;
    // absent, negative and non-finite hours give 00:00.
    static TimeOfDay convertDoubleToTimeOfDay(std::optional<double> hours);
    // Hours to the nearest whole minute (halves away from zero); non-finite
    // hours give zero.
    static AppDuration doubleHoursToDuration(double hours);
    // 07:30, 123:05, -01:15; with the unit 7h 30min, 2h, 45min, 0min.
    // Non-finite hours read as zero.
    static QString doubleHoursToFormatted(double hours, bool withUnit = false);

    // The duration's whole minutes (truncated toward zero) rounded to the
    // nearest multiple of the interval, a half rounding up. Throws
    // ArgumentError ("intervalMinutes") for an interval below 1.
    static AppDuration roundDurationNearest(AppDuration duration, int intervalMinutes);
    // The wall-clock minute rounded to the interval, seconds dropped; 60
    // rolls into the next hour (and day). The instant moves by the minutes
    // rounded away, so on the nights the clocks change the result is never
    // an interval or more away (02:53 summer time becomes 02:00 winter
    // time, the hour after it). Throws ArgumentError ("intervalMinutes")
    // for an interval below 1.
    static QDateTime roundToNearestInterval(const QDateTime& dateTime, int intervalMinutes);
};

} // namespace orv

/*
 * Converts between wall-clock fields in the application zone, instants in UTC microseconds, and
 * their text and protobuf forms. Calendar fields share one path: wallMicros() counts them as if
 * the wall clock were UTC, wallToUtcMicros() takes off the zone's offset, and the result is then
 * clamped or, for parsed text, checked against the supported range. fromWallClock() joins that
 * path at its second step. The zone is built on first use and stays constant, while now() and
 * utcNow() ask the process-wide clock anew at each call. The remaining methods convert and round
 * durations, times of day and decimal hours in whole minutes.
 */
#include "core/time/app_time.h"

#include <cmath>
#include <limits>

#include <QRegularExpression>

#include <google/protobuf/duration.pb.h>
#include <google/protobuf/timestamp.pb.h>

#include "core/time/minute_interval.h"
#include "core/utils/argument_error.h"

namespace orv {

namespace {

constexpr qint64 kMicrosPerMilli = 1000;
constexpr qint64 kMicrosPerSecond = 1000 * kMicrosPerMilli;
constexpr qint64 kMicrosPerMinute = 60 * kMicrosPerSecond;
constexpr qint64 kMicrosPerHour = 60 * kMicrosPerMinute;
constexpr qint64 kMicrosPerDay = 24 * kMicrosPerHour;
constexpr qint64 kMillisPerDay = 24 * 3600 * 1000LL;
// 8.64e18, below the qint64 limit of about 9.22e18. The room left over lets wallToUtcMicros() work
// up to a day beyond the range without overflow.
constexpr qint64 kMaxMicros = AppInstant::maxEpochMilliseconds * kMicrosPerMilli;

// C++ division truncates toward zero, which would put times before 1970 into the wrong unit: -1 /
// 1000 is 0, but the millisecond holding microsecond -1 is number -1.
constexpr qint64 floorDiv(qint64 a, qint64 b) {
    const qint64 q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// For a positive b the result lies between 0 and b - 1, also for a negative a: floorMod(-1, 12) is
// 11.
constexpr qint64 floorMod(qint64 a, qint64 b) {
    return a - floorDiv(a, b) * b;
}

// Saturating arithmetic: absurd field values must not overflow; the result
// is then out of range and handled as such.
qint64 satAdd(qint64 a, qint64 b) {
    qint64 r;
    // A sum overflows only when both operands have the same sign, so the sign of b alone tells
    // which end was passed.
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return r;
}

qint64 satMul(qint64 a, qint64 b) {
    qint64 r;
    if (__builtin_mul_overflow(a, b, &r))
        return ((a < 0) != (b < 0)) ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return r;
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's
// days_from_civil); month 1 to 12.
qint64 daysFromCivil(qint64 y, qint64 m, qint64 d) {
    // The year is counted from March, so that the leap day falls at its end; January and February
    // belong to the year before. For 1970-01-01 this gives y = 1969, then era 4, yoe 369, doy 306
    // and doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    const qint64 era = floorDiv(y, 400);
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

qint64 daysInMonth(qint64 year, qint64 month) {
    const qint64 first = daysFromCivil(year, month, 1);
    // December needs its own case because daysFromCivil() takes months 1 to 12 only. For February
    // 2024 the distance from 1 February to 1 March is 29.
    return (month == 12 ? daysFromCivil(year + 1, 1, 1) : daysFromCivil(year, month + 1, 1)) - first;
}

// Wall-clock microseconds (counted as if the wall clock were UTC) of the
// given fields, with every field free to roll over.
qint64 wallMicros(qint64 year, qint64 month, qint64 day, qint64 hour, qint64 minute, qint64 second,
                  qint64 millisecond, qint64 microsecond) {
    // Counted from zero, the month carries into the year by floor division: month 13 becomes index
    // 12, January of the next year, and month 0 becomes index -1, December of the year before.
    qint64 m0 = month - 1;
    // The bound keeps the day count small enough for plain arithmetic. It changes no usable
    // result, since the supported range ends before the year 300000.
    year = qBound(qint64(-1000000), year + floorDiv(m0, 12), qint64(1000000));
    m0 = floorMod(m0, 12);
    // Days are added to the first of the month rather than passed to daysFromCivil(), so a day of
    // 0, 32 or -5 simply counts on from there.
    qint64 us = satMul(satAdd(daysFromCivil(year, m0 + 1, 1), day - 1), kMicrosPerDay);
    us = satAdd(us, satMul(hour, kMicrosPerHour));
    us = satAdd(us, satMul(minute, kMicrosPerMinute));
    us = satAdd(us, satMul(second, kMicrosPerSecond));
    us = satAdd(us, satMul(millisecond, kMicrosPerMilli));
    return satAdd(us, microsecond);
}

bool inRange(qint64 us) {
    return us >= -kMaxMicros && us <= kMaxMicros;
}

// The instant at which the application zone's wall clock reads the given
// wall-clock microseconds.
qint64 wallToUtcMicros(qint64 wallUs) {
    // Keep the split below safe; such values are out of range anyway.
    wallUs = qBound(-kMaxMicros - kMicrosPerDay, wallUs, kMaxMicros + kMicrosPerDay);
    // Floor division keeps the time of day at zero or above: wall-clock microsecond -1 is day -1
    // with 86,399,999,999 microseconds, that is 23:59:59.999999 on 1969-12-31.
    const qint64 dayIndex = floorDiv(wallUs, kMicrosPerDay);
    const qint64 usOfDay = wallUs - dayIndex * kMicrosPerDay;
    const QDate date = QDate::fromJulianDay(AppTime::epochJulianDay + dayIndex);
    // QTime holds milliseconds only; the microseconds below them are added again at the return.
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(usOfDay / kMicrosPerMilli));
    const QTimeZone& zone = AppTime::zone();
    const QDateTime local(date, time, zone);
    qint64 utcMs;
    if (local.isValid()) {
        utcMs = local.toMSecsSinceEpoch();
    } else {
        // A time skipped when summer time begins: read it with the offset in
        // force before the change, which moves it forward by the gap.
        const qint64 wallMs = floorDiv(wallUs, kMicrosPerMilli);
        // One day earlier is before the change. For 02:30 on 31 March 2024 the offset read on 30
        // March is 3600 s, which gives 01:30 UTC, and that shows as 03:30 in summer time.
        const int before =
            zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(wallMs - kMillisPerDay, QTimeZone::utc()));
        utcMs = wallMs - before * 1000LL;
    }
    // The zone's offset does not touch the part below a millisecond, so it carries over unchanged.
    return utcMs * kMicrosPerMilli + usOfDay % kMicrosPerMilli;
}

AppInstant clampedInstant(qint64 us) {
    // Pins a value to the nearest limit without reporting it. Where the caller must learn of a bad
    // value, as in parseInstant(), inRange() is used instead.
    return AppInstant::fromMicrosecondsSinceEpoch(qBound(-kMaxMicros, us, kMaxMicros));
}

QString argumentValue(int value) {
    return QString::number(value);
}

void requirePositiveInterval(int intervalMinutes) {
    if (intervalMinutes < 1)
        throw ArgumentError(QStringLiteral("intervalMinutes"), QStringLiteral("must be greater than zero"),
                            argumentValue(intervalMinutes));
}

qint64 roundHalfAwayFromZero(double v) {
    // Converting a double that does not fit qint64 is undefined, so callers limit the value first;
    // both allow at most a billion hours, which is 6e10 minutes.
    return qint64(std::round(v));
}

} // namespace

bool AppTime::initialize() {
    return zone().isValid();
}

const QTimeZone& AppTime::zone() {
    // Filled once, on first use, and never changed: thread-safe by the
    // language's rules for function statics.
    static const QTimeZone zone(zoneId);
    return zone;
}

QDateTime AppTime::now() {
    return now(AppClock::current());
}

QDateTime AppTime::now(const AppClock& clock) {
    return clock.now().toDateTime();
}

QDateTime AppTime::utcNow() {
    return AppClock::current().now().toUtc();
}

QDateTime AppTime::inAppZone(const QDateTime& dateTime) {
    return dateTime.toTimeZone(zone());
}

// Never fails: fields beyond the supported range, such as the year 300000, give the last or first
// supported instant.
AppInstant AppTime::instantAt(int year, int month, int day, int hour, int minute, int second, int millisecond,
                              int microsecond) {
    const qint64 wall = wallMicros(year, month, day, hour, minute, second, millisecond, microsecond);
    return clampedInstant(wallToUtcMicros(wall));
}

QDateTime AppTime::dateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                            int microsecond) {
    return instantAt(year, month, day, hour, minute, second, millisecond, microsecond).toDateTime();
}

QDateTime AppTime::fromWallClock(const QDateTime& dateTime) {
    const QDate d = dateTime.date();
    const QTime t = dateTime.time();
    // A QDate reaches much further than the supported range. The product may then saturate, and
    // the clamp below turns it into the nearest limit.
    const qint64 wall = satAdd(satMul(d.toJulianDay() - AppTime::epochJulianDay, kMicrosPerDay),
                               qint64(t.msecsSinceStartOfDay()) * kMicrosPerMilli);
    return clampedInstant(wallToUtcMicros(wall)).toDateTime();
}

Result<QDateTime> AppTime::fromMillisecondsSinceEpoch(qint64 milliseconds) {
    // Refuses what AppInstant::fromMSecsSinceEpoch() would silently clamp, so that a corrupt value
    // is not taken for a real date.
    if (milliseconds > AppInstant::maxEpochMilliseconds || milliseconds < -AppInstant::maxEpochMilliseconds)
        return Result<QDateTime>::fail(
            QStringLiteral("Value %1 out of range for a date-time").arg(milliseconds), RangeError);
    return Result<QDateTime>::ok(QDateTime::fromMSecsSinceEpoch(milliseconds, zone()));
}

std::optional<QDateTime> AppTime::fromProtoMillis(std::optional<qint64> milliseconds) {
    // Only a missing value counts as absent; 0 is a real value, the epoch itself.
    if (!milliseconds)
        return std::nullopt;
    Result<QDateTime> r = fromMillisecondsSinceEpoch(*milliseconds);
    if (!r)
        return std::nullopt;
    return std::move(r).value();
}

qint64 AppTime::toProtoMillis(const QDateTime& dateTime) {
    return dateTime.toMSecsSinceEpoch();
}

google::protobuf::Timestamp AppTime::toProtoTimestamp(AppInstant instant) {
    const qint64 us = instant.microsecondsSinceEpoch();
    google::protobuf::Timestamp ts;
    // Seconds round down so that nanos never go negative: microsecond -1 becomes seconds -1 and
    // nanos 999,999,000.
    ts.set_seconds(floorDiv(us, kMicrosPerSecond));
    ts.set_nanos(int(floorMod(us, kMicrosPerSecond) * 1000));
    return ts;
}

google::protobuf::Timestamp AppTime::toProtoTimestamp(const QDateTime& dateTime) {
    return toProtoTimestamp(AppInstant::fromDateTime(dateTime));
}

std::optional<google::protobuf::Timestamp>
AppTime::toProtoTimestamp(const std::optional<QDateTime>& dateTime) {
    // The plain overload does not test validity, so an invalid date-time has to be stopped here.
    if (!dateTime || !dateTime->isValid())
        return std::nullopt;
    return toProtoTimestamp(*dateTime);
}

AppInstant AppTime::fromProtoTimestamp(const google::protobuf::Timestamp& timestamp) {
    // Reverses toProtoTimestamp(): seconds -1 with nanos 999,999,000 gives -1,000,000 + 999,999 =
    // -1. Oversized seconds saturate first and are then clamped to the supported range.
    return clampedInstant(satAdd(satMul(timestamp.seconds(), kMicrosPerSecond), timestamp.nanos() / 1000));
}

google::protobuf::Duration AppTime::toProtoDuration(AppDuration duration) {
    const qint64 us = duration.count();
    // A span of -1,500,000 microseconds becomes seconds -1 and nanos -500,000,000, unlike a
    // timestamp, whose seconds round down.
    const qint64 seconds = us / kMicrosPerSecond; // toward zero: both fields carry the sign
    google::protobuf::Duration d;
    d.set_seconds(seconds);
    d.set_nanos(int((us - seconds * kMicrosPerSecond) * 1000));
    return d;
}

std::optional<google::protobuf::Duration> AppTime::toProtoDuration(std::optional<AppDuration> duration) {
    if (!duration)
        return std::nullopt;
    return toProtoDuration(*duration);
}

AppDuration AppTime::fromProtoDuration(const google::protobuf::Duration& duration) {
    // Not clamped like an instant: a span may use the whole qint64 range.
    return AppDuration(satAdd(satMul(duration.seconds(), kMicrosPerSecond), duration.nanos() / 1000));
}

Result<QDateTime> AppTime::parse(const QString& input) {
    Result<AppInstant> instant = parseInstant(input);
    // The failure is passed on as it is, so callers still see whether the format or the range was
    // wrong.
    if (!instant)
        return Result<QDateTime>::fail(instant.failure());
    return Result<QDateTime>::ok(instant.value().toDateTime());
}

Result<AppInstant> AppTime::parseInstant(const QString& input) {
    // Groups 1 to 3 are the date, 4 to 7 the time with its fraction, 8 the whole zone, 9 to 11 the
    // offset's sign, hours and minutes. The zone sits inside the optional time part, so a date
    // followed directly by "Z" does not match. A year may take up to six digits, but "20240115"
    // can only split as 2024, 01, 15 because month and day need two each.
    static const QRegularExpression syntax(
        QStringLiteral("^([+-]?[0-9]{4,6})-?([0-9]{2})-?([0-9]{2})"                           // date
                       "(?:[T ]([0-9]{2})(?::?([0-9]{2})(?::?([0-9]{2})(?:[.,]([0-9]+))?)?)?" // time
                       "( ?[zZ]| ?([+-])([0-9]{2})(?::?([0-9]{2}))?)?)?$"));                  // zone
    const QString text = input.trimmed();
    const QRegularExpressionMatch m = syntax.match(text);
    auto formatError = [&] {
        return Result<AppInstant>::fail(QStringLiteral("Invalid date format: %1").arg(text), FormatError);
    };
    if (!m.hasMatch())
        return formatError();

    // A group that took no part reads as 0, which makes a missing hour, minute or second the start
    // of its unit.
    auto field = [&](int n) { return m.capturedView(n).isEmpty() ? 0 : m.capturedView(n).toInt(); };
    const int year = m.capturedView(1).toInt();
    const int month = field(2);
    const int day = field(3);
    const int hour = field(4);
    const int minute = field(5);
    const int second = field(6);
    // Microseconds from the first six digits of the fraction; the rest is dropped.
    const QString fraction = (m.captured(7) + QStringLiteral("000000")).left(6);
    // Padding before the cut gives short fractions their right scale: "5" becomes 500000
    // microseconds, while "1234567" is cut to 123456.
    const int micros = fraction.toInt();
    // These checks have to come before wallMicros(), which would roll bad fields over and accept
    // 30 February as a day in March. The month is tested first because daysInMonth() relies on it
    // being 1 to 12. Hour 24 and second 60 are refused too.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 ||
        second > 59)
        return formatError();

    const qint64 wall = wallMicros(year, month, day, hour, minute, second, 0, micros);
    qint64 utc = 0;
    // Group 8 tells whether there is a zone at all; group 9, the sign, then separates an offset
    // from "Z".
    if (m.capturedView(8).isEmpty()) {
        // No zone: wall clock in the application zone, never the machine's.
        if (wall > kMaxMicros + kMicrosPerDay || wall < -kMaxMicros - kMicrosPerDay)
            return Result<AppInstant>::fail(QStringLiteral("Date out of range: %1").arg(text), RangeError);
        utc = wallToUtcMicros(wall);
    } else if (m.capturedView(9).isEmpty()) {
        utc = wall; // Z
    } else {
        const int offHours = field(10);
        const int offMinutes = field(11);
        if (offHours > 23 || offMinutes > 59)
            return formatError();
        // The size of the offset without its sign. A zone with "+" is ahead of UTC, so its offset
        // is subtracted: 14:00+02:00 is 12:00 UTC.
        const qint64 offset = (offHours * 60LL + offMinutes) * kMicrosPerMinute;
        utc = m.capturedView(9) == u"-" ? wall + offset : wall - offset;
    }
    // The limits apply to the instant in UTC, so they are tested after the zone has been taken
    // into account.
    if (!inRange(utc))
        return Result<AppInstant>::fail(QStringLiteral("Date out of range: %1").arg(text), RangeError);
    return Result<AppInstant>::ok(AppInstant::fromMicrosecondsSinceEpoch(utc));
}

std::optional<QDateTime> AppTime::tryParse(const QString& text) {
    Result<QDateTime> r = parse(text);
    if (!r)
        return std::nullopt;
    return std::move(r).value();
}

QDateTime AppTime::combineDateAndTime(const QDateTime& date, TimeOfDay time) {
    // The date is not moved into the application zone first: 23:30 UTC on 14 January contributes
    // the 14th, although it is already the 15th there. An hour of 24 or more rolls into the next
    // day through dateTime().
    const QDate d = date.date();
    return dateTime(d.year(), d.month(), d.day(), time.hour, time.minute);
}

QDateTime AppTime::combineDateAndTimeFromDate(const QDateTime& date, const QDateTime& time) {
    return combineDateAndTime(date, TimeOfDay{time.time().hour(), time.time().minute()});
}

AppDuration AppTime::timeOfDayToDuration(TimeOfDay time) {
    return std::chrono::hours(time.hour) + std::chrono::minutes(time.minute);
}

TimeOfDay AppTime::convertDurationToTimeOfDay(std::optional<AppDuration> duration) {
    if (!duration || duration->count() < 0)
        return {};
    const qint64 minutes = duration->count() / kMicrosPerMinute;
    // The longest possible duration is about 2.56 billion hours, more than a 32-bit int holds,
    // hence the cap.
    return TimeOfDay{int(qMin<qint64>(minutes / 60, std::numeric_limits<int>::max())), int(minutes % 60)};
}

TimeOfDay AppTime::convertDoubleToTimeOfDay(std::optional<double> hours) {
    if (!hours || !std::isfinite(*hours) || *hours < 0)
        return {};
    // The total is rounded before it is split, so 1.999 hours become 120 minutes and 2:00, never
    // 1:60.
    const double m = std::round(*hours * 60.0);
    // Tested after rounding, since 23.995 hours round up to 1440 minutes. It also keeps huge
    // values away from the integer conversion below.
    if (m / 60.0 >= 24.0)
        return TimeOfDay{23, 59};
    const qint64 minutes = qint64(m);
    return TimeOfDay{int(minutes / 60), int(minutes % 60)};
}

AppDuration AppTime::doubleHoursToDuration(double hours) {
    // Beyond a billion hours the microseconds would overflow; no caller comes near.
    if (!std::isfinite(hours) || std::abs(hours) > 1e9)
        return AppDuration::zero();
    return std::chrono::minutes(roundHalfAwayFromZero(hours * 60.0));
}

QString AppTime::doubleHoursToFormatted(double hours, bool withUnit) {
    if (!std::isfinite(hours))
        hours = 0;
    // Bounds the value so that the minutes fit the integer conversion below.
    hours = qBound(-1e9, hours, 1e9);
    // The sign is set aside and put in front at the end, because whole hours of zero would lose
    // it: -0.5 gives 0 hours and 30 minutes, shown as -00:30.
    const bool negative = std::signbit(hours) && hours != 0;
    const qint64 total = roundHalfAwayFromZero(std::abs(hours) * 60.0);
    const qint64 h = total / 60;
    const qint64 m = total % 60;
    QString text;
    if (withUnit) {
        QStringList parts;
        if (h > 0)
            parts << QStringLiteral("%1h").arg(h);
        if (m > 0)
            parts << QStringLiteral("%1min").arg(m);
        text = parts.isEmpty() ? QStringLiteral("0min") : parts.join(QLatin1Char(' '));
    } else {
        text = QStringLiteral("%1:%2").arg(h, 2, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'));
    }
    return negative ? QLatin1Char('-') + text : text;
}

AppDuration AppTime::roundDurationNearest(AppDuration duration, int intervalMinutes) {
    requirePositiveInterval(intervalMinutes);
    // Seconds are dropped before rounding: 7 min 59 s counts as 7 minutes and goes to 0 with an
    // interval of 15, whereas 8 minutes go to 15.
    const qint64 minutes = duration.count() / kMicrosPerMinute;
    return std::chrono::minutes(MinuteInterval::roundMinutes(minutes, intervalMinutes));
}

QDateTime AppTime::roundToNearestInterval(const QDateTime& value, int intervalMinutes) {
    requirePositiveInterval(intervalMinutes);
    // The instant moves by the rounding's few minutes; rebuilding the wall
    // clock instead would pick the wrong offset in the repeated hour of the
    // autumn change and jump an hour across the spring gap.
    const QDateTime local = inAppZone(value);
    const QTime t = local.time();
    const qint64 wallSubMinuteMs = qint64(t.second()) * 1000 + t.msec();
    // Only the minute within the hour is rounded, so multiples count from the full hour, not from
    // midnight.
    const qint64 minute = MinuteInterval::roundMinutes(t.minute(), intervalMinutes);
    // For 10:53:20 and an interval of 15 the minute becomes 60, and the shift is 7 * 60,000 -
    // 20,000 = 400,000 ms, which lands on 11:00:00.
    const qint64 shiftMs = (minute - t.minute()) * 60 * 1000 - wallSubMinuteMs;
    return QDateTime::fromMSecsSinceEpoch(value.toMSecsSinceEpoch() + shiftMs, zone());
}

} // namespace orv

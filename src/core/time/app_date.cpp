/*
 * Does day arithmetic on calendar dates instead of elapsed hours. An argument is first moved into
 * the application zone, the work is done on its QDate there, and the resulting day goes back
 * through atWallClock(), which leaves offsets and skipped times to AppTime.
 */
#include "core/time/app_date.h"

#include <QLocale>
#include <QTimeZone>

#include "core/time/app_time.h"

namespace orv {

namespace {

constexpr qint64 kMaxProtoDays = 100000;

// The instant at which the application zone's wall clock shows date and time.
QDateTime atWallClock(QDate date, QTime time) {
    // UTC is only a carrier for the two fields here: it has no skipped or repeated hours, so
    // fromWallClock() reads back exactly the date and time put in.
    return AppTime::fromWallClock(QDateTime(date, time, QTimeZone::utc()));
}

} // namespace

QDate AppDate::calendarDate(const QDateTime& dateTime) {
    return AppTime::inAppZone(dateTime).date();
}

QDateTime AppDate::dateOnly(const QDateTime& dateTime) {
    return atWallClock(calendarDate(dateTime), QTime(0, 0));
}

QDateTime AppDate::addDays(const QDateTime& dateTime, qint64 days) {
    const QDateTime local = AppTime::inAppZone(dateTime);
    return atWallClock(local.date().addDays(days), local.time());
}

QDateTime AppDate::addWeeks(const QDateTime& dateTime, qint64 weeks) {
    return addDays(dateTime, 7 * weeks);
}

QDateTime AppDate::addYears(const QDateTime& dateTime, int years) {
    const QDateTime local = AppTime::inAppZone(dateTime);
    const QDate d = local.date();
    const QTime t = local.time();
    // The fields go in separately so that a missing day rolls over: 29 February 2024 plus one year
    // is day 29 of February 2025, hence 1 March. QDate::addYears() would give 28 February.
    return AppTime::dateTime(d.year() + years, d.month(), d.day(), t.hour(), t.minute(), t.second(),
                             t.msec());
}

QDateTime AppDate::startOfWeek(const QDateTime& dateTime) {
    const QDate d = calendarDate(dateTime);
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so a Wednesday (3) moves by -2 days and
    // a Monday by 0.
    return atWallClock(d.addDays(1 - d.dayOfWeek()), QTime(0, 0));
}

std::pair<QDateTime, QDateTime> AppDate::getMondayAndSunday(const QDateTime& dateTime) {
    const QDateTime monday = startOfWeek(dateTime);
    return {monday, addDays(monday, 6)};
}

QDateTime AppDate::startOfYear(const QDateTime& dateTime) {
    return atWallClock(QDate(calendarDate(dateTime).year(), 1, 1), QTime(0, 0));
}

QDateTime AppDate::endOfYear(const QDateTime& dateTime) {
    return atWallClock(QDate(calendarDate(dateTime).year(), 12, 31), QTime(0, 0));
}

bool AppDate::isSameDay(const QDateTime& a, const QDateTime& b) {
    return calendarDate(a) == calendarDate(b);
}

bool AppDate::isWithinDateRange(const QDateTime& date, const QDateTime& from, const QDateTime& to) {
    const QDate d = calendarDate(date);
    return d >= calendarDate(from) && d <= calendarDate(to);
}

qint64 AppDate::calendarDayDifference(const QDateTime& a, const QDateTime& b) {
    // Counts midnights, not hours: 23:59 and 00:01 of the next day are one day apart.
    return calendarDate(b).daysTo(calendarDate(a));
}

int AppDate::getWeekInYear(const QDateTime& dateTime) {
    // Day 7 gives 6 / 7 + 1 = 1, day 8 gives 7 / 7 + 1 = 2, day 365 gives 364 / 7 + 1 = 53.
    return (calendarDate(dateTime).dayOfYear() - 1) / 7 + 1;
}

int AppDate::getWeekInYearIso(const QDateTime& dateTime) {
    return calendarDate(dateTime).weekNumber();
}

qint64 AppDate::toProtoDays(const QDateTime& dateTime) {
    // Expects a valid date-time; the optional overload filters out the others.
    return calendarDate(dateTime).toJulianDay() - AppTime::epochJulianDay;
}

std::optional<qint64> AppDate::toProtoDays(const std::optional<QDateTime>& dateTime) {
    if (!dateTime || !dateTime->isValid())
        return std::nullopt;
    return toProtoDays(*dateTime);
}

std::optional<QDateTime> AppDate::fromProtoDays(qint64 days) {
    // Tested before the addition below, which therefore cannot overflow.
    if (days < -kMaxProtoDays || days > kMaxProtoDays)
        return std::nullopt;
    return atWallClock(QDate::fromJulianDay(AppTime::epochJulianDay + days), QTime(0, 0));
}

std::optional<QDateTime> AppDate::fromProtoDays(std::optional<qint64> days) {
    if (!days)
        return std::nullopt;
    return fromProtoDays(*days);
}

QString AppDate::formatDate(const QDateTime& dateTime) {
    static const QLocale swissGerman(QStringLiteral("de_CH"));
    return swissGerman.toString(AppTime::inAppZone(dateTime), QStringLiteral("dddd, dd.MM.yyyy"));
}

} // namespace orv

/*
 * Rounds and checks minutes, times of day and amounts of hours against a booking interval.
 * Rounding goes through nonNegativeMod(), so negative input lands on the same grid as positive.
 * The picker steps normalise a bad interval to 1, while the checks reject it. No state is kept
 * between calls.
 */
#include "core/time/minute_interval.h"

#include <cmath>

#include <QString>

#include "core/utils/argument_error.h"

namespace orv {

namespace {

// Compared with minutes in isHoursAligned(), but with hours in isHoursAllowed().
constexpr double kEpsilon = 0.000001;

// The % operator takes the sign of the dividend: -7 % 15 is -7, which becomes 8 here. b must be
// positive.
qint64 nonNegativeMod(qint64 a, qint64 b) {
    const qint64 r = a % b;
    return r < 0 ? r + b : r;
}

} // namespace

bool MinuteInterval::isValid(int interval) {
    return interval >= 1 && interval <= 60 && 60 % interval == 0;
}

int MinuteInterval::normalize(int interval) {
    return isValid(interval) ? interval : 1;
}

qint64 MinuteInterval::roundMinutes(qint64 minutes, int interval) {
    if (interval <= 0)
        throw ArgumentError(QStringLiteral("interval"), QStringLiteral("must be greater than zero"),
                            QString::number(interval));
    const qint64 r = nonNegativeMod(minutes, interval);
    // Doubling r avoids halving an odd interval. For -7 and 15, r is 8 and 16 is not below 15, so
    // the result is -7 + 15 - 8 = 0.
    return 2 * r < interval ? minutes - r : minutes + interval - r;
}

TimeOfDay MinuteInterval::roundTime(TimeOfDay time, int interval) {
    // 23:55 is minute 1435, which rounds to 1440 for 15; the modulo turns that into 0.
    const qint64 t = nonNegativeMod(roundMinutes(time.hour * 60LL + time.minute, interval), 24 * 60);
    return TimeOfDay{int(t / 60), int(t % 60)};
}

int MinuteInterval::floorMinute(int minute, int interval) {
    const int n = normalize(interval);
    return minute - int(nonNegativeMod(minute, n));
}

int MinuteInterval::nextMinute(int minute, int interval) {
    return int(nonNegativeMod(floorMinute(minute, interval) + normalize(interval), 60));
}

int MinuteInterval::previousMinute(int minute, int interval) {
    const int m = minute - normalize(interval);
    // One correction is enough for minutes 0 to 59, as the interval is at most 60: 0 less 15 is
    // -15, giving 45.
    return m < 0 ? m + 60 : m;
}

bool MinuteInterval::isMinuteAligned(int minute, int interval) {
    return isValid(interval) && minute >= 0 && minute <= 59 && minute % interval == 0;
}

bool MinuteInterval::isTimeAligned(TimeOfDay time, int interval) {
    return time.hour >= 0 && time.hour <= 23 && isMinuteAligned(time.minute, interval);
}

bool MinuteInterval::isTimeAllowed(TimeOfDay time, std::optional<TimeOfDay> previous, int interval) {
    return isTimeAligned(time, interval) || (previous && *previous == time);
}

bool MinuteInterval::isHoursAligned(int interval, double hours) {
    if (!std::isfinite(hours) || hours < 0 || !isValid(interval))
        return false;
    const double exact = hours * 60.0;
    const double m = std::round(exact);
    if (std::abs(exact - m) >= kEpsilon)
        return false;
    return std::fmod(m, double(interval)) == 0.0;
}

bool MinuteInterval::isHoursAllowed(double hours, int interval, std::optional<double> previous) {
    return isHoursAligned(interval, hours) || (previous && std::abs(*previous - hours) < kEpsilon);
}

} // namespace orv

#pragma once

#include <optional>

#include <QtGlobal>

#include "core/time/time_of_day.h"

namespace orv {

// Alignment of minutes and times of day to booking intervals. A valid
// interval is a whole number of minutes from 1 to 60 that divides an hour:
// 1, 2, 3, 4, 5, 6, 10, 12, 15, 20, 30, 60.
//
// The checks never fail: invalid intervals, out-of-range times and
// non-finite hours simply give false.
class MinuteInterval {
public:
    static bool isValid(int interval);
    // The interval when valid, otherwise 1.
    static int normalize(int interval);

    // The nearest multiple of the interval, a half interval rounding up
    // (7 -> 0, 8 -> 15, -7 -> 0 for 15). Throws ArgumentError ("interval")
    // for an interval below 1.
    static qint64 roundMinutes(qint64 minutes, int interval);
    // roundMinutes() on the minute of the day, modulo 24 hours (23:55 -> 00:00
    // for 15). Throws like roundMinutes().
    static TimeOfDay roundTime(TimeOfDay time, int interval);

    // With the interval normalised: the minute rounded down to it, the next
    // aligned minute (modulo 60), and the minute one interval earlier
    // (modulo 60; not rounded first, the picker passes aligned minutes).
    static int floorMinute(int minute, int interval);
    static int nextMinute(int minute, int interval);
    static int previousMinute(int minute, int interval);

    // Without normalising: false for an invalid interval.
    static bool isMinuteAligned(int minute, int interval);
    static bool isTimeAligned(TimeOfDay time, int interval);
    // Aligned, or the very time stored before (an old unaligned value may be kept).
    static bool isTimeAllowed(TimeOfDay time, std::optional<TimeOfDay> previous, int interval);

    // A whole number of minutes (within 0.000001) that is a multiple of the
    // interval; false for negative or non-finite hours.
    static bool isHoursAligned(int interval, double hours);
    // Aligned, or within 0.000001 of the hours stored before.
    static bool isHoursAllowed(double hours, int interval, std::optional<double> previous);
};

} // namespace orv

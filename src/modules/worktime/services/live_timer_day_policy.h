#pragma once

#include <QDateTime>

#include "core/time/app_clock.h"
#include "core/time/app_instant.h"

namespace orv {

// Which day a live timer belongs to, reckoned in the application zone.
class LiveTimerDayPolicy {
public:
    // A paused timer with less work than this is dropped, not booked.
    static constexpr AppDuration kMinimumWork = std::chrono::minutes(5);

    // 00:00 of the following calendar day in the application zone.
    static QDateTime nextLocalMidnight(const QDateTime& dateTime);
    // The latest end of an entry started at start: the midnight that ends
    // its day, booked as the day's last second. The clock-out, the midnight
    // rollover and the forgotten clock-out prompt all end a day here.
    static QDateTime endOfDay(const QDateTime& start) { return nextLocalMidnight(start); }
    // A paused timer whose pause began after its start day: booking it up
    // to the pause would end on another day, so its end is the user's.
    static bool isPausedAfterItsDay(AppInstant start, AppInstant breakStart) {
        return breakStart.toDateTime() > endOfDay(start.toDateTime());
    }
    // True when the instant's calendar date lies before today's, both in the
    // application zone; clock null: the process-wide one.
    static bool isFromPreviousLocalDay(AppInstant instant, const AppClock* clock = nullptr);
    // The work of a paused timer: up to the pause, without earlier breaks.
    static AppDuration workDuration(AppInstant start, AppInstant breakStart, AppDuration breakSum) {
        return (breakStart - start) - breakSum;
    }
    static bool hasNoWork(AppDuration work) { return work <= AppDuration::zero(); }
    static bool isBelowMinimum(AppDuration work) { return work > AppDuration::zero() && work < kMinimumWork; }
};

} // namespace orv

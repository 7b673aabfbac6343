#pragma once

#include <QList>
#include <QString>
#include <QTime>

namespace orv {

// One entry of a time-picker wheel.
struct SuperTimeHelper {
    int value = 0;          // hour 0-23 or minute 0-59
    bool isInitial = false; // the entry of the value the picker opened with

    bool operator==(const SuperTimeHelper&) const = default;
};

// The entries of one wheel and the index of the initial entry.
struct SuperTimeWheelEntries {
    QList<SuperTimeHelper> validTimes;
    int startIndex = 0;
};

// Entries on each side of the initial one. The wheels do not wrap around for
// good: they run this far in each direction and stop.
inline constexpr int kSuperTimeScrollPuffer = 200;

// An interval that is a booking interval (1..60, dividing 60) stays; any
// other becomes 1, so the minute wheel then steps minute by minute.
int normalizeTimePickerInterval(int minuteInterval);

// The hour wheel: the hour marked initial, with the hours before it counting
// back and the hours after it counting forward, modulo 24.
SuperTimeWheelEntries getValidHourForInterval(int hour);

// The minute wheel for the initial minute and the (normalised) interval. The
// initial minute is kept even when the interval does not divide it; its
// neighbours are the aligned minutes around it, then every interval further,
// modulo 60. So an unaligned initial minute appears once only.
SuperTimeWheelEntries getValidMinutesForInterval(int minute, int minuteInterval);

// A wheel entry as shown and a time as a time field shows it: two digits each.
QString formatWheelValue(int value);
QString formatTimeField(QTime time);

} // namespace orv

/*
 * Builds the value lists behind the hour and minute wheels and formats their values as text. Each
 * list has 401 entries, with the initial value at index 200, so the same values come up many
 * times. Hours and minutes out of range are wrapped, not refused.
 */
#include "shared/controls/time_picker/super_time_helper.h"

namespace orv {

namespace {

// A C++ remainder takes the sign of the dividend: -1 % 24 is -1, and adding the modulus gives 23.
int wrap(int value, int modulus) {
    const int r = value % modulus;
    return r < 0 ? r + modulus : r;
}

} // namespace

int normalizeTimePickerInterval(int minuteInterval) {
    return minuteInterval >= 1 && minuteInterval <= 60 && 60 % minuteInterval == 0 ? minuteInterval : 1;
}

SuperTimeWheelEntries getValidHourForInterval(int hour) {
    const int start = wrap(hour, 24);
    QList<SuperTimeHelper> entries;
    entries.reserve(2 * kSuperTimeScrollPuffer + 1);
    for (int i = -kSuperTimeScrollPuffer; i <= kSuperTimeScrollPuffer; ++i)
        entries.append(SuperTimeHelper{wrap(start + i, 24), i == 0});
    return {entries, kSuperTimeScrollPuffer};
}

SuperTimeWheelEntries getValidMinutesForInterval(int minute, int minuteInterval) {
    const int n = normalizeTimePickerInterval(minuteInterval);
    const int m = wrap(minute, 60);
    // Minute 7 with interval 15 gives floored 0, so the neighbours of 7 are 0 and 15; an aligned
    // minute 0 has 45 before it.
    const int floored = m - m % n;
    const bool aligned = floored == m;

    QList<SuperTimeHelper> entries(2 * kSuperTimeScrollPuffer + 1);
    entries[kSuperTimeScrollPuffer] = SuperTimeHelper{m, true};
    // Before: the nearest aligned minute below m, then one interval back each.
    int before = aligned ? wrap(m - n, 60) : floored;
    for (int i = kSuperTimeScrollPuffer - 1; i >= 0; --i, before = wrap(before - n, 60))
        entries[i] = SuperTimeHelper{before, false};
    // After: the next aligned minute above m, then one interval forward each.
    int after = wrap(floored + n, 60);
    for (int i = kSuperTimeScrollPuffer + 1; i < entries.size(); ++i, after = wrap(after + n, 60))
        entries[i] = SuperTimeHelper{after, false};
    return {entries, kSuperTimeScrollPuffer};
}

QString formatWheelValue(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString formatTimeField(QTime time) {
    return time.toString(QStringLiteral("HH:mm"));
}

} // namespace orv

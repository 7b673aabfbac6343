#pragma once

#include <QString>
#include <QTime>

namespace orv {

// An hour and a minute, as time pickers and working-time forms use them.
// Unlike QTime it may hold 24 hours or more: a duration turned into a time
// of day does not wrap.
struct TimeOfDay {
    int hour = 0;
    int minute = 0;

    friend bool operator==(const TimeOfDay&, const TimeOfDay&) = default;

    // Valid only for 00:00 to 23:59.
    QTime toQTime() const { return QTime(hour, minute); }
    static TimeOfDay fromQTime(QTime time) { return TimeOfDay{time.hour(), time.minute()}; }

    // "HH:MM" (hours with at least two digits).
    QString toString() const {
        return QStringLiteral("%1:%2")
            .arg(hour, 2, 10, QLatin1Char('0'))
            .arg(minute, 2, 10, QLatin1Char('0'));
    }
};

} // namespace orv

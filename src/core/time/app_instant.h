#pragma once

#include <chrono>
#include <compare>

#include <QDateTime>
#include <QtGlobal>

namespace orv {

// A signed span with microsecond resolution (spans of working time, wire
// durations).
using AppDuration = std::chrono::microseconds;

// An instant with microsecond resolution. QDateTime keeps milliseconds;
// this type carries the instant where the finer part must survive: the
// clock, protobuf timestamps and the times of log entries.
//
// The supported range is that of the wire's epoch milliseconds,
// +-8,640,000,000,000,000 ms around 1970-01-01T00:00:00Z.
class AppInstant {
public:
    static constexpr qint64 maxEpochMilliseconds = 8'640'000'000'000'000LL;

    // 1970-01-01T00:00:00Z.
    constexpr AppInstant() = default;

    static constexpr AppInstant fromMicrosecondsSinceEpoch(qint64 microseconds) {
        return AppInstant(microseconds);
    }
    // Milliseconds beyond the supported range are clamped to it.
    static constexpr AppInstant fromMSecsSinceEpoch(qint64 milliseconds) {
        if (milliseconds > maxEpochMilliseconds)
            milliseconds = maxEpochMilliseconds;
        if (milliseconds < -maxEpochMilliseconds)
            milliseconds = -maxEpochMilliseconds;
        return AppInstant(milliseconds * 1000);
    }
    // The instant of a valid QDateTime (whatever its zone).
    static AppInstant fromDateTime(const QDateTime& dateTime) {
        return fromMSecsSinceEpoch(dateTime.toMSecsSinceEpoch());
    }

    constexpr qint64 microsecondsSinceEpoch() const { return m_us; }
    // Rounded down, also before the epoch.
    constexpr qint64 toMSecsSinceEpoch() const { return floorDiv(m_us, 1000); }
    // The microseconds below the millisecond, 0 to 999.
    constexpr int microsecondOfMillisecond() const { return int(m_us - toMSecsSinceEpoch() * 1000); }

    // The instant in the application zone, rounded down to the millisecond.
    QDateTime toDateTime() const;
    // The same in UTC.
    QDateTime toUtc() const;

    constexpr auto operator<=>(const AppInstant&) const = default;

    constexpr AppInstant operator+(AppDuration d) const { return AppInstant(m_us + d.count()); }
    constexpr AppInstant operator-(AppDuration d) const { return AppInstant(m_us - d.count()); }
    constexpr AppDuration operator-(AppInstant other) const { return AppDuration(m_us - other.m_us); }
    constexpr AppInstant& operator+=(AppDuration d) {
        m_us += d.count();
        return *this;
    }

private:
    explicit constexpr AppInstant(qint64 us) : m_us(us) {}

    static constexpr qint64 floorDiv(qint64 a, qint64 b) {
        const qint64 q = a / b;
        return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
    }

    qint64 m_us = 0;
};

} // namespace orv

#pragma once

#include <atomic>

#include <QDateTime>

#include "core/time/app_instant.h"

namespace orv {

// The source of "now" for the whole program. Everything that depends on
// the current time asks a clock instead of the system, so tests can fix
// and move time without waiting.
//
// Two ways to use it:
// - process-wide: AppClock::current() (the system clock unless a test has
//   installed another with ScopedAppClock); AppTime::now() reads it;
// - injected: an object takes a `const AppClock*` (null: follow the
//   process-wide clock) and asks AppClock::orCurrent(m_clock).
class AppClock {
public:
    virtual ~AppClock() = default;

    virtual AppInstant now() const = 0;

    // The clock of the machine.
    static const AppClock& system();
    // The process-wide clock.
    static const AppClock& current();
    // The given clock, or the process-wide one when none is given.
    static const AppClock& orCurrent(const AppClock* clock) { return clock ? *clock : current(); }

private:
    friend class ScopedAppClock;
    static const AppClock* exchangeCurrent(const AppClock* clock);
};

// A clock that stands still until it is set or advanced (tests, tools).
class ManualClock final : public AppClock {
public:
    explicit ManualClock(AppInstant start = {}) : m_us(start.microsecondsSinceEpoch()) {}
    explicit ManualClock(const QDateTime& start) : ManualClock(AppInstant::fromDateTime(start)) {}

    AppInstant now() const override { return AppInstant::fromMicrosecondsSinceEpoch(m_us.load()); }

    void setNow(AppInstant instant) { m_us.store(instant.microsecondsSinceEpoch()); }
    void setNow(const QDateTime& dateTime) { setNow(AppInstant::fromDateTime(dateTime)); }
    void advance(AppDuration by) { m_us.fetch_add(by.count()); }

private:
    std::atomic<qint64> m_us;
};

// Makes a clock the process-wide one while the guard lives; the previous
// clock comes back when it goes. Guards nest.
class ScopedAppClock {
public:
    explicit ScopedAppClock(const AppClock& clock) : m_previous(AppClock::exchangeCurrent(&clock)) {}
    ~ScopedAppClock() { AppClock::exchangeCurrent(m_previous); }

    ScopedAppClock(const ScopedAppClock&) = delete;
    ScopedAppClock& operator=(const ScopedAppClock&) = delete;

private:
    const AppClock* m_previous;
};

} // namespace orv

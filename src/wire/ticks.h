#pragma once

#include <cstdint>

namespace orv::wire {

// Key-management instants travel as 100-nanosecond ticks since
// 0001-01-01T00:00:00 UTC; 0 means no instant.
inline constexpr std::int64_t kTicksPerMillisecond = 10'000;
inline constexpr std::int64_t kTicksAtUnixEpoch = 621'355'968'000'000'000;

// The widest epoch-millisecond value a date-time can hold (100,000,000 days
// either side of 1970). Anything beyond it cannot be milliseconds, so it is
// read as ticks.
inline constexpr std::int64_t kMaxEpochMillis = 8'640'000'000'000'000;

// Ticks for an instant given as epoch milliseconds. An instant at or before
// 1970-01-01, or one too far ahead for ticks to hold, is sent as 0 (no
// instant) rather than as a wrapped number.
std::int64_t epochMillisToTicks(std::int64_t epochMillis);

// Epoch milliseconds of a wire value. Older servers send plain epoch
// milliseconds, so a value within ±kMaxEpochMillis is taken as such; anything
// outside counts ticks, truncated toward zero to whole milliseconds.
std::int64_t ticksToEpochMillis(std::int64_t wireValue);

} // namespace orv::wire

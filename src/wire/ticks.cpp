#include "wire/ticks.h"

#include <limits>

namespace orv::wire {

namespace {
constexpr std::int64_t kMaxTickableMillis =
    (std::numeric_limits<std::int64_t>::max() - kTicksAtUnixEpoch) / kTicksPerMillisecond;
constexpr std::int64_t kUnixEpochMillisSinceYearOne = kTicksAtUnixEpoch / kTicksPerMillisecond;
static_assert(kUnixEpochMillisSinceYearOne * kTicksPerMillisecond == kTicksAtUnixEpoch);
} // namespace

std::int64_t epochMillisToTicks(std::int64_t epochMillis) {
    if (epochMillis <= 0 || epochMillis > kMaxTickableMillis)
        return 0;
    return epochMillis * kTicksPerMillisecond + kTicksAtUnixEpoch;
}

std::int64_t ticksToEpochMillis(std::int64_t wireValue) {
    if (wireValue >= -kMaxEpochMillis && wireValue <= kMaxEpochMillis)
        return wireValue;
    if (wireValue >= std::numeric_limits<std::int64_t>::min() + kTicksAtUnixEpoch)
        return (wireValue - kTicksAtUnixEpoch) / kTicksPerMillisecond;
    // Subtracting the epoch would overflow. Both the value and the difference
    // are negative here, so truncation rounds up either way and the epoch,
    // a whole number of milliseconds, can come off after dividing.
    return wireValue / kTicksPerMillisecond - kUnixEpochMillisSinceYearOne;
}

} // namespace orv::wire

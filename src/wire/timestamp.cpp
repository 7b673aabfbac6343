/*
 * Converts between microseconds since the epoch and protobuf Timestamps.
 */
#include "wire/timestamp.h"

namespace orv::wire {

namespace {
constexpr int64_t kMicrosPerSecond = 1'000'000;
}

google::protobuf::Timestamp timestampFromMicros(int64_t micros) {
    int64_t seconds = micros / kMicrosPerSecond;
    int64_t rest = micros % kMicrosPerSecond;
    // C++ division truncates towards zero; move negative remainders up into range.
    if (rest < 0) {
        // For -1 the division gives 0 seconds, rest -1; this makes it -1 second and 999,999
        // microseconds, so nanos is 999,999,000.
        rest += kMicrosPerSecond;
        --seconds;
    }
    google::protobuf::Timestamp timestamp;
    timestamp.set_seconds(seconds);
    timestamp.set_nanos(static_cast<int32_t>(rest * 1000));
    return timestamp;
}

int64_t microsFromTimestamp(const google::protobuf::Timestamp& timestamp) {
    // Adding the parts reverses the borrow: -1,000,000 + 999,999 = -1.
    return timestamp.seconds() * kMicrosPerSecond + timestamp.nanos() / 1000;
}

} // namespace orv::wire

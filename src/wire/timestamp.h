#pragma once

#include <cstdint>

#include <google/protobuf/timestamp.pb.h>

namespace orv::wire {

// An instant given as microseconds since 1970-01-01T00:00:00Z. Instants
// before the epoch round down: seconds is the floor and nanos stays within
// 0..999,999,999, as the Timestamp standard demands.
google::protobuf::Timestamp timestampFromMicros(int64_t micros);

// The instant of a Timestamp in microseconds since the epoch; nanoseconds
// below a microsecond are dropped.
int64_t microsFromTimestamp(const google::protobuf::Timestamp& timestamp);

} // namespace orv::wire

#pragma once

#include "core/time/app_clock.h"
#include "core/time/app_instant.h"

namespace orv {

// Which day a live timer belongs to, reckoned in the application zone.
class LiveTimerDayPolicy {
public:
    // True when the instant's calendar date lies before today's, both in the
    // application zone; clock null: the process-wide one.
    static bool isFromPreviousLocalDay(AppInstant instant, const AppClock* clock = nullptr);
};

} // namespace orv

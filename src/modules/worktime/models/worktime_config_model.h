#pragma once

namespace orv {

// The tenant's working-time settings, as the server sends them (0 where it
// sends none; the rules that read them decide what 0 means).
struct WorktimeConfigModel {
    // Entered and clocked times are aligned to this many minutes.
    int timeMinuteIntervalInput = 0;
    // How many calendar days back an entry may still be booked or changed.
    int returnBookingDuration = 0;
    double maxHoursDayLimit = 0.0;
    // Per week, Monday to Sunday.
    int maxHoursWeekLimit = 0;

    friend bool operator==(const WorktimeConfigModel&, const WorktimeConfigModel&) = default;
};

} // namespace orv

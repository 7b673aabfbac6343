#pragma once

#include "core/scope/provider.h"
#include "core/scope/state_holder.h"
#include "core/time/app_clock.h"
#include "modules/worktime/models/work_overview_models.h"

namespace orv {

class Hours;
class RequiredHours;

// The current week's booked and required hours of one tenant, worked out
// again whenever its hour entries or required hours change. "Now" is read
// at each recomputation; the holder does not refresh itself at midnight.
class WorkWeekOverviewNotifier : public Notifier<WorkWeekOverview> {
public:
    // clock: null follows the process-wide clock.
    WorkWeekOverviewNotifier(Hours& hours, RequiredHours& requiredHours, const AppClock* clock = nullptr);

private:
    void update();

    Hours& m_hours;
    RequiredHours& m_requiredHours;
    const AppClock* m_clock;
};

extern const Family<WorkWeekOverviewNotifier, int> workWeekOverviewProvider;

} // namespace orv

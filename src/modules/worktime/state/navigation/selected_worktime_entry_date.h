#pragma once

#include <QDateTime>

#include "core/scope/provider.h"
#include "core/scope/state_holder.h"
#include "core/time/app_clock.h"

namespace orv {

// The day the entries tab shows (or whose week it shows): always 00:00 of
// a calendar day in the application zone, starting today. Moves go by
// calendar days, so a change of summer time never shifts the day; there is
// no limit into the past or the future.
class SelectedWorktimeEntryDate : public Notifier<QDateTime> {
public:
    // clock: null follows the process-wide clock.
    explicit SelectedWorktimeEntryDate(int tenantId, const AppClock* clock = nullptr);

    int tenantId() const { return m_tenantId; }

    void previousDay() { moveBy(-1); }
    void nextDay() { moveBy(1); }
    void previousWeek() { moveBy(-7); }
    void nextWeek() { moveBy(7); }
    void goToToday();

private:
    void moveBy(int days);

    int m_tenantId;
    const AppClock* m_clock;
};

// Watched only: the next watch after none starts today again.
extern const Family<SelectedWorktimeEntryDate, int> selectedWorktimeEntryDateProvider;

} // namespace orv

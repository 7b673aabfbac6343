/*
 * Keeps a tenant's shown day free of a time of day: construction and goToToday() take it from the
 * clock, while moveBy() counts on from the day held, so 31 January plus one day gives 1 February.
 * Holders made by the provider follow the process-wide clock.
 */
#include "modules/worktime/state/navigation/selected_worktime_entry_date.h"

#include <memory>

#include "core/time/app_date.h"
#include "core/time/app_time.h"

namespace orv {

namespace {

QDateTime today(const AppClock* clock) {
    return AppDate::dateOnly(AppTime::now(AppClock::orCurrent(clock)));
}

} // namespace

SelectedWorktimeEntryDate::SelectedWorktimeEntryDate(int tenantId, const AppClock* clock)
    : Notifier(today(clock)), m_tenantId(tenantId), m_clock(clock) {}

void SelectedWorktimeEntryDate::goToToday() {
    setState(today(m_clock));
}

void SelectedWorktimeEntryDate::moveBy(int days) {
    setState(AppDate::dateOnly(AppDate::addDays(state(), days)));
}

const Family<SelectedWorktimeEntryDate, int> selectedWorktimeEntryDateProvider{
    QStringLiteral("selectedWorktimeEntryDateProvider"),
    [](AppScope&, const int& tenantId) { return std::make_unique<SelectedWorktimeEntryDate>(tenantId); }};

} // namespace orv

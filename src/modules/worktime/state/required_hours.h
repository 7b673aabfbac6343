#pragma once

#include <optional>

#include <QDateTime>

#include "modules/worktime/models/required_hours_model.h"
#include "modules/worktime/state/tenant_state.h"

namespace orv {

// The tenant's required hours, one record per day as the server sends them.
// Lookups compare the records' day numbers in the application zone.
class RequiredHours : public TenantListNotifier<RequiredHoursModel> {
public:
    using TenantListNotifier::TenantListNotifier;

    // The first record, in list order, on the date's calendar day.
    std::optional<RequiredHoursModel> getByDate(const QDateTime& date) const;
    // The records of the date's week, Monday to Sunday both included,
    // earliest first.
    QList<RequiredHoursModel> getForWeek(const QDateTime& date) const;
};

} // namespace orv

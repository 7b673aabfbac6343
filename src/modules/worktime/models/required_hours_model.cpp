/*
 * Works out the required hours still open for one record and the total over a list.
 */
#include "modules/worktime/models/required_hours_model.h"

#include <algorithm>

namespace orv {

double RequiredHoursModel::remainingRequiredHours(double bookedHours) const {
    // Overbooking counts as nothing left: 8 required and 10 booked gives 0, not -2.
    return std::max(0.0, effectiveRequiredHours() - bookedHours);
}

// An empty list gives 0.
double RequiredHoursModels::totalEffectiveRequiredHours(const QList<RequiredHoursModel>& records) {
    double total = 0.0;
    for (const RequiredHoursModel& record : records)
        total += record.effectiveRequiredHours();
    return total;
}

} // namespace orv

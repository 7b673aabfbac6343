/*
 * Compares the two times as instants, so equal ones pass.
 */
#include "modules/event/models/appointment_period.h"

namespace orv {

bool isValidAppointmentPeriod(const QDateTime& start, const QDateTime& end) {
    return !(end < start);
}

} // namespace orv

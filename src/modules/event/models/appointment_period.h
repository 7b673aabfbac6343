#pragma once

#include <QDateTime>

namespace orv {

// An appointment may end when it starts, never before.
bool isValidAppointmentPeriod(const QDateTime& start, const QDateTime& end);

} // namespace orv

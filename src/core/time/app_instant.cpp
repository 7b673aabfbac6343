/*
 * Turns an instant into a QDateTime in the application zone or in UTC, giving up the microseconds.
 */
#include "core/time/app_instant.h"

#include "core/time/app_time.h"

namespace orv {

QDateTime AppInstant::toDateTime() const {
    return QDateTime::fromMSecsSinceEpoch(toMSecsSinceEpoch(), AppTime::zone());
}

QDateTime AppInstant::toUtc() const {
    return QDateTime::fromMSecsSinceEpoch(toMSecsSinceEpoch(), Qt::UTC);
}

} // namespace orv

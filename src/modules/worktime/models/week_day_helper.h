#pragma once

#include <QDateTime>
#include <QList>

#include "modules/worktime/models/hour_model.h"

namespace orv {

// One day of a week view.
struct WeekDayHelper {
    // 00:00 of the day in the application zone.
    QDateTime date;
    QList<HourModel> hours;
    // The sum of their workHours.
    double totalWorkHours = 0.0;
};

} // namespace orv

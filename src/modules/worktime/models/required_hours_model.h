#pragma once

#include <QList>

#include "modules/worktime/models/calendar_instant.h"

namespace orv {

// The required (target) hours of one calendar day.
struct RequiredHoursModel {
    // The employment level that day; 100 is full time.
    double workTimeInPercent = 0.0;
    // The day, as a date-time in the application zone.
    CalendarInstant date;
    // The day's hours at full time.
    double requiredHours = 0.0;

    // requiredHours x (workTimeInPercent / 100), the division first: every
    // limit and overview uses this product.
    double effectiveRequiredHours() const { return requiredHours * (workTimeInPercent / 100.0); }
    // What is left of the effective hours after the booked ones; never below
    // 0.
    double remainingRequiredHours(double bookedHours) const;

    friend bool operator==(const RequiredHoursModel&, const RequiredHoursModel&) = default;
};

struct RequiredHoursModels {
    // The effective hours of the records added up in list order from 0.0.
    static double totalEffectiveRequiredHours(const QList<RequiredHoursModel>& records);
};

} // namespace orv

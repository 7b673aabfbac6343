#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "modules/worktime/models/week_day_helper.h"
#include "modules/worktime/models/year_balance_model.h"

namespace orv {

// Booked against required hours in the current week. Hours as decimal
// numbers, unrounded: the screens format them.
struct WorkWeekOverview {
    // Effective required hours of the week.
    double requiredHours = 0.0;
    // The sum of the seven days' totalWorkHours.
    double workedHours = 0.0;
    // Monday to Sunday.
    QList<WeekDayHelper> days;
};

// One month of a year overview.
struct WorkMonthOverview {
    // The full month name in the display language.
    QString monthName;
    // Effective required hours of the whole month.
    double requiredHours = 0.0;
    // Only for the current month: the effective required hours up to and
    // including today.
    std::optional<double> requiredHoursToDate;
    // Every entry of the month counts, also those after today.
    double workedHours = 0.0;
};

// Booked against required hours in one year, with the server's balance.
struct WorkYearOverview {
    // The months' requiredHoursToDate where they have one, else their
    // requiredHours.
    double requiredHours = 0.0;
    double workedHours = 0.0;
    // workedHours - requiredHours + carried overtime - flexTime; may be
    // negative.
    double balance = 0.0;
    YearBalanceModel yearBalance;
    // Newest month first; in the current year up to the current month.
    QList<WorkMonthOverview> months;
};

} // namespace orv

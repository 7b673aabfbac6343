#pragma once

#include <QDateTime>

namespace orv {

// The balance of one balance year, in hours.
struct YearBalanceModel {
    // The holiday entitlement of the year.
    double requiredHolidayHours = 0.0;
    // Holiday hours carried into the year.
    double balanceHolidayHours = 0.0;
    double flexTime = 0.0;
    // Overtime carried into the year.
    double balanceOvertimeHours = 0.0;
    // The first day of the balance year, in the application zone.
    QDateTime perYearDate;

    friend bool operator==(const YearBalanceModel&, const YearBalanceModel&) = default;
};

} // namespace orv

#pragma once

#include <QDateTime>
#include <QString>

namespace orv {

class AppLocalizations;

// The date of a dashboard card: the day in the application zone in the
// language's short numeric form with the full year (German 5.3.2024,
// English 3/5/2024, French 05/03/2024, Italian 5/3/2024).
QString dashboardDateText(const QDateTime& date, const AppLocalizations& l10n);

} // namespace orv

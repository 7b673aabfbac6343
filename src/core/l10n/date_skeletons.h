#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

namespace orv {

// Date formats named by the fields they show, in the form each language
// writes them (Qt 6.4 has no skeleton support of its own):
// - yMd: the short numeric date with the full year (German 3.11.2025);
// - yMMMMEEEEd: weekday, day, month name and year (Montag, 3. November 2025);
// - yMMMMd: the same without the weekday (3. November 2025);
// - E: the abbreviated weekday (Mo.);
// - yMMMM: month name and year (November 2025);
// - MMMd: day and abbreviated month name (3. Nov.).
enum class DateSkeleton { yMd, yMMMMEEEEd, yMMMMd, E, yMMMM, MMMd };

// The QLocale pattern of the skeleton for the locale's language.
QString dateSkeletonPattern(DateSkeleton skeleton, const QLocale& locale);

// The date written with that pattern in that locale.
QString formatDateSkeleton(QDate date, DateSkeleton skeleton, const QLocale& locale);

} // namespace orv

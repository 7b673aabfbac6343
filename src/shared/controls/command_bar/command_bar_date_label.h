#pragma once

#include <QDate>
#include <QString>

namespace orv {

// The calendar view a date-picker label is written for.
enum class CalendarViewKind { day, week, workWeek, month, schedule };

// The label of a date-picker action: the full date for the day view, the
// Monday-to-Sunday range for the week views (always in German, for example
// "28–4 Mai 2025"), month and year otherwise. localeName is a locale name
// such as "de", "de_CH" or "en_US".
QString formatCommandBarDateLabel(QDate date, CalendarViewKind view, const QString& localeName);

// The locale date labels use when none is given: the program's default
// locale, or "en_US" while none is set.
QString defaultDateLocaleName();

} // namespace orv

#pragma once

#include <optional>

#include <QDate>
#include <QDateTime>
#include <QString>

#include "core/models/field_model.h"

namespace orv {

// The dates of the search filters as the user types and reads them:
// "dd.MM.yyyy", standing for midnight of that day in the application zone.
class FilterDateText {
public:
    // "01.02.1990"; empty for an absent or invalid date.
    static QString format(const std::optional<QDateTime>& date);

    // Day, month and year separated by dots, one or two digits for day and
    // month and four for the year, nothing else, and a day the calendar
    // has: midnight of it in the application zone. Absent otherwise.
    static std::optional<QDateTime> parse(const QString& text);

    // The day a field's calendar opens at: the value's day; without one
    // today, except for birth dates (fieldSys or label holding "geburt" or
    // "birth"), which open on the same day 30 years back (29 February
    // rolling into 1 March of a common year).
    static QDate initialPage(const FieldModel& field, const std::optional<QDateTime>& value,
                             const QDateTime& now);
};

} // namespace orv

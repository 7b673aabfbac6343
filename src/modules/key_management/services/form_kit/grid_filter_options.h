#pragma once

#include <functional>
#include <optional>

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

namespace orv {

// A period of a date filter: its first and its last day (date-times in the
// application zone; only their calendar days count).
struct GridDateRange {
    QDateTime start;
    QDateTime end;

    bool operator==(const GridDateRange&) const = default;
};

// One multiple-choice filter of a grid. The owner holds the selection and
// gets the whole new one after every change (empty: the filter is off).
struct GridFilterOption {
    QString label;
    QStringList options;
    QSet<QString> selected;
    std::function<void(const QSet<QString>&)> onChanged;
};

// One date-range filter of a grid; the picker offers the days from
// 1 January 2000 to ten years after the option was made.
struct GridDateRangeFilterOption {
    GridDateRangeFilterOption(QString label,
                              std::function<void(const std::optional<GridDateRange>&)> onChanged,
                              std::optional<GridDateRange> value = std::nullopt);

    QString label;
    std::optional<GridDateRange> value;
    std::function<void(const std::optional<GridDateRange>&)> onChanged;
    QDateTime firstDate;
    QDateTime lastDate;
};

// The date pattern of the key-management grids.
inline constexpr const char* kGridDatePattern = "dd.MM.yyyy";

// The calendar day of an instant in the application zone, as the grids show it.
QString formatGridDate(const QDateTime& dateTime);

// Whether a distribution's date passes a date filter: without a range
// always; an instant of 0 (no such date) never passes an active filter;
// otherwise from 00:00 of the first day to 23:59:59.999 of the last, both
// included.
bool gridDateInRange(qint64 epochMilliseconds, const std::optional<GridDateRange>& range);

} // namespace orv

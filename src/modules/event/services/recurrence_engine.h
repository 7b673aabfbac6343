#pragma once

#include <optional>

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QTime>

#include "core/scope/provider.h"

namespace orv {

// A recurrence rule as the engine reads it: FREQ, INTERVAL, COUNT, UNTIL,
// BYDAY (with ordinals for MONTHLY and YEARLY), BYMONTHDAY and BYMONTH.
struct RecurrenceRule {
    enum class Frequency { daily, weekly, monthly, yearly };
    // One BYDAY entry: "2TU" is {2, 2}, "-1FR" is {-1, 5}, "MO" is {0, 1}.
    struct WeekdayEntry {
        int ordinal = 0;
        int weekday = 1; // 1 Monday to 7 Sunday
        friend bool operator==(const WeekdayEntry&, const WeekdayEntry&) = default;
    };

    Frequency frequency = Frequency::daily;
    int interval = 1;
    std::optional<int> count;
    // The last admitted wall-clock time in the application zone, held as
    // a UTC date-time whose fields are that wall clock.
    std::optional<QDateTime> until;
    QList<WeekdayEntry> byDay;
    QList<int> byMonthDay; // 1 to 31, or -1 (the last day) to -31
    QList<int> byMonth;    // 1 to 12

    // The rule of a text of "KEY=value" pairs joined by ";"; none when it
    // has no or an unknown FREQ, a piece without "=", or a value out of
    // its range. Keys it does not know are ignored.
    static std::optional<RecurrenceRule> parse(const QString& text);
};

// The occurrence starts of a series between two bounds. It works on the
// wall clock of the application zone: a series at 18:00 stays at 18:00
// across changes to and from summer time, whatever the machine's zone.
// Rules follow RFC 5545: a day that a month or year lacks (the 31st,
// 29 February) is skipped, not moved, and the series start counts only
// where the rule produces it.
//
// Holds the rule texts it has warned about, so that a calendar painting
// the same broken series again and again logs it once.
class RecurrenceEngine {
public:
    // The starts from lower to upper (both inclusive), ascending, as
    // date-times in the application zone. Without COUNT the walk begins
    // near the lower bound, so its cost does not grow with the series'
    // age. A rule it cannot read is a single appointment at seriesStart
    // (and a warning in the log).
    QList<QDateTime> occurrences(const QString& rule, const QDateTime& seriesStart, const QDateTime& lower,
                                 const QDateTime& upper);

    // The same for a rule already read.
    static QList<QDateTime> expand(const RecurrenceRule& rule, const QDateTime& seriesStart,
                                   const QDateTime& lower, const QDateTime& upper);

private:
    QSet<QString> m_warnedRules;
};

extern const Provider<RecurrenceEngine> recurrenceEngineProvider;

} // namespace orv

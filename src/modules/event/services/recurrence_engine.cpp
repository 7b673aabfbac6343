/*
 * Reads recurrence rule texts and expands them into the start times of a series within two bounds.
 * The parsed rule drives a walk over periods, each giving sorted candidate days, which are then
 * held against series start, count and end. Comparisons run on wall-clock keys, and a day becomes
 * a real instant just when it is put out, so an appointment keeps its clock time across clock
 * changes. A rule that can't be read leaves the series as a single appointment.
 */
#include "modules/event/services/recurrence_engine.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include "core/logging/app_logger.h"
#include "core/scope/app_scope.h"
#include "core/time/app_time.h"

namespace orv {

namespace {

using Rule = RecurrenceRule;

// Holds for keys even on days when the clocks change, because a key counts wall-clock time and not
// elapsed time.
constexpr qint64 kMsPerDay = 86'400'000;
constexpr int kLastYear = 9999;

// A wall-clock time as one number: milliseconds since the start of the
// proleptic calendar's day 0. Ordered like the wall clock it stands for.
qint64 wallKey(const QDate& date, int msOfDay) {
    return date.toJulianDay() * kMsPerDay + msOfDay;
}

// Bounds pass through the app's zone first; otherwise their keys could not be compared with those
// of the candidate days.
qint64 wallKeyOf(const QDateTime& dateTime) {
    const QDateTime local = AppTime::inAppZone(dateTime);
    return wallKey(local.date(), local.time().msecsSinceStartOfDay());
}

std::optional<int> boundedInt(const QString& text, const QRegularExpression& form, int min, int max) {
    // The form is tested before toInt, which would also take text the form excludes, such as a
    // sign before an interval.
    if (!form.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < min || v > max)
        return std::nullopt;
    return v;
}

std::optional<int> positiveInt(const QString& text) {
    // Nine digits fit an int, so the conversion can't overflow; zero falls to the lower limit of
    // 1.
    static const QRegularExpression digits(QStringLiteral("^\\d{1,9}$"));
    return boundedInt(text, digits, 1, std::numeric_limits<int>::max());
}

// Comma-separated values each read by one function; none when any fails.
template <class T, class Read> std::optional<QList<T>> readList(const QString& value, Read read) {
    QList<T> out;
    // Empty pieces are kept by split and reach the reader, so "MO,,TU" fails as a whole instead of
    // losing a value silently.
    for (const QString& piece : value.split(QLatin1Char(','))) {
        const std::optional<T> v = read(piece.trimmed().toUpper());
        if (!v)
            return std::nullopt;
        out.append(*v);
    }
    return out;
}

std::optional<Rule::WeekdayEntry> readWeekday(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^([+-]?\\d{1,2})?(MO|TU|WE|TH|FR|SA|SU)$"));
    static const QStringList codes{QStringLiteral("MO"), QStringLiteral("TU"), QStringLiteral("WE"),
                                   QStringLiteral("TH"), QStringLiteral("FR"), QStringLiteral("SA"),
                                   QStringLiteral("SU")};
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // The codes stand in Qt's weekday order, hence index plus one: "-1FR" gives weekday 5 with
    // ordinal -1. Reordering the list would shift the weekdays.
    Rule::WeekdayEntry entry{.ordinal = 0, .weekday = int(codes.indexOf(m.captured(2))) + 1};
    if (m.hasCaptured(1) && !m.captured(1).isEmpty()) {
        entry.ordinal = m.captured(1).toInt();
        // Zero is refused when written out because inside the entry it means "each such weekday".
        // No year has more than 53 of one weekday.
        if (entry.ordinal == 0 || std::abs(entry.ordinal) > 53)
            return std::nullopt;
    }
    return entry;
}

// UNTIL as the last admitted wall clock: a date admits its whole day; a
// date-time with "Z" or an offset is that instant's wall clock here; one
// without is wall clock already.
std::optional<QDateTime> readUntil(const QString& text) {
    static const QRegularExpression dateOnly(QStringLiteral("^(\\d{4})-?(\\d{2})-?(\\d{2})$"));
    if (const QRegularExpressionMatch m = dateOnly.match(text); m.hasMatch()) {
        // The pattern checks digits alone; a date such as 20250230 passes it and is refused here.
        const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (!day.isValid())
            return std::nullopt;
        // UTC is a mere carrier for wall-clock fields. The expansion reads date and time back as
        // they stand, so converting this value to another zone would move the end.
        return QDateTime(day, QTime(23, 59, 59, 999), Qt::UTC);
    }
    const std::optional<QDateTime> parsed = AppTime::tryParse(text);
    if (!parsed)
        return std::nullopt;
    const QDateTime local = AppTime::inAppZone(*parsed);
    return QDateTime(local.date(), local.time(), Qt::UTC);
}

bool matchesMonthDay(const QList<int>& byMonthDay, const QDate& d) {
    if (byMonthDay.isEmpty())
        return true;
    const int dim = d.daysInMonth();
    // Negative values count from the month's end: with 30 days, -1 is 30 + (-1) + 1 = 30 and -30
    // is 1. A value the month doesn't have, such as 31 or -31 here, matches no day.
    return std::any_of(byMonthDay.cbegin(), byMonthDay.cend(),
                       [&](int v) { return (v > 0 ? v : dim + v + 1) == d.day(); });
}

bool matchesWeekday(const QList<Rule::WeekdayEntry>& byDay, const QDate& d) {
    if (byDay.isEmpty())
        return true;
    return std::any_of(byDay.cbegin(), byDay.cend(),
                       [&](const Rule::WeekdayEntry& e) { return e.weekday == d.dayOfWeek(); });
}

// The days with the entry's weekday between first and last: every one, or
// the nth from the start (n > 0) or from the end (n < 0).
void addWeekdays(const Rule::WeekdayEntry& entry, const QDate& first, const QDate& last, QList<QDate>& out) {
    // The added 7 keeps the remainder from going negative. From a Wednesday (3) to Monday (1) it
    // is (1 - 3 + 7) % 7 = 5 days forward; the next line goes back (3 - 1 + 7) % 7 = 2 days.
    const QDate firstMatch = first.addDays((entry.weekday - first.dayOfWeek() + 7) % 7);
    const QDate lastMatch = last.addDays(-((last.dayOfWeek() - entry.weekday + 7) % 7));
    if (entry.ordinal == 0) {
        for (QDate d = firstMatch; d <= last; d = d.addDays(7))
            out.append(d);
    } else {
        // Ordinal 2 lies 7 days after the first match; -1 is the last match itself and -2 lies 7
        // days before it.
        const QDate d = entry.ordinal > 0 ? firstMatch.addDays(7 * (entry.ordinal - 1))
                                          : lastMatch.addDays(7 * (entry.ordinal + 1));
        // A fifth Monday that the month doesn't have lands outside the range and is dropped, not
        // moved.
        if (d >= first && d <= last)
            out.append(d);
    }
}

// The days of one month the rule produces; ordinals count within the month.
void addMonthDays(const Rule& rule, int year, int month, int defaultDay, QList<QDate>& out) {
    const QDate first(year, month, 1);
    const QDate last(year, month, first.daysInMonth());
    if (rule.byMonthDay.isEmpty() && rule.byDay.isEmpty()) {
        // A series that starts on the 31st skips shorter months instead of slipping to their last
        // day.
        if (defaultDay <= first.daysInMonth())
            out.append(QDate(year, month, defaultDay));
        return;
    }
    if (!rule.byMonthDay.isEmpty()) {
        for (QDate d = first; d <= last; d = d.addDays(1)) {
            // Both filters must agree: month day 13 with Friday gives just the Fridays that fall
            // on a 13th.
            if (matchesMonthDay(rule.byMonthDay, d) && matchesWeekday(rule.byDay, d))
                out.append(d);
        }
        return;
    }
    // Days come out entry by entry, so they may be unordered or doubled; candidates() sorts and
    // thins them.
    for (const Rule::WeekdayEntry& entry : rule.byDay)
        addWeekdays(entry, first, last, out);
}

// Walks the series period by period (a day, a week, a month or a year
// times the interval), each period giving its candidate days.
class Expansion {
public:
    // The rule is held by reference and must outlive this object.
    Expansion(const Rule& rule, const QDate& startDate) : m_rule(rule), m_start(startDate) {}

    // The first day of period p; invalid beyond the calendar.
    QDate periodStart(qint64 p) const {
        const qint64 steps = p * m_rule.interval;
        switch (m_rule.frequency) {
        case Rule::Frequency::daily:
            return m_start.addDays(steps);
        case Rule::Frequency::weekly:
            // Weeks are counted from the Monday on or before the series start. With interval 2 and
            // a start on Thursday, the periods begin on that week's Monday, then 14 days later.
            return monday().addDays(steps * 7);
        case Rule::Frequency::monthly: {
            // Months are numbered through from year 0 so that steps carry over the year. November
            // 2025 plus 3 is 2025 * 12 + 10 + 3 = 24313; divided by 12 that is 2026, remainder 1,
            // so February 2026.
            const qint64 index = qint64(m_start.year()) * 12 + m_start.month() - 1 + steps;
            // Checked before narrowing to int; the invalid date ends the walk in expand().
            if (index / 12 > kLastYear)
                return {};
            return QDate(int(index / 12), int(index % 12) + 1, 1);
        }
        case Rule::Frequency::yearly:
            if (m_start.year() + steps > kLastYear)
                return {};
            return QDate(int(m_start.year() + steps), 1, 1);
        }
        return {};
    }

    // The last period that lies wholly before the given day, so a walk may
    // begin there (a margin of one period on top).
    qint64 periodBefore(const QDate& day) const {
        qint64 units = 0;
        switch (m_rule.frequency) {
        case Rule::Frequency::daily:
            units = m_start.daysTo(day);
            break;
        case Rule::Frequency::weekly:
            units = monday().daysTo(day) / 7;
            break;
        case Rule::Frequency::monthly:
            units = (qint64(day.year()) * 12 + day.month()) - (qint64(m_start.year()) * 12 + m_start.month());
            break;
        case Rule::Frequency::yearly:
            units = day.year() - m_start.year();
            break;
        }
        // Never goes below period 0, the one holding the series start. Daily with interval 3 and a
        // day 10 days after the start: 10 / 3 - 1 = 2, so the walk begins on day 6. Starting too
        // early costs one extra period; starting too late would lose occurrences.
        return std::max<qint64>(0, units / m_rule.interval - 1);
    }

    // The candidate days of the period beginning on first, ascending.
    QList<QDate> candidates(const QDate& first) const {
        QList<QDate> days;
        switch (m_rule.frequency) {
        case Rule::Frequency::daily:
            if (filtersAdmit(first) && matchesWeekday(m_rule.byDay, first))
                days.append(first);
            return days;
        case Rule::Frequency::weekly:
            if (m_rule.byDay.isEmpty()) {
                // Here first is a Monday, so the start's own weekday number minus one leads to its
                // day in this week.
                days.append(first.addDays(m_start.dayOfWeek() - 1));
            } else {
                for (const Rule::WeekdayEntry& e : m_rule.byDay)
                    days.append(first.addDays(e.weekday - 1));
            }
            // Filters are tested per day and not per week, since one week can reach into two
            // months.
            days.removeIf([&](const QDate& d) { return !filtersAdmit(d); });
            break;
        case Rule::Frequency::monthly:
            if (m_rule.byMonth.isEmpty() || m_rule.byMonth.contains(first.month()))
                addMonthDays(m_rule, first.year(), first.month(), m_start.day(), days);
            break;
        case Rule::Frequency::yearly:
            yearDays(first.year(), days);
            break;
        }
        // The walk stops at the first day past the end and counts each candidate, so order and
        // uniqueness matter: "FR,MO" must give Monday first, and "MO,MO" must use up just one
        // count. std::unique needs the sorted order.
        std::sort(days.begin(), days.end());
        days.erase(std::unique(days.begin(), days.end()), days.end());
        return days;
    }

private:
    QDate monday() const { return m_start.addDays(1 - m_start.dayOfWeek()); }

    bool filtersAdmit(const QDate& d) const {
        return (m_rule.byMonth.isEmpty() || m_rule.byMonth.contains(d.month())) &&
               matchesMonthDay(m_rule.byMonthDay, d);
    }

    void yearDays(int year, QList<QDate>& out) const {
        // Weekdays alone are taken over the full year, so ordinal 20 means the 20th such weekday
        // of the year. Once months or month days are given, the code below goes month by month
        // instead.
        if (!m_rule.byDay.isEmpty() && m_rule.byMonth.isEmpty() && m_rule.byMonthDay.isEmpty()) {
            // Weekdays of the whole year; ordinals count within the year.
            for (const Rule::WeekdayEntry& entry : m_rule.byDay)
                addWeekdays(entry, QDate(year, 1, 1), QDate(year, 12, 31), out);
            return;
        }
        QList<int> months = m_rule.byMonth;
        if (months.isEmpty()) {
            // A plain yearly rule stays in the start's month. Starting on 29 February, it yields a
            // day in leap years alone.
            if (m_rule.byMonthDay.isEmpty() && m_rule.byDay.isEmpty())
                months = {m_start.month()};
            else
                months = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        }
        for (const int month : months)
            addMonthDays(m_rule, year, month, m_start.day(), out);
    }

    const Rule& m_rule;
    QDate m_start;
};

} // namespace

// Reads the "NAME=value" pieces into a table first, so their order in the text doesn't matter,
// then checks each known name. One bad value refuses the whole rule; names that aren't looked up
// are ignored.
std::optional<RecurrenceRule> RecurrenceRule::parse(const QString& text) {
    static const QRegularExpression monthDayForm(QStringLiteral("^[+-]?\\d{1,2}$"));
    static const QRegularExpression monthForm(QStringLiteral("^\\d{1,2}$"));
    QHash<QString, QString> values;
    for (const QString& raw : text.split(QLatin1Char(';'))) {
        const QString piece = raw.trimmed();
        if (piece.isEmpty())
            continue;
        const qsizetype eq = piece.indexOf(QLatin1Char('='));
        // Refuses a piece without "=" or without a name before it.
        if (eq < 1)
            return std::nullopt;
        // Names are stored in upper case for the lookups below; a repeated name keeps its last
        // value.
        values.insert(piece.left(eq).trimmed().toUpper(), piece.mid(eq + 1).trimmed());
    }

    Rule rule;
    static const QHash<QString, Frequency> frequencies{{QStringLiteral("DAILY"), Frequency::daily},
                                                       {QStringLiteral("WEEKLY"), Frequency::weekly},
                                                       {QStringLiteral("MONTHLY"), Frequency::monthly},
                                                       {QStringLiteral("YEARLY"), Frequency::yearly}};
    // A missing FREQ yields an empty text, which is no key of the table, so the rule is refused.
    const auto freq = frequencies.constFind(values.value(QStringLiteral("FREQ")).toUpper());
    if (freq == frequencies.cend())
        return std::nullopt;
    rule.frequency = *freq;

    if (const auto it = values.constFind(QStringLiteral("INTERVAL")); it != values.cend()) {
        const std::optional<int> interval = positiveInt(*it);
        if (!interval)
            return std::nullopt;
        rule.interval = *interval;
    }
    if (const auto it = values.constFind(QStringLiteral("COUNT")); it != values.cend()) {
        // Count and until may both be set; the expansion then ends at whichever comes first.
        rule.count = positiveInt(*it);
        if (!rule.count)
            return std::nullopt;
    }
    if (const auto it = values.constFind(QStringLiteral("UNTIL")); it != values.cend()) {
        rule.until = readUntil(*it);
        if (!rule.until)
            return std::nullopt;
    }
    if (const auto it = values.constFind(QStringLiteral("BYDAY")); it != values.cend()) {
        const auto byDay = readList<WeekdayEntry>(*it, readWeekday);
        // Ordinals need a month or year to count in, so "2MO" is refused for daily and weekly
        // rules.
        const bool ordinalsAllowed =
            rule.frequency == Frequency::monthly || rule.frequency == Frequency::yearly;
        if (!byDay || (!ordinalsAllowed && std::any_of(byDay->cbegin(), byDay->cend(),
                                                       [](const WeekdayEntry& e) { return e.ordinal != 0; })))
            return std::nullopt;
        rule.byDay = *byDay;
    }
    if (const auto it = values.constFind(QStringLiteral("BYMONTHDAY")); it != values.cend()) {
        const auto byMonthDay = readList<int>(*it, [](const QString& v) -> std::optional<int> {
            const std::optional<int> day = boundedInt(v, monthDayForm, -31, 31);
            // The range lets zero through, but no day is counted by zero, so it is refused here.
            return day == 0 ? std::nullopt : day;
        });
        if (!byMonthDay)
            return std::nullopt;
        rule.byMonthDay = *byMonthDay;
    }
    if (const auto it = values.constFind(QStringLiteral("BYMONTH")); it != values.cend()) {
        const auto byMonth =
            readList<int>(*it, [](const QString& v) { return boundedInt(v, monthForm, 1, 12); });
        if (!byMonth)
            return std::nullopt;
        rule.byMonth = *byMonth;
    }
    return rule;
}

// Walks the periods in order and returns the starts whose wall clock lies between the bounds, both
// included. The series start is put out only if the rule itself produces that day.
QList<QDateTime> RecurrenceEngine::expand(const RecurrenceRule& rule, const QDateTime& seriesStart,
                                          const QDateTime& lower, const QDateTime& upper) {
    if (!seriesStart.isValid() || !lower.isValid() || !upper.isValid() || upper < lower)
        return {};
    const QDateTime start = AppTime::inAppZone(seriesStart);
    const int timeOfDay = start.time().msecsSinceStartOfDay();
    const qint64 startKey = wallKey(start.date(), timeOfDay);
    const qint64 lowerKey = wallKeyOf(lower);
    qint64 endKey = wallKeyOf(upper);
    // Until already holds wall-clock fields, so its key is built directly, without the zone
    // conversion the bounds get.
    if (rule.until)
        endKey = std::min(endKey, wallKey(rule.until->date(), rule.until->time().msecsSinceStartOfDay()));
    const QDate endDate = QDate::fromJulianDay(endKey / kMsPerDay);

    const Expansion expansion(rule, start.date());
    // COUNT numbers occurrences from the series start; without it the walk
    // may begin just before the lower bound.
    const qint64 firstPeriod =
        rule.count ? 0 : expansion.periodBefore(QDate::fromJulianDay(lowerKey / kMsPerDay));
    QList<QDateTime> out;
    // Numbers the occurrences from the series start. It is meaningful only with a count, as the
    // walk otherwise may skip earlier periods.
    qint64 index = 0;
    for (qint64 p = firstPeriod;; ++p) {
        const QDate first = expansion.periodStart(p);
        // Later periods begin later still, so nothing more can fall within the end. This also ends
        // a walk whose periods give no candidates.
        if (!first.isValid() || first > endDate)
            break;
        for (const QDate& day : expansion.candidates(first)) {
            const qint64 key = wallKey(day, timeOfDay);
            // The first period can begin before the series: with a start on Wednesday, that week's
            // Monday is passed over and doesn't use up a count.
            if (key < startKey)
                continue;
            // Candidates ascend within and across periods, so the first one too many or too late
            // ends the expansion.
            if ((rule.count && index >= *rule.count) || key > endKey)
                return out;
            // Earlier occurrences are left out but still counted below. Daily with count 3 from
            // the 1st and a lower bound on the 3rd gives just the 3rd.
            if (key >= lowerKey)
                out.append(AppTime::fromWallClock(QDateTime(day, start.time(), Qt::UTC)));
            ++index;
        }
    }
    return out;
}

QList<QDateTime> RecurrenceEngine::occurrences(const QString& rule, const QDateTime& seriesStart,
                                               const QDateTime& lower, const QDateTime& upper) {
    if (const std::optional<RecurrenceRule> parsed = RecurrenceRule::parse(rule))
        return expand(*parsed, seriesStart, lower, upper);
    // The expansion may be asked for again and again, so each unreadable text is logged once per
    // engine.
    if (!m_warnedRules.contains(rule)) {
        m_warnedRules.insert(rule);
        AppLogger::warning(QStringLiteral("Wiederholungsregel nicht lesbar, Serie gilt als Einzeltermin"),
                           {.source = QStringLiteral("RecurrenceEngine/occurrences"),
                            .data = {{QStringLiteral("rule"), rule}}});
    }
    // The single appointment still has to start within the bounds, both included.
    if (!seriesStart.isValid() || seriesStart < lower || seriesStart > upper)
        return {};
    return {AppTime::inAppZone(seriesStart)};
}

const Provider<RecurrenceEngine> recurrenceEngineProvider{
    QStringLiteral("recurrenceEngineProvider"),
    [](AppScope&) { return std::make_unique<RecurrenceEngine>(); }};

} // namespace orv

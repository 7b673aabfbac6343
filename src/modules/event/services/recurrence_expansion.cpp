/*
 * Turns a rule text into the starts of a series that touch a time window. generateOccurrences()
 * parses the text, fills a Walk with the limits and hands it to the walker of the frequency; a
 * blank rule or an unknown frequency gives a single appointment. Each walker produces candidates
 * in ascending order, asks canUse() whether to go on and passes them to offer(), which collects
 * the starts. Because candidates ascend, the first refused one ends the walk. All calendar
 * arithmetic is done on the wall clock of the application zone.
 */
#include "modules/event/services/recurrence_expansion.h"

#include <algorithm>
#include <functional>

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include "core/time/app_date.h"
#include "core/time/app_time.h"

namespace orv {

namespace {

// Years beyond this cannot be built as date-times of the wire.
constexpr int kLastWalkedYear = 9999;

// The whole text must be an integer: "3" gives 3, while "3x" and the empty text of an absent key
// give none.
std::optional<int> readInt(const QString& value) {
    bool ok = false;
    const int v = value.toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

// 1 for "MO" to 7 for "SU"; 0 for any other code.
int weekdayOfCode(const QString& code) {
    static const QStringList codes{QStringLiteral("MO"), QStringLiteral("TU"), QStringLiteral("WE"),
                                   QStringLiteral("TH"), QStringLiteral("FR"), QStringLiteral("SA"),
                                   QStringLiteral("SU")};
    // indexOf() returns -1 for an unknown code, which becomes 0. A code with an ordinal such as
    // "2TU" is not in the list and so gives 0 too.
    return int(codes.indexOf(code)) + 1;
}

QDateTime atTimeOf(const QDate& date, const QTime& time) {
    return AppTime::dateTime(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(),
                             time.msec());
}

// Months on one running scale, so that a difference works across years: January 2025 is 24300 and
// March 2025 is 24302, two apart.
qint64 monthIndex(const QDate& d) {
    return qint64(d.year()) * 12 + d.month() - 1;
}

// The rules of one expansion: which candidates may be used and which are
// taken, and the starts collected so far.
struct Walk {
    // A reference: the parsed rule must outlive the walk.
    const RRuleParts& rule;
    int maxCount;
    QDateTime windowStart;
    QDateTime windowEnd;
    qint64 durationMs;
    QSet<QDate> exceptionDays;
    QList<QDateTime> starts;

    bool full() const { return starts.size() >= maxCount; }

    // False ends the walk, it does not skip one candidate. The index counts from 0, so COUNT=3
    // admits 0, 1 and 2; UNTIL and the window's end are both inclusive. An invalid time comes from
    // a date that could not be built and ends the walk as well.
    bool canUse(const QDateTime& t, qint64 index) const {
        if (!t.isValid())
            return false;
        if (rule.count && index >= *rule.count)
            return false;
        if (rule.until && t > *rule.until)
            return false;
        return t <= windowEnd;
    }

    // Whether an occurrence starting at t has ended before the window.
    bool endsBeforeWindow(const QDateTime& t) const { return t.addMSecs(durationMs) < windowStart; }

    // Drops a candidate without ending the walk. The walker's index still moves on, so a dropped
    // one uses up COUNT but not maxCount. One that ends exactly at windowStart is kept, and an
    // exception removes whatever starts on that calendar day.
    void offer(const QDateTime& t) {
        if (endsBeforeWindow(t))
            return;
        if (exceptionDays.contains(AppTime::inAppZone(t).date()))
            return;
        starts.append(t);
    }

    // Without COUNT the running index only matters for COUNT, so a walk may
    // begin at any candidate before the first one that can touch the
    // window: the answer is the same. From the estimate, step back while
    // the candidate might still touch it (candidates grow with k).
    qint64 firstUsefulIndex(qint64 estimate, const std::function<QDateTime(qint64)>& candidate) const {
        // With COUNT each occurrence since the series start has to be numbered, so the walk cannot
        // jump ahead.
        if (rule.count)
            return 0;
        qint64 k = std::max<qint64>(0, estimate);
        while (k > 0) {
            const QDateTime t = candidate(k);
            // Stops at a candidate that is already over before the window, or at 0. An invalid
            // candidate lies beyond the last year that can be built, so the search steps back past
            // it.
            if (t.isValid() && endsBeforeWindow(t))
                break;
            --k;
        }
        return k;
    }
};

void walkDaily(Walk& w, const QDateTime& start, int step) {
    const qint64 durationDays = std::max<qint64>(0, w.durationMs / 86'400'000 + 1);
    const auto candidate = [&](qint64 k) { return AppDate::addDays(start, k * step); };
    // The estimate is deliberately early by the duration and one more day. A two-hour series every
    // 3 days, with the window opening 10 days after its start, gives (10 - 1 - 1) / 3 = 2, the
    // occurrence of day 6; offer() drops it and the walk goes on to day 9.
    const qint64 k0 = w.firstUsefulIndex(
        (AppDate::calendarDayDifference(w.windowStart, start) - durationDays - 1) / step, candidate);
    for (qint64 k = k0;; ++k) {
        const QDateTime t = candidate(k);
        if (!w.canUse(t, k) || w.full())
            return;
        w.offer(t);
    }
}

void walkWeekly(Walk& w, const QDateTime& start, int step) {
    const QDateTime local = AppTime::inAppZone(start);
    QList<int> days;
    if (w.rule.byDay.isEmpty()) {
        days.append(local.date().dayOfWeek());
    } else {
        // Unknown codes are left out. If none of the codes is known, the list stays empty and the
        // series has no occurrences.
        for (const QString& code : w.rule.byDay) {
            if (const int day = weekdayOfCode(code))
                days.append(day);
        }
    }
    // byDay is a set without an order, but canUse() may end the walk only if the days of a week
    // ascend.
    std::sort(days.begin(), days.end());
    // Weeks are counted from the Monday of the start's week, so an interval of 2 skips whole
    // calendar weeks whatever the weekday of the start.
    const QDate monday = local.date().addDays(1 - local.date().dayOfWeek());
    qint64 week = 0;
    if (!w.rule.count) {
        // Every candidate of an earlier week ends at least a week before
        // the window opens.
        const qint64 durationDays = std::max<qint64>(0, w.durationMs / 86'400'000 + 1);
        // Example: from Monday 6 January 2025 to a window on 3 March are 56 days. With a two-hour
        // duration the lead is 56 - 1 - 14 = 41, and at an interval of 2 the walk begins at week
        // 41 / 14 = 2, which is 3 February.
        const qint64 lead = monday.daysTo(AppDate::calendarDate(w.windowStart)) - durationDays - 14;
        week = std::max<qint64>(0, lead / (7 * qint64(step)));
    }
    // Starting at 0 is right even after a jump, since the index is compared only with COUNT and
    // with COUNT there is no jump.
    qint64 index = 0;
    while (!w.full()) {
        const QDate base = monday.addDays(qint64(step) * week * 7);
        if (!base.isValid())
            return;
        for (const int day : days) {
            const QDateTime t = atTimeOf(base.addDays(day - 1), local.time());
            // Days of the first week before the series start are no occurrences and must not raise
            // the index.
            if (t < start)
                continue;
            if (!w.canUse(t, index))
                return;
            w.offer(t);
            ++index;
            if (w.full())
                return;
        }
        ++week;
        // Ends the walk by the week itself: with no days in the list the inner loop would never
        // reach a return.
        if (atTimeOf(monday.addDays(qint64(step) * week * 7), QTime(0, 0)) > w.windowEnd)
            return;
    }
}

void walkMonthly(Walk& w, const QDateTime& start, int step) {
    const qint64 durationMonths = std::max<qint64>(0, w.durationMs / (28LL * 86'400'000) + 1);
    // Each candidate is counted from the series start, not from the one before. A start on 31
    // January gives 28 February and then 31 March; stepping from February would stay on the 28th.
    const auto candidate = [&](qint64 k) { return addMonthsPreserveDay(start, k * step); };
    // Early by the duration in months of 28 days, the shortest, and by one month more, so a long
    // appointment that reaches into the window is not passed over.
    const qint64 months = monthIndex(AppDate::calendarDate(w.windowStart)) -
                          monthIndex(AppDate::calendarDate(start)) - durationMonths - 1;
    for (qint64 k = w.firstUsefulIndex(months / step, candidate);; ++k) {
        const QDateTime t = candidate(k);
        if (!w.canUse(t, k) || w.full())
            return;
        w.offer(t);
    }
}

// Walks from the series start even without COUNT, because each date is built from the one before
// and cannot be worked out from its index alone.
void walkYearly(Walk& w, const QDateTime& start, int step) {
    QDateTime t = AppTime::inAppZone(start);
    for (qint64 i = 0;; ++i) {
        if (!w.canUse(t, i) || w.full())
            return;
        w.offer(t);
        const QDateTime local = AppTime::inAppZone(t);
        if (qint64(local.date().year()) + step > kLastWalkedYear)
            return;
        // A date missing in the new year rolls over (29 February becomes
        // 1 March), and later years go on from the rolled date.
        t = AppTime::dateTime(local.date().year() + step, local.date().month(), local.date().day(),
                              local.time().hour(), local.time().minute(), local.time().second(),
                              local.time().msec());
    }
}

} // namespace

RRuleParts parseRRule(const QString& text) {
    QHash<QString, QString> values;
    for (const QString& piece : text.split(QLatin1Char(';'))) {
        // Position 0 is an empty key and -1 a piece without "="; neither gives a pair.
        const qsizetype eq = piece.indexOf(QLatin1Char('='));
        if (eq < 1)
            continue;
        values.insert(piece.left(eq).trimmed().toUpper(), piece.mid(eq + 1).trimmed());
    }
    RRuleParts parts;
    if (values.contains(QStringLiteral("FREQ")))
        parts.freq = values.value(QStringLiteral("FREQ")).toUpper();
    parts.interval = readInt(values.value(QStringLiteral("INTERVAL"))).value_or(1);
    if (values.contains(QStringLiteral("COUNT")))
        parts.count = readInt(values.value(QStringLiteral("COUNT")));
    // An absent key reads as an empty text, for which parseUntil() gives none.
    parts.until = parseUntil(values.value(QStringLiteral("UNTIL")));
    for (const QString& code : values.value(QStringLiteral("BYDAY")).split(QLatin1Char(','))) {
        const QString trimmed = code.trimmed().toUpper();
        if (!trimmed.isEmpty())
            parts.byDay.insert(trimmed);
    }
    return parts;
}

std::optional<QDateTime> parseUntil(const QString& value) {
    const QString text = value.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    static const QRegularExpression eightDigits(QStringLiteral("^\\d{8}$"));
    if (eightDigits.match(text).hasMatch()) {
        // The pattern checks only the digits; a day that does not exist, such as 20250231, is
        // refused here and leaves the series without an end.
        const QDate day = QDate::fromString(text, QStringLiteral("yyyyMMdd"));
        if (!day.isValid())
            return std::nullopt;
        return AppTime::dateTime(day.year(), day.month(), day.day(), 23, 59, 59);
    }
    return AppTime::tryParse(text);
}

QDateTime addMonthsPreserveDay(const QDateTime& dateTime, qint64 months) {
    const QDateTime local = AppTime::inAppZone(dateTime);
    const qint64 target = local.date().month() - 1 + months;
    // Rounds down for months before the start's year. January 2025 less one month has target -1:
    // the year moves by -(12 / 12) = -1 and the month below becomes 11 + 1 = 12, December 2024.
    const qint64 year = local.date().year() + (target >= 0 ? target / 12 : -((11 - target) / 12));
    // The invalid date-time makes canUse() end a walk that has run past the last year.
    if (year > kLastWalkedYear || year < -kLastWalkedYear)
        return {};
    const int month = int(((target % 12) + 12) % 12) + 1;
    const int day = std::min(local.date().day(), QDate(int(year), month, 1).daysInMonth());
    const QTime time = local.time();
    return AppTime::dateTime(int(year), month, day, time.hour(), time.minute(), time.second(), time.msec());
}

QList<QDateTime> generateOccurrences(const AppointmentModel& appointment, int maxCount,
                                     const QDateTime& windowEnd, const QDateTime& windowStart) {
    if (maxCount <= 0 || windowEnd < windowStart)
        return {};
    const QDateTime start = AppTime::inAppZone(appointment.start);
    const auto single = [&]() -> QList<QDateTime> {
        if (appointment.end < windowStart || start > windowEnd)
            return {};
        return {start};
    };
    if (!appointment.recurrencePattern || appointment.recurrencePattern->trimmed().isEmpty())
        return single();

    const RRuleParts rule = parseRRule(*appointment.recurrencePattern);
    // An interval of 0 would repeat the same candidate without end and divide by zero in the
    // estimates.
    const int step = std::max(1, rule.interval);
    Walk walk{.rule = rule,
              .maxCount = maxCount,
              .windowStart = windowStart,
              .windowEnd = windowEnd,
              .durationMs = appointment.start.msecsTo(appointment.end),
              .exceptionDays = appointment.exceptionDays(),
              .starts = {}};
    const QString freq = rule.freq.value_or(QString());
    if (freq == QLatin1String("DAILY"))
        walkDaily(walk, start, step);
    else if (freq == QLatin1String("WEEKLY"))
        walkWeekly(walk, start, step);
    else if (freq == QLatin1String("MONTHLY"))
        walkMonthly(walk, start, step);
    else if (freq == QLatin1String("YEARLY"))
        walkYearly(walk, start, step);
    else
        return single();
    return walk.starts;
}

} // namespace orv

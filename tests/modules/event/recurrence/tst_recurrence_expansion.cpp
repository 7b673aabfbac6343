/*
 * Checks the free functions that read a recurrence rule and expand an appointment into start times
 * within a window. Rule parsing, UNTIL parsing and month arithmetic have tests of their own, while
 * the expansion tests run whole appointments through generateOccurrences. Rows come from data
 * functions and build their times through AppTime, which initTestCase has to set up first. Some
 * results differ on purpose from those in the engine's tests for the same rule text, such as a
 * monthly series from the 31st, so expected values cannot be copied between the two.
 */
#include <QtTest>

#include "core/time/app_time.h"
#include "modules/event/services/recurrence_expansion.h"
#include "support/foreign_zone.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_recurrence_expansion {

namespace {

// Seconds and milliseconds are needed for the rows that sit right at a window edge or at the end
// of a day.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return AppTime::dateTime(y, mo, d, h, mi, s, ms);
}

// Builds the smallest appointment the expansion needs. The end matters as well as the start,
// because an occurrence belongs to the window when its whole span touches it.
AppointmentModel series(const QDateTime& start, const QDateTime& end, const QString& pattern,
                        const QString& exception = {}) {
    AppointmentModel a;
    a.id = 1;
    a.start = start;
    a.end = end;
    // Null and blank differ here: a null pattern leaves the field unset, while an empty or blank
    // one is stored as it is.
    if (!pattern.isNull())
        a.recurrencePattern = pattern;
    if (!exception.isEmpty())
        a.exception = exception;
    return a;
}

} // namespace

} // namespace tst_recurrence_expansion

// The macro specialises a Qt template and has to stand at global scope, which is why the namespace
// is closed above and opened again below. It must also come before the first use of RRuleParts as
// a test column.
Q_DECLARE_METATYPE(orv::RRuleParts)

namespace tst_recurrence_expansion {

class TestRecurrenceExpansion : public QObject {
    Q_OBJECT

private slots:
    // Runs before the data functions, whose rows already need the application zone.
    void initTestCase() { QVERIFY(AppTime::initialize()); }

    void expandsTheSeriesIntoTheWindow_data() {
        QTest::addColumn<AppointmentModel>("appointment");
        QTest::addColumn<int>("maxCount");
        QTest::addColumn<QDateTime>("windowStart");
        QTest::addColumn<QDateTime>("windowEnd");
        QTest::addColumn<QList<QDateTime>>("expected");

        // Despite its name it takes any pattern; what it fixes is the length of one hour.
        const auto daily = [](const QDateTime& s, const QString& p, const QString& x = {}) {
            return series(s, s.addSecs(3600), p, x);
        };
        const QDateTime march1 = at(2025, 3, 1, 9);
        // The window holds four occurrences, so the empty result comes from the limit alone.
        QTest::newRow("N = 0") << daily(march1, "FREQ=DAILY") << 0 << at(2025, 3, 1) << at(2025, 3, 5)
                               << QList<QDateTime>{};
        QTest::newRow("window ending before it starts")
            << daily(march1, "FREQ=DAILY") << 10 << at(2025, 3, 5) << at(2025, 3, 1) << QList<QDateTime>{};
        // The window edge is inclusive for the end of an appointment: ending at 10:00 still
        // touches a window that opens at 10:00. The empty braces give a null pattern, so no rule
        // is set.
        QTest::newRow("single ending exactly at the window start")
            << series(at(2025, 3, 1, 9), at(2025, 3, 1, 10), {}) << 10 << at(2025, 3, 1, 10)
            << at(2025, 3, 1, 12) << QList<QDateTime>{at(2025, 3, 1, 9)};
        // One millisecond past the closing edge is already outside. The pattern is set but blank,
        // unlike the unset one in the row above.
        QTest::newRow("single starting a millisecond after the window end")
            << series(at(2025, 3, 1, 12, 0, 0, 1), at(2025, 3, 1, 13), QStringLiteral("  ")) << 10
            << at(2025, 3, 1, 10) << at(2025, 3, 1, 12) << QList<QDateTime>{};
        QTest::newRow("DAILY;COUNT=5 ten days before the window")
            << daily(at(2025, 2, 19, 9), "FREQ=DAILY;COUNT=5") << 10 << at(2025, 3, 1) << at(2025, 3, 10)
            << QList<QDateTime>{};
        // An interval of 0 would never move forward, so it counts as 1. The engine's tests treat
        // the same text as unreadable.
        QTest::newRow("INTERVAL=0 as 1")
            << daily(march1, "FREQ=DAILY;INTERVAL=0") << 10 << at(2025, 3, 1) << at(2025, 3, 3, 23)
            << QList<QDateTime>{at(2025, 3, 1, 9), at(2025, 3, 2, 9), at(2025, 3, 3, 9)};
        // Adding a fixed 24 hours to 29 March 18:00 would give 19:00 on 30 March, because that day
        // has only 23 hours.
        QTest::newRow("daily at 18:00 across the change to summer time")
            << daily(at(2025, 3, 29, 18), "FREQ=DAILY") << 10 << at(2025, 3, 29) << at(2025, 3, 31, 23)
            << QList<QDateTime>{at(2025, 3, 29, 18), at(2025, 3, 30, 18), at(2025, 3, 31, 18)};
        // 8 January 2025 is a Wednesday; the Monday of its own week is no
        // candidate and does not count.
        QTest::newRow("WEEKLY;BYDAY=MO,WE,FR from a Wednesday")
            << daily(at(2025, 1, 8, 9), "FREQ=WEEKLY;BYDAY=MO,WE,FR;COUNT=3") << 10 << at(2025, 1, 1)
            << at(2025, 2, 1) << QList<QDateTime>{at(2025, 1, 8, 9), at(2025, 1, 10, 9), at(2025, 1, 13, 9)};
        QTest::newRow("WEEKLY;INTERVAL=2 from a Tuesday")
            << daily(at(2025, 1, 7, 10), "FREQ=WEEKLY;INTERVAL=2") << 10 << at(2025, 1, 1) << at(2025, 2, 5)
            << QList<QDateTime>{at(2025, 1, 7, 10), at(2025, 1, 21, 10), at(2025, 2, 4, 10)};
        // The day is taken from the series start, not from the occurrence before: after 28
        // February comes 31 March, not 28 March. The lower-case rule also shows that case does not
        // matter.
        QTest::newRow("MONTHLY from 31 January keeps the day where it can")
            << daily(at(2025, 1, 31, 10), "freq=monthly") << 10 << at(2025, 1, 1) << at(2025, 5, 30)
            << QList<QDateTime>{at(2025, 1, 31, 10), at(2025, 2, 28, 10), at(2025, 3, 31, 10),
                                at(2025, 4, 30, 10)};
        // 2025 has no 29 February, so the date rolls over to 1 March and remains there, even in
        // the leap year 2028.
        QTest::newRow("YEARLY from 29 February rolls over and stays")
            << daily(at(2024, 2, 29, 10), "FREQ=YEARLY") << 10 << at(2024, 1, 1) << at(2028, 12, 31)
            << QList<QDateTime>{at(2024, 2, 29, 10), at(2025, 3, 1, 10), at(2026, 3, 1, 10),
                                at(2027, 3, 1, 10), at(2028, 3, 1, 10)};
        QTest::newRow("UNTIL as a date admits that day's evening")
            << daily(at(2025, 1, 30, 18), "FREQ=DAILY;UNTIL=20250131") << 10 << at(2025, 1, 1)
            << at(2025, 2, 28) << QList<QDateTime>{at(2025, 1, 30, 18), at(2025, 1, 31, 18)};
        // The exception is 30 seconds off the 09:00 start and still removes it. COUNT=3 covers 1,
        // 2 and 3 March, so 4 March does not fill the gap.
        QTest::newRow("an excluded occurrence still counts")
            << daily(march1, "FREQ=DAILY;COUNT=3", "2025-03-02T09:00:30") << 10 << at(2025, 3, 1)
            << at(2025, 3, 10) << QList<QDateTime>{at(2025, 3, 1, 9), at(2025, 3, 3, 9)};
        QTest::newRow("HOURLY is a single appointment")
            << daily(march1, "FREQ=HOURLY") << 10 << at(2025, 3, 1) << at(2025, 3, 2)
            << QList<QDateTime>{march1};
        // Without a frequency the COUNT has no effect, and the start is returned once instead of
        // four times.
        QTest::newRow("no FREQ is a single appointment")
            << daily(march1, "INTERVAL=1;COUNT=4") << 10 << at(2025, 3, 1) << at(2025, 3, 5)
            << QList<QDateTime>{march1};
        // The prefix becomes part of the key, so no FREQ is found.
        QTest::newRow("the property name in front is a single appointment")
            << daily(march1, "RRULE:FREQ=DAILY") << 10 << at(2025, 3, 1) << at(2025, 3, 5)
            << QList<QDateTime>{march1};
        // The rule has no end and the window has room for more, so the limit of three decides.
        QTest::newRow("N = 3 of a daily series")
            << daily(march1, "FREQ=DAILY") << 3 << at(2025, 3, 1) << at(2025, 3, 30)
            << QList<QDateTime>{at(2025, 3, 1, 9), at(2025, 3, 2, 9), at(2025, 3, 3, 9)};
        // The run from 1 March 22:00 ends at 02:00 on 2 March and misses the window. The one from
        // 2 March is still running at 01:00 on 3 March. The limit of 2 counts from there, not from
        // the series start.
        QTest::newRow("an occurrence that began before the window and still runs")
            << series(at(2025, 3, 1, 22), at(2025, 3, 2, 2), "FREQ=DAILY") << 2 << at(2025, 3, 3, 1)
            << at(2025, 3, 10) << QList<QDateTime>{at(2025, 3, 2, 22), at(2025, 3, 3, 22)};
    }
    void expandsTheSeriesIntoTheWindow() {
        QFETCH(AppointmentModel, appointment);
        QFETCH(int, maxCount);
        QFETCH(QDateTime, windowStart);
        QFETCH(QDateTime, windowEnd);
        QFETCH(QList<QDateTime>, expected);
        // The window end is passed before the window start. Both are QDateTime, so swapping them
        // compiles and merely yields empty lists.
        QCOMPARE(generateOccurrences(appointment, maxCount, windowEnd, windowStart), expected);
    }

    // A series begun years ago answers what a walk from its start answers:
    // with a COUNT no occurrence is skipped on the way, so the same rule
    // with an unreachable COUNT is the reference.
    void oldSeriesAnswerWhatAWalkFromTheStartAnswers_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("first");
        QTest::newRow("daily") << "FREQ=DAILY" << at(2015, 3, 10, 18) << at(2025, 3, 10, 18);
        // 11 March 2025 is day 3654 of the series, which is 1218 steps of three days; 10 March is
        // not on the grid.
        QTest::newRow("every third day")
            << "FREQ=DAILY;INTERVAL=3" << at(2015, 3, 10, 18) << at(2025, 3, 11, 18);
        QTest::newRow("weekly") << "FREQ=WEEKLY;BYDAY=TU,TH" << at(2015, 3, 10, 18) << at(2025, 3, 11, 18);
        QTest::newRow("fortnightly") << "FREQ=WEEKLY;INTERVAL=2" << at(2015, 3, 10, 18)
                                     << at(2025, 3, 11, 18);
        // February's occurrence falls on the 28th, before the window, and April's on the 30th,
        // after it, so 31 March is the one answer.
        QTest::newRow("monthly") << "FREQ=MONTHLY" << at(2015, 1, 31, 18) << at(2025, 3, 31, 18);
    }
    void oldSeriesAnswerWhatAWalkFromTheStartAnswers() {
        QFETCH(QString, pattern);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, first);
        const QDateTime windowStart = at(2025, 3, 10);
        const QDateTime windowEnd = at(2025, 4, 20);
        // The window holds at most 41 daily occurrences, so the limit of 100 never cuts either
        // list.
        const QList<QDateTime> answered =
            generateOccurrences(series(start, start.addSecs(7200), pattern), 100, windowEnd, windowStart);
        const QList<QDateTime> walked = generateOccurrences(
            series(start, start.addSecs(7200), pattern + ";COUNT=100000"), 100, windowEnd, windowStart);
        // Without this, first() would run on an empty list, and two empty lists would count as
        // agreement.
        QVERIFY(!answered.isEmpty());
        QCOMPARE(answered.first(), first);
        QCOMPARE(answered, walked);
    }

    void readsTheRule_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<RRuleParts>("expected");
        // Keys and values are trimmed, and the second FREQ replaces the first. The blank entry
        // between the commas is dropped, and neither a part without a key nor one without an
        // equals sign disturbs the rest.
        QTest::newRow("keys in any case, later ones win")
            << " freq = weekly ;FREQ=daily;Interval=3;byday= mo , ,we;=x;junk"
            << RRuleParts{.freq = "DAILY", .interval = 3, .count = {}, .until = {}, .byDay = {"MO", "WE"}};
        // An unreadable interval falls back to 1, an unreadable count to none at all.
        QTest::newRow("values that are no integers")
            << "FREQ=DAILY;INTERVAL=two;COUNT=x"
            << RRuleParts{.freq = "DAILY", .interval = 1, .count = {}, .until = {}, .byDay = {}};
        // Parsing hands on out-of-range numbers unchanged. Making sense of them is left to the
        // expansion, which takes an interval of 0 as 1.
        QTest::newRow("zero and negative kept")
            << "INTERVAL=0;COUNT=-2"
            << RRuleParts{.freq = {}, .interval = 0, .count = -2, .until = {}, .byDay = {}};
        QTest::newRow("UNTIL read") << "FREQ=DAILY;UNTIL=20250131T120000Z"
                                    << RRuleParts{.freq = "DAILY",
                                                  .interval = 1,
                                                  .count = {},
                                                  .until =
                                                      QDateTime(QDate(2025, 1, 31), QTime(12, 0), Qt::UTC),
                                                  .byDay = {}};
    }
    void readsTheRule() {
        QFETCH(QString, text);
        QFETCH(RRuleParts, expected);
        const RRuleParts parts = parseRRule(text);
        // Compared field by field, so a failure names the part that differs.
        QCOMPARE(parts.freq, expected.freq);
        QCOMPARE(parts.interval, expected.interval);
        QCOMPARE(parts.count, expected.count);
        QCOMPARE(parts.until, expected.until);
        QCOMPARE(parts.byDay, expected.byDay);
    }

    void readsUntil_data() {
        QTest::addColumn<QString>("value");
        // An invalid QDateTime stands for an empty optional, as a column needs a plain value.
        QTest::addColumn<QDateTime>("expected"); // invalid: none
        QTest::newRow("basic UTC") << "20250131T120000Z"
                                   << QDateTime(QDate(2025, 1, 31), QTime(12, 0), Qt::UTC);
        QTest::newRow("extended UTC")
            << "2025-01-31T12:00:00Z" << QDateTime(QDate(2025, 1, 31), QTime(12, 0), Qt::UTC);
        // A date of eight digits means the last second of that day in the application zone, so an
        // evening start is still admitted.
        QTest::newRow("eight digits") << "20250131" << at(2025, 1, 31, 23, 59, 59);
        QTest::newRow("wall clock") << "2025-07-01T18:00:00" << at(2025, 7, 1, 18);
        // With hyphens the same kind of date means midnight at the start of the day, unlike the
        // eight-digit form above.
        QTest::newRow("a bare date with hyphens") << "2025-07-01" << at(2025, 7, 1);
        QTest::newRow("empty") << "" << QDateTime();
        QTest::newRow("no date") << "tomorrow" << QDateTime();
        // The length and the digits fit, but month 13 and day 40 do not exist, so the form alone
        // is not enough.
        QTest::newRow("eight digits that are no date") << "20251340" << QDateTime();
    }
    void readsUntil() {
        QFETCH(QString, value);
        QFETCH(QDateTime, expected);
        const std::optional<QDateTime> until = parseUntil(value);
        // Presence is compared first, so a value where none is expected fails here and never
        // reaches the comparison with an invalid date.
        QCOMPARE(until.has_value(), expected.isValid());
        if (until)
            QCOMPARE(*until, expected);
    }

    void addsMonthsKeepingTheDay_data() {
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<int>("months");
        QTest::addColumn<QDateTime>("expected");
        // Thirteen months after January 2024 is February 2025, where the 31st is cut back to the
        // 28th and the time of day is kept.
        QTest::newRow("into a short month") << at(2024, 1, 31, 18, 30) << 13 << at(2025, 2, 28, 18, 30);
        QTest::newRow("into a leap February") << at(2023, 12, 31, 7) << 2 << at(2024, 2, 29, 7);
        // Fourteen months back from March 2025 crosses two turns of the year and arrives in
        // January 2024.
        QTest::newRow("backwards over a year") << at(2025, 3, 15, 8) << -14 << at(2024, 1, 15, 8);
        QTest::newRow("backwards into a short month") << at(2025, 3, 31, 8) << -1 << at(2025, 2, 28, 8);
        // The offset changes between February and April, but 18:00 must stay 18:00 on the clock.
        QTest::newRow("summer time keeps the wall clock") << at(2025, 2, 10, 18) << 2 << at(2025, 4, 10, 18);
    }
    void addsMonthsKeepingTheDay() {
        QFETCH(QDateTime, from);
        QFETCH(int, months);
        QFETCH(QDateTime, expected);
        QCOMPARE(addMonthsPreserveDay(from, months), expected);
    }
};

ORV_TEST_MAIN_IN_FOREIGN_ZONE(TestRecurrenceExpansion)

} // namespace tst_recurrence_expansion

#include "tst_recurrence_expansion.moc"

/*
 * Checks which start times the recurrence engine returns for a rule text, a series start and a
 * pair of bounds. The data functions build rows of rule, times and expected results, and Qt Test
 * feeds each row to the test function of the same name. Expected times are built through AppTime,
 * so its initialisation in initTestCase has to come before the rows are made. Two further tests
 * compare a shortcut for old series with a full walk, and count the warnings logged for rules that
 * cannot be read.
 */
#include <QtTest>

#include "core/time/app_time.h"
#include "modules/event/services/recurrence_engine.h"
#include "support/foreign_zone.h"
#include "support/log_recorder.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_recurrence_engine {
using orv::test::LogRecorder;

namespace {

// Goes through AppTime because a plain QDateTime would read the numbers in the system zone and
// shift the expected instants.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0) {
    return AppTime::dateTime(y, mo, d, h, mi);
}

// Compared with the logged message as a whole, so a changed wording in the engine has to be
// changed here too.
const QString kUnreadable = QStringLiteral("Wiederholungsregel nicht lesbar, Serie gilt als Einzeltermin");

} // namespace

class TestRecurrenceEngine : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before the data functions, which already call at(). If it fails, the
    // remaining tests are not run.
    void initTestCase() { QVERIFY(AppTime::initialize()); }

    void expandsBetweenTheBounds_data() {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("lower");
        QTest::addColumn<QDateTime>("upper");
        QTest::addColumn<QList<QDateTime>>("expected");
        using L = QList<QDateTime>;

        // The start of 1 March 09:00 must not slip out as a fallback when lower is later than
        // upper.
        QTest::newRow("a window ending before it starts")
            << "FREQ=DAILY" << at(2025, 3, 1, 9) << at(2025, 3, 5) << at(2025, 3, 1) << L{};
        // The bounds fall exactly on occurrences, so a strict comparison at either end would lose
        // 2 or 4 March.
        QTest::newRow("both bounds inclusive")
            << "FREQ=DAILY" << at(2025, 3, 1, 9) << at(2025, 3, 2, 9) << at(2025, 3, 4, 9)
            << L{at(2025, 3, 2, 9), at(2025, 3, 3, 9), at(2025, 3, 4, 9)};
        // The five starts are 19 to 23 February, so the series is over before 1 March.
        QTest::newRow("DAILY;COUNT=5 before the window")
            << "FREQ=DAILY;COUNT=5" << at(2025, 2, 19, 9) << at(2025, 3, 1) << at(2025, 3, 10) << L{};
        // The Monday of the first week, 6 January, lies before the start and uses up none of the
        // COUNT: Wednesday 8, Friday 10, Monday 13 and Wednesday 15 make four.
        QTest::newRow("WEEKLY;BYDAY=MO,WE,FR from a Wednesday")
            << "FREQ=WEEKLY;BYDAY=MO,WE,FR;COUNT=4" << at(2025, 1, 8, 9) << at(2025, 1, 1) << at(2025, 2, 1)
            << L{at(2025, 1, 8, 9), at(2025, 1, 10, 9), at(2025, 1, 13, 9), at(2025, 1, 15, 9)};
        QTest::newRow("WEEKLY;INTERVAL=2 from a Tuesday")
            << "FREQ=WEEKLY;INTERVAL=2" << at(2025, 1, 7, 10) << at(2025, 1, 1) << at(2025, 2, 5)
            << L{at(2025, 1, 7, 10), at(2025, 1, 21, 10), at(2025, 2, 4, 10)};
        // February and April have no 31st and are left out, not moved to their last day. 31 May is
        // already past the upper bound.
        QTest::newRow("MONTHLY from 31 January skips the shorter months")
            << "FREQ=MONTHLY" << at(2025, 1, 31, 10) << at(2025, 1, 1) << at(2025, 5, 30)
            << L{at(2025, 1, 31, 10), at(2025, 3, 31, 10)};
        // 2025, 2026 and 2027 have no 29 February, so four years pass between the two results.
        QTest::newRow("YEARLY from 29 February only in leap years")
            << "FREQ=YEARLY" << at(2024, 2, 29, 10) << at(2024, 1, 1) << at(2028, 12, 31)
            << L{at(2024, 2, 29, 10), at(2028, 2, 29, 10)};
        // 18:00 on 31 January is later than that day's midnight, so a date alone must reach to the
        // end of its day.
        QTest::newRow("UNTIL as a date admits that day's evening")
            << "FREQ=DAILY;UNTIL=20250131" << at(2025, 1, 30, 18) << at(2025, 1, 1) << at(2025, 2, 28)
            << L{at(2025, 1, 30, 18), at(2025, 1, 31, 18)};
        // 17:00Z is 18:00 in Zurich in winter: the last admitted start.
        QTest::newRow("UNTIL basic with Z")
            << "FREQ=DAILY;UNTIL=20250131T170000Z" << at(2025, 1, 30, 18) << at(2025, 1, 1) << at(2025, 2, 28)
            << L{at(2025, 1, 30, 18), at(2025, 1, 31, 18)};
        // Without a zone the value is wall-clock time: 17:59 falls one minute short of the 18:00
        // start on 31 January.
        QTest::newRow("UNTIL extended without zone")
            << "FREQ=DAILY;UNTIL=2025-01-31T17:59:00" << at(2025, 1, 30, 18) << at(2025, 1, 1)
            << at(2025, 2, 28) << L{at(2025, 1, 30, 18)};
        QTest::newRow("N daily inside the window")
            << "FREQ=DAILY;COUNT=3" << at(2025, 3, 1, 9) << at(2025, 3, 1) << at(2025, 3, 30)
            << L{at(2025, 3, 1, 9), at(2025, 3, 2, 9), at(2025, 3, 3, 9)};
        // Summer time begins on 30 March 2025. The start stays at 18:00 on the clock, which moves
        // it from 17:00 to 16:00 in UTC.
        QTest::newRow("an 18:00 weekly series across the change in March")
            << "FREQ=WEEKLY" << at(2025, 3, 23, 18) << at(2025, 3, 20) << at(2025, 4, 7)
            << L{at(2025, 3, 23, 18), at(2025, 3, 30, 18), at(2025, 4, 6, 18)};
        // The series starts in winter time and the window spans the change back on 26 October, so
        // both changes of the year lie on the way.
        QTest::newRow("an 18:00 weekly series across the change in October")
            << "FREQ=WEEKLY" << at(2025, 3, 23, 18) << at(2025, 10, 18) << at(2025, 11, 3)
            << L{at(2025, 10, 19, 18), at(2025, 10, 26, 18), at(2025, 11, 2, 18)};
        QTest::newRow("MONTHLY;BYDAY=2TU")
            << "FREQ=MONTHLY;BYDAY=2TU" << at(2025, 1, 14, 19) << at(2025, 1, 1) << at(2025, 4, 30)
            << L{at(2025, 1, 14, 19), at(2025, 2, 11, 19), at(2025, 3, 11, 19), at(2025, 4, 8, 19)};
        // The series start, 1 January, is a Wednesday. It does not match the rule and is therefore
        // absent from the result.
        QTest::newRow("MONTHLY;BYDAY=-1FR")
            << "FREQ=MONTHLY;BYDAY=-1FR" << at(2025, 1, 1, 19) << at(2025, 1, 1) << at(2025, 3, 31)
            << L{at(2025, 1, 31, 19), at(2025, 2, 28, 19), at(2025, 3, 28, 19)};
        // The upper bound is 23:00 because midnight at the start of 30 April would cut off that
        // day's 08:00 occurrence.
        QTest::newRow("MONTHLY;BYMONTHDAY=-1")
            << "FREQ=MONTHLY;BYMONTHDAY=-1" << at(2024, 1, 31, 8) << at(2024, 1, 1) << at(2024, 4, 30, 23)
            << L{at(2024, 1, 31, 8), at(2024, 2, 29, 8), at(2024, 3, 31, 8), at(2024, 4, 30, 8)};
        QTest::newRow("YEARLY;BYMONTH=3;BYDAY=-1SU")
            << "FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU" << at(2024, 3, 31, 10) << at(2024, 1, 1) << at(2026, 12, 31)
            << L{at(2024, 3, 31, 10), at(2025, 3, 30, 10), at(2026, 3, 29, 10)};
        // 25 January is a Saturday but not in February, so the start is filtered out and BYDAY
        // then picks the four Saturdays.
        QTest::newRow("DAILY;BYMONTH limits the months")
            << "FREQ=DAILY;BYMONTH=2;BYDAY=SA" << at(2025, 1, 25, 10) << at(2025, 1, 1) << at(2025, 3, 31)
            << L{at(2025, 2, 1, 10), at(2025, 2, 8, 10), at(2025, 2, 15, 10), at(2025, 2, 22, 10)};
        // The three starts are 6, 13 and 20 January; the window opens one day after the last.
        QTest::newRow("a COUNT reached before the window")
            << "FREQ=WEEKLY;COUNT=3" << at(2025, 1, 6, 18) << at(2025, 1, 21) << at(2025, 3, 1) << L{};
        // 6 and 13 January use up two of the three although they lie before the window, which
        // leaves 20 January.
        QTest::newRow("COUNT counted from the start, not the window")
            << "FREQ=WEEKLY;COUNT=3" << at(2025, 1, 6, 18) << at(2025, 1, 14) << at(2025, 3, 1)
            << L{at(2025, 1, 20, 18)};
        // Rules it cannot read: the series start alone.
        for (const char* rule : {"FREQ=HOURLY", "INTERVAL=2", "RRULE:FREQ=DAILY", "FREQ=DAILY;INTERVAL=0",
                                 "FREQ=WEEKLY;BYDAY=2TU", "FREQ=MONTHLY;BYMONTHDAY=32", "FREQ=DAILY;COUNT=x",
                                 "FREQ=DAILY;UNTIL=soon", "FREQ=DAILY;junk"}) {
            // The rule is part of the row name, so a failure shows which text was accepted by
            // mistake.
            QTest::addRow("unreadable: %s", rule)
                << rule << at(2025, 3, 1, 9) << at(2025, 3, 1) << at(2025, 3, 10) << L{at(2025, 3, 1, 9)};
        }
        // The lone start of an unreadable rule still has to lie within the bounds; 1 February does
        // not.
        QTest::newRow("unreadable, start outside the bounds")
            << "FREQ=SOMETIMES" << at(2025, 2, 1, 9) << at(2025, 3, 1) << at(2025, 3, 10) << L{};
    }
    void expandsBetweenTheBounds() {
        QFETCH(QString, rule);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, lower);
        QFETCH(QDateTime, upper);
        QFETCH(QList<QDateTime>, expected);
        // A new engine for each row, so nothing it remembers about one rule reaches the next.
        RecurrenceEngine engine;
        const QList<QDateTime> starts = engine.occurrences(rule, start, lower, upper);
        QCOMPARE(starts, expected);
        // Read in the application zone: the wall clock a user sees.
        for (const QDateTime& s : starts)
            QCOMPARE(AppTime::inAppZone(s).time(), AppTime::inAppZone(start).time());
    }

    // Without COUNT the walk begins near the lower bound; with an
    // unreachable COUNT it walks from the start: both answer the same.
    void oldSeriesAnswerWhatAWalkFromTheStartAnswers_data() {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QDateTime>("first");
        QTest::newRow("daily") << "FREQ=DAILY" << at(2025, 3, 10, 18);
        // From 10 March 2015 to 10 March 2025 are 3653 days, which leaves 2 when divided by 3; the
        // next hit is day 3654, 11 March.
        QTest::newRow("every third day") << "FREQ=DAILY;INTERVAL=3" << at(2025, 3, 11, 18);
        QTest::newRow("weekly") << "FREQ=WEEKLY;BYDAY=TU,TH" << at(2025, 3, 11, 18);
        // 11 March 2025 is exactly 522 weeks after the start, an even number, so it falls in a
        // week that is due.
        QTest::newRow("fortnightly") << "FREQ=WEEKLY;INTERVAL=2" << at(2025, 3, 11, 18);
        QTest::newRow("monthly, second Tuesday") << "FREQ=MONTHLY;BYDAY=2TU" << at(2025, 3, 11, 18);
        QTest::newRow("yearly in March") << "FREQ=YEARLY;BYMONTH=3;BYMONTHDAY=20" << at(2025, 3, 20, 18);
    }
    void oldSeriesAnswerWhatAWalkFromTheStartAnswers() {
        QFETCH(QString, rule);
        QFETCH(QDateTime, first);
        RecurrenceEngine engine;
        const QDateTime start = at(2015, 3, 10, 18);
        const QList<QDateTime> answered = engine.occurrences(rule, start, at(2025, 3, 10), at(2025, 4, 20));
        // 100000 daily occurrences last more than 270 years, so the COUNT cannot end the series
        // before the window.
        const QList<QDateTime> walked =
            engine.occurrences(rule + ";COUNT=100000", start, at(2025, 3, 10), at(2025, 4, 20));
        // Guards first() below, and keeps two empty lists from passing as equal.
        QVERIFY(!answered.isEmpty());
        QCOMPARE(answered.first(), first);
        QCOMPARE(answered, walked);
    }

    void warnsOncePerUnreadableRule() {
        LogRecorder log;
        // One engine serves all the calls, since the warning is counted across calls on the same
        // object.
        RecurrenceEngine engine;
        const QDateTime start = at(2025, 3, 1, 9);
        for (int i = 0; i < 3; ++i)
            engine.occurrences(QStringLiteral("FREQ=HOURLY"), start, at(2025, 3, 1), at(2025, 3, 2));
        // A readable rule in between must not add a warning.
        engine.occurrences(QStringLiteral("FREQ=DAILY"), start, at(2025, 3, 1), at(2025, 3, 2));
        QCOMPARE(log.count(LogLevel::warning, kUnreadable), 1);
        // Another unreadable text earns its own warning, which brings the total to two.
        engine.occurrences(QStringLiteral("FREQ=MINUTELY"), start, at(2025, 3, 1), at(2025, 3, 2));
        const QList<DebugLogEntry> warnings = log.at(LogLevel::warning);
        QCOMPARE(warnings.size(), 2);
        QCOMPARE(warnings.last().source, QStringLiteral("RecurrenceEngine/occurrences"));
        // The rule text is expected as the value of the first data entry, so the order of the
        // logged data matters.
        QCOMPARE(warnings.last().data.value(0).second.toString(), QStringLiteral("FREQ=MINUTELY"));
    }
};

ORV_TEST_MAIN_IN_FOREIGN_ZONE(TestRecurrenceEngine)

} // namespace tst_recurrence_engine

#include "tst_recurrence_engine.moc"

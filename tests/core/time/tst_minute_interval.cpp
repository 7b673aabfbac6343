/*
 * Checks how minutes, times of day and hour values are fitted to a minute interval, by comparing
 * calls on MinuteInterval with expected results. Qt Test pairs each slot ending in _data with the
 * slot of the same name without the suffix: the first fills a table, the second runs once per row
 * and fetches the columns by name, so names and types must match in both. The groups treat a bad
 * interval differently. Rounding accepts 7 or 45 and throws for 0 or less, stepping falls back to
 * an interval of 1, and the alignment checks answer false.
 */
#include <QtTest>

#include "core/time/minute_interval.h"
#include "core/utils/argument_error.h"
#include "support/test_main.h"

using namespace orv;

// Lets TimeOfDay travel through addColumn and QFETCH, which store cells as Qt metatypes. The macro
// specialises a Qt template, so it stands at global scope and takes the qualified name.
Q_DECLARE_METATYPE(orv::TimeOfDay)

// Its own namespace: the tests of an area are compiled together.
namespace tst_minute_interval {

class TestMinuteInterval : public QObject {
    Q_OBJECT

private slots:
    // The nearest multiple wins: 22 is 15 + 7 and drops to 15, while 23 is 15 + 8 and rises to 30.
    // An exact half exists only for even intervals, hence the 5/10 row. The result is not folded
    // into an hour, as 100/45 giving 90 shows.
    void roundMinutes_data() {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("rounded");
        QTest::newRow("7/15") << 7 << 15 << 0;
        QTest::newRow("8/15") << 8 << 15 << 15;
        QTest::newRow("-7/15") << -7 << 15 << 0;
        // Below zero the nearest multiple counts too: -8 is 7 away from -15 but 8 away from 0.
        QTest::newRow("-8/15") << -8 << 15 << -15;
        QTest::newRow("22/15 (remainder 7)") << 22 << 15 << 15;
        QTest::newRow("23/15") << 23 << 15 << 30;
        QTest::newRow("5/10 half rounds up") << 5 << 10 << 10;
        QTest::newRow("4/10") << 4 << 10 << 0;
        QTest::newRow("odd interval 7") << 10 << 7 << 7;
        QTest::newRow("interval 1") << 59 << 1 << 59;
        QTest::newRow("beyond an hour") << 100 << 45 << 90;
    }

    void roundMinutes() {
        QFETCH(int, minutes);
        QFETCH(int, interval);
        QFETCH(int, rounded);
        QCOMPARE(MinuteInterval::roundMinutes(minutes, interval), rounded);
    }

    void nonPositiveIntervalsAreRefused() {
        for (int interval : {0, -15}) {
            try {
                MinuteInterval::roundMinutes(7, interval);
                // Reached only when nothing was thrown. QFAIL is needed because an empty try block
                // would otherwise pass unnoticed.
                QFAIL("must throw");
            } catch (const ArgumentError& e) {
                QCOMPARE(e.name(), QStringLiteral("interval"));
                QCOMPARE(e.message(), QStringLiteral("must be greater than zero"));
                // The text ends with the refused value itself, so the loop expects "0" first and
                // "-15" next.
                QVERIFY(QString::fromStdString(e.what()).endsWith(QString::number(interval)));
            }
        }
        QVERIFY_THROWS_EXCEPTION(ArgumentError, MinuteInterval::roundTime(TimeOfDay{8, 0}, 0));
    }

    void roundTime_data() {
        QTest::addColumn<TimeOfDay>("time");
        QTest::addColumn<int>("interval");
        QTest::addColumn<TimeOfDay>("rounded");
        // 55 rounds to 60, which carries into hour 24 and wraps to 0. The result holds no day, so
        // a caller can't tell this midnight from the earlier one.
        QTest::newRow("23:55 wraps to midnight") << TimeOfDay{23, 55} << 15 << TimeOfDay{0, 0};
        QTest::newRow("10:52") << TimeOfDay{10, 52} << 15 << TimeOfDay{10, 45};
        QTest::newRow("10:53 into the next hour") << TimeOfDay{10, 53} << 15 << TimeOfDay{11, 0};
        QTest::newRow("00:02") << TimeOfDay{0, 2} << 5 << TimeOfDay{0, 0};
        // Hour 24 is accepted as input here and folded to 0, although the alignment check refuses
        // it.
        QTest::newRow("hour 24 wraps") << TimeOfDay{24, 10} << 30 << TimeOfDay{0, 0};
    }

    void roundTime() {
        QFETCH(TimeOfDay, time);
        QFETCH(int, interval);
        QFETCH(TimeOfDay, rounded);
        QCOMPARE(MinuteInterval::roundTime(time, interval), rounded);
    }

    // The next minute is counted from the floor, the previous one from the minute itself. For 15
    // at 50 the floor is 45, next is 45 + 15 = 60, so 0, and previous is 50 - 15 = 35, which is
    // not a multiple. At 7 the previous minute is -8, which wraps to 52.
    void normalizeAndStep_data() {
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("normalized");
        QTest::addColumn<int>("minute");
        QTest::addColumn<int>("floor");
        QTest::addColumn<int>("next");
        QTest::addColumn<int>("previous");
        QTest::newRow("15 at 50") << 15 << 15 << 50 << 45 << 0 << 35;
        QTest::newRow("15 at 7") << 15 << 15 << 7 << 0 << 15 << 52;
        QTest::newRow("15 at 0") << 15 << 15 << 0 << 0 << 15 << 45;
        QTest::newRow("7 is invalid") << 7 << 1 << 7 << 7 << 8 << 6;
        QTest::newRow("0 is invalid") << 0 << 1 << 59 << 59 << 0 << 58;
        QTest::newRow("90 is invalid") << 90 << 1 << 30 << 30 << 31 << 29;
        // A whole hour leaves 0 as the only multiple: next is 0 + 60, wrapped to 0, and previous
        // is 30 - 60, wrapped back to 30.
        QTest::newRow("60") << 60 << 60 << 30 << 0 << 0 << 30;
        QTest::newRow("12") << 12 << 12 << 59 << 48 << 0 << 47;
    }

    void normalizeAndStep() {
        QFETCH(int, interval);
        QFETCH(int, normalized);
        QFETCH(int, minute);
        QFETCH(int, floor);
        QFETCH(int, next);
        QFETCH(int, previous);
        QCOMPARE(MinuteInterval::normalize(interval), normalized);
        // Gets the raw interval, not the normalized one, so the rows with 7, 0 and 90 prove that
        // the stepping calls replace an invalid interval by 1 themselves.
        QCOMPARE(MinuteInterval::floorMinute(minute, interval), floor);
        QCOMPARE(MinuteInterval::nextMinute(minute, interval), next);
        QCOMPARE(MinuteInterval::previousMinute(minute, interval), previous);
    }

    void validIntervalsAreTheDivisorsOfAnHour() {
        QList<int> valid;
        // The range runs past both ends on purpose: zero and negatives must be refused, and so
        // must 120, a multiple of 60 but not a divisor.
        for (int i = -5; i <= 120; ++i)
            if (MinuteInterval::isValid(i))
                valid << i;
        QCOMPARE(valid, (QList<int>{1, 2, 3, 4, 5, 6, 10, 12, 15, 20, 30, 60}));
    }

    void alignment_data() {
        QTest::addColumn<TimeOfDay>("time");
        QTest::addColumn<int>("interval");
        QTest::addColumn<bool>("aligned");
        QTest::newRow("45/15") << TimeOfDay{8, 45} << 15 << true;
        QTest::newRow("45/7 invalid interval") << TimeOfDay{8, 45} << 7 << false;
        // 60 and -15 both divide evenly by 15, so divisibility alone would accept them; the minute
        // must also lie in 0 to 59.
        QTest::newRow("minute 60") << TimeOfDay{8, 60} << 15 << false;
        QTest::newRow("negative minute") << TimeOfDay{8, -15} << 15 << false;
        QTest::newRow("hour 24") << TimeOfDay{24, 0} << 15 << false;
        QTest::newRow("hour -1") << TimeOfDay{-1, 0} << 15 << false;
        QTest::newRow("23:59/1") << TimeOfDay{23, 59} << 1 << true;
        QTest::newRow("10:20/15") << TimeOfDay{10, 20} << 15 << false;
    }

    void alignment() {
        QFETCH(TimeOfDay, time);
        QFETCH(int, interval);
        QFETCH(bool, aligned);
        QCOMPARE(MinuteInterval::isTimeAligned(time, interval), aligned);
        QCOMPARE(MinuteInterval::isTimeAllowed(time, std::nullopt, interval), aligned);
        // A value stored before may stay even when unaligned.
        QVERIFY(MinuteInterval::isTimeAllowed(time, time, interval));
        // The exemption needs an exact match: with 8:46 stored, 8:45 is judged by its alignment
        // alone.
        QCOMPARE(MinuteInterval::isTimeAllowed(time, TimeOfDay{time.hour, time.minute + 1}, interval),
                 aligned);
    }

    // Hours are judged as minutes: 1.2 is 72, which 12 divides and 15 does not. A negative value
    // is refused even where its minutes would divide, as -60 does by 15.
    void hours_data() {
        QTest::addColumn<double>("hours");
        QTest::addColumn<int>("interval");
        QTest::addColumn<bool>("aligned");
        QTest::newRow("1.25/15") << 1.25 << 15 << true;
        QTest::newRow("1.2/15 (72 min)") << 1.2 << 15 << false;
        QTest::newRow("1.2/12") << 1.2 << 12 << true;
        QTest::newRow("1.0001/15") << 1.0001 << 15 << false;
        QTest::newRow("within the tolerance") << 1.25 + 1e-9 << 15 << true;
        QTest::newRow("zero") << 0.0 << 30 << true;
        QTest::newRow("negative") << -1.0 << 15 << false;
        QTest::newRow("NaN") << qQNaN() << 15 << false;
        QTest::newRow("infinite") << qInf() << 15 << false;
        QTest::newRow("invalid interval") << 1.0 << 7 << false;
    }

    void hours() {
        QFETCH(double, hours);
        QFETCH(int, interval);
        QFETCH(bool, aligned);
        // The interval comes first here but second in isHoursAllowed. Swapped arguments would
        // still compile, since int and double convert both ways.
        QCOMPARE(MinuteInterval::isHoursAligned(interval, hours), aligned);
        QCOMPARE(MinuteInterval::isHoursAllowed(hours, interval, std::nullopt), aligned);
    }

    // 1.2 hours is unaligned to 15, so only the stored value can allow it. The match is tolerant:
    // a difference of 5e-7 passes and 2e-6 does not.
    void hoursStoredBeforeStayAllowed() {
        QVERIFY(MinuteInterval::isHoursAllowed(1.2, 15, 1.2));
        QVERIFY(MinuteInterval::isHoursAllowed(1.2, 15, 1.2 + 5e-7));
        QVERIFY(!MinuteInterval::isHoursAllowed(1.2, 15, 1.2 + 2e-6));
    }
};

ORV_TEST_APPLESS_MAIN(TestMinuteInterval)

} // namespace tst_minute_interval

#include "tst_minute_interval.moc"

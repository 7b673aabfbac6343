/*
 * Pins down how epoch milliseconds become ticks, 10'000 to the millisecond, and how a number from
 * the wire turns back into milliseconds. Writing gives 0 for the epoch, for earlier instants and
 * for values past the 64-bit range. Reading accepts both units and tells them apart by size alone,
 * so the rows sit on both sides of that limit and of the overflow points. A _data slot fills the
 * table that the test slot of the same name runs through row by row.
 */
#include <QtTest>

#include <limits>

#include "support/test_main.h"
#include "wire/ticks.h"

using namespace orv::wire;

// Its own namespace: the tests of an area are compiled together.
namespace tst_ticks {

namespace {
constexpr qint64 kMin = std::numeric_limits<qint64>::min();
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
// 86'400'000 ms in a day times 10'000 ticks per ms.
constexpr qint64 kTicksPerDay = 864'000'000'000;
} // namespace

class TstTicks : public QObject {
    Q_OBJECT

private slots:
    void instantsRoundTrip_data();
    void instantsRoundTrip();
    void writing_data();
    void writing();
    void reading_data();
    void reading();
};

void TstTicks::instantsRoundTrip_data() {
    QTest::addColumn<QDateTime>("instant");

    QTest::newRow("first ms after 1970") << QDateTime::fromMSecsSinceEpoch(1, QTimeZone::utc());
    QTest::newRow("2024-01-01") << QDateTime(QDate(2024, 1, 1), QTime(0, 0), QTimeZone::utc());
    QTest::newRow("leap day") << QDateTime(QDate(2000, 2, 29), QTime(12, 34, 56, 789), QTimeZone::utc());
    QTest::newRow("last ms of 9999") << QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999),
                                                  QTimeZone::utc());
}

// Ticks count from 0001-01-01 in the proleptic Gregorian calendar; the
// expected count is derived from the calendar, not from the epoch constant.
void TstTicks::instantsRoundTrip() {
    QFETCH(QDateTime, instant);

    const qint64 ms = instant.toMSecsSinceEpoch();
    // For 1970-01-01 the day part is 719'162 * 864'000'000'000 = 621'355'968'000'000'000. The rows
    // must be in UTC, or date() and time() would be shifted against ms.
    const qint64 expected = QDate(1, 1, 1).daysTo(instant.date()) * kTicksPerDay +
                            instant.time().msecsSinceStartOfDay() * 10'000LL;

    QCOMPARE(epochMillisToTicks(ms), expected);
    QCOMPARE(ticksToEpochMillis(expected), ms);
    // The same instant sent by a server as plain milliseconds reads the same.
    QCOMPARE(ticksToEpochMillis(ms), ms);
}

void TstTicks::writing_data() {
    QTest::addColumn<qint64>("epochMillis");
    QTest::addColumn<qint64>("ticks");

    // The casts are needed: Qt Test rejects a plain int in a qint64 column.
    QTest::newRow("epoch is no instant") << qint64(0) << qint64(0);
    QTest::newRow("before 1970 is no instant") << qint64(-1) << qint64(0);
    QTest::newRow("far before 1970") << kMin << qint64(0);
    QTest::newRow("1 ms") << qint64(1) << qint64(621'355'968'000'010'000);
    // (kMax - 621'355'968'000'000'000) / 10'000 is 860'201'606'885'477.58, so one millisecond more
    // no longer fits.
    QTest::newRow("largest that fits") << qint64(860'201'606'885'477) << qint64(9'223'372'036'854'770'000);
    QTest::newRow("beyond ticks") << qint64(860'201'606'885'478) << qint64(0);
    QTest::newRow("largest ms") << kMax << qint64(0);
}

void TstTicks::writing() {
    QFETCH(qint64, epochMillis);
    QFETCH(qint64, ticks);
    QCOMPARE(epochMillisToTicks(epochMillis), ticks);
}

void TstTicks::reading_data() {
    QTest::addColumn<qint64>("wire");
    QTest::addColumn<qint64>("epochMillis");

    QTest::newRow("0 stays 0") << qint64(0) << qint64(0);
    QTest::newRow("ms upper bound") << qint64(8'640'000'000'000'000) << qint64(8'640'000'000'000'000);
    QTest::newRow("ms lower bound") << qint64(-8'640'000'000'000'000) << qint64(-8'640'000'000'000'000);
    // Just past the millisecond range the number counts as ticks: (8'640'000'000'000'001 -
    // 621'355'968'000'000'000) / 10'000, cut to whole milliseconds.
    QTest::newRow("one above is ticks") << qint64(8'640'000'000'000'001) << qint64(-61'271'596'799'999);
    QTest::newRow("one below is ticks") << qint64(-8'640'000'000'000'001) << qint64(-62'999'596'800'000);
    QTest::newRow("ticks truncate") << qint64(638'396'640'000'009'999) << qint64(1'704'067'200'000);
    // This is 9'999 ticks before the epoch; rounding down would give -1.
    QTest::newRow("ticks before 1970 truncate toward zero") << qint64(621'355'967'999'990'001) << qint64(0);
    QTest::newRow("largest value") << kMax << qint64(860'201'606'885'477);
    QTest::newRow("smallest value") << kMin << qint64(-984'472'800'485'477);
    // Taking off the epoch offset lands exactly on kMin. The next row is one lower, where a plain
    // 64-bit subtraction overflows, yet the same millisecond must come out.
    QTest::newRow("last value the subtraction fits")
        << qint64(-8'602'016'068'854'775'808) << qint64(-922'337'203'685'477);
    QTest::newRow("first value the subtraction overflows")
        << qint64(-8'602'016'068'854'775'809) << qint64(-922'337'203'685'477);
    QTest::newRow("overflow side, whole ms")
        << qint64(-8'602'016'068'854'780'000) << qint64(-922'337'203'685'478);
}

void TstTicks::reading() {
    QFETCH(qint64, wire);
    QFETCH(qint64, epochMillis);
    QCOMPARE(ticksToEpochMillis(wire), epochMillis);
}

ORV_TEST_GUILESS_MAIN(TstTicks)

} // namespace tst_ticks

#include "tst_ticks.moc"

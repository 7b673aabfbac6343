/*
 * Checks date and time handling that must give Zurich wall clock results on a machine set to
 * another zone. Most expectations are strings made by zurich(), which include the zone
 * abbreviation, while inputs come from the application's own constructors or from the utc() and
 * tokyo() helpers. The first slot confirms the foreign machine zone and initializes the
 * application zone; Qt Test runs slots in declaration order, so it has to stay first. After that
 * come clocks, parsing, protobuf conversion, calendar arithmetic, rounding and formatting. Many
 * cases sit at the two yearly clock changes, at midnight or before 1970, where an hour, a day or a
 * sign is easily lost.
 */
#include <QtTest>

#include <google/protobuf/duration.pb.h>
#include <google/protobuf/timestamp.pb.h>

#include "core/time/app_clock.h"
#include "core/time/app_date.h"
#include "core/time/app_time.h"
#include "core/utils/argument_error.h"
#include "support/foreign_zone.h"

using namespace orv;
using namespace std::chrono_literals;

// Its own namespace: the tests of an area are compiled together.
namespace tst_app_time {

namespace {

// Wall clock in the application zone, as the tables write it.
QString zurich(const QDateTime& dt) {
    // The abbreviation is part of the compared text because wall time alone is ambiguous: on the
    // autumn change night 02:30 occurs once as CEST and once as CET.
    const QDateTime z = AppTime::inAppZone(dt);
    return z.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz ")) + z.timeZoneAbbreviation();
}

QDateTime utc(const char* iso) {
    // setTimeZone keeps the date and clock fields and only changes the zone they are read in. The
    // text must therefore already be in UTC; an offset such as +02:00 would be lost instead of
    // converted.
    QDateTime dt = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
    dt.setTimeZone(QTimeZone::utc());
    return dt;
}

QDateTime tokyo(int y, int mo, int d, int h, int mi) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone("Asia/Tokyo"));
}

} // namespace

class TestAppTime : public QObject {
    Q_OBJECT

private slots:
    void machineZoneIsNotTheApplicationZone() {
        // The whole test runs on a machine set to Tokyo; every result below
        // must still be Zurich wall clock.
        QCOMPARE(QDateTime::currentDateTime().offsetFromUtc(), 9 * 3600);
        QVERIFY(AppTime::initialize());
        QCOMPARE(AppTime::zone().id(), QByteArray("Europe/Zurich"));
    }

    void nowFollowsTheInstalledClock() {
        ManualClock summer(utc("2024-07-01T06:00:00Z"));
        {
            // The guard installs the clock for the length of the block. 06:00 UTC in July is 08:00
            // in Zurich, two hours ahead, while the January clock below gives only one hour.
            ScopedAppClock guard(summer);
            QCOMPARE(zurich(AppTime::now()), QStringLiteral("2024-07-01 08:00:00.000 CEST"));
            QCOMPARE(AppTime::utcNow(), utc("2024-07-01T06:00:00Z"));
            QCOMPARE(AppTime::utcNow().timeSpec(), Qt::UTC);

            ManualClock winter(utc("2024-01-15T06:00:00Z"));
            {
                // Guards nest: this one covers the summer clock until its block closes, after
                // which now() must read the summer clock again.
                ScopedAppClock inner(winter);
                QCOMPARE(zurich(AppTime::now()), QStringLiteral("2024-01-15 07:00:00.000 CET"));
            }
            // The installed clock is advanced in place and the change is seen at once: 06:00 UTC
            // plus 90 minutes is 07:30 UTC, or 09:30 CEST.
            summer.advance(90min);
            QCOMPARE(zurich(AppTime::now()), QStringLiteral("2024-07-01 09:30:00.000 CEST"));
            // An object given its own clock ignores the process-wide one.
            QCOMPARE(zurich(AppTime::now(winter)), QStringLiteral("2024-01-15 07:00:00.000 CET"));
        }
        // Back to the machine's clock.
        QCOMPARE(&AppClock::current(), &AppClock::system());
        // The two clock readings happen at slightly different moments, so a minute of difference
        // is allowed. A manual clock left installed would be off by far more.
        QVERIFY(qAbs(AppTime::now().toMSecsSinceEpoch() - QDateTime::currentMSecsSinceEpoch()) < 60'000);
        QCOMPARE(AppTime::now().timeZone(), AppTime::zone());
    }

    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("wall"); // empty: fails
        QTest::addColumn<int>("error");

        // The error column is compared only when the wall text is empty, so for successful rows
        // this value is just a filler.
        const int ok = 0;
        QTest::newRow("no zone is Zurich wall clock") << "2024-07-01 08:00"
                                                      << "2024-07-01 08:00:00.000 CEST" << ok;
        QTest::newRow("Z") << "2024-07-01T08:00:00Z"
                           << "2024-07-01 10:00:00.000 CEST" << ok;
        QTest::newRow("lower z, basic") << "20240701T080000z"
                                        << "2024-07-01 10:00:00.000 CEST" << ok;
        QTest::newRow("offset") << "2024-07-01T08:00:00+01:00"
                                << "2024-07-01 09:00:00.000 CEST" << ok;
        // 08:00 at five and a half hours behind UTC is 13:30 UTC, which is 15:30 in Zurich in
        // summer.
        QTest::newRow("offset after blank") << "2024-07-01 08:00 -0530"
                                            << "2024-07-01 15:30:00.000 CEST" << ok;
        // 08:00 at nine hours ahead is 23:00 UTC on 14 January, so the Zurich result lands exactly
        // on midnight of the 15th.
        QTest::newRow("offset hours only") << "2024-01-15T08:00+09"
                                           << "2024-01-15 00:00:00.000 CET" << ok;
        QTest::newRow("date alone") << "2024-07-01"
                                    << "2024-07-01 00:00:00.000 CEST" << ok;
        QTest::newRow("date alone, basic") << "20240701"
                                           << "2024-07-01 00:00:00.000 CEST" << ok;
        QTest::newRow("trimmed, winter") << "  2024-01-15T08:30  "
                                         << "2024-01-15 08:30:00.000 CET" << ok;
        QTest::newRow("fraction, comma") << "2024-01-15T08:30:05,25"
                                         << "2024-01-15 08:30:05.250 CET" << ok;
        // More digits than a QDateTime can hold are accepted, and the result is cut to whole
        // milliseconds: .123456789 becomes .123.
        QTest::newRow("long fraction") << "2024-01-15T08:30:05.123456789Z"
                                       << "2024-01-15 09:30:05.123 CET" << ok;
        QTest::newRow("signed six-digit year") << "+002024-07-01T08:00Z"
                                               << "2024-07-01 10:00:00.000 CEST" << ok;
        // On this night the clock jumps from 02:00 CET to 03:00 CEST, so 02:30 does not exist.
        // Read with the winter offset it is 01:30 UTC, which the summer clock shows as 03:30.
        QTest::newRow("skipped hour moves forward") << "2024-03-31 02:30"
                                                    << "2024-03-31 03:30:00.000 CEST" << ok;
        QTest::newRow("word") << "hello"
                              << "" << int(AppTime::FormatError);
        QTest::newRow("empty") << ""
                               << "" << int(AppTime::FormatError);
        QTest::newRow("month 13") << "2024-13-01"
                                  << "" << int(AppTime::FormatError);
        // Parsing refuses a day the month does not have. AppTime::dateTime() behaves differently
        // and rolls such fields over into the next month.
        QTest::newRow("30 February") << "2024-02-30"
                                     << "" << int(AppTime::FormatError);
        QTest::newRow("25 o'clock") << "2024-07-01T25:00"
                                    << "" << int(AppTime::FormatError);
        QTest::newRow("zone without time") << "2024-07-01Z"
                                           << "" << int(AppTime::FormatError);
        // A fraction is accepted after seconds, as in 08:30:05,25 above, but not after minutes.
        QTest::newRow("fraction on minutes") << "2024-07-01T08:00.5"
                                             << "" << int(AppTime::FormatError);
        QTest::newRow("trailing text") << "2024-07-01T08:00Z x"
                                       << "" << int(AppTime::FormatError);
        // The text is well formed and only the year is too large, so the failure is a range error
        // and not a format error. Callers can tell the two apart by the code.
        QTest::newRow("beyond the range") << "+300000-01-01"
                                          << "" << int(AppTime::RangeError);
    }

    void parse() {
        QFETCH(QString, text);
        QFETCH(QString, wall);
        QFETCH(int, error);

        const Result<QDateTime> r = AppTime::parse(text);
        const std::optional<QDateTime> t = AppTime::tryParse(text);
        // An empty wall text marks a row that must fail. Both entry points are checked, the one
        // that reports a code and the one that just returns nothing, and the early return keeps
        // value() from being read on a failed result.
        if (wall.isEmpty()) {
            QVERIFY(!r.isOk());
            QCOMPARE(r.failure().code, error);
            QVERIFY(!t.has_value());
            return;
        }
        // The conditional avoids asking a successful result for its error message, since the
        // message argument may be evaluated even when the check passes.
        QVERIFY2(r.isOk(), qPrintable(r.isOk() ? QString() : r.errorMessage()));
        QCOMPARE(zurich(r.value()), wall);
        // QDateTime equality compares instants and ignores the zone, so the zone needs a check of
        // its own here and in the tests below.
        QCOMPARE(r.value().timeZone(), AppTime::zone());
        QCOMPARE(t, r.value());
    }

    void dateTimeRollsOverLikeTheCalendar_data() {
        // The fields are year, month, day, hour, minute, second, millisecond and microsecond, in
        // that order. Rows may stop after the day.
        QTest::addColumn<QList<int>>("fields");
        QTest::addColumn<QString>("wall");
        QTest::newRow("day 32") << QList<int>{2024, 1, 32} << "2024-02-01 00:00:00.000 CET";
        // Day 0 is the day before the first, so March 0 gives the last day of February, the 29th
        // in the leap year 2024.
        QTest::newRow("day 0") << QList<int>{2024, 3, 0} << "2024-02-29 00:00:00.000 CET";
        QTest::newRow("month 13") << QList<int>{2024, 13, 1} << "2025-01-01 00:00:00.000 CET";
        QTest::newRow("month 0") << QList<int>{2024, 0, 1} << "2023-12-01 00:00:00.000 CET";
        QTest::newRow("minute 60") << QList<int>{2024, 7, 1, 8, 60} << "2024-07-01 09:00:00.000 CEST";
        QTest::newRow("hour 24") << QList<int>{2024, 12, 31, 24} << "2025-01-01 00:00:00.000 CET";
        QTest::newRow("negative minute") << QList<int>{2024, 7, 1, 0, -1} << "2024-06-30 23:59:00.000 CEST";
        // The carry runs through several fields: 1500 microseconds add 1 to the 999 milliseconds,
        // the full 1000 turn second 59 into 60, and that becomes 08:01. The remaining 500
        // microseconds do not fit a QDateTime.
        QTest::newRow("micros roll into millis")
            << QList<int>{2024, 7, 1, 8, 0, 59, 999, 1500} << "2024-07-01 08:01:00.000 CEST";
        QTest::newRow("skipped hour") << QList<int>{2024, 3, 31, 2, 30} << "2024-03-31 03:30:00.000 CEST";
        QTest::newRow("before the skipped hour")
            << QList<int>{2024, 3, 31, 1, 59} << "2024-03-31 01:59:00.000 CET";
    }

    void dateTimeRollsOverLikeTheCalendar() {
        QFETCH(QList<int>, fields);
        QFETCH(QString, wall);
        // Pads the omitted time fields with zero so that all eight can be indexed. Month and day
        // must be given in each row, as a zero there means the previous month or day.
        fields.resize(8, 0);
        const QDateTime dt = AppTime::dateTime(fields[0], fields[1], fields[2], fields[3], fields[4],
                                               fields[5], fields[6], fields[7]);
        QCOMPARE(zurich(dt), wall);
        QCOMPARE(dt.timeZone(), AppTime::zone());
    }

    void microsecondsSurviveInInstants() {
        const AppInstant a = AppTime::instantAt(2024, 7, 1, 8, 0, 0, 0, 1);
        // The difference of two instants counts microseconds, so the single one passed as the last
        // argument must remain. Converting to a QDateTime drops it, which the comparison with
        // plain 08:00 shows.
        QCOMPARE((a - AppTime::instantAt(2024, 7, 1, 8)).count(), 1);
        QCOMPARE(a.microsecondOfMillisecond(), 1);
        QCOMPARE(a.toDateTime(), AppTime::dateTime(2024, 7, 1, 8));

        // Before the epoch the millisecond rounds down, the remainder stays positive.
        const AppInstant b = AppInstant::fromMicrosecondsSinceEpoch(-1);
        QCOMPARE(b.toMSecsSinceEpoch(), -1);
        // One microsecond before the epoch is split as -1 ms plus 999 us, that is -1000 + 999 =
        // -1. Rounding toward zero would give 0 ms and need a negative remainder.
        QCOMPARE(b.microsecondOfMillisecond(), 999);
    }

    void fromWallClockReadsTheFieldsOfTheGivenZone() {
        // 08:00 on a Tokyo clock becomes 08:00 on a Zurich clock, not the same instant.
        QCOMPARE(zurich(AppTime::fromWallClock(tokyo(2024, 7, 1, 8, 0))),
                 QStringLiteral("2024-07-01 08:00:00.000 CEST"));
        // Here the instant is kept: 08:00 in Tokyo is 23:00 UTC on 30 June, which is 01:00 on 1
        // July in Zurich.
        QCOMPARE(zurich(AppTime::inAppZone(tokyo(2024, 7, 1, 8, 0))),
                 QStringLiteral("2024-07-01 01:00:00.000 CEST"));
    }

    void epochMilliseconds() {
        QCOMPARE(zurich(AppTime::fromMillisecondsSinceEpoch(0).value()),
                 QStringLiteral("1970-01-01 01:00:00.000 CET"));
        // The limit is symmetric and inclusive. Both ends convert, and one millisecond beyond
        // either end is a range error.
        const qint64 max = AppInstant::maxEpochMilliseconds;
        QVERIFY(AppTime::fromMillisecondsSinceEpoch(max).isOk());
        QVERIFY(AppTime::fromMillisecondsSinceEpoch(-max).isOk());
        QCOMPARE(AppTime::fromMillisecondsSinceEpoch(max + 1).failure().code, int(AppTime::RangeError));
        QCOMPARE(AppTime::fromMillisecondsSinceEpoch(-max - 1).failure().code, int(AppTime::RangeError));

        QVERIFY(!AppTime::fromProtoMillis(std::nullopt).has_value());
        // The optional variant has no error code: a value out of range comes back as absent, just
        // like a missing one.
        QVERIFY(!AppTime::fromProtoMillis(max + 1).has_value());
        const QDateTime dt = AppTime::dateTime(2024, 3, 31, 3, 15, 2, 417);
        QCOMPARE(AppTime::fromProtoMillis(AppTime::toProtoMillis(dt)), dt);
        // 03:15 on this day is a quarter of an hour after the jump to summer time, so two hours
        // are subtracted. Taking the winter offset would give 02:15 UTC.
        QCOMPARE(AppTime::toProtoMillis(dt), utc("2024-03-31T01:15:02.417Z").toMSecsSinceEpoch());
    }

    void protoTimestamps_data() {
        QTest::addColumn<qint64>("micros");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<int>("nanos");
        QTest::newRow("epoch") << qint64(0) << qint64(0) << 0;
        QTest::newRow("1 us after") << qint64(1) << qint64(0) << 1000;
        QTest::newRow("1 us before") << qint64(-1) << qint64(-1) << 999'999'000;
        // In a Timestamp the nanos are never negative, so seconds round down and nanos count
        // forward from there: -1.5 s is -2 s plus 500,000,000 ns.
        QTest::newRow("1.5 s before") << qint64(-1'500'000) << qint64(-2) << 500'000'000;
        QTest::newRow("1 s before") << qint64(-1'000'000) << qint64(-1) << 0;
        QTest::newRow("1 s and 1 us before") << qint64(-1'000'001) << qint64(-2) << 999'999'000;
        // The start of year 1 is the earliest moment a protobuf Timestamp may hold, and it must
        // survive the trip in both directions.
        QTest::newRow("year 1") << qint64(-62'135'596'800'000'000) << qint64(-62'135'596'800) << 0;
        QTest::newRow("2024") << qint64(1'719'820'800'123'456) << qint64(1'719'820'800) << 123'456'000;
    }

    void protoTimestamps() {
        QFETCH(qint64, micros);
        QFETCH(qint64, seconds);
        QFETCH(int, nanos);
        const google::protobuf::Timestamp ts =
            AppTime::toProtoTimestamp(AppInstant::fromMicrosecondsSinceEpoch(micros));
        QCOMPARE(ts.seconds(), seconds);
        QCOMPARE(ts.nanos(), nanos);
        QCOMPARE(AppTime::fromProtoTimestamp(ts).microsecondsSinceEpoch(), micros);
    }

    // Nanoseconds below a microsecond are dropped, before the epoch too.
    void protoTimestampsDropSubMicroseconds_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<int>("nanos");
        QTest::addColumn<qint64>("micros");
        QTest::newRow("999 ns") << qint64(0) << 999 << qint64(0);
        // -1 s plus 999,999,999 ns is one nanosecond before the epoch. Dropping the last 999 ns
        // leaves -1,000,000 + 999,999 = -1 us, whereas truncating the total toward zero would give
        // 0.
        QTest::newRow("before the epoch") << qint64(-1) << 999'999'999 << qint64(-1);
        QTest::newRow("whole seconds") << qint64(86'400) << 0 << qint64(86'400'000'000);
    }

    void protoTimestampsDropSubMicroseconds() {
        QFETCH(qint64, seconds);
        QFETCH(int, nanos);
        QFETCH(qint64, micros);
        google::protobuf::Timestamp ts;
        ts.set_seconds(seconds);
        ts.set_nanos(nanos);
        QCOMPARE(AppTime::fromProtoTimestamp(ts).microsecondsSinceEpoch(), micros);
    }

    void protoTimestampEdges() {
        google::protobuf::Timestamp ts;
        ts.set_seconds(0);
        ts.set_nanos(1999); // below a microsecond is dropped
        QCOMPARE(AppTime::fromProtoTimestamp(ts).microsecondsSinceEpoch(), 1);

        QVERIFY(!AppTime::toProtoTimestamp(std::optional<QDateTime>()).has_value());
        // An optional that holds an invalid QDateTime counts as absent too, so a
        // default-constructed value does not reach the wire as some arbitrary time.
        QVERIFY(!AppTime::toProtoTimestamp(std::optional<QDateTime>(QDateTime())).has_value());
        // 01:00 CET on 1 January 1970 is the epoch itself. The result must be present with 0
        // seconds, which keeps a real zero distinct from no value.
        const auto fromDate = AppTime::toProtoTimestamp(std::optional(AppTime::dateTime(1970, 1, 1, 1)));
        QVERIFY(fromDate.has_value());
        QCOMPARE(fromDate->seconds(), 0);

        // A hostile wire value saturates instead of overflowing.
        ts.set_seconds(std::numeric_limits<qint64>::max());
        QCOMPARE(AppTime::fromProtoTimestamp(ts).toMSecsSinceEpoch(), AppInstant::maxEpochMilliseconds);
    }

    void protoDurations_data() {
        QTest::addColumn<qint64>("micros");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<int>("nanos");
        QTest::newRow("zero") << qint64(0) << qint64(0) << 0;
        // Durations differ from timestamps: seconds and nanos carry the same sign and round toward
        // zero. -1.5 s is therefore -1 s and -500,000,000 ns, not -2 s and a positive rest.
        QTest::newRow("-1.5 s") << qint64(-1'500'000) << qint64(-1) << -500'000'000;
        QTest::newRow("1.5 s") << qint64(1'500'000) << qint64(1) << 500'000'000;
        QTest::newRow("-1 us") << qint64(-1) << qint64(0) << -1000;
        QTest::newRow("8 h 15 min") << qint64(29'700'000'000) << qint64(29'700) << 0;
    }

    void protoDurations() {
        QFETCH(qint64, micros);
        QFETCH(qint64, seconds);
        QFETCH(int, nanos);
        const google::protobuf::Duration d = AppTime::toProtoDuration(AppDuration(micros));
        QCOMPARE(d.seconds(), seconds);
        QCOMPARE(d.nanos(), nanos);
        QCOMPARE(AppTime::fromProtoDuration(d).count(), micros);
    }

    void protoDurationEdges() {
        QVERIFY(!AppTime::toProtoDuration(std::optional<AppDuration>()).has_value());
        google::protobuf::Duration d;
        d.set_seconds(0);
        d.set_nanos(-1999); // truncated toward zero
        QCOMPARE(AppTime::fromProtoDuration(d).count(), -1);
        // This many seconds cannot be expressed in 64-bit microseconds, and the nanos still set
        // from above push it further down. The result must stop at the smallest value instead of
        // wrapping round to a positive one.
        d.set_seconds(std::numeric_limits<qint64>::min());
        QCOMPARE(AppTime::fromProtoDuration(d).count(), std::numeric_limits<qint64>::min());
    }

    void addDaysKeepsTheWallClockAcrossDaylightSaving_data() {
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("wall");
        // Holds the elapsed hours, which differ from 24 per day when a clock change lies between.
        // 10:00 CET is 09:00 UTC and 10:00 CEST is 08:00 UTC, so the spring day has 23 hours and
        // the autumn day 25.
        QTest::addColumn<int>("realHours");
        QTest::newRow("into summer time")
            << AppTime::dateTime(2024, 3, 30, 10) << 1 << "2024-03-31 10:00:00.000 CEST" << 23;
        QTest::newRow("out of summer time")
            << AppTime::dateTime(2024, 10, 26, 10) << 1 << "2024-10-27 10:00:00.000 CET" << 25;
        QTest::newRow("backwards") << AppTime::dateTime(2024, 3, 31, 10) << -1
                                   << "2024-03-30 10:00:00.000 CET" << -23;
        QTest::newRow("a week across")
            << AppTime::dateTime(2024, 3, 27, 23, 30) << 7 << "2024-04-03 23:30:00.000 CEST" << 7 * 24 - 1;
        // Given as a Tokyo date-time: read on the Zurich clock first.
        QTest::newRow("foreign zone")
            << tokyo(2024, 3, 31, 1, 0) << 1 << "2024-03-31 17:00:00.000 CEST" << 23;
    }

    void addDaysKeepsTheWallClockAcrossDaylightSaving() {
        QFETCH(QDateTime, from);
        QFETCH(int, days);
        QFETCH(QString, wall);
        QFETCH(int, realHours);
        // For the foreign row, 01:00 in Tokyo on 31 March is 17:00 in Zurich on the 30th. One day
        // later the clock again reads 17:00, now in summer time, after 23 hours.
        const QDateTime to = AppDate::addDays(from, days);
        QCOMPARE(zurich(to), wall);
        QCOMPARE(from.secsTo(to), realHours * 3600LL);
        QCOMPARE(to.timeZone(), AppTime::zone());
    }

    void addWeeksAndYears() {
        QCOMPARE(zurich(AppDate::addWeeks(AppTime::dateTime(2024, 3, 25, 8), 1)),
                 QStringLiteral("2024-04-01 08:00:00.000 CEST"));
        // 29 February does not exist in 2025, so the date rolls forward to 1 March.
        // QDate::addYears would go back to 28 February instead, so the two are not
        // interchangeable.
        QCOMPARE(zurich(AppDate::addYears(AppTime::dateTime(2024, 2, 29, 8, 15), 1)),
                 QStringLiteral("2025-03-01 08:15:00.000 CET"));
        QCOMPARE(zurich(AppDate::addYears(AppTime::dateTime(2024, 7, 1, 8), 1)),
                 QStringLiteral("2025-07-01 08:00:00.000 CEST"));
    }

    void dayNumbers_data() {
        QTest::addColumn<QDateTime>("instant");
        // The number counts calendar days from 1 January 1970 on the Zurich clock, not spans of 24
        // hours in UTC. Days before that are negative.
        QTest::addColumn<qint64>("days");
        QTest::addColumn<QString>("dayStart");
        // 23:30 UTC is already the next day in Zurich.
        QTest::newRow("00:30 Zurich on 1 Jan 1970")
            << utc("1969-12-31T23:30:00Z") << qint64(0) << "1970-01-01 00:00:00.000 CET";
        QTest::newRow("23:30 Zurich on 31 Dec 1969")
            << utc("1969-12-31T22:30:00Z") << qint64(-1) << "1969-12-31 00:00:00.000 CET";
        QTest::newRow("1 Jan 1971") << AppTime::dateTime(1971, 1, 1, 12) << qint64(365)
                                    << "1971-01-01 00:00:00.000 CET";
        // Already 2 July in Tokyo, still 1 July in Zurich.
        QTest::newRow("Zurich day, not Tokyo's")
            << utc("2024-07-01T16:00:00Z") << qint64(19905) << "2024-07-01 00:00:00.000 CEST";
        // The abbreviation is LMT because this date lies before standard time was introduced, so
        // the zone data gives local mean time. The start of the day must still be midnight on the
        // clock.
        QTest::newRow("lower bound") << AppTime::dateTime(1696, 3, 17) << qint64(-100000)
                                     << "1696-03-17 00:00:00.000 LMT";
        QTest::newRow("upper bound") << AppTime::dateTime(2243, 10, 17) << qint64(100000)
                                     << "2243-10-17 00:00:00.000 CEST";
    }

    void dayNumbers() {
        QFETCH(QDateTime, instant);
        QFETCH(qint64, days);
        QFETCH(QString, dayStart);
        QCOMPARE(AppDate::toProtoDays(instant), days);
        QCOMPARE(AppDate::toProtoDays(std::optional(instant)), std::optional(days));
        const std::optional<QDateTime> back = AppDate::fromProtoDays(days);
        QVERIFY(back.has_value());
        QCOMPARE(zurich(*back), dayStart);
        // Going to a day number and back loses the time of day, so the result equals the start of
        // the Zurich day and not the original instant.
        QCOMPARE(*back, AppDate::dateOnly(instant));
    }

    void dayNumbersOutsideTheBoundAreAbsent() {
        // The accepted range is -100000 to 100000 with both ends included, as the bound rows above
        // show; the first day outside either end gives no value.
        QVERIFY(!AppDate::fromProtoDays(100001).has_value());
        QVERIFY(!AppDate::fromProtoDays(-100001).has_value());
        QVERIFY(!AppDate::fromProtoDays(std::optional<qint64>()).has_value());
        QVERIFY(!AppDate::toProtoDays(std::optional<QDateTime>()).has_value());
        // Inverse over the whole bound, a sample of days.
        for (qint64 d = -100000; d <= 100000; d += 997)
            QCOMPARE(AppDate::toProtoDays(*AppDate::fromProtoDays(d)), d);
    }

    void weeks_data() {
        QTest::addColumn<QDate>("date");
        // The simple number counts blocks of seven days from 1 January whatever the weekday. Day
        // 365 gives 364 / 7 + 1 = 53, and day 364 still gives 52.
        QTest::addColumn<int>("simple");
        // ISO weeks start on Monday and belong to the year that holds their Thursday, so days
        // around New Year can take a number from the neighbouring year.
        QTest::addColumn<int>("iso");
        QTest::newRow("7 Jan") << QDate(2024, 1, 7) << 1 << 1;
        QTest::newRow("8 Jan") << QDate(2024, 1, 8) << 2 << 2;
        QTest::newRow("31 Dec 2023") << QDate(2023, 12, 31) << 53 << 52;
        // 30 December 2024 is a Monday whose week has its Thursday on 2 January 2025, so it is
        // already ISO week 1. By the simple count it is day 365 and stays in week 53.
        QTest::newRow("30 Dec 2024 (leap)") << QDate(2024, 12, 30) << 53 << 1;
        QTest::newRow("31 Dec 2024") << QDate(2024, 12, 31) << 53 << 1;
        QTest::newRow("29 Dec 2024") << QDate(2024, 12, 29) << 52 << 52;
        // The Thursday of this week is 31 December 2020, so the first day of 2021 still belongs to
        // ISO week 53 of the year before.
        QTest::newRow("1 Jan 2021 (Friday)") << QDate(2021, 1, 1) << 1 << 53;
        QTest::newRow("4 Jan 2021") << QDate(2021, 1, 4) << 1 << 1;
    }

    void weeks() {
        QFETCH(QDate, date);
        QFETCH(int, simple);
        QFETCH(int, iso);
        // 23:30 on the Zurich clock: in UTC and Tokyo it is another day or hour.
        const QDateTime late = AppTime::dateTime(date.year(), date.month(), date.day(), 23, 30);
        QCOMPARE(AppDate::getWeekInYear(late), simple);
        QCOMPARE(AppDate::getWeekInYearIso(late), iso);
    }

    void weekAndYearBounds() {
        // The week of the change to summer time: Monday 25 to Sunday 31 March 2024.
        const auto [monday, sunday] = AppDate::getMondayAndSunday(AppTime::dateTime(2024, 3, 31, 23, 59));
        QCOMPARE(zurich(monday), QStringLiteral("2024-03-25 00:00:00.000 CET"));
        // Sunday is returned as the start of that day, not its end. It is still CET because the
        // clock only changes at 02:00 that morning.
        QCOMPARE(zurich(sunday), QStringLiteral("2024-03-31 00:00:00.000 CET"));
        QCOMPARE(AppDate::startOfWeek(AppTime::dateTime(2024, 3, 25)), monday);

        // 1 January 00:30 in Zurich is still the previous year in UTC.
        const QDateTime newYear = utc("2023-12-31T23:30:00Z");
        QCOMPARE(zurich(AppDate::startOfYear(newYear)), QStringLiteral("2024-01-01 00:00:00.000 CET"));
        // The end of the year is the start of 31 December. Used as an upper limit on instants, it
        // would leave out the rest of that day.
        QCOMPARE(zurich(AppDate::endOfYear(newYear)), QStringLiteral("2024-12-31 00:00:00.000 CET"));
        QCOMPARE(zurich(AppDate::dateOnly(newYear)), QStringLiteral("2024-01-01 00:00:00.000 CET"));
    }

    void dayComparisons() {
        const QDateTime a = utc("2024-07-01T22:30:00Z"); // 2 July 00:30 in Zurich
        const QDateTime b = utc("2024-07-01T21:30:00Z"); // 1 July 23:30 in Zurich
        QVERIFY(!AppDate::isSameDay(a, b));
        QVERIFY(AppDate::isSameDay(a, AppTime::dateTime(2024, 7, 2, 23, 59)));
        // The two instants are an hour apart but lie on either side of Zurich midnight, so the
        // difference is a whole day. It is positive when the first argument is the later one.
        QCOMPARE(AppDate::calendarDayDifference(a, b), 1);
        QCOMPARE(AppDate::calendarDayDifference(b, a), -1);
        // Across the change to summer time the day is 23 hours long and still one day.
        QCOMPARE(AppDate::calendarDayDifference(AppTime::dateTime(2024, 3, 31, 0, 30),
                                                AppTime::dateTime(2024, 3, 30, 23, 59)),
                 1);

        const QDateTime from = AppTime::dateTime(2024, 7, 1, 12);
        const QDateTime to = AppTime::dateTime(2024, 7, 3, 8);
        // The range starts at noon, yet midnight of the same day is inside: times of day are
        // ignored and both end days count in full.
        QVERIFY(AppDate::isWithinDateRange(AppTime::dateTime(2024, 7, 1, 0), from, to));
        QVERIFY(AppDate::isWithinDateRange(AppTime::dateTime(2024, 7, 3, 23, 59), from, to));
        QVERIFY(!AppDate::isWithinDateRange(AppTime::dateTime(2024, 7, 4), from, to));
        QVERIFY(!AppDate::isWithinDateRange(AppTime::dateTime(2024, 6, 30, 23, 59), from, to));
    }

    void formatDate() {
        QCOMPARE(AppDate::formatDate(AppTime::dateTime(2024, 1, 15, 9)),
                 QStringLiteral("Montag, 15.01.2024"));
        // Sunday 23:30 UTC is Monday in Zurich.
        QCOMPARE(AppDate::formatDate(utc("2024-01-14T23:30:00Z")), QStringLiteral("Montag, 15.01.2024"));
    }

    void combineDateAndTime() {
        // The date's fields are read on its own (Tokyo) clock: 2 July, although
        // that instant is still 1 July in Zurich.
        const QDateTime date = tokyo(2024, 7, 2, 5, 0);
        // 05:00 in Tokyo on 2 July is 22:00 in Zurich on 1 July. Converting the date before
        // reading its fields would give the wrong day.
        QCOMPARE(zurich(AppTime::combineDateAndTime(date, TimeOfDay{8, 15})),
                 QStringLiteral("2024-07-02 08:15:00.000 CEST"));
        // Only the clock time of the second argument is used, also read in its own zone; its date,
        // 1 January, has no effect.
        QCOMPARE(zurich(AppTime::combineDateAndTimeFromDate(date, tokyo(2024, 1, 1, 17, 45))),
                 QStringLiteral("2024-07-02 17:45:00.000 CEST"));
    }

    void roundToNearestInterval() {
        // Minute 53 is nearer to 60 than to 45, so the hour carries to 11:00, and the seconds and
        // milliseconds are dropped. The next case carries the same way across the year.
        QCOMPARE(zurich(AppTime::roundToNearestInterval(AppTime::dateTime(2024, 7, 1, 10, 53, 40, 500), 15)),
                 QStringLiteral("2024-07-01 11:00:00.000 CEST"));
        QCOMPARE(zurich(AppTime::roundToNearestInterval(AppTime::dateTime(2024, 12, 31, 23, 53), 15)),
                 QStringLiteral("2025-01-01 00:00:00.000 CET"));
        // Seconds are cut before rounding: 7 minutes is less than half of 15 and goes down.
        // Counting the 59 seconds would make it nearly 8 minutes and send it up to 10:15.
        QCOMPARE(zurich(AppTime::roundToNearestInterval(AppTime::dateTime(2024, 7, 1, 10, 7, 59), 15)),
                 QStringLiteral("2024-07-01 10:00:00.000 CEST"));
        // Caught by hand so that the argument name and the message can be checked as well as the
        // type. An interval of zero has no multiples to round to.
        try {
            AppTime::roundToNearestInterval(AppTime::dateTime(2024, 7, 1), 0);
            QFAIL("an interval of 0 must be refused");
        } catch (const ArgumentError& e) {
            QCOMPARE(e.name(), QStringLiteral("intervalMinutes"));
            QCOMPARE(e.message(), QStringLiteral("must be greater than zero"));
        }
    }

    // On the nights the clocks change the rounding moves the instant by
    // the few minutes rounded away, never by the hour of the change.
    void roundToNearestIntervalAcrossClockChanges_data() {
        QTest::addColumn<QString>("instant");
        QTest::addColumn<int>("interval");
        QTest::addColumn<QString>("rounded");
        // 01:53 CET moves up seven minutes to 01:00 UTC, which the clock shows as 03:00 CEST. Only
        // the wall clock jumps by the extra hour.
        QTest::newRow("spring 01:53 CET up into summer time")
            << "2024-03-31T00:53:00Z" << 15 << "2024-03-31T01:00:00Z";
        QTest::newRow("spring 01:52:59 CET down") << "2024-03-31T00:52:59Z" << 15 << "2024-03-31T00:45:00Z";
        // The clock passes 02:00 to 03:00 twice this night. Rounding up from 02:53 in the first
        // pass must reach 02:00 in the second, seven minutes later, although the clock reading
        // goes back.
        QTest::newRow("autumn 02:53 CEST up to 02:00 CET")
            << "2024-10-27T00:53:00Z" << 15 << "2024-10-27T01:00:00Z";
        QTest::newRow("autumn 02:07 CET down to 02:00 CET")
            << "2024-10-27T01:07:00Z" << 15 << "2024-10-27T01:00:00Z";
        QTest::newRow("autumn 02:07 CEST down, first pass")
            << "2024-10-27T00:07:30Z" << 15 << "2024-10-27T00:00:00Z";
        QTest::newRow("autumn 02:53 CET up to 03:00 CET")
            << "2024-10-27T01:53:00Z" << 15 << "2024-10-27T02:00:00Z";
        // Multiples are counted from the start of the hour: 57 / 7 is nearest to 8, and 8 * 7 =
        // 56. Sixty is not a multiple of 7, so counting from another origin could give a different
        // minute.
        QTest::newRow("interval 7 keeps the minute of the hour")
            << "2024-10-27T00:57:00Z" << 7 << "2024-10-27T00:56:00Z";
    }
    void roundToNearestIntervalAcrossClockChanges() {
        QFETCH(QString, instant);
        QFETCH(int, interval);
        QFETCH(QString, rounded);
        // The bytes behind qPrintable live until the end of this full expression, which is long
        // enough for utc() to read them. The pointer must not be stored for later.
        const QDateTime result = AppTime::roundToNearestInterval(utc(qPrintable(instant)), interval);
        // Compared in UTC because a wall time of 02:00 would not tell which of the two autumn
        // passes was meant.
        QCOMPARE(result.toUTC().toString(Qt::ISODate), rounded);
        QCOMPARE(result.timeZone(), AppTime::zone());
    }

    void durations() {
        // The 59 seconds are dropped first, so 22 minutes rounds down to 15; 23 minutes is past
        // the midpoint of 22.5 and goes up to 30.
        QCOMPARE(AppTime::roundDurationNearest(22min + 59s, 15), AppDuration(15min));
        QCOMPARE(AppTime::roundDurationNearest(23min, 15), AppDuration(30min));
        // Seconds are cut toward zero for negative durations too: -7 min 59 s counts as -7 minutes
        // and rounds to 0, where -8 would have gone to -15.
        QCOMPARE(AppTime::roundDurationNearest(-7min - 59s, 15), AppDuration(0min));
        QVERIFY_THROWS_EXCEPTION(ArgumentError, AppTime::roundDurationNearest(1min, -5));

        QCOMPARE(AppTime::timeOfDayToDuration(TimeOfDay{8, 15}), AppDuration(8h + 15min));
        QCOMPARE(AppTime::convertDurationToTimeOfDay(90min), (TimeOfDay{1, 30}));
        QCOMPARE(AppTime::convertDurationToTimeOfDay(25h + 5min + 59s), (TimeOfDay{25, 5})); // no wrap
        QCOMPARE(AppTime::convertDurationToTimeOfDay(std::nullopt), (TimeOfDay{0, 0}));
        // Hours become whole minutes by rounding, not by cutting: 1.2 * 60 must give 72 even if
        // the floating-point product falls slightly short.
        QCOMPARE(AppTime::doubleHoursToDuration(1.2), AppDuration(72min));
        QCOMPARE(AppTime::doubleHoursToDuration(-0.125), AppDuration(-8min)); // half away from zero
    }

    void hoursToTimeOfDay_data() {
        QTest::addColumn<double>("hours");
        QTest::addColumn<QString>("time");
        // A time of day ends at 23:59, so larger values are capped. The duration conversion above
        // does not do this and returns 25:05 unchanged.
        QTest::newRow("25 h") << 25.0 << "23:59";
        QTest::newRow("7.999 h") << 7.999 << "08:00";
        // 23.995 * 60 is 1439.7 minutes, which rounds to 1440, or 24:00. The cap has to apply
        // after rounding, or this row would give an invalid time.
        QTest::newRow("23.995 h rounds to 24") << 23.995 << "23:59";
        QTest::newRow("8.25 h") << 8.25 << "08:15";
        QTest::newRow("a half minute rounds up") << 0.125 << "00:08"; // 7.5 min
        // NaN compares false with everything, so it slips through plain range checks; here it must
        // come out as midnight.
        QTest::newRow("NaN") << qQNaN() << "00:00";
    }

    void hoursToTimeOfDay() {
        QFETCH(double, hours);
        QFETCH(QString, time);
        QCOMPARE(AppTime::convertDoubleToTimeOfDay(hours).toString(), time);
    }

    void hoursFormatted_data() {
        QTest::addColumn<double>("hours");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("withUnit");
        QTest::newRow("7.5") << 7.5 << "07:30"
                             << "7h 30min";
        QTest::newRow("0") << 0.0 << "00:00"
                           << "0min";
        // With units, a part that is zero is left out, except that zero as a whole still prints as
        // 0min.
        QTest::newRow("2") << 2.0 << "02:00"
                           << "2h";
        QTest::newRow("0.75") << 0.75 << "00:45"
                              << "45min";
        // Hours are padded to two digits but not limited to them, and they do not wrap into days.
        QTest::newRow("123:05") << 123.0 + 5.0 / 60.0 << "123:05"
                                << "123h 5min";
        QTest::newRow("-1.25") << -1.25 << "-01:15"
                               << "-1h 15min";
        // -0.001 h is -0.06 minutes and rounds to zero, yet the minus sign stays. The sign follows
        // the input, not the rounded minutes.
        QTest::newRow("negative near zero") << -0.001 << "-00:00"
                                            << "-0min";
        QTest::newRow("a half minute rounds up") << 0.125 << "00:08"
                                                 << "8min";
        QTest::newRow("and away from zero") << -0.125 << "-00:08"
                                            << "-8min";
    }

    void hoursFormatted() {
        QFETCH(double, hours);
        QFETCH(QString, plain);
        QFETCH(QString, withUnit);
        QCOMPARE(AppTime::doubleHoursToFormatted(hours), plain);
        QCOMPARE(AppTime::doubleHoursToFormatted(hours, true), withUnit);
    }
};

// This entry point goes with the Tokyo offset check in the first slot; a main that kept the
// machine's own zone would fail there unless that zone also happened to be nine hours ahead.
ORV_TEST_MAIN_IN_FOREIGN_ZONE(TestAppTime)

} // namespace tst_app_time

#include "tst_app_time.moc"

/*
 * Tests how booked hours become holiday days and how bookings are joined into time-off ranges. The
 * calculator tests feed HolidayDayCalculator hand-made required-hours records and a manual clock;
 * a day's worth is its required hours times the percentage, and booked hours are divided by that.
 * The range tests fill the fixture's articles, records, bookings and balances, then watch the
 * range providers, whose ranges go back through the same calculator.
 */
#include <QtTest>

#include "core/time/app_date.h"
#include "modules/worktime/overview/overview_fixture.h"
#include "modules/worktime/services/holiday_day_calculator.h"
#include "modules/worktime/state/ranges/time_off_ranges.h"
#include "modules/worktime/state/worktime_state_providers.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_holiday_days {

namespace {

QDateTime local(int year, int month, int day, int hour = 0) {
    return AppTime::dateTime(year, month, day, hour);
}

// Puts the date first and defaults the percentage, whereas the model takes percentage, date, hours
// in that order.
RequiredHoursModel record(const QDateTime& date, double hours, double percent = 100) {
    return {percent, CalendarInstant(date), hours};
}

// The article id ties the booking to an article and so decides whether it counts as holiday,
// absence or neither.
HourModel booked(int id, const QDateTime& date, int article, double hours = 8.4) {
    HourModel e;
    e.id = id;
    e.date = CalendarInstant(date);
    e.projectArticleId = article;
    e.workHours = hours;
    return e;
}

// Leaves start and end of the range unset: daysForRange has to work from the entries alone.
TimeOffRange rangeOf(const QList<std::pair<QDateTime, double>>& days) {
    TimeOffRange r;
    for (const auto& [date, hours] : days)
        r.entries.append(TimeOffEntry{CalendarInstant(date), hours, false, "Ferien", false});
    return r;
}

const QDateTime kStart = local(2024, 1, 1);
const QDateTime kEnd = local(2025, 1, 1);

// Names and dates of the ranges, "Ferien 07.06.-10.06." style.
QStringList describe(const QList<TimeOffRange>& ranges) {
    // Takes the name from the first entry, so a range must not be empty. The number at the end is
    // the count of entries, which tells a joined range from a single day.
    QStringList out;
    for (const TimeOffRange& r : ranges)
        out.append(QStringLiteral("%1 %2-%3 %4")
                       .arg(r.entries.first().projectArticleName,
                            AppDate::calendarDate(r.start.dateTime()).toString("dd.MM.yyyy"),
                            AppDate::calendarDate(r.end.dateTime()).toString("dd.MM.yyyy"))
                       .arg(r.entries.size()));
    return out;
}

} // namespace

class TestHolidayDays : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppTime::initialize(); }

    void daysFollowTheRequiredHoursOfTheirDay() {
        ManualClock clock(local(2024, 6, 12, 10));
        // Effective hours are hours times percentage: 8.4 at 50 % is 4.2, and 4.2 at 50 % is 2.1.
        // 9 and 10 June differ on purpose, since 4.2 booked hours are half a day by the first
        // record and two days by the second. The record on kEnd is there to show that the period
        // leaves it out.
        const QList<RequiredHoursModel> records{record(local(2024, 3, 4), 8.4, 50),
                                                record(local(2024, 3, 5), 8.4, 50),
                                                record(local(2024, 3, 6), 0, 50), // a day off at part time
                                                record(local(2024, 6, 9), 8.4),
                                                record(local(2024, 6, 10), 4.2, 50),
                                                record(kStart, 8.4),
                                                record(kEnd, 8.4)};
        const HolidayDayCalculator c = HolidayDayCalculator::forPeriod(kStart, records, kEnd, &clock);

        QCOMPARE(c.daysForEntry(local(2024, 3, 4), 4.2), std::optional(1.0));
        // Noon finds the record stored at midnight, because the match is by calendar day: 2.1 /
        // 4.2 = 0.5.
        QCOMPARE(c.daysForEntry(local(2024, 3, 4, 12), 2.1), std::optional(0.5));
        // No effective hours: the mean of the 50 % days (4.2 h, 4.2 h, 2.1 h).
        QCOMPARE(c.averageEffectiveHoursByPercentage().value(50), 3.5);
        // The day off itself stays out of the mean: (4.2 + 4.2 + 2.1) / 3 = 3.5, whereas counting
        // its zero would give 2.625.
        QCOMPARE(c.daysForEntry(local(2024, 3, 6), 3.5), std::optional(1.0));
        // A day without any record has no answer. The mean stands in only for a record whose
        // effective hours are zero.
        QCOMPARE(c.daysForEntry(local(2024, 3, 7), 4.2), std::nullopt);
        // The period's start is in, its end out.
        QCOMPARE(c.daysForEntry(kStart, 8.4), std::optional(1.0));
        QCOMPARE(c.daysForEntry(kEnd, 8.4), std::nullopt);
        // Local midnight of 10 June, 9 June in UTC: 10 June's record counts.
        QCOMPARE(c.daysForEntry(QDateTime::fromString("2024-06-09T22:00:00Z", Qt::ISODate), 4.2),
                 std::optional(2.0));

        // 4.2 / 4.2 + 2.1 / 4.2 = 1.5.
        QCOMPARE(c.daysForRange(rangeOf({{local(2024, 3, 4), 4.2}, {local(2024, 3, 5), 2.1}})),
                 std::optional(1.5));
        // One day without an answer voids the whole range, rather than giving a partial sum of 1.
        QCOMPARE(c.daysForRange(rangeOf({{local(2024, 3, 4), 4.2}, {local(2024, 3, 7), 4.2}})), std::nullopt);
        // An unknown number of days passed in makes the remainder unknown as well.
        QCOMPARE(c.remainingDays(std::nullopt, 0, 134.4, 0), std::nullopt);
    }

    void remainingDaysUseThePercentageNearestToday() {
        ManualClock clock(local(2024, 6, 12, 10));
        QList<RequiredHoursModel> records;
        // Day 3 has index 0, so 12 June sits at index 9, which the removal below relies on.
        for (int day = 3; day <= 28; ++day)
            records.append(record(local(2024, 6, day), 8.4, day == 11 ? 80 : 100));
        // Today's record (100 %) is the nearest.
        const HolidayDayCalculator c = HolidayDayCalculator::forPeriod(kStart, records, kEnd, &clock);
        QVERIFY(c.fallbackHoursPerDay());
        QVERIFY(qFuzzyCompare(*c.fallbackHoursPerDay(), 8.4));

        records.removeAt(9); // 12 June: now 11 (80 %) and 13 June tie, the first wins
        const HolidayDayCalculator tie = HolidayDayCalculator::forPeriod(kStart, records, kEnd, &clock);
        // 8.4 h at 80 % = 6.72 h.
        QVERIFY(qFuzzyCompare(*tie.fallbackHoursPerDay(), 6.72));
        // The two hour amounts are turned into days with the fallback: 134.4 / 6.72 + 6.72 / 6.72
        // = 21. The two day counts in front are subtracted, so the next call gives 21 - 2 - 0.5 =
        // 18.5.
        const std::optional<double> remaining = tie.remainingDays(0, 0, 134.4, 6.72);
        QVERIFY(remaining);
        // The quotients are not exact in binary, hence the relative comparison.
        QVERIFY(qFuzzyCompare(*remaining, 21));
        QVERIFY(qFuzzyCompare(*tie.remainingDays(2, 0.5, 134.4, 6.72), 18.5));

        // Without records there is no percentage to fall back on, so even known day counts give no
        // remainder.
        const HolidayDayCalculator none = HolidayDayCalculator::forPeriod(kStart, {}, kEnd, &clock);
        QCOMPARE(none.fallbackHoursPerDay(), std::nullopt);
        QCOMPARE(none.remainingDays(0, 0, 134.4, 6.72), std::nullopt);
    }

    void formatting_data() {
        QTest::addColumn<std::optional<double>>("days");
        QTest::addColumn<double>("hours");
        QTest::addColumn<QString>("daysText");
        QTest::addColumn<QString>("bothText");
        QTest::newRow("one") << std::optional(1.0) << 8.0 << "1 Tag"
                             << "8h / 1 Tag";
        QTest::newRow("zero") << std::optional(0.0) << 0.0 << "0 Tage"
                              << "0min / 0 Tage";
        QTest::newRow("two and a half") << std::optional(2.5) << 21.0 << "2.5 Tage"
                                        << "21h / 2.5 Tage";
        // Singular or plural follows the value, not the rounded text: 0.999 prints as 1 but is not
        // one day.
        QTest::newRow("rounds to 1, not one day") << std::optional(0.999) << 8.0 << "1 Tage"
                                                  << "8h / 1 Tage";
        QTest::newRow("one within a millionth") << std::optional(1.0000001) << 8.0 << "1 Tag"
                                                << "8h / 1 Tag";
        QTest::newRow("two and two") << std::optional(2.0) << 16.0 << "2 Tage"
                                     << "16h / 2 Tage";
        // At most two decimals, and "2.5" above shows that no zeros are padded.
        QTest::newRow("large, no grouping") << std::optional(1234.567) << 16.5 << "1234.57 Tage"
                                            << "16h 30min / 1234.57 Tage";
        // The singular goes by magnitude, so minus one takes it too.
        QTest::newRow("negative") << std::optional(-1.0) << 0.0 << "-1 Tag"
                                  << "0min / -1 Tag";
        // Unknown days print as a dash in the plural, while the hours are still shown.
        QTest::newRow("none") << std::optional<double>() << 16.0 << "– Tage"
                              << "16h / – Tage";
    }
    void formatting() {
        QFETCH(std::optional<double>, days);
        QFETCH(double, hours);
        QFETCH(QString, daysText);
        QFETCH(QString, bothText);
        QCOMPARE(formatHolidayDays(days), daysText);
        QCOMPARE(formatHolidayHoursAndDays(days, hours), bothText);
    }

    void rangesOfTheBalanceYear() {
        OverviewFixture f;
        const int t = OverviewFixture::tenant;
        f.setBalances({{2024, 1, 1}});
        // Only "absenz" articles make ranges: "ferien" goes to the holidays and "einzeln" to the
        // absences. Article 4 is booked below as well and must appear in neither list.
        f.scope.read(projectArticlesProvider, t)
            .set({{1, "Ferien", 3, 30, "absenz", "ferien"},
                  {2, "Ferien Jugend", 3, 30, "absenz", "ferien"},
                  {3, "Krankheit", 3, 30, "absenz", "einzeln"},
                  {4, "Besuch", 1, 10, "produktiv", ""}});
        QList<RequiredHoursModel> records;
        // Weekends get records too. 8 and 9 June therefore have required hours but no booking, and
        // the bookings of 7 and 10 June stay two ranges.
        for (int day = 3; day <= 30; ++day)
            if (day != 19)
                records.append(record(local(2024, 6, day), 8.4));
        // Present so that the missing day count for 1 January further down comes from the end of
        // the period, not from a missing record.
        records.append(record(local(2025, 1, 1), 8.4));
        f.scope.read(requiredHoursProvider, t).set(records);
        // The 19 June booking comes after those of 20 and 21 June, so the ranges must be built in
        // date order. 21 June follows directly on the 20th but has another article and starts its
        // own range. 31 December 2023 lies before the balance year and is dropped.
        f.scope.read(hoursProvider, t)
            .set({booked(1, local(2024, 6, 7, 12), 1), booked(2, local(2024, 6, 10, 12), 1),
                  booked(3, local(2024, 6, 14, 12), 1), booked(4, local(2024, 6, 15, 12), 1),
                  booked(5, local(2024, 6, 20, 12), 1), booked(6, local(2024, 6, 21, 12), 2),
                  booked(7, local(2024, 6, 19, 12), 1), booked(8, local(2024, 6, 11, 12), 3),
                  booked(9, local(2024, 6, 11, 12), 4), booked(10, local(2025, 1, 1, 10), 1),
                  booked(11, local(2023, 12, 31, 12), 1)});

        Watch<TimeOffRanges> holidays =
            f.scope.watch(holidayRangesProvider, TenantYearDate{t, local(2024, 6, 1)});
        Watch<TimeOffRanges> absences =
            f.scope.watch(absenceRangesProvider, TenantYearDate{t, local(2024, 6, 1)});
        QTRY_VERIFY(holidays->state().hasValue() && absences->state().hasValue());
        QCOMPARE(describe(holidays->state().value()),
                 QStringList({"Ferien 07.06.2024-07.06.2024 1", "Ferien 10.06.2024-10.06.2024 1",
                              "Ferien 14.06.2024-15.06.2024 2", "Ferien 19.06.2024-20.06.2024 2",
                              "Ferien Jugend 21.06.2024-21.06.2024 1", "Ferien 01.01.2025-01.01.2025 1"}));
        QCOMPARE(describe(absences->state().value()), QStringList({"Krankheit 11.06.2024-11.06.2024 1"}));

        // 19 June has no record: kept, marked, and its days are none.
        const TimeOffRange& marked = holidays->state().value().at(3);
        // Entry 0 is 19 June, entry 1 is 20 June: the mark belongs to the single day, not to the
        // range.
        QVERIFY(marked.entries.at(0).withoutRequiredHours);
        QVERIFY(!marked.entries.at(1).withoutRequiredHours);
        const HolidayDayCalculator c = HolidayDayCalculator::forPeriod(
            local(2024, 1, 1), f.scope.read(requiredHoursProvider, t).state(), local(2025, 1, 1), &f.clock);
        QCOMPARE(c.daysForRange(marked), std::nullopt);
        // 14 and 15 June, 8.4 of 8.4 hours each.
        QCOMPARE(c.daysForRange(holidays->state().value().at(2)), std::optional(2.0));
        // Listed, but its record belongs to the next year.
        QCOMPARE(c.daysForRange(holidays->state().value().at(5)), std::nullopt);

        // A new booking reaches the ranges.
        Hours& hours = f.scope.read(hoursProvider, t);
        hours.add(booked(12, local(2024, 6, 17, 12), 3));
        // Compared without waiting: the ranges must already be up to date when add() returns.
        QCOMPARE(describe(absences->state().value()),
                 QStringList({"Krankheit 11.06.2024-11.06.2024 1", "Krankheit 17.06.2024-17.06.2024 1"}));
    }

    void aYearWithoutBalanceFails() {
        OverviewFixture f;
        // A balance exists, but for another year, so the error comes from the failed match and not
        // from an empty list.
        f.setBalances({{2023, 1, 1}});
        Watch<TimeOffRanges> holidays =
            f.scope.watch(holidayRangesProvider, TenantYearDate{OverviewFixture::tenant, local(2024, 6, 1)});
        QTRY_VERIFY(holidays->state().hasError());
        QCOMPARE(holidays->state().errorMessage(),
                 QStringLiteral("Keine Jahresübersicht für das Jahr 2024 gefunden."));
    }
};

ORV_TEST_MAIN(TestHolidayDays)

} // namespace tst_holiday_days

#include "tst_holiday_days.moc"

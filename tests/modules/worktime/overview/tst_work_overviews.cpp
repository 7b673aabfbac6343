/*
 * Runs the year and week overviews against a scope with a fixed clock and a scripted gateway. A
 * test puts required hours and entries straight into their holders, scripts the yearly balances,
 * then watches an overview and waits for it where balances have to be fetched. The year overview
 * needs required hours first and the balance of its year second, and reports an error when either
 * is missing. The tests also pin down which month or week an entry belongs to, and that overviews
 * follow later bookings and a change of language.
 */
#include <QSignalSpy>
#include <QtTest>

#include "core/l10n/app_locale.h"
#include "core/time/app_date.h"
#include "modules/worktime/state/overview/work_week_overview.h"
#include "modules/worktime/state/overview/work_year_overview.h"
#include "modules/worktime/state/worktime_state_providers.h"
#include "overview_fixture.h"
#include "support/foreign_zone.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_work_overviews {

namespace {

// Fields not set here keep the model's defaults. The article matters to one test, which books a
// holiday.
HourModel hourAt(const QDateTime& date, double workHours, int articleId = 1) {
    HourModel h;
    h.date = CalendarInstant(date);
    h.workHours = workHours;
    h.projectArticleId = articleId;
    return h;
}

// A required-hours record at 00:00 of a day in the application zone.
RequiredHoursModel requiredOn(int year, int month, int day, double hours, double percent = 100) {
    // The model takes the percentage first and the hours last, the reverse of this helper's
    // parameters.
    return RequiredHoursModel{percent, CalendarInstant(AppTime::dateTime(year, month, day)), hours};
}

QStringList monthNames(const WorkYearOverview& year) {
    QStringList names;
    for (const WorkMonthOverview& m : year.months)
        names << m.monthName;
    return names;
}

// Twelve working days of 2023 and 2024, one a month, of 8 h at full time.
QList<RequiredHoursModel> monthlyRequired(int year) {
    // One record on the 10th of each month makes the year's total 12 times 8, or 96 h.
    QList<RequiredHoursModel> records;
    for (int month = 1; month <= 12; ++month)
        records.append(requiredOn(year, month, 10, 8));
    return records;
}

} // namespace

// Each test builds its own OverviewFixture, so clock, scope, gateway and query count start afresh
// and the tests do not depend on their order.
class TestWorkOverviews : public QObject {
    Q_OBJECT

    using YearWatch = Watch<WorkYearOverviewNotifier>;

    // The caller has to keep the returned handle: a holder that nothing watches any more is
    // dropped, and its state with it.
    static YearWatch watchYear(OverviewFixture& f, int year) {
        return f.scope.watch(workYearOverviewProvider,
                             WorkYearKey{OverviewFixture::tenant, AppTime::dateTime(year)});
    }

    // Waits until the overview has settled and answers its value; fails the
    // test on an error.
    static std::optional<WorkYearOverview> settled(const YearWatch& year) {
        // Waiting runs the event loop, which the gateway's answer needs in order to arrive. A
        // timeout gives nullopt. QVERIFY cannot be used here, since it leaves with a plain return
        // and this function has a result; callers verify the optional before they use it.
        if (!QTest::qWaitFor([&] { return !year->state().isLoading(); }))
            return std::nullopt;
        // The message goes to the log because the caller's QVERIFY would merely report that there
        // is no value.
        if (year->state().hasError()) {
            qWarning() << "overview failed:" << year->state().errorMessage();
            return std::nullopt;
        }
        return year->state().value();
    }

private slots:
    // QtTest calls this once before the tests. AppTime has to be ready by then, as the fixture's
    // clock is already built from an application-zone date-time.
    void initTestCase() { QVERIFY(AppTime::initialize()); }

    // The fixture's clock stands at 15 May 2024, 10:00, so the year has five months, listed from
    // May back to January.
    void currentYearRunsToTodayNewestFirst() {
        OverviewFixture f;
        f.scope.read(appLocaleProvider).set(AppLanguage::de);
        // The 99s of 2023 would spoil the balance clearly if the wrong year were picked.
        f.setBalances({{2023, 1, 1, 99, 99}, {2024, 1, 1, 10, 1.5}});
        f.scope.read(requiredHoursProvider, f.tenant)
            .set({requiredOn(2024, 1, 10, 8), requiredOn(2024, 5, 2, 8, 50), requiredOn(2024, 5, 15, 8),
                  requiredOn(2024, 5, 16, 8), requiredOn(2024, 6, 3, 8)});
        Hours& hours = f.scope.read(hoursProvider, f.tenant);
        hours.set({hourAt(AppTime::dateTime(2024, 1, 10), 4),
                   // Holiday (article 6) counts like work.
                   hourAt(AppTime::dateTime(2024, 5, 2), 2, 6),
                   // After today, still in May.
                   hourAt(AppTime::dateTime(2024, 5, 20), 3),
                   // June is not reached yet.
                   hourAt(AppTime::dateTime(2024, 6, 3), 5)});

        const YearWatch year = watchYear(f, 2024);
        const std::optional<WorkYearOverview> overview = settled(year);
        QVERIFY(overview);
        QCOMPARE(monthNames(*overview), (QStringList{"Mai", "April", "März", "Februar", "Januar"}));
        const WorkMonthOverview& may = overview->months.first();
        // The whole month counts, including the 16th, which is after today: 8 h at 50 % plus twice
        // 8 h is 20 h.
        QCOMPARE(may.requiredHours, 4.0 + 8 + 8);
        // Up to and including today: 4 h of 2 May and 8 h of the 15th, without the 16th.
        QCOMPARE(may.requiredHoursToDate, std::optional<double>(4.0 + 8));
        // Worked hours are not cut off at today, so the 3 h dated 20 May are included.
        QCOMPARE(may.workedHours, 2.0 + 3);
        // The sum to date belongs to the running month; finished months leave it empty.
        for (qsizetype i = 1; i < overview->months.size(); ++i)
            QVERIFY(!overview->months[i].requiredHoursToDate);
        // May up to today, January whole.
        QCOMPARE(overview->requiredHours, 12.0 + 8);
        // Worked less required gives 9 - 20 = -11. Carried-over overtime of 10 h is added and flex
        // time of 1.5 h subtracted, which makes -2.5.
        QCOMPARE(overview->workedHours, 5.0 + 4);
        // Negative stays negative: 9 - 20 + 10 - 1.5.
        QCOMPARE(overview->balance, -2.5);
        QCOMPARE(overview->yearBalance.balanceOvertimeHours, 10.0);

        // A new booking is counted at once.
        QSignalSpy changed(year.get(), &StateHolder::changed);
        // There is no waiting after this call, so the overview has to recompute within add() and
        // must not fall back to loading. The total goes from 9 to 10.25 h; April is at index 1
        // because the newest month comes first.
        hours.add(hourAt(AppTime::dateTime(2024, 4, 8), 1.25));
        QVERIFY(!changed.isEmpty());
        QVERIFY(year->state().hasValue());
        QCOMPARE(year->state().value().workedHours, 10.25);
        QCOMPARE(year->state().value().months[1].workedHours, 1.25);
    }

    // Seen from May 2024 the year 2023 is over, so it has twelve months and none with a sum to
    // date.
    void pastYearHasTwelveFullMonths() {
        OverviewFixture f;
        f.scope.read(appLocaleProvider).set(AppLanguage::en);
        f.setBalances({{2023, 1, 1, 0, 0}});
        QList<RequiredHoursModel> required = monthlyRequired(2023);
        // A record of another year, which must not enter the sums: the total stays 96 h, and with
        // nothing worked and a zero balance the result is -96.
        required.append(requiredOn(2024, 1, 10, 8));
        f.scope.read(requiredHoursProvider, f.tenant).set(required);

        const YearWatch year = watchYear(f, 2023);
        const std::optional<WorkYearOverview> overview = settled(year);
        QVERIFY(overview);
        QCOMPARE(overview->months.size(), 12);
        QCOMPARE(overview->months.first().monthName, QStringLiteral("December"));
        QCOMPARE(overview->months.last().monthName, QStringLiteral("January"));
        for (const WorkMonthOverview& m : overview->months) {
            QVERIFY(!m.requiredHoursToDate);
            QCOMPARE(m.requiredHours, 8.0);
        }
        QCOMPARE(overview->requiredHours, 96.0);
        QCOMPARE(overview->balance, -96.0);
    }

    // An entry counts for the month of its calendar day in Zurich, which
    // is where the hour-entry form dates it (local midnight).
    void monthOfAnEntry_data() {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<int>("month");
        // In UTC this is still 31 May. Taking the month from the UTC date would book the entry in
        // May.
        QTest::newRow("1 June at local midnight (summer time)") << instant("2024-05-31T22:00:00Z") << 6;
        QTest::newRow("1 April at local midnight, first day of summer time")
            << instant("2024-03-31T22:00:00Z") << 4;
        // In winter Zurich is one hour ahead, so local midnight is 23:00 UTC. The next row lies
        // half an hour earlier and still belongs to October.
        QTest::newRow("1 November at local midnight (winter time)") << instant("2024-10-31T23:00:00Z") << 11;
        QTest::newRow("31 October 23:30 local") << instant("2024-10-31T22:30:00Z") << 10;
    }
    void monthOfAnEntry() {
        QFETCH(QDateTime, date);
        QFETCH(int, month);
        OverviewFixture f;
        // Moves today past the end of 2024. With the fixture's own date the year would stop at
        // May, and the months after it would not be listed.
        f.setClock(AppTime::dateTime(2025, 2, 1));
        f.setBalances({{2024}});
        f.scope.read(requiredHoursProvider, f.tenant).set(monthlyRequired(2024));
        f.scope.read(hoursProvider, f.tenant).set({hourAt(date, 2.5)});

        const YearWatch year = watchYear(f, 2024);
        const std::optional<WorkYearOverview> overview = settled(year);
        QVERIFY(overview);
        QCOMPARE(overview->months.size(), 12);
        // The list runs from December to January, so month m sits at index 12 - m: June is at 6.
        // The other eleven must stay at zero.
        for (int m = 1; m <= 12; ++m)
            QCOMPARE(overview->months[12 - m].workedHours, m == month ? 2.5 : 0.0);
        QCOMPARE(overview->workedHours, 2.5);
    }

    // With a chosen language, the system locale is set to a different one, so a pass shows that
    // the choice wins. Capitals matter too: German has "Mai", French "mai".
    void monthNamesFollowTheLanguage_data() {
        QTest::addColumn<std::optional<AppLanguage>>("chosen");
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("may");
        QTest::newRow("German") << std::optional(AppLanguage::de) << "en_GB"
                                << "Mai";
        QTest::newRow("English") << std::optional(AppLanguage::en) << "de_CH"
                                 << "May";
        QTest::newRow("French") << std::optional(AppLanguage::fr) << "de_CH"
                                << "mai";
        QTest::newRow("Italian") << std::optional(AppLanguage::it) << "de_CH"
                                 << "maggio";
        QTest::newRow("none chosen: the system's") << std::optional<AppLanguage>() << "it_CH"
                                                   << "maggio";
        QTest::newRow("none chosen, a system language the program lacks: German")
            << std::optional<AppLanguage>() << "es_ES"
            << "Mai";
    }
    void monthNamesFollowTheLanguage() {
        QFETCH(std::optional<AppLanguage>, chosen);
        QFETCH(QString, system);
        QFETCH(QString, may);
        OverviewFixture f;
        // Replaces the system locale before the language is first read, so the result does not
        // depend on the machine running the test.
        f.scope.overrideWith(systemLocaleProvider,
                             [system](AppScope&) { return std::make_unique<QLocale>(system); });
        f.scope.read(appLocaleProvider).set(chosen);
        f.setBalances({{2024}});
        f.scope.read(requiredHoursProvider, f.tenant).set({requiredOn(2024, 5, 2, 8)});

        const YearWatch year = watchYear(f, 2024);
        const std::optional<WorkYearOverview> overview = settled(year);
        QVERIFY(overview);
        // May comes first because the fixture's clock stands in May 2024.
        QCOMPARE(overview->months.first().monthName, may);
    }

    void choosingAnotherLanguageRenamesTheMonths() {
        OverviewFixture f;
        AppLocale& language = f.scope.read(appLocaleProvider);
        language.set(AppLanguage::de);
        f.setBalances({{2024}});
        f.scope.read(requiredHoursProvider, f.tenant).set({requiredOn(2024, 3, 4, 8)});
        const YearWatch year = watchYear(f, 2024);
        QVERIFY(settled(year));

        language.set(AppLanguage::fr);
        // This passes as soon as there is a value, new or old. If the overview kept the German
        // names for a while after the change, the comparison below would fail.
        QTRY_VERIFY(year->state().hasValue());
        QCOMPARE(monthNames(year->state().value()),
                 (QStringList{"mai", "avril", "mars", "février", "janvier"}));
    }

    // Each row leaves out one of the two things a year needs. In the second, balances exist for
    // the years on either side, so a neighbouring year must not stand in for 2023.
    void failures_data() {
        QTest::addColumn<std::vector<BalanceSpec>>("balances");
        QTest::addColumn<bool>("withRequired");
        QTest::addColumn<QString>("error");
        QTest::newRow("entries and a balance but no required hours")
            << std::vector<BalanceSpec>{{2023}} << false << "Keine Arbeitszeiten für 2023 gefunden.";
        QTest::newRow("required hours but no balance of the year")
            << std::vector<BalanceSpec>{{2022}, {2024}} << true
            << "Keine Jahresübersicht für das Jahr 2023 gefunden.";
    }
    void failures() {
        QFETCH(std::vector<BalanceSpec>, balances);
        QFETCH(bool, withRequired);
        QFETCH(QString, error);
        OverviewFixture f;
        f.setBalances(balances);
        f.scope.read(hoursProvider, f.tenant).set({hourAt(AppTime::dateTime(2023, 3, 1), 4)});
        if (withRequired)
            f.scope.read(requiredHoursProvider, f.tenant).set(monthlyRequired(2023));

        const YearWatch year = watchYear(f, 2023);
        // Waits for the error directly instead of using settled(), which would turn it into an
        // empty result and lose the message.
        QTRY_VERIFY(year->state().hasError());
        QCOMPARE(year->state().errorMessage(), error);
        // Without required hours the balances are not even asked for.
        QCOMPARE(f.balanceQueries(), withRequired ? 1 : 0);
    }

    void balanceOfAYear() {
        OverviewFixture f;
        // The fixture sends no start date for year 0. The mapper turns that into the epoch, which
        // is how this balance comes to belong to 1970.
        f.setBalances({{0, 1, 1, 3, 0}, {2024, 1, 1, 1, 0}, {2024, 8, 1, 2, 0}});
        const auto of = [&](int y) {
            return f.scope.watch(yearBalanceByYearProvider, TenantYear{f.tenant, y});
        };
        // The three watches are opened before the event loop runs, so they are waiting for the
        // same answer.
        const Watch<YearBalanceByYear> first = of(2024);
        const Watch<YearBalanceByYear> epoch = of(1970);
        const Watch<YearBalanceByYear> missing = of(2025);
        // Waiting for one of them is enough: they are derived from the same list, so the other two
        // must have settled as well.
        QTRY_VERIFY(!missing->state().isLoading());
        // Two balances in one year: the first in the server's order.
        QVERIFY(first->state().hasValue());
        QCOMPARE(first->state().value().balanceOvertimeHours, 1.0);
        // A balance without a start date belongs to 1970.
        QVERIFY(epoch->state().hasValue());
        QCOMPARE(epoch->state().value().balanceOvertimeHours, 3.0);
        QCOMPARE(missing->state().errorMessage(),
                 QStringLiteral("Keine Jahresübersicht für das Jahr 2025 gefunden."));
        // One query serves every year.
        QCOMPARE(f.balanceQueries(), 1);
    }

    void refusedBalances_data() {
        QTest::addColumn<QString>("serverMessage");
        QTest::addColumn<QString>("error");
        QTest::newRow("with a message") << "Keine Berechtigung"
                                        << "Keine Berechtigung";
        QTest::newRow("without one") << ""
                                     << "Fehler beim Laden der Jahresübersichten.";
    }
    void refusedBalances() {
        QFETCH(QString, serverMessage);
        QFETCH(QString, error);
        OverviewFixture f;
        f.refuseBalances(serverMessage.toStdString());
        // Required hours have to be there. Otherwise the overview would stop at its own error
        // about them and never reach the refused balances.
        f.scope.read(requiredHoursProvider, f.tenant).set({requiredOn(2024, 5, 2, 8)});
        const Watch<YearBalances> balances = f.scope.watch(yearBalancesProvider, f.tenant);
        const YearWatch year = watchYear(f, 2024);
        QTRY_VERIFY(balances->state().hasError());
        QCOMPARE(balances->state().errorMessage(), error);
        // Passed on unchanged through the year's balance to the overview.
        QTRY_VERIFY(year->state().hasError());
        QCOMPARE(year->state().errorMessage(), error);
    }

    // A loaded list lives as long as something watches it. The handles are not const because the
    // test lets go of them one after the other.
    void balancesAreQueriedAgainAfterNothingWatchedThem() {
        OverviewFixture f;
        f.setBalances({{2024}});
        Watch<YearBalances> balances = f.scope.watch(yearBalancesProvider, f.tenant);
        QTRY_VERIFY(balances->state().hasValue());
        QCOMPARE(f.balanceQueries(), 1);

        // A second watcher shares the loaded list.
        Watch<YearBalances> second = f.scope.watch(yearBalancesProvider, f.tenant);
        // The same address proves that both handles share one holder, and so one query.
        QCOMPARE(second.get(), balances.get());
        second.reset();
        balances.reset();
        // Looks the holder up without watching it, since a new watch would keep it alive. The
        // check is repeated because the release may take a turn of the event loop.
        QTRY_VERIFY(!f.scope.existing(yearBalancesProvider, f.tenant));

        // The changed answer shows where the list comes from: two balances mean a new query, one
        // would mean the old list was kept.
        f.setBalances({{2024}, {2025}});
        balances = f.scope.watch(yearBalancesProvider, f.tenant);
        QTRY_VERIFY(balances->state().hasValue());
        QCOMPARE(balances->state().value().size(), 2);
        QCOMPARE(f.balanceQueries(), 2);
    }

    // The week runs from Monday 25 to Sunday 31 March 2024. No balances are involved, so the
    // overview is read at once, without waiting.
    void currentWeek() {
        OverviewFixture f;
        // Wednesday of the week that ends with the change to summer time.
        f.setClock(AppTime::dateTime(2024, 3, 27, 14));
        f.scope.read(requiredHoursProvider, f.tenant)
            .set(
                {requiredOn(2024, 3, 24, 1),     // the Sunday before
                 requiredOn(2024, 3, 25, 8, 50), // Monday
                 RequiredHoursModel{100, CalendarInstant(instant("2024-03-30T23:00:00Z")), 2}, // Sunday 00:00
                 RequiredHoursModel{100, CalendarInstant(instant("2024-03-31T10:00:00Z")), 16}});
        Hours& hours = f.scope.read(hoursProvider, f.tenant);
        // These entries test both ends of the week by the Zurich day. Sunday 23:30 is inside;
        // 23:59 on the Sunday before is one minute too early, so its 7 h are left out.
        hours.set({hourAt(instant("2024-03-31T21:30:00Z"), 1.5), // Sunday 23:30 local
                   hourAt(instant("2024-03-24T22:59:00Z"), 7),   // Sunday before, 23:59 local
                   hourAt(AppTime::dateTime(2024, 3, 27, 8), 3)});

        const Watch<WorkWeekOverviewNotifier> week = f.scope.watch(workWeekOverviewProvider, f.tenant);
        const WorkWeekOverview& overview = week->state();
        QCOMPARE(overview.days.size(), 7);
        // Local midnights in UTC. The last one is at 23:00 too, because the clocks change at 02:00
        // on that Sunday, after its midnight.
        const char* midnights[] = {"2024-03-24T23:00:00Z", "2024-03-25T23:00:00Z", "2024-03-26T23:00:00Z",
                                   "2024-03-27T23:00:00Z", "2024-03-28T23:00:00Z", "2024-03-29T23:00:00Z",
                                   "2024-03-30T23:00:00Z"};
        for (int i = 0; i < 7; ++i)
            QCOMPARE(overview.days[i].date, instant(midnights[i]));
        QCOMPARE(overview.days[2].totalWorkHours, 3.0);
        QCOMPARE(overview.days[6].hours.size(), 1);
        QCOMPARE(overview.days[6].totalWorkHours, 1.5);
        QCOMPARE(overview.workedHours, 4.5);
        // Monday's 8 h at 50 % give 4 h, and the record at Sunday 00:00 adds 2 h. The 16 h record,
        // dated Sunday 12:00 local time, is not part of the sum.
        QCOMPARE(overview.requiredHours, 4.0 + 2);

        hours.add(hourAt(AppTime::dateTime(2024, 3, 25, 9), 2));
        // Reads the state again through the handle, right after add(): 4.5 + 2 = 6.5 h, with the
        // new 2 h on Monday at index 0.
        QCOMPARE(week->state().workedHours, 6.5);
        QCOMPARE(week->state().days[0].totalWorkHours, 2.0);
    }
};

// Dates in these tests are built with AppTime or from text ending in Z, so the expected values do
// not move with the zone the process runs in.
ORV_TEST_MAIN_IN_FOREIGN_ZONE(TestWorkOverviews)

} // namespace tst_work_overviews

#include "tst_work_overviews.moc"

/*
 * Tests the state holders behind the worktime pages: the selected entry date, the view mode, and
 * the selected years of the work, absence and holiday overviews. Each test builds its own
 * OverviewFixture, sets the clock and balances before it watches a holder, then moves the holder
 * and compares dates. Date moves take effect at once. Year moves answer through a callback once
 * the balances are known, so they run through move() or Pending and report whether the year
 * changed.
 */
#include <QSignalSpy>
#include <QtTest>

#include "core/time/app_date.h"
#include "modules/worktime/services/year_actions.h"
#include "modules/worktime/state/navigation/selected_worktime_entry_date.h"
#include "modules/worktime/state/navigation/selected_years.h"
#include "modules/worktime/state/navigation/worktime_entry_view_mode.h"
#include "overview_fixture.h"
#include "support/await_answer.h"
#include "support/foreign_zone.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_worktime_navigation {

namespace {

// Runs a year move and answers how it ended.
template <class Holder> YearMove move(Holder& holder, bool next) {
    // The answer has two levels. isOk() is false when the balances could not be had, while a value
    // of false means they were there but held no year to move to. Capturing by reference works
    // because awaitOne hands back the answer before this function returns.
    return awaitOne<YearMove>([&](Callback<YearMove> done) {
        if (next)
            holder.nextYear(std::move(done));
        else
            holder.previousYear(std::move(done));
    });
}

// Converts to the app's zone before formatting, so the text is the app's wall time whatever zone
// the QDateTime carries.
QString shown(const QDateTime& date) {
    return AppTime::inAppZone(date).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// The holiday year is loaded, so it may have no value yet or hold an error. Both give "none",
// which keeps value() from being called without one.
QString shownHoliday(const SelectedHolidayYear& holder) {
    return holder.state().hasValue() ? shown(holder.state().value()) : QStringLiteral("none");
}

} // namespace

class TestWorktimeNavigation : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the data functions, which already build dates with AppTime. A
    // failure here stops the remaining tests.
    void initTestCase() { QVERIFY(AppTime::initialize()); }

    // Expected dates carry their offset, so the comparison is between instants and a midnight that
    // is an hour off fails. The rows sit on calendar edges, where adding 24 hours or 168 hours
    // differs from moving by calendar days.
    void entryDateMoves_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("expected");
        QTest::newRow("next day into the new year") << AppTime::dateTime(2024, 12, 31, 15, 30) << "nextDay"
                                                    << "2025-01-01T00:00:00+01:00";
        // 2024 is a leap year, so the day before 1 March is the 29th.
        QTest::newRow("previous day") << AppTime::dateTime(2024, 3, 1, 8) << "previousDay"
                                      << "2024-02-29T00:00:00+01:00";
        // Summer time began on 31 March 2024. Taking 168 hours off midnight of 3 April (+02:00)
        // would give 23:00 on 26 March (+01:00), so the move has to count calendar days.
        QTest::newRow("previous week back into winter time")
            << AppTime::dateTime(2024, 4, 3, 9) << "previousWeek"
            << "2024-03-27T00:00:00+01:00";
        // The same edge in autumn: 168 hours after midnight of 23 October would be 23:00 on 29
        // October.
        QTest::newRow("next week into winter time") << AppTime::dateTime(2024, 10, 23, 9) << "nextWeek"
                                                    << "2024-10-30T00:00:00+01:00";
        // On the day of the change itself, 23:59 is at +02:00 but midnight was still at +01:00.
        // The offset must be that of midnight, not that of now.
        QTest::newRow("today is midnight of today") << AppTime::dateTime(2024, 3, 31, 23, 59) << "goToToday"
                                                    << "2024-03-31T00:00:00+01:00";
    }
    void entryDateMoves() {
        QFETCH(QDateTime, now);
        QFETCH(QString, operation);
        QFETCH(QString, expected);
        OverviewFixture f;
        // Set before the watch, because the holder takes its first date from the clock.
        f.setClock(now);
        const Watch<SelectedWorktimeEntryDate> date =
            f.scope.watch(selectedWorktimeEntryDateProvider, OverviewFixture::tenant);
        QCOMPARE(date->state(), AppDate::dateOnly(now));
        // Connected after the first state was checked, so only the operation below is counted.
        QSignalSpy changed(date.get(), &StateHolder::changed);
        // Rows name the operation as text. at() throws on a name missing here instead of calling
        // through a null member pointer.
        const std::map<QString, void (SelectedWorktimeEntryDate::*)()> operations{
            {"nextDay", &SelectedWorktimeEntryDate::nextDay},
            {"previousDay", &SelectedWorktimeEntryDate::previousDay},
            {"previousWeek", &SelectedWorktimeEntryDate::previousWeek},
            {"nextWeek", &SelectedWorktimeEntryDate::nextWeek},
            {"goToToday", &SelectedWorktimeEntryDate::goToToday}};
        (date.get()->*operations.at(operation))();
        // Exactly one signal per operation. That includes the goToToday row, where the holder
        // already shows today and the date stays the same.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(date->state(), QDateTime::fromString(expected, Qt::ISODate));
    }

    // "Today" has to be read from the clock at the moment of the call. The holder is created at
    // 23:59:59 on 15 May and two seconds later it is the 16th, so a date kept from creation would
    // be a day behind.
    void goToTodayJustAfterMidnight() {
        OverviewFixture f;
        f.setClock(AppTime::dateTime(2024, 5, 15, 23, 59, 59));
        const Watch<SelectedWorktimeEntryDate> date =
            f.scope.watch(selectedWorktimeEntryDateProvider, OverviewFixture::tenant);
        // Moves away first, so that goToToday has a way to go.
        date->previousWeek();
        f.clock.advance(std::chrono::seconds(2));
        date->goToToday();
        QCOMPARE(shown(date->state()), QStringLiteral("2024-05-16 00:00"));
    }

    void viewMode() {
        OverviewFixture f;
        Watch<WorktimeEntryViewMode> mode =
            f.scope.watch(worktimeEntryViewModeProvider, OverviewFixture::tenant);
        QCOMPARE(textOf(mode->state()), QStringLiteral("WorktimeEntryViewModeType.day"));
        mode->set(WorktimeEntryViewModeType::week);
        QCOMPARE(textOf(mode->state()), QStringLiteral("WorktimeEntryViewModeType.week"));
        // Forgotten when nothing watches it: the next watch starts in day mode.
        mode.reset();
        // The holder is not required to vanish at once, so this polls. Watching again before it is
        // gone could find the old holder, still in week mode.
        QTRY_VERIFY(!f.scope.existing(worktimeEntryViewModeProvider, OverviewFixture::tenant));
        mode = f.scope.watch(worktimeEntryViewModeProvider, OverviewFixture::tenant);
        QCOMPARE(mode->state(), WorktimeEntryViewModeType::day);
    }

    void yearMovesOnlyToYearsWithABalance() {
        OverviewFixture f;
        f.setClock(AppTime::dateTime(2025, 6, 1));
        f.setBalances({{2023}, {2025}});
        const Watch<SelectedWorkOverviewYear> year =
            f.scope.watch(selectedWorkOverviewYearProvider, OverviewFixture::tenant);
        // Needs no wait: this year comes from the clock and does not depend on the balances being
        // loaded.
        QCOMPARE(shown(year->state()), QStringLiteral("2025-01-01 00:00"));

        // 2024 has none: the gap cannot be skipped.
        YearMove back = move(*year, false);
        QVERIFY(back.isOk());
        QCOMPARE(back.value(), false);
        QCOMPARE(shown(year->state()), QStringLiteral("2025-01-01 00:00"));

        // 2026 has no balance either. In both directions the refusal is a successful answer with
        // the value false, not an error.
        YearMove forward = move(*year, true);
        QVERIFY(forward.isOk());
        QCOMPARE(forward.value(), false);
        QCOMPARE(shown(year->state()), QStringLiteral("2025-01-01 00:00"));
    }

    // Each press computes its target from the year shown when it was made. Both go from 2024 to
    // 2025; the second must not add its step to the result of the first. 2026 has a balance on
    // purpose: a double step would succeed and show up in the comparison.
    void twoQuickPressesMoveOneYear() {
        OverviewFixture f;
        f.setBalances({{2023}, {2024}, {2025}, {2026}});
        const Watch<SelectedAbsenceYear> year =
            f.scope.watch(selectedAbsenceYearProvider, OverviewFixture::tenant);
        QSignalSpy changed(year.get(), &StateHolder::changed);
        // Pending starts the move without waiting, so the second press happens before the first
        // answer is taken.
        Pending<YearMove> first([&](Callback<YearMove> done) { year->nextYear(done); });
        Pending<YearMove> second([&](Callback<YearMove> done) { year->nextYear(done); });
        // Both went for the year after the one shown when pressed.
        QCOMPARE(first.take().value(), true);
        QCOMPARE(second.take().value(), true);
        QCOMPARE(shown(year->state()), QStringLiteral("2025-01-01 00:00"));
        // The second move sets 2025 again and still signals, hence two changes for one visible
        // step.
        QCOMPARE(changed.count(), 2);
        // Settled, the next press goes on from there.
        QCOMPARE(move(*year, true).value(), true);
        QCOMPARE(shown(year->state()), QStringLiteral("2026-01-01 00:00"));
    }

    // A failed query must differ from a missing year: the result is not ok, carries the service's
    // message, and leaves the shown year alone.
    void failedBalancesLeaveTheYear() {
        OverviewFixture f;
        f.refuseBalances("Dienst nicht erreichbar");
        const Watch<SelectedAbsenceYear> year =
            f.scope.watch(selectedAbsenceYearProvider, OverviewFixture::tenant);
        const YearMove outcome = move(*year, false);
        QVERIFY(!outcome.isOk());
        QCOMPARE(outcome.errorMessage(), QStringLiteral("Dienst nicht erreichbar"));
        QCOMPARE(shown(year->state()), QStringLiteral("2024-01-01 00:00"));
    }

    // The first year shown is the start of the first listed balance in the current year, here
    // 2024. Without one it is the last entry of the list.
    void holidayYear_data() {
        QTest::addColumn<std::vector<BalanceSpec>>("balances");
        QTest::addColumn<QString>("initial");
        // 2025 comes last, so simply taking the end of the list would fail this row.
        QTest::newRow("the current year's balance starts on 1 August")
            << std::vector<BalanceSpec>{{2023}, {2024, 8, 1}, {2025}} << "2024-08-01 00:00";
        QTest::newRow("the first of two in the current year")
            << std::vector<BalanceSpec>{{2024, 3, 1}, {2024, 8, 1}} << "2024-03-01 00:00";
        // Last means list order, not the latest date: 2021 wins over 2022.
        QTest::newRow("none this year: the last in the list")
            << std::vector<BalanceSpec>{{2022}, {2021, 4, 1}} << "2021-04-01 00:00";
    }
    void holidayYear() {
        QFETCH(std::vector<BalanceSpec>, balances);
        QFETCH(QString, initial);
        OverviewFixture f;
        f.setBalances(balances);
        const Watch<SelectedHolidayYear> year =
            f.scope.watch(selectedHolidayYearProvider, OverviewFixture::tenant);
        // Waits for the end of loading rather than for a value, so an error ends the wait too and
        // then shows as "none".
        QTRY_VERIFY(!year->state().isLoading());
        QCOMPARE(shownHoliday(*year), initial);
    }

    void holidayYearMovesToJanuaryFirst() {
        OverviewFixture f;
        f.setBalances({{2023}, {2024, 8, 1}});
        const Watch<SelectedHolidayYear> year =
            f.scope.watch(selectedHolidayYearProvider, OverviewFixture::tenant);
        QTRY_VERIFY(year->state().hasValue());
        // The holder starts on 1 August 2024, the start of its balance. Moves go to 1 January of
        // the target year instead, so going back and forth ends on 1 January 2024, not on 1
        // August.
        QCOMPARE(move(*year, false).value(), true);
        QCOMPARE(shownHoliday(*year), QStringLiteral("2023-01-01 00:00"));
        QCOMPARE(move(*year, true).value(), true);
        QCOMPARE(shownHoliday(*year), QStringLiteral("2024-01-01 00:00"));
        // One query for the holder and all its moves.
        QCOMPARE(f.balanceQueries(), 1);
    }

    void holidayYearWithoutAnyBalance() {
        OverviewFixture f;
        f.setBalances({});
        const Watch<SelectedHolidayYear> year =
            f.scope.watch(selectedHolidayYearProvider, OverviewFixture::tenant);
        QTRY_VERIFY(year->state().hasError());
        QCOMPARE(year->state().errorMessage(), QStringLiteral("Keine Jahresübersichten vorhanden."));
        // With no balances a move is answered normally with false, and the holder keeps its error
        // instead of falling back to some year.
        for (bool next : {false, true}) {
            const YearMove outcome = move(*year, next);
            QVERIFY(outcome.isOk());
            QCOMPARE(outcome.value(), false);
            QCOMPARE(year->state().errorMessage(), QStringLiteral("Keine Jahresübersichten vorhanden."));
        }
    }

    void tabActionsMoveTheirYears() {
        OverviewFixture f;
        f.setBalances({{2023}, {2024}, {2025}});
        const Watch<SelectedAbsenceYear> absence =
            f.scope.watch(selectedAbsenceYearProvider, OverviewFixture::tenant);
        const Watch<SelectedHolidayYear> holiday =
            f.scope.watch(selectedHolidayYearProvider, OverviewFixture::tenant);
        const Watch<SelectedWorkOverviewYear> work =
            f.scope.watch(selectedWorkOverviewYearProvider, OverviewFixture::tenant);
        // The holiday year must be loaded before the action below can move on from it.
        QTRY_VERIFY(holiday->state().hasValue());

        const Watch<AbsenceActions> absenceActions =
            f.scope.watch(absenceActionsProvider, OverviewFixture::tenant);
        const Watch<HolidayActions> holidayActions =
            f.scope.watch(holidayActionsProvider, OverviewFixture::tenant);
        // Two watches with the same tenant share one actions object.
        QCOMPARE(absenceActions.get(), f.scope.watch(absenceActionsProvider, OverviewFixture::tenant).get());

        // These actions take no callback, so their effect can only be seen by polling the holders.
        absenceActions->previousYear();
        holidayActions->nextYear();
        QTRY_COMPARE(shown(absence->state()), QStringLiteral("2023-01-01 00:00"));
        QTRY_COMPARE(shownHoliday(*holiday), QStringLiteral("2025-01-01 00:00"));
        // Each tab's own year only.
        QCOMPARE(shown(work->state()), QStringLiteral("2024-01-01 00:00"));
    }
};

ORV_TEST_MAIN_IN_FOREIGN_ZONE(TestWorktimeNavigation)

} // namespace tst_worktime_navigation

#include "tst_worktime_navigation.moc"

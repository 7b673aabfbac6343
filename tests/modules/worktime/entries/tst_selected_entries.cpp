/*
 * Checks the views behind the entries tab: the entries, totals and days derived from a tenant's
 * hours, its required-hours records and the selected date. A test fills the holders and watches
 * the views; changing the date or a list must then show in a watch that is already open. Records
 * are put in out of order and with neighbours just outside the range, so sorting and both ends of
 * a day or week are covered, including the weeks in which the clocks change.
 */
#include <QtTest>

#include "core/scope/app_scope.h"
#include "core/time/app_clock.h"
#include "core/time/app_date.h"
#include "core/time/app_time.h"
#include "modules/worktime/state/entries/selected_entries.h"
#include "modules/worktime/state/navigation/selected_worktime_entry_date.h"
#include "modules/worktime/state/worktime_state_providers.h"
#include "support/test_main.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_selected_entries {

namespace {

constexpr int kTenant = 3;

QDateTime local(int month, int day, int hour = 0, int minute = 0) {
    return AppTime::dateTime(2024, month, day, hour, minute);
}

// setTimeZone replaces the zone without converting the reading, so the text must already be in
// UTC, as the callers' strings ending in Z are.
QDateTime utc(const QString& iso) {
    QDateTime dt = QDateTime::fromString(iso, Qt::ISODate);
    dt.setTimeZone(QTimeZone::utc());
    return dt;
}

// Without a start minute the start time stays unset, which is a different input from minute 0.
HourModel entry(int id, const QDateTime& date, double hours, std::optional<int> startMinute = std::nullopt) {
    HourModel e;
    e.id = id;
    e.date = CalendarInstant(date);
    e.workHours = hours;
    if (startMinute)
        e.startTime = std::chrono::minutes(*startMinute);
    return e;
}

// Only the date varies. The tests compare no other field of these records.
RequiredHoursModel required(const QDateTime& date) {
    return {100.0, CalendarInstant(date), 8.4};
}

QList<int> ids(const QList<HourModel>& entries) {
    QList<int> out;
    for (const HourModel& e : entries)
        out.append(e.id);
    return out;
}

// The tenant's lists in their holders and the entries tab's selected date,
// which starts on the clock's day.
struct Fixture {
    // Declared before the scope because the selected date keeps a pointer to it; members are
    // destroyed in reverse order, so the clock goes last.
    ManualClock clock;
    AppScope scope;
    Watch<SelectedWorktimeEntryDate> date;

    explicit Fixture(const QDateTime& today) : clock(today) {
        scope.overrideWith(selectedWorktimeEntryDateProvider, [this](AppScope&, const int& tenant) {
            return std::make_unique<SelectedWorktimeEntryDate>(tenant, &clock);
        });
        // Holding the watch lets the tests move the date on the same holder that the views follow.
        date = scope.watch(selectedWorktimeEntryDateProvider, kTenant);
    }
    Hours& hours() { return scope.read(hoursProvider, kTenant); }
    RequiredHours& requiredHours() { return scope.read(requiredHoursProvider, kTenant); }
};

// The cast cuts off towards zero, so it does no rounding of its own; the expected minutes depend
// on totals() having rounded already.
qint64 minutes(const WorktimeEntryTotals& totals) {
    return std::chrono::duration_cast<std::chrono::minutes>(totals.workDuration).count();
}

} // namespace

class TestSelectedEntries : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppTime::initialize(); }

    void dayListFollowsTheDateAndTheEntries() {
        Fixture f(local(6, 12, 10));
        // Entry 4 is one minute before the selected day and entry 3 on the day after, so both are
        // left out. The rest is 1.25 + 0.3 = 1.55 hours, or 93 minutes.
        f.hours().set({entry(1, local(6, 12, 9), 0.3, 1), entry(2, local(6, 12, 8), 1.25),
                       entry(3, local(6, 13, 8), 4, 0), entry(4, local(6, 11, 23, 59), 2, 600)});
        Watch<HourEntryListView> day = f.scope.watch(hoursForSelectedDayProvider, kTenant);
        Watch<WorktimeEntryTotalsView> total = f.scope.watch(selectedDayEntryTotalsProvider, kTenant);
        // No start time counts as minute 0, before 00:01.
        QCOMPARE(ids(day->state()), QList<int>({2, 1}));
        QCOMPARE(minutes(total->state()), 93);

        f.date->nextDay();
        QCOMPARE(ids(day->state()), QList<int>{3});
        f.date->nextDay();
        QVERIFY(day->state().isEmpty());
        QCOMPARE(minutes(total->state()), 0);

        // A pushed entry reaches the list and the total.
        f.hours().set({entry(5, local(6, 14, 7), 0.0125)});
        // The list was replaced as a whole while 14 June is selected, and the open watches follow
        // without being read anew. 0.0125 hours are 0.75 minutes, shown as 1.
        QCOMPARE(ids(day->state()), QList<int>{5});
        QCOMPARE(minutes(total->state()), 1);
    }

    void totalsRoundToWholeMinutes_data() {
        QTest::addColumn<QList<double>>("hours");
        QTest::addColumn<int>("minutes");
        QTest::newRow("1.25 h and 0.3 h") << QList<double>{1.25, 0.3} << 93;
        QTest::newRow("0.75 min") << QList<double>{0.0125} << 1;
        // The tiny addition keeps floating-point error from pushing the value just under half a
        // minute.
        QTest::newRow("half a minute rounds up") << QList<double>{0.5 / 60 + 1e-12} << 1;
        QTest::newRow("less than half") << QList<double>{0.4 / 60} << 0;
        // 1 - 1.0125 hours is -0.75 minutes. Cutting off would give 0, so -1 shows that negative
        // sums are rounded too.
        QTest::newRow("a correction below zero") << QList<double>{1, -1.0125} << -1;
        QTest::newRow("none") << QList<double>{} << 0;
    }
    void totalsRoundToWholeMinutes() {
        QFETCH(QList<double>, hours);
        QFETCH(int, minutes);
        QList<HourModel> entries;
        for (double h : hours)
            entries.append(entry(entries.size() + 1, local(6, 12), h));
        // The namespace is spelled out because the fetched variable minutes hides the function of
        // the same name.
        QCOMPARE(tst_selected_entries::minutes(worktime_entries::totals(entries)), minutes);
    }

    void aSundayShowsItsWeekFromMonday() {
        Fixture f(local(6, 16, 18));
        // Records on every day but Wednesday 12 June, and one outside.
        QList<RequiredHoursModel> records;
        // Given latest first, so the ascending order expected below has to come from the views.
        // The 9th and the 17th lie just outside the week of 10 to 16 June.
        for (int d : {17, 16, 15, 14, 13, 11, 10, 9})
            records.append(required(local(6, d)));
        f.requiredHours().set(records);
        f.hours().set({entry(1, local(6, 16, 8), 1, 480), entry(2, local(6, 12, 8), 2, 600),
                       entry(3, local(6, 12, 8), 3, 420), entry(4, local(6, 10), 0.5),
                       entry(5, local(6, 9, 23, 30), 9), entry(6, local(6, 17), 9)});
        Watch<HourEntryListView> week = f.scope.watch(hoursForSelectedWeekProvider, kTenant);
        Watch<WorktimeEntryTotalsView> total = f.scope.watch(selectedWeekEntryTotalsProvider, kTenant);
        Watch<WeekDayHelpersView> days = f.scope.watch(weekDayHelpersProvider, kTenant);
        Watch<AvailableWorkDaysView> workDays = f.scope.watch(availableWorkDaysProvider, kTenant);

        // By date, then start minute.
        QCOMPARE(ids(week->state()), QList<int>({4, 3, 2, 1}));
        // 0.5 + 3 + 2 + 1 = 6.5 hours. Entries 5 and 6, each with 9 hours, belong to the
        // neighbouring weeks and would stand out at once.
        QCOMPARE(minutes(total->state()), 390);
        // Keys count from Monday as 1. All seven are present even when a day has no record; such a
        // day has an empty value instead of a missing key.
        QCOMPARE(days->state().keys(), QList<int>({1, 2, 3, 4, 5, 6, 7}));
        // Wednesday has entries 2 and 3 but no required-hours record, and it is the record that
        // decides whether a day is shown.
        QVERIFY(!days->state().value(3).has_value());
        const std::optional<WeekDayHelper> sunday = days->state().value(7);
        QVERIFY(sunday);
        QCOMPARE(sunday->date, local(6, 16));
        QCOMPARE(ids(sunday->hours), QList<int>{1});
        QCOMPARE(sunday->totalWorkHours, 1.0);
        QList<QDateTime> dates;
        for (const RequiredHoursModel& r : workDays->state())
            dates.append(r.date.dateTime());
        QCOMPARE(dates, QList<QDateTime>({local(6, 10), local(6, 11), local(6, 13), local(6, 14),
                                          local(6, 15), local(6, 16)}));

        // A record for Wednesday arrives: its day appears with its entries.
        records.append(required(local(6, 12)));
        f.requiredHours().set(records);
        // Inside a day the entries keep the order of the hours list: 2 starts at minute 600 and
        // still precedes 3 at 420. The week list above sorts them the other way round.
        QCOMPARE(ids(days->state().value(3)->hours), QList<int>({2, 3}));
        QCOMPARE(days->state().value(3)->totalWorkHours, 5.0);
        QCOMPARE(workDays->state().size(), 7);
    }

    void clockChangeWeeksKeepTheirMidnights_data() {
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("monday");
        QTest::addColumn<QStringList>("sundayEntries");
        // Sunday's first instant, midnight at one hour ahead of UTC. The day has only 23 hours, so
        // counting 24 from its midnight would reach into Monday and take in entry 11.
        QTest::newRow("summer time begins") << 3 << 25 << QStringList{"2024-03-30T23:00:00Z"};
        // Sunday lasts 25 hours. The second entry is at 23:30 local time but 24.5 hours after
        // midnight, so a day of fixed length would lose it.
        QTest::newRow("summer time ends")
            << 10 << 21 << QStringList{"2024-10-26T22:00:00Z", "2024-10-27T22:30:00Z"};
    }
    void clockChangeWeeksKeepTheirMidnights() {
        QFETCH(int, month);
        QFETCH(int, monday);
        QFETCH(QStringList, sundayEntries);
        Fixture f(local(month, monday + 2, 12));
        QList<RequiredHoursModel> records;
        // Offset 7 is the following Monday. Its record must be left out, so eight records give
        // seven work days.
        for (int offset = 7; offset >= 0; --offset)
            records.append(required(local(month, monday + offset)));
        f.requiredHours().set(records);
        QList<HourModel> entries;
        for (const QString& iso : sundayEntries)
            entries.append(entry(entries.size() + 1, utc(iso), 1));
        // Saturday's last minute and the next Monday's first.
        entries.append(entry(10, local(month, monday + 5, 23, 59), 1));
        entries.append(entry(11, local(month, monday + 7), 1));
        f.hours().set(entries);

        Watch<WeekDayHelpersView> days = f.scope.watch(weekDayHelpersProvider, kTenant);
        Watch<HourEntryListView> week = f.scope.watch(hoursForSelectedWeekProvider, kTenant);
        Watch<AvailableWorkDaysView> workDays = f.scope.watch(availableWorkDaysProvider, kTenant);
        for (int key = 1; key <= 7; ++key)
            QCOMPARE(days->state().value(key)->date, local(month, monday + key - 1));
        QCOMPARE(days->state().value(7)->hours.size(), sundayEntries.size());
        QCOMPARE(ids(days->state().value(6)->hours), QList<int>{10});
        QVERIFY(!ids(week->state()).contains(11));
        // Sunday's entries plus Saturday's entry 10; the following Monday's entry 11 is not
        // counted.
        QCOMPARE(week->state().size(), sundayEntries.size() + 1);
        QCOMPARE(workDays->state().size(), 7);
        QCOMPARE(workDays->state().first().date.dateTime(), local(month, monday));
        QCOMPARE(workDays->state().last().date.dateTime(), local(month, monday + 6));
    }
};

ORV_TEST_MAIN(TestSelectedEntries)

} // namespace tst_selected_entries

#include "tst_selected_entries.moc"

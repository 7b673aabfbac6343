/*
 * Tests the calendar model without any widget: the dates a month page shows, what a run of clicks
 * selects, how bounds stop paging, and which instant a picked day stands for. The page and click
 * tests are table-driven, so each _data slot fills rows that QTest feeds one by one to the slot of
 * the same name. Each click row gets a fresh model, so no selection carries over between rows.
 */
#include <QTest>

#include "core/time/app_time.h"
#include "shared/controls/calendar/month_calendar_model.h"
#include "support/test_main.h"

using namespace orv;

// QTest keeps table cells as QVariant, so the enum has to be a known metatype for addColumn and
// QFETCH. The macro specialises a Qt template and must stay at global scope, outside the test
// namespace.
Q_DECLARE_METATYPE(orv::MonthCalendarMode)

// Its own namespace: the tests of an area are compiled together.
namespace tst_month_calendar_model {

class TestMonthCalendarModel : public QObject {
    Q_OBJECT

private slots:
    void pageStartsOnMonday_data();
    void pageStartsOnMonday();
    void clicks_data();
    void clicks();
    void pagesStopAtTheBounds();
    void picksAreZurichMidnights();
};

void TestMonthCalendarModel::pageStartsOnMonday_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<QDate>("first");
    // 1 March 2025 is a Saturday, so the page reaches back five days to Monday 24 February.
    QTest::newRow("March 2025 begins in February") << 2025 << 3 << QDate(2025, 2, 24);
    QTest::newRow("a month that begins on a Monday") << 2025 << 9 << QDate(2025, 9, 1);
    // The longest lead-in: 1 June is a Sunday, six days after Monday 26 May.
    QTest::newRow("a month that begins on a Sunday") << 2025 << 6 << QDate(2025, 5, 26);
}

void TestMonthCalendarModel::pageStartsOnMonday() {
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(QDate, first);
    const QList<QDate> days = MonthCalendarModel::pageDays(year, month);
    // Six full weeks whatever the month, so the last day is the first plus 41.
    QCOMPARE(days.size(), 42);
    QCOMPARE(days.first(), first);
    QCOMPARE(days.first().dayOfWeek(), int(Qt::Monday));
    QCOMPARE(days.last(), first.addDays(41));
}

void TestMonthCalendarModel::clicks_data() {
    QTest::addColumn<MonthCalendarMode>("mode");
    QTest::addColumn<QList<int>>("days"); // days of March 2025, clicked in turn
    QTest::addColumn<QDate>("selected");  // day and months modes
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end"); // invalid: no end yet
    // A null QDate stands for "nothing selected"; null dates compare equal, so such cells can be
    // checked like the others.
    const QDate none;
    const auto march = [](int day) { return QDate(2025, 3, day); };
    // The bounds are 3 to 28 March.
    QTest::newRow("day") << MonthCalendarMode::day << QList<int>{5, 12} << march(12) << none << none;
    QTest::newRow("day out of bounds ignored")
        << MonthCalendarMode::day << QList<int>{5, 30} << march(5) << none << none;
    // 5 opens a range, 3 lies before it and becomes the new start, then 5 closes it.
    QTest::newRow("range: an earlier day restarts")
        << MonthCalendarMode::range << QList<int>{5, 3, 5} << none << march(3) << march(5);
    QTest::newRow("range: start and end")
        << MonthCalendarMode::range << QList<int>{5, 7} << none << march(5) << march(7);
    QTest::newRow("range: one day") << MonthCalendarMode::range << QList<int>{5, 5} << none << march(5)
                                    << march(5);
    QTest::newRow("range: a click after the end starts anew")
        << MonthCalendarMode::range << QList<int>{5, 7, 9} << none << march(9) << none;
    // 1 and 30 March fall outside the bounds, so they neither restart nor close the range opened
    // on the 5th.
    QTest::newRow("range: out of bounds ignored")
        << MonthCalendarMode::range << QList<int>{5, 1, 30} << none << march(5) << none;
    // 1 March is itself before the lower bound of 3 March, yet it is selected: this mode accepts a
    // month that the bounds only partly cover.
    QTest::newRow("months: the 1st") << MonthCalendarMode::months << QList<int>{15} << march(1) << none
                                     << none;
}

void TestMonthCalendarModel::clicks() {
    QFETCH(MonthCalendarMode, mode);
    QFETCH(QList<int>, days);
    QFETCH(QDate, selected);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    MonthCalendarModel model(mode);
    model.setBounds(QDate(2025, 3, 3), QDate(2025, 3, 28));
    for (int day : days)
        model.click(QDate(2025, 3, day));
    QCOMPARE(model.selected(), selected);
    QCOMPARE(model.rangeStart(), start);
    // An empty optional becomes a null date, to match the table's "none".
    QCOMPARE(model.rangeEnd().value_or(QDate()), end);
}

void TestMonthCalendarModel::pagesStopAtTheBounds() {
    MonthCalendarModel days;
    days.setBounds(QDate(2025, 2, 10), QDate(2025, 4, 5));
    days.showPageOf(QDate(2025, 3, 1));
    QVERIFY(days.hasPreviousPage() && days.hasNextPage());
    days.nextPage();
    days.nextPage(); // stays on April
    QCOMPARE(days.shownMonth(), 4);
    QVERIFY(!days.hasNextPage());
    QCOMPARE(days.clamp(QDate(2025, 1, 1)), QDate(2025, 2, 10));

    MonthCalendarModel months(MonthCalendarMode::months);
    // The bound falls mid-June and has no upper end; June still counts as in bounds, May does not.
    months.setBounds(QDate(2024, 6, 15), std::nullopt);
    months.showPageOf(QDate(2024, 1, 1));
    QVERIFY(!months.hasPreviousPage());
    QVERIFY(months.isMonthInBounds(2024, 6));
    QVERIFY(!months.isMonthInBounds(2024, 5));
    QCOMPARE(months.click(QDate(2024, 5, 1)), MonthCalendarModel::Pick::ignored);
}

void TestMonthCalendarModel::picksAreZurichMidnights() {
    // The first day of summer time: midnight is still on winter time.
    const QDateTime midnight = MonthCalendarModel::midnight(QDate(2025, 3, 30));
    QCOMPARE(midnight, AppTime::dateTime(2025, 3, 30));
    // The clocks change later that night, so midnight is still UTC+1, which is 23:00 UTC the day
    // before; the summer offset would give 22:00.
    QCOMPARE(midnight.toUTC(), QDateTime(QDate(2025, 3, 29), QTime(23, 0), Qt::UTC));
}

ORV_TEST_GUILESS_MAIN(TestMonthCalendarModel)

} // namespace tst_month_calendar_model

#include "tst_month_calendar_model.moc"

/*
 * Checks the calendar's date arithmetic, series expansion and geometry without opening a window.
 * Appointments are built in memory, AppointmentListDataSource turns them into entries for a span
 * of days, and the layout functions for time grid, month and schedule place those entries; the
 * tests compare the resulting days, ids and rectangles with worked values. The days come from
 * visibleDays, and their first and last day also bound the query, so entries and cells cover the
 * same span. One test feeds the same series to generateOccurrences as well, to hold two separate
 * expansions to one result.
 */
#include <QtTest>

#include "core/time/app_date.h"
#include "core/time/app_time.h"
#include "modules/event/services/calendar/calendar_data_source.h"
#include "modules/event/services/calendar/calendar_layout.h"
#include "modules/event/services/recurrence_expansion.h"
#include "modules/event/state/calendar_controller.h"
#include "support/foreign_zone.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_calendar_layout {

namespace {

// Inputs and expected values are both built by this helper, so a comparison sets two instants made
// the same way against each other. Without hour and minute the result is midnight, which the
// all-day and end-at-midnight cases rely on.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0) {
    return AppTime::dateTime(y, mo, d, h, mi);
}

// The colour is given without an alpha part; the convertEntry check further down expects it back
// as #FF3366FF.
AppointmentModel appointment(int id, const QDateTime& start, const QDateTime& end, bool fullDay = false) {
    AppointmentModel a;
    a.id = id;
    a.name = QStringLiteral("Termin %1").arg(id);
    a.start = start;
    a.end = end;
    a.fullDay = fullDay;
    a.colorHex = QStringLiteral("#3366FF");
    return a;
}

AppointmentModel series(int id, const QDateTime& start, const QDateTime& end, const QString& rule,
                        const QString& exception = {}) {
    // The record names itself as its series: recurrenceId equals id, and a converted occurrence
    // has to carry that number again.
    AppointmentModel a = appointment(id, start, end);
    a.recurrenceId = id;
    a.recurrencePattern = rule;
    // An empty text is not stored, so a series without an exception keeps the field in its default
    // state.
    if (!exception.isEmpty())
        a.exception = exception;
    return a;
}

// Both days belong to the span: asking for 13 to 19 October includes an appointment at 23:00 on
// the 19th.
QList<CalendarEntry> entriesOf(const QList<AppointmentModel>& appointments, QDate first, QDate last) {
    AppointmentListDataSource source(appointments);
    return source.entriesForDays(first, last);
}

// Only the slot height is pinned. The tests take expected positions from yOfMinute and xOfDay of
// the layout itself, so they check minutes and days rather than pixel values of the grid.
const TimeSlotSettings kGrid = [] {
    TimeSlotSettings s;
    s.slotHeight = 20;
    return s;
}();
constexpr double kWidth = 760; // 60 ruler + 7 days of 100

} // namespace

// Qt Test runs the private slots in the order of their declaration and calls a slot once per row
// of the slot that has the same name with _data appended.
class TestCalendarLayout : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before the other slots and skips them if it fails, so no date is built
    // before AppTime is ready.
    void initTestCase() { QVERIFY(AppTime::initialize()); }

    // The spy records the signals in the order of the setter calls. The second half follows the
    // operations a view lends to the controller, from none installed through installed to taken
    // away again.
    void controllerAnnouncesEachSetAndMovesOnlyWhenInstalled() {
        CalendarController controller;
        QSignalSpy spy(&controller, &CalendarController::propertyChanged);
        controller.setView(CalendarViewKind::week);
        controller.setDisplayDate(at(2025, 10, 15));
        controller.setSelectedDate(at(2025, 10, 15, 10));
        controller.setView(CalendarViewKind::week); // the same value is announced again
        // Four calls give four signals. A setter that kept silent about an equal value would leave
        // three here.
        QCOMPARE(spy.size(), 4);
        using P = CalendarController::Property;
        const QList<P> expected{P::view, P::displayDate, P::selectedDate, P::view};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(spy[i][0].value<P>(), expected[i]);

        // With nothing installed the step goes nowhere and the hit test answers with an empty
        // optional.
        controller.forward();
        QVERIFY(!controller.hitTest(QPointF(1, 1)));
        // Of owner and other only the addresses matter: they identify who installed the
        // operations, so a view that goes away late cannot remove those of its successor.
        int moves = 0;
        int owner = 0;
        int other = 0;
        controller.install(&owner,
                           {[&] { ++moves; }, [&] { --moves; },
                            [](QPointF) { return std::optional<CalendarTapDetails>(CalendarTapDetails{}); }});
        controller.forward();
        controller.forward();
        controller.backward();
        // Two steps forward and one back give 1 + 1 - 1 = 1. The forward() made before install()
        // is not made up for.
        QCOMPARE(moves, 1);
        QVERIFY(controller.hitTest(QPointF(1, 1)));
        controller.uninstall(&other); // not its operations
        QVERIFY(controller.hitTest(QPointF(1, 1)));
        controller.uninstall(&owner);
        QVERIFY(!controller.hitTest(QPointF(1, 1)));
    }

    // The columns first and count describe what visibleDays returns; next and previous are the
    // display dates after one step forward and one step back.
    void visibleDaysAndMoves_data() {
        QTest::addColumn<CalendarViewKind>("view");
        QTest::addColumn<QDate>("display");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<int>("count");
        QTest::addColumn<QDate>("next");
        QTest::addColumn<QDate>("previous");
        const QDate wed(2025, 10, 15);
        QTest::newRow("day") << CalendarViewKind::day << wed << wed << 1 << QDate(2025, 10, 16)
                             << QDate(2025, 10, 14);
        // The week runs from Monday 13 to Sunday 19 October, while a step moves the display date
        // itself by seven days and keeps its weekday: 15 to 22 or to 8.
        QTest::newRow("week") << CalendarViewKind::week << wed << QDate(2025, 10, 13) << 7
                              << QDate(2025, 10, 22) << QDate(2025, 10, 8);
        // Five days are shown, but a step is still seven days; a step of five would land on a
        // weekend or inside the same week.
        QTest::newRow("work week") << CalendarViewKind::workWeek << wed << QDate(2025, 10, 13) << 5
                                   << QDate(2025, 10, 22) << QDate(2025, 10, 8);
        // October 2025 begins on a Wednesday.
        QTest::newRow("month") << CalendarViewKind::month << wed << QDate(2025, 9, 29) << 42
                               << QDate(2025, 11, 1) << QDate(2025, 9, 1);
        // A month step goes to the first of the neighbouring month, so the 31st needs no
        // counterpart in February. The grid starts on 30 December because 1 January 2025 is a
        // Wednesday.
        QTest::newRow("month from the 31st")
            << CalendarViewKind::month << QDate(2025, 1, 31) << QDate(2024, 12, 30) << 42 << QDate(2025, 2, 1)
            << QDate(2024, 12, 1);
        // Five weeks, 29 September to 2 November, cover October without the sixth row that the
        // month view has. A step in either direction returns the display date unchanged.
        QTest::newRow("schedule stays")
            << CalendarViewKind::schedule << wed << QDate(2025, 9, 29) << 35 << wed << wed;
    }
    void visibleDaysAndMoves() {
        QFETCH(CalendarViewKind, view);
        QFETCH(QDate, display);
        QFETCH(QDate, first);
        QFETCH(int, count);
        QFETCH(QDate, next);
        QFETCH(QDate, previous);
        const QList<QDate> days = visibleDays(view, display);
        QCOMPARE(days.first(), first);
        QCOMPARE(days.size(), count);
        // Ties the last day to the first and the count: for the week, 13 October plus 6 is 19
        // October.
        QCOMPARE(days.last(), days.first().addDays(days.size() - 1));
        QCOMPARE(movedDisplayDate(view, display, 1), next);
        QCOMPARE(movedDisplayDate(view, display, -1), previous);
    }

    void placesAppointmentsInTheTimeGrid_data() {
        QTest::addColumn<QList<AppointmentModel>>("appointments");
        // Per placed area: day offset in the week, start minute, end minute, columns.
        QTest::addColumn<QList<QList<int>>>("expected");
        using A = QList<AppointmentModel>;
        using E = QList<QList<int>>;
        // Day 2 is Wednesday, counted from Monday as 0. The minutes count from midnight: 9:00 is
        // 540 and 10:30 is 630.
        QTest::newRow("overlapping share the width")
            << A{appointment(1, at(2025, 10, 15, 9), at(2025, 10, 15, 10)),
                 appointment(2, at(2025, 10, 15, 9, 30), at(2025, 10, 15, 10, 30))}
            << E{{2, 540, 600, 2}, {2, 570, 630, 2}};
        // An end equal to the next start is no overlap, so both keep the full width of the day.
        QTest::newRow("touching do not") << A{appointment(1, at(2025, 10, 15, 9), at(2025, 10, 15, 10)),
                                              appointment(2, at(2025, 10, 15, 10), at(2025, 10, 15, 11))}
                                         << E{{2, 540, 600, 1}, {2, 600, 660, 1}};
        // Appointments 1 and 3 only touch at 11:00, so two columns are enough for three entries.
        // All three are still halved, since appointment 2 overlaps both and joins them into one
        // group.
        QTest::newRow("a chain shares one group")
            << A{appointment(1, at(2025, 10, 15, 9), at(2025, 10, 15, 11)),
                 appointment(2, at(2025, 10, 15, 10), at(2025, 10, 15, 12)),
                 appointment(3, at(2025, 10, 15, 11), at(2025, 10, 15, 13))}
            << E{{2, 540, 660, 2}, {2, 600, 720, 2}, {2, 660, 780, 2}};
        // One appointment gives two areas: 22:00 to 24:00 on Wednesday and 0:00 to 2:00 on
        // Thursday. The first ends at minute 1440, not at minute 0 of the next day.
        QTest::newRow("across midnight on both days")
            << A{appointment(1, at(2025, 10, 15, 22), at(2025, 10, 16, 2))}
            << E{{2, 1320, 1440, 1}, {3, 0, 120, 1}};
    }
    void placesAppointmentsInTheTimeGrid() {
        QFETCH(QList<AppointmentModel>, appointments);
        QFETCH(QList<QList<int>>, expected);
        const QList<QDate> days = visibleDays(CalendarViewKind::week, QDate(2025, 10, 15));
        const TimeGridLayout g =
            layoutTimeGrid(days, entriesOf(appointments, days.first(), days.last()), kGrid, kWidth);
        QCOMPARE(g.dayWidth, 100.0);
        // The sizes are compared before the loop, because a failed comparison leaves the function
        // and the loop indexes g.timed by the positions of the expected list.
        QCOMPARE(g.timed.size(), expected.size());
        QVERIFY(g.allDay.isEmpty());
        for (int i = 0; i < expected.size(); ++i) {
            const PlacedEntry& p = g.timed[i];
            QCOMPARE(p.day, days[expected[i][0]]);
            QCOMPARE(p.rect.top(), g.yOfMinute(expected[i][1]));
            QCOMPARE(p.rect.bottom(), g.yOfMinute(expected[i][2]));
            // Each area is 2 narrower than its share of the day: 100 / 1 - 2 = 98 alone, 100 / 2 -
            // 2 = 48 beside another.
            QCOMPARE(p.rect.width(), 100.0 / expected[i][3] - 2);
            // A shared column must not reach into the neighbouring day: an area of day 2 lies
            // between xOfDay(2) and xOfDay(3).
            QVERIFY(p.rect.left() >= g.xOfDay(expected[i][0]) &&
                    p.rect.right() <= g.xOfDay(expected[i][0] + 1));
        }
        // Equal widths would also hold if both areas lay on top of each other, so the overlapping
        // pair must differ in its left edge.
        if (expected.size() == 2 && expected[0][3] == 2)
            QVERIFY(g.timed[0].rect.left() != g.timed[1].rect.left());
    }

    // An all-day and a timed appointment on the same Wednesday must end up in separate lists, with
    // the timed one not counted as all-day or the other way round.
    void allDayEntrySitsInTheAllDayRow() {
        const QList<QDate> days = visibleDays(CalendarViewKind::week, QDate(2025, 10, 15));
        const QList<AppointmentModel> list{appointment(1, at(2025, 10, 15), at(2025, 10, 16), true),
                                           appointment(2, at(2025, 10, 15, 9), at(2025, 10, 15, 10))};
        const TimeGridLayout g =
            layoutTimeGrid(days, entriesOf(list, days.first(), days.last()), kGrid, kWidth);
        QCOMPARE(g.allDay.size(), 1); // ends at midnight: one day only
        QCOMPARE(g.allDay[0].entry.id, 1);
        QCOMPARE(g.allDay[0].day, QDate(2025, 10, 15));
        // The all-day row lies between the header and the start of the hour grid, so the area has
        // to fit between those two heights.
        QVERIFY(g.allDay[0].rect.top() >= kGrid.headerHeight);
        QVERIFY(g.allDay[0].rect.bottom() <= g.gridTop);
        QCOMPARE(g.timed.size(), 1);
        QCOMPARE(g.timed[0].entry.id, 2);
    }

    // The week runs from 20 to 26 October. 18:00 is 16:00 UTC up to Saturday and 17:00 UTC on
    // Sunday; an expansion that added 24 hours per day would show Sunday at 17:00.
    void seriesKeepsItsWallClockAcrossTheOctoberChange() {
        // Summer time ends on Sunday 26 October 2025.
        const QList<QDate> days = visibleDays(CalendarViewKind::week, QDate(2025, 10, 22));
        const QList<AppointmentModel> list{
            series(7, at(2025, 10, 1, 18), at(2025, 10, 1, 19), QStringLiteral("FREQ=DAILY"))};
        const TimeGridLayout g =
            layoutTimeGrid(days, entriesOf(list, days.first(), days.last()), kGrid, kWidth);
        QCOMPARE(g.timed.size(), 7);
        for (int d = 0; d < 7; ++d) {
            QCOMPARE(g.timed[d].day, days[d]);
            QCOMPARE(g.timed[d].rect.top(), g.yOfMinute(18 * 60));
            QCOMPARE(g.timed[d].rect.bottom(), g.yOfMinute(19 * 60));
            QCOMPARE(AppTime::inAppZone(g.timed[d].entry.start).time(), QTime(18, 0));
        }
        // The end moves with the start, so the occurrence after the change still lasts one hour.
        QCOMPARE(g.timed[6].entry.start.secsTo(g.timed[6].entry.end), 3600);
    }

    // The range holds the Mondays 6, 13 and 20 October. The exception takes out the 13th, which
    // leaves two occurrences, and with the single appointment on the 14th three entries.
    void expandsSeriesOnlyWithinTheRangeWithoutExceptions() {
        // Weekly on Mondays 10:00 to 11:00 since 2024; 13 October 2025 is excepted.
        const QList<AppointmentModel> list{series(40, at(2024, 1, 1, 10), at(2024, 1, 1, 11),
                                                  QStringLiteral("FREQ=WEEKLY;BYDAY=MO"),
                                                  QStringLiteral("2025-10-13T00:00:00")),
                                           appointment(41, at(2025, 10, 14, 8), at(2025, 10, 14, 9))};
        AppointmentListDataSource source(list);
        const QList<CalendarEntry> entries = source.entriesForDays(QDate(2025, 10, 6), QDate(2025, 10, 26));
        QList<QDateTime> starts;
        // The occurrence flag tells expanded entries from the single appointment, which must not
        // count among the starts.
        for (const CalendarEntry& e : entries)
            if (e.occurrence)
                starts.append(e.start);
        QCOMPARE(starts, (QList<QDateTime>{at(2025, 10, 6, 10), at(2025, 10, 20, 10)}));
        QCOMPARE(entries.size(), 3);

        // This has to be the occurrence of 20 October, although the single appointment comes later
        // in the source list.
        const CalendarEntry& last = entries.last();
        // The conversion goes back to the list through sourceIndex. The record has the times of
        // this occurrence but keeps the id, rule and exception of the whole series, so saving or
        // opening it concerns the series.
        const AppointmentModel record = source.convertEntry(last.sourceIndex, last);
        QCOMPARE(record.id, 40);
        QCOMPARE(record.recurrenceId, std::optional<int>(40));
        QCOMPARE(record.start, at(2025, 10, 20, 10));
        QCOMPARE(record.end, at(2025, 10, 20, 11));
        QCOMPARE(record.recurrencePattern, list[0].recurrencePattern);
        QCOMPARE(record.exception, list[0].exception);
        QCOMPARE(record.colorHex, std::optional<QString>(QStringLiteral("#FF3366FF")));

        // Asked for alone, the excepted Monday is empty: neither the series nor the appointment of
        // the 14th reaches into it.
        QVERIFY(source.entriesForDays(QDate(2025, 10, 13), QDate(2025, 10, 13)).isEmpty());
    }

    // The calendar and the dashboard's upcoming card expand series apart;
    // they leave out the same occurrences. Weekly on Thursdays 19:30 to
    // 21:00; the exception text decides 24 December 2026.
    void anExceptionTakesOutTheSameOccurrenceInCalendarAndCard_data() {
        QTest::addColumn<QString>("exception");
        QTest::addColumn<bool>("removed");
        QTest::newRow("a date alone") << "2026-12-24" << true;
        QTest::newRow("the occurrence's own time") << "2026-12-24T19:30:00" << true;
        // The date alone decides. 08:00 matches no occurrence, yet the evening of that day is
        // removed.
        QTest::newRow("another time that day") << "2026-12-24T08:00:00" << true;
        QTest::newRow("that day in Zurich, still the 23rd in UTC") << "2026-12-23T23:30:00Z" << true;
        QTest::newRow("the day before") << "2026-12-23" << false;
        // Winter time is one hour ahead of UTC: 23:30Z is already 00:30 on the 24th, while 22:30Z
        // is 23:30 on the 23th and hits no Thursday.
        QTest::newRow("late on the day before in UTC") << "2026-12-23T22:30:00Z" << false;
    }

    void anExceptionTakesOutTheSameOccurrenceInCalendarAndCard() {
        QFETCH(QString, exception);
        QFETCH(bool, removed);
        const AppointmentModel weekly = series(50, at(2026, 10, 1, 19, 30), at(2026, 10, 1, 21),
                                               QStringLiteral("FREQ=WEEKLY;BYDAY=TH"), exception);
        // The Thursdays between 14 December and 3 January are the 17th, 24th and 31st. The 24th is
        // inserted between the other two, because both results are compared in order of time.
        QList<QDateTime> expected{at(2026, 12, 17, 19, 30), at(2026, 12, 31, 19, 30)};
        if (!removed)
            expected.insert(1, at(2026, 12, 24, 19, 30));

        QList<QDateTime> calendar;
        for (const CalendarEntry& e : entriesOf({weekly}, QDate(2026, 12, 14), QDate(2027, 1, 3)))
            calendar.append(e.start);
        QCOMPARE(calendar, expected);

        // The later bound is passed before the earlier one. It is the midnight that begins 3
        // January, whereas the calendar's query includes that whole day; with no Thursday there
        // both ranges hold the same occurrences.
        const QList<QDateTime> card = generateOccurrences(weekly, 100, at(2027, 1, 3), at(2026, 12, 14));
        QCOMPARE(card, expected);
    }

    void endedSeriesStopsAtItsUntil() {
        // Ends on the 15th; each night runs into the next day.
        const QList<AppointmentModel> list{
            series(60, at(2025, 10, 1, 22), at(2025, 10, 2, 1), QStringLiteral("FREQ=DAILY;UNTIL=20251015"))};
        AppointmentListDataSource source(list);
        QList<QDateTime> starts;
        for (const CalendarEntry& e : source.entriesForDays(QDate(2025, 10, 14), QDate(2025, 10, 19)))
            starts.append(e.start);
        // The range starts on the 14th, but the night begun on the 13th runs until 01:00 and so
        // belongs to it. UNTIL names a day without a time, and the occurrence starting at 22:00 on
        // that day still counts.
        QCOMPARE(starts,
                 (QList<QDateTime>{at(2025, 10, 13, 22), at(2025, 10, 14, 22), at(2025, 10, 15, 22)}));
        // On the 16th only the last hour of the night begun on the 15th is left; from the 17th on
        // nothing is.
        QCOMPARE(source.entriesForDays(QDate(2025, 10, 16), QDate(2025, 10, 16)).size(), 1);
        QVERIFY(source.entriesForDays(QDate(2025, 10, 17), QDate(2025, 10, 30)).isEmpty());
    }

    // A rule that cannot be expanded must neither hide its appointment nor disturb the others:
    // number 50 appears as if it were single, while series 51 next to it is expanded as usual.
    void unreadableRuleShowsOnceAtItsStart() {
        const QList<AppointmentModel> list{
            series(50, at(2025, 10, 14, 9), at(2025, 10, 14, 10), QStringLiteral("FREQ=SOMETIMES")),
            series(51, at(2025, 10, 1, 12), at(2025, 10, 1, 13), QStringLiteral("FREQ=DAILY")),
            appointment(52, at(2025, 10, 16, 9), at(2025, 10, 16, 10))};
        AppointmentListDataSource source(list);
        int broken = 0;
        int daily = 0;
        for (const CalendarEntry& e : source.entriesForDays(QDate(2025, 10, 13), QDate(2025, 10, 19))) {
            if (e.id == 50) {
                ++broken;
                QCOMPARE(e.start, at(2025, 10, 14, 9));
            }
            // The comparison adds 1 or 0, so daily counts the occurrences of series 51.
            daily += e.id == 51;
        }
        QCOMPARE(broken, 1);
        QCOMPARE(daily, 7);
        // The following week holds the seven daily occurrences alone. The unreadable series does
        // not come back, and appointment 52 is over.
        QCOMPARE(source.entriesForDays(QDate(2025, 10, 20), QDate(2025, 10, 26)).size(), 7);
    }

    void findsEachSingleOnceAndOnlyInItsDays() {
        const QList<AppointmentModel> list{
            appointment(1, at(2025, 10, 10, 9), at(2025, 10, 20, 9)),   // spans the range's start
            appointment(2, at(2025, 1, 1), at(2025, 12, 31), true),     // longer than the day index
            appointment(3, at(2025, 10, 12, 9), at(2025, 10, 12, 10)),  // the day before
            appointment(4, at(2025, 10, 20, 0), at(2025, 10, 20, 1)),   // the day after
            appointment(5, at(2025, 10, 19, 23), at(2025, 10, 20, 0))}; // ends at midnight
        AppointmentListDataSource source(list);
        QList<int> ids;
        for (const CalendarEntry& e : source.entriesForDays(QDate(2025, 10, 13), QDate(2025, 10, 19)))
            ids.append(e.id);
        // Sorting takes the order of the entries out of the comparison, but an appointment found
        // twice would still show up as a repeated id.
        std::sort(ids.begin(), ids.end());
        // Midnight of the 20th divides the last two: appointment 5 ends at that instant and
        // belongs to the 19th, appointment 4 begins at it and is left out.
        QCOMPARE(ids, (QList<int>{1, 2, 5}));
    }

    void monthPlacesBarsPerCell() {
        const QList<QDate> days = visibleDays(CalendarViewKind::month, QDate(2025, 10, 1));
        QList<AppointmentModel> list;
        for (int i = 0; i < 5; ++i)
            list.append(appointment(i + 1, at(2025, 10, 15, 8 + i), at(2025, 10, 15, 9 + i)));
        // The end at midnight of the 16th is exclusive, so this one covers the 14th and the 15th
        // and joins the five appointments already on Wednesday.
        list.append(appointment(9, at(2025, 10, 14), at(2025, 10, 16), true));
        MonthSettings settings;
        settings.appointmentsPerCell = 3;
        const MonthLayout m = layoutMonth(
            days, QDate(2025, 10, 1), entriesOf(list, days.first(), days.last()), settings, QSizeF(700, 640));
        QCOMPARE(m.cellWidth, 100.0);
        // Six rows of 100 take up 600 of the 640, and seven columns of 100 the full width of 700.
        QCOMPARE(m.cellHeight, 100.0);
        const int wed = int(days.indexOf(QDate(2025, 10, 15)));
        // The day's list keeps all six entries, while bars holds only the three that fit the cell;
        // the difference is what the cell cannot show.
        QCOMPARE(m.entriesPerDay[wed].size(), 6);
        QList<PlacedEntry> onWed;
        for (const PlacedEntry& p : m.bars)
            if (p.day == QDate(2025, 10, 15))
                onWed.append(p);
        QCOMPARE(onWed.size(), 3);
        QCOMPARE(onWed[0].entry.id, 9); // the all-day one first
        for (const PlacedEntry& p : onWed)
            QVERIFY(m.cellRect(wed).contains(p.rect));
        const auto hit = hitMonth(m, onWed[1].rect.center());
        QVERIFY(hit);
        QCOMPARE(hit->element, CalendarElement::appointment);
        QCOMPARE(hit->entries.first().id, onWed[1].entry.id);
        // Cell 0 is 29 September and has no bars. Its centre plus 30 is at 80 of 100, still inside
        // the cell, so the hit falls on the cell itself.
        const auto cell = hitMonth(m, m.cellRect(0).center() + QPointF(0, 30));
        QCOMPARE(cell->element, CalendarElement::calendarCell);
        QCOMPARE(cell->day, QDate(2025, 9, 29));
    }

    void scheduleShowsEveryDayOfAMultiDayEntryAndEmptyWeeks() {
        const QList<QDate> days = visibleDays(CalendarViewKind::schedule, QDate(2025, 10, 15));
        const QList<AppointmentModel> list{appointment(1, at(2025, 10, 13, 9), at(2025, 10, 15, 17))};
        ScheduleSettings settings;
        settings.itemHeight = 30;
        ScheduleLayout s = layoutSchedule(days, entriesOf(list, days.first(), days.last()), settings, 600);
        int weeks = 0;
        QList<QDate> itemDays;
        for (const ScheduleRow& r : s.rows) {
            // A comparison counts as 1 or 0, so weeks is the number of week headers.
            weeks += r.kind == ScheduleRow::Kind::weekHeader;
            if (r.kind == ScheduleRow::Kind::item) {
                itemDays.append(r.date);
                QCOMPARE(r.rect.height(), 30.0);
            }
        }
        QCOMPARE(weeks, 5);
        QCOMPARE(itemDays, (QList<QDate>{QDate(2025, 10, 13), QDate(2025, 10, 14), QDate(2025, 10, 15)}));
        // The factors are the counts checked above: five weeks, and three item rows at the height
        // of 30 set here. The sum is 390.
        QCOMPARE(s.height, 150 + 5 * 30 + 3 * 30.0);

        // Only the week from 13 to 19 October has an entry, so one header of the five remains.
        settings.showEmptyWeeks = false;
        s = layoutSchedule(days, entriesOf(list, days.first(), days.last()), settings, 600);
        weeks = 0;
        for (const ScheduleRow& r : s.rows)
            weeks += r.kind == ScheduleRow::Kind::weekHeader;
        QCOMPARE(weeks, 1);
    }

    // A day's label stands beside all of that day's rows and ends where
    // the next day's begins, however low the rows are; a one-day all-day
    // appointment kept up to the next midnight is one day's row.
    void scheduleDayLabelsSpanTheirDayOnly() {
        const QList<QDate> days = visibleDays(CalendarViewKind::schedule, QDate(2025, 10, 15));
        AppointmentModel allDay = appointment(4, at(2025, 10, 16), at(2025, 10, 17), true);
        const QList<AppointmentModel> list{appointment(1, at(2025, 10, 13, 9), at(2025, 10, 13, 10)),
                                           appointment(2, at(2025, 10, 14, 9), at(2025, 10, 14, 10)),
                                           appointment(3, at(2025, 10, 14, 11), at(2025, 10, 14, 12)),
                                           allDay};
        ScheduleSettings settings;
        settings.itemHeight = 22;
        const ScheduleLayout s =
            layoutSchedule(days, entriesOf(list, days.first(), days.last()), settings, 600);
        QList<QDate> labelled;
        QList<QRectF> labels;
        QList<QRectF> dayRows;
        for (const ScheduleRow& r : s.rows) {
            if (r.kind != ScheduleRow::Kind::item)
                continue;
            // The first row of a day carries the label for all its rows. Later rows must have the
            // date last labelled, which holds only if the rows of a day follow each other; they
            // widen the area the label is compared with.
            if (r.firstOfDay) {
                labelled.append(r.date);
                labels.append(r.dayLabel);
                dayRows.append(r.rect);
            } else {
                QCOMPARE(r.date, labelled.last());
                dayRows.last() = dayRows.last().united(r.rect);
            }
        }
        // The 17th is missing, because the all-day appointment ends at the midnight that begins
        // it.
        QCOMPARE(labelled, (QList<QDate>{QDate(2025, 10, 13), QDate(2025, 10, 14), QDate(2025, 10, 16)}));
        for (int i = 0; i < labels.size(); ++i) {
            QCOMPARE(labels[i].top(), dayRows[i].top());
            QCOMPARE(labels[i].bottom(), dayRows[i].bottom());
            QCOMPARE(labels[i].width(), settings.dayHeaderWidth);
            if (i > 0)
                QVERIFY(labels[i].top() >= labels[i - 1].bottom());
        }
        // 14 October has two rows of 22, so its label is 44 high, with no gap between the rows.
        QCOMPARE(labels[1].height(), 44.0);
    }

    // The left side is the pattern as the calendar's settings write it, the right side the one Qt
    // understands. Qt spells weekday names with d, and knows the year only as yy or yyyy, so a
    // single y has to be widened.
    void formatsPatterns_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("qt");
        QTest::newRow("short weekday") << "EE"
                                       << "ddd";
        QTest::newRow("long weekday") << "EEEE"
                                      << "dddd";
        QTest::newRow("month and year") << "MMMM y"
                                        << "MMMM yyyy";
        QTest::newRow("kept") << "MMMM yyyy"
                              << "MMMM yyyy";
        QTest::newRow("time") << "HH:mm"
                              << "HH:mm";
    }
    void formatsPatterns() {
        QFETCH(QString, pattern);
        QFETCH(QString, qt);
        QCOMPARE(calendarFormatPattern(pattern), qt);
    }
};

ORV_TEST_MAIN_IN_FOREIGN_ZONE(TestCalendarLayout)

} // namespace tst_calendar_layout

#include "tst_calendar_layout.moc"

/*
 * Drives a CalendarComponent through its controller, through mouse and wheel events and through
 * its buttons, and checks the dates, callbacks, geometry and pixels that result. Most tests build
 * a Shown, which ties a clock set to Wednesday 15 October 2025, 12:00, a controller and the
 * fixture's three appointments to a calendar of fixed size and collects its callbacks in Recorded.
 * Positions are computed from grid() and the window size, so a change to either moves the points
 * that the tests press and sample. The time zone setup in initTestCase must come first, as the
 * dates are made through AppTime.
 */
#include <QtTest>

#include <QApplication>

#include <QLabel>
#include <QToolButton>

#include "core/l10n/app_locale.h"
#include "core/time/app_clock.h"
#include "core/time/app_date.h"
#include "core/time/app_time.h"
#include "modules/event/presentation/calendar/calendar_component.h"
#include "shared/controls/calendar/widgets/super_month_calendar.h"
#include "support/meta_types.h"
#include "support/screenshot.h"
#include "support/test_main.h"
#include "support/ui_test_context.h"

// Its own namespace: the tests of an area are compiled together.
namespace tst_calendar_component {

using namespace orv;

namespace {

QDateTime at(int y, int mo, int d, int h = 0, int mi = 0) {
    return AppTime::dateTime(y, mo, d, h, mi);
}

// The name is left empty; the tests tell the appointments apart by id and colour.
AppointmentModel appointment(int id, const QDateTime& start, const QDateTime& end, const QString& color) {
    AppointmentModel a;
    a.id = id;
    a.name = QString();
    a.start = start;
    a.end = end;
    a.colorHex = color;
    return a;
}

// The week of 13 to 19 October 2025: a red appointment on Wednesday 09:00
// to 11:00, a weekly green series on Mondays 14:00 to 16:00 since
// September, and a blue one over the whole Thursday in the schedule.
QList<AppointmentModel> fixture() {
    // The series begins on Monday 1 September, six weeks before the week under test. An occurrence
    // must therefore carry its own start and end, not those given here, and the double click and
    // builder tests check that.
    AppointmentModel weekly =
        appointment(20, at(2025, 9, 1, 14), at(2025, 9, 1, 16), QStringLiteral("#00A000"));
    weekly.recurrenceId = 20;
    weekly.recurrencePattern = QStringLiteral("FREQ=WEEKLY;BYDAY=MO");
    // The ids 10, 20 and 30 stand for red, green and blue in the tests below, which look
    // appointments up by them.
    return {appointment(10, at(2025, 10, 15, 9), at(2025, 10, 15, 11), QStringLiteral("#D00000")), weekly,
            appointment(30, at(2025, 10, 16, 12), at(2025, 10, 16, 13), QStringLiteral("#0000D0"))};
}

TimeSlotSettings grid() {
    TimeSlotSettings s;
    // At 20 pixels an hour, one pixel is three minutes; the expected positions and times below are
    // worked out from this.
    s.slotHeight = 20; // 24 hours in 480 pixels
    s.timeRulerWidth = 60;
    return s;
}

// Callback arguments in the order they came in, one list per kind, so a test can check the number
// of calls as well as their content.
struct Recorded {
    QList<CalendarTapDetails> taps;
    QList<CalendarTapDetails> longPresses;
    QList<CalendarTapDetails> doubleTaps;
    QList<std::optional<QDateTime>> selections;
    QList<QList<QDateTime>> views;
};

// A shown calendar of the fixture, 760 x 600: in the week view each day
// column is 100 pixels wide from x = 60.
struct Shown {
    // Now for the calendar. Today, the current time line and the first selected date in the tests
    // follow from this value.
    ManualClock clock{at(2025, 10, 15, 12)};
    CalendarController controller;
    Recorded recorded;
    // Declared last and so destroyed first: the calendar holds pointers to the controller and the
    // clock, and its callbacks write into recorded.
    std::unique_ptr<CalendarComponent> calendar;

    // Without a view the controller stays unset and the component chooses one. The function in
    // more runs after the defaults, so it can replace them, callbacks included.
    explicit Shown(std::optional<CalendarViewKind> view, const QList<AppointmentModel>& list = fixture(),
                   const std::function<void(CalendarComponentSettings&)>& more = {}) {
        if (view)
            controller.setView(*view);
        CalendarComponentSettings settings;
        settings.clock = &clock;
        settings.timeSlots = grid();
        // The callbacks hold this, so a Shown has to stay where it was built.
        settings.onTap = [this](const CalendarTapDetails& d) { recorded.taps.append(d); };
        settings.onLongPress = [this](const CalendarTapDetails& d) { recorded.longPresses.append(d); };
        settings.onDoubleTap = [this](const CalendarTapDetails& d) { recorded.doubleTaps.append(d); };
        settings.onSelectionChanged = [this](const std::optional<QDateTime>& d) {
            recorded.selections.append(d);
        };
        settings.onViewChanged = [this](const QList<QDateTime>& d) { recorded.views.append(d); };
        if (more)
            more(settings);
        calendar = std::make_unique<CalendarComponent>(
            &controller, std::make_shared<AppointmentListDataSource>(list), std::move(settings));
        // The width leaves 760 - 60 = 700 pixels, or 100 for each of seven days. The height holds
        // the day names, the all-day line and 24 hours of 20 pixels without scrolling, which
        // weekSlot relies on.
        calendar->resize(760, 600);
        calendar->show();
    }

    // Gives the middle of an hour's slot in the week view, with dayOffset 0 for Monday. For
    // Tuesday 10:00 x is 60 + 100 + 50 = 210, and y is 10 * 20 + 10 = 210 below the day names and
    // the all-day line. It knows nothing of the calendar's own bar or of scrolling, so a test with
    // a bar adds the bar's height itself.
    QPoint weekSlot(int dayOffset, int hour) const {
        const TimeSlotSettings s = grid();
        return QPoint(int(s.timeRulerWidth + dayOffset * 100 + 50),
                      int(s.headerHeight + s.allDayLineHeight + hour * 20 + 10));
    }
};

} // namespace

class TestCalendarComponent : public QObject {
    Q_OBJECT

private slots:
    // Must succeed before any date is made. QTest runs it ahead of the tests and of their data
    // functions, which call at() as well.
    void initTestCase() { QVERIFY(AppTime::initialize()); }

    void freshControllerGetsTodayAndTheMonth() {
        ManualClock clock(at(2025, 10, 15, 12));
        CalendarController controller;
        // The spy is attached before the component exists, because the signals under test are sent
        // by its constructor.
        QSignalSpy spy(&controller, &CalendarController::propertyChanged);
        CalendarComponentSettings settings;
        settings.clock = &clock;
        CalendarComponent calendar(&controller, std::make_shared<AppointmentListDataSource>(fixture()),
                                   settings);
        using P = CalendarController::Property;
        // The order counts as well as the number: display date, view, then selected date, each set
        // once on a controller that had none of them.
        QCOMPARE(spy.size(), 3);
        QCOMPARE(spy[0][0].value<P>(), P::displayDate);
        QCOMPARE(spy[1][0].value<P>(), P::view);
        QCOMPARE(spy[2][0].value<P>(), P::selectedDate);
        QCOMPARE(controller.view(), std::optional(CalendarViewKind::month));
        QCOMPARE(controller.displayDate(), std::optional(at(2025, 10, 15, 12)));
        QCOMPARE(controller.selectedDate(), std::optional(at(2025, 10, 15, 12)));
        // 1 October 2025 is a Wednesday, so the month grid starts on the Monday before it, 29
        // September.
        QCOMPARE(calendar.visibleDates().first(), at(2025, 9, 29));

        // A controller that has its values keeps them; only the display date is given again.
        CalendarController set;
        set.setView(CalendarViewKind::day);
        set.setDisplayDate(at(2025, 3, 3));
        set.setSelectedDate(at(2025, 3, 4, 10));
        QSignalSpy setSpy(&set, &CalendarController::propertyChanged);
        CalendarComponent second(&set, std::make_shared<AppointmentListDataSource>(fixture()), settings);
        QCOMPARE(setSpy.size(), 1);
        QCOMPARE(set.view(), std::optional(CalendarViewKind::day));
        QCOMPARE(set.displayDate(), std::optional(at(2025, 3, 3)));
        QCOMPARE(set.selectedDate(), std::optional(at(2025, 3, 4, 10)));
        QCOMPARE(second.visibleDates(), (QList<QDateTime>{at(2025, 3, 3)}));
    }

    // The second date is reached by one step forward and two back, so it lies one period before
    // the start. The month rows give the first Monday of the grid: 1 November is a Saturday, so
    // its grid starts on 27 October, while 1 September is itself a Monday. The schedule keeps its
    // days on each step.
    void movesByOneVisiblePeriod_data() {
        QTest::addColumn<CalendarViewKind>("view");
        QTest::addColumn<QDateTime>("nextFirst");
        QTest::addColumn<QDateTime>("backFirst");
        QTest::newRow("day") << CalendarViewKind::day << at(2025, 10, 16) << at(2025, 10, 14);
        QTest::newRow("week") << CalendarViewKind::week << at(2025, 10, 20) << at(2025, 10, 6);
        QTest::newRow("work week") << CalendarViewKind::workWeek << at(2025, 10, 20) << at(2025, 10, 6);
        QTest::newRow("month") << CalendarViewKind::month << at(2025, 10, 27) << at(2025, 9, 1);
        QTest::newRow("schedule") << CalendarViewKind::schedule << at(2025, 9, 29) << at(2025, 9, 29);
    }
    void movesByOneVisiblePeriod() {
        QFETCH(CalendarViewKind, view);
        QFETCH(QDateTime, nextFirst);
        QFETCH(QDateTime, backFirst);
        Shown shown(view);
        // The first report arrives through the event loop. Waiting for it here keeps it from
        // mixing with the reports of the moves counted below.
        QTRY_COMPARE(shown.recorded.views.size(), 1);
        shown.controller.forward();
        QCOMPARE(shown.calendar->visibleDates().first(), nextFirst);
        shown.controller.backward();
        shown.controller.backward();
        QCOMPARE(shown.calendar->visibleDates().first(), backFirst);
        // Each move that changes the days reports them.
        const bool moves = view != CalendarViewKind::schedule;
        // One first report and three moves make four; in the schedule the days stay the same, so
        // the first report remains the only one.
        QCOMPARE(shown.recorded.views.size(), moves ? 4 : 1);
        QCOMPARE(shown.recorded.views.last(), shown.calendar->visibleDates());
    }

    void viewChangeReportsTheNewVisibleDates() {
        Shown shown(CalendarViewKind::week);
        QTRY_COMPARE(shown.recorded.views.size(), 1);
        QCOMPARE(shown.recorded.views[0].size(), 7);
        QCOMPARE(shown.recorded.views[0].first(), at(2025, 10, 13));
        // From here on the reports are checked without waiting: they must have been made by the
        // time setView returns.
        shown.controller.setView(CalendarViewKind::month);
        QCOMPARE(shown.recorded.views.size(), 2);
        // Six rows of seven days, whatever the length of the month.
        QCOMPARE(shown.recorded.views[1].size(), 42);
        QCOMPARE(shown.recorded.views[1].first(), at(2025, 9, 29));
        shown.controller.setView(CalendarViewKind::workWeek);
        QCOMPARE(shown.recorded.views.last().size(), 5);
        // The work week from Monday 13 October ends on Friday 17.
        QCOMPARE(shown.recorded.views.last().last(), at(2025, 10, 17));
    }

    void clickOnAnEmptySlotSelectsIt() {
        Shown shown(CalendarViewKind::week);
        QVERIFY(QTest::qWaitForWindowExposed(shown.calendar.get()));
        const QPoint slot = shown.weekSlot(1, 10); // Tuesday 10:00
        // The point lies half an hour into the slot, at 10:30, and the hit still gives 10:00, the
        // start of the slot.
        QCOMPARE(shown.controller.hitTest(slot)->date, at(2025, 10, 14, 10));
        QTest::mouseClick(shown.calendar.get(), Qt::LeftButton, {}, slot);
        QCOMPARE(shown.recorded.taps.size(), 1);
        QCOMPARE(shown.recorded.taps[0].element, CalendarElement::calendarCell);
        QCOMPARE(shown.recorded.taps[0].date, at(2025, 10, 14, 10));
        QVERIFY(shown.recorded.taps[0].appointments.isEmpty());
        QCOMPARE(shown.controller.selectedDate(), std::optional(at(2025, 10, 14, 10)));
        QCOMPARE(shown.recorded.selections.last(), std::optional(at(2025, 10, 14, 10)));

        // On an appointment the hit names it.
        const auto busy = shown.controller.hitTest(shown.weekSlot(2, 9) + QPoint(0, 5));
        QCOMPARE(busy->element, CalendarElement::appointment);
        QCOMPARE(busy->appointments.first().id, 10);
    }

    void doubleClickOnAnOccurrenceReportsIt() {
        Shown shown(CalendarViewKind::week);
        QVERIFY(QTest::qWaitForWindowExposed(shown.calendar.get()));
        // The point is Monday 14:30, inside the occurrence of the weekly series.
        QTest::mouseDClick(shown.calendar.get(), Qt::LeftButton, {}, shown.weekSlot(0, 14)); // Monday 14:00
        QCOMPARE(shown.recorded.doubleTaps.size(), 1);
        const CalendarTapDetails& tap = shown.recorded.doubleTaps[0];
        QCOMPARE(tap.element, CalendarElement::appointment);
        QCOMPARE(tap.appointments.size(), 1);
        QCOMPARE(tap.appointments[0].id, 20);
        // The id is that of the series, but start and end belong to the occurrence of 13 October,
        // not to 1 September, where the series begins.
        QCOMPARE(tap.appointments[0].start, at(2025, 10, 13, 14));
        QCOMPARE(tap.appointments[0].end, at(2025, 10, 13, 16));
        // The selection is still the one the component set from the clock when it was built; a
        // double click on an appointment leaves it alone.
        QCOMPARE(shown.controller.selectedDate(), std::optional(at(2025, 10, 15, 12))); // unchanged
    }

    void heldPressReportsALongPressAndNoTap() {
        Shown shown(CalendarViewKind::day);
        QVERIFY(QTest::qWaitForWindowExposed(shown.calendar.get()));
        // The slot of 08:00, which is free on that Wednesday. In the day view one column takes the
        // whole width beside the ruler, so x = 300 is inside it.
        const QPoint slot(300, int(grid().headerHeight + grid().allDayLineHeight + 8 * 20 + 10));
        QTest::mousePress(shown.calendar.get(), Qt::LeftButton, {}, slot);
        // The button stays down until the long press is reported. An earlier release would make
        // this a plain click.
        QTRY_COMPARE(shown.recorded.longPresses.size(), 1);
        QTest::mouseRelease(shown.calendar.get(), Qt::LeftButton, {}, slot);
        QCOMPARE(shown.recorded.longPresses[0].element, CalendarElement::calendarCell);
        QCOMPARE(shown.recorded.longPresses[0].date, at(2025, 10, 15, 8));
        // The release after a long press must not count as a tap too.
        QVERIFY(shown.recorded.taps.isEmpty());
    }

    // Uses a calendar that is never shown: grab() lays it out and paints it, which is enough to
    // make the builder run.
    void builderGetsEachAreaWithItsOccurrence() {
        ManualClock clock(at(2025, 10, 15, 12));
        CalendarController controller;
        controller.setView(CalendarViewKind::week);
        QList<CalendarAppointmentDetails> drawn;
        CalendarComponentSettings settings;
        settings.clock = &clock;
        settings.timeSlots = grid();
        settings.appointmentBuilder = [&](QPainter&, const CalendarAppointmentDetails& d) {
            drawn.append(d);
        };
        CalendarComponent calendar(&controller, std::make_shared<AppointmentListDataSource>(fixture()),
                                   settings);
        calendar.resize(760, 600);
        calendar.grab();
        // One call for each appointment of the week; the series has a single Monday in it.
        QCOMPARE(drawn.size(), 3);
        bool sawMonday = false;
        for (const CalendarAppointmentDetails& d : drawn) {
            QCOMPARE(d.appointments.size(), 1);
            if (d.appointments[0].id == 20) {
                sawMonday = true;
                // The date is the day of the column at midnight, while the occurrence keeps its
                // own start at 14:00.
                QCOMPARE(d.date, at(2025, 10, 13));
                QCOMPARE(d.appointments[0].start, at(2025, 10, 13, 14));
                // The area starts 14 hours of 20 pixels, or 280 pixels, below the day names and
                // the all-day line.
                QCOMPARE(d.bounds.top(), grid().headerHeight + grid().allDayLineHeight + 14 * 20);
            }
        }
        // Without this flag the loop could pass when the series was not drawn at all.
        QVERIFY(sawMonday);
    }

    // A repaint of part of the month draws only the appointments in that
    // part, and the part looks as it does in a whole paint.
    void monthRepaintDrawsWhatItShows() {
        // Declared before the calendar, whose builder refers to it, so that it outlives the
        // calendar.
        QList<int> drawn;
        Shown s(CalendarViewKind::month, fixture(), [&drawn](CalendarComponentSettings& c) {
            c.appointmentBuilder = [&drawn](QPainter& painter, const CalendarAppointmentDetails& d) {
                drawn.append(d.appointments.first().id);
                painter.fillRect(d.bounds, QColor(d.appointments.first().colorHex.value_or(QString())));
            };
        });
        const QImage whole = s.calendar->grab().toImage();
        // Checks for presence, not for a count, since the weekly series has several Mondays in the
        // month and showing the window may have painted too.
        QVERIFY(drawn.contains(10) && drawn.contains(20) && drawn.contains(30));
        QRect wednesday;
        // Appointment 10 lies on one day, so one area matches. It is rounded outwards to whole
        // pixels to hold the entire bar.
        for (const CalendarAppointmentDetails& d : s.calendar->appointmentAreas())
            if (d.appointments.first().id == 10)
                wednesday = d.bounds.toAlignedRect();
        QVERIFY(!wednesday.isEmpty());
        // Drops the calls of the whole paint, so that the list holds just those of the partial
        // one.
        drawn.clear();
        const QImage part = s.calendar->grab(wednesday).toImage();
        QCOMPARE(drawn, QList<int>{10});
        // The same rectangle cut from the whole image must match pixel for pixel, which also
        // covers the background and the borders of the cell.
        QCOMPARE(part, whole.copy(wednesday));
    }

    // The names stand in the order in which named() looks up the buttons; the two lists must
    // change together.
    void ownBarButtonsAreNamedInTheLanguage_data() {
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<QStringList>("names"); // previous, next, date picker, today
        QTest::newRow("English") << AppLanguage::en
                                 << QStringList{"Previous", "Next", "Pick a date", "Today"};
        QTest::newRow("French") << AppLanguage::fr
                                << QStringList{"Précédent", "Suivant", "Choisir une date",
                                               u"Aujourd\u2019hui"_qs};
        QTest::newRow("Italian") << AppLanguage::it
                                 << QStringList{"Indietro", "Avanti", "Scegli una data", "Oggi"};
    }
    // The bar's buttons show icons only; their names come as tooltips and
    // follow a change of language while the calendar is shown.
    void ownBarButtonsAreNamedInTheLanguage() {
        QFETCH(AppLanguage, language);
        QFETCH(QStringList, names);
        UiTestContext ui;
        Shown s(CalendarViewKind::month, fixture(), [](CalendarComponentSettings& c) {
            c.headerHeight = 50;
            c.showDatePickerButton = c.showTodayButton = c.showNavigationArrow = true;
        });
        // A button that is missing, or whose tooltip and accessible name differ, gives "(none)",
        // so the comparison fails with a readable list instead of a crash.
        const auto named = [&] {
            QStringList shown;
            for (const char* name :
                 {"calendar-previous", "calendar-next", "calendar-date-picker", "calendar-today"}) {
                const auto* b = s.calendar->header()->findChild<QToolButton*>(QString::fromLatin1(name));
                shown.append(b && b->toolTip() == b->accessibleName() ? b->toolTip()
                                                                      : QStringLiteral("(none)"));
            }
            return shown;
        };
        // The start is German and no row of the data is, so each row tests a real change of
        // language.
        QCOMPARE(named(), (QStringList{"Zurück", "Vor", "Datum wählen", "Heute"}));
        ui.scopes.scope().read(appLocaleProvider).set(language);
        // Waits, as the new names need not be there as soon as the language is set.
        QTRY_COMPARE(named(), names);
    }

    // The calendar's own bar and marks of the narrow layouts.
    void ownBarNowLineWeekNumbersAndHeaderTaps() {
        // One calendar passes through the whole test, and its steps build on each other: the tap
        // on Friday sets the date from which the month's arrow moves, and the today button brings
        // October back before the picker opens.
        Shown s(CalendarViewKind::week, fixture(), [](CalendarComponentSettings& c) {
            c.locale = QLocale(QStringLiteral("de_DE"));
            c.headerHeight = 50;
            c.headerDateFormat = QStringLiteral("MMMM yyyy");
            c.showDatePickerButton = c.showTodayButton = c.showNavigationArrow = true;
            c.allowViewNavigation = c.showCurrentTimeIndicator = c.showWeekNumber = true;
        });
        CalendarComponent& c = *s.calendar;
        QWidget* bar = c.header();
        QVERIFY(bar && bar->isVisible());
        QCOMPARE(bar->geometry(), QRect(0, 0, 760, 50));
        const auto button = [&](const char* name) {
            return bar->findChild<QToolButton*>(QString::fromLatin1(name));
        };
        QCOMPARE(bar->findChild<QLabel*>(u"calendar-header-title"_qs)->text(), u"Oktober 2025"_qs);
        QVERIFY(button("calendar-date-picker")->isVisible());
        QVERIFY(button("calendar-today")->isVisible());
        QVERIFY(!button("calendar-previous")->isVisible()); // arrows: the month only
        // Views below the bar: the Wednesday 10:00 slot moved down by 50.
        const QPoint slot = s.weekSlot(2, 10) + QPoint(0, 50);
        QCOMPARE(c.hitTest(slot)->date, at(2025, 10, 15, 10));
        // A point inside the bar belongs to no slot and no day, so the hit is empty.
        QVERIFY(!c.hitTest(QPointF(300, 20)));
        // Now is Wednesday 12:00: a line across that day only.
        QCOMPARE(c.currentTimeLine(), QLineF(260, 50 + 40 + 22 + 12 * 20, 360, 50 + 40 + 22 + 12 * 20));
        QCOMPARE(c.weekNumbers().size(), 1);
        // The week from Monday 13 October 2025 is ISO week 42.
        QCOMPARE(c.weekNumbers().first().second, 42);

        // A tap on Friday's header shows that day.
        QTest::mouseClick(&c, Qt::LeftButton, {}, QPoint(60 + 4 * 100 + 50, 50 + 10));
        QCOMPARE(s.controller.view(), std::optional(CalendarViewKind::day));
        // Compares the day alone and leaves the time of day open.
        QCOMPARE(AppDate::calendarDate(*s.controller.displayDate()), QDate(2025, 10, 17));
        QCOMPARE(c.view(), CalendarViewKind::day);
        QVERIFY(c.currentTimeLine().isNull()); // not today
        QCOMPARE(bar->findChild<QLabel*>(u"calendar-header-title"_qs)->text(), u"Oktober 2025"_qs);

        // The month: arrows move it, today comes back, a week number per row.
        s.controller.setView(CalendarViewKind::month);
        QVERIFY(button("calendar-next")->isVisible());
        button("calendar-next")->click();
        // The arrow goes to the first of the next month and does not keep the 17th.
        QCOMPARE(AppDate::calendarDate(*s.controller.displayDate()), QDate(2025, 11, 1));
        QCOMPARE(bar->findChild<QLabel*>(u"calendar-header-title"_qs)->text(), u"November 2025"_qs);
        QCOMPARE(c.weekNumbers().size(), 6);
        // The grid of November starts on Monday 27 October, in week 44.
        QCOMPARE(c.weekNumbers().first().second, 44);
        button("calendar-today")->click();
        // The button gives the clock's full now, with its 12:00, not just the day.
        QCOMPARE(*s.controller.displayDate(), at(2025, 10, 15, 12));
        // No line in the month.
        QVERIFY(c.currentTimeLine().isNull());

        // The picker's day becomes the selected and the displayed date.
        button("calendar-date-picker")->click();
        SuperMonthCalendar* picker = nullptr;
        // The picker is searched for again on each try, as it may appear some time after the
        // click.
        QTRY_VERIFY((picker = c.findChild<SuperMonthCalendar*>()) && picker->isVisible());
        QTest::mouseClick(picker, Qt::LeftButton, {}, picker->dayRect(QDate(2025, 10, 22)).center());
        // A day from the picker comes without a time, so the selection is midnight, unlike the
        // 12:00 that the today button set.
        QTRY_COMPARE(s.controller.selectedDate(), std::optional(at(2025, 10, 22)));
        QCOMPARE(s.controller.displayDate(), std::optional(at(2025, 10, 22)));
        QCOMPARE(s.recorded.selections.last(), std::optional(at(2025, 10, 22)));
    }

    // The hours scroll under the row of day names, which stays: it shows
    // the same days and a press on it still means the day.
    void theDayRowStaysWhileTheHoursScroll_data() {
        QTest::addColumn<CalendarViewKind>("view");
        QTest::newRow("day") << CalendarViewKind::day;
        QTest::newRow("week") << CalendarViewKind::week;
        QTest::newRow("work week") << CalendarViewKind::workWeek;
    }
    void theDayRowStaysWhileTheHoursScroll() {
        QFETCH(CalendarViewKind, view);
        Shown s(view, fixture(), [](CalendarComponentSettings& c) {
            c.locale = QLocale(QStringLiteral("de_DE"));
            c.showWeekNumber = true;
        });
        CalendarComponent& c = *s.calendar;
        // With 300 pixels of height part of the day is out of sight, so there is something to
        // scroll.
        c.resize(760, 300); // the 24 hours need 480
        const int header = int(grid().headerHeight);
        const QRect headerRow(0, 0, 760, header);
        // Starts 30 pixels below the day names and so leaves out the all-day line, which takes 22;
        // the image compared later holds hours alone.
        const QRect hours(0, header + 30, 760, 300 - header - 30);
        const QImage before = c.grab().toImage();
        // x = 110 lies in the first column in all three views, as the narrowest column, that of
        // the week, runs from 60 to 160.
        const QPointF onTheRow(60 + 50, header / 2.0);
        const std::optional<CalendarTapDetails> rowBefore = c.hitTest(onTheRow);
        QVERIFY(rowBefore && rowBefore->element == CalendarElement::header);
        const QList<std::pair<QRectF, int>> weekBefore = c.weekNumbers();

        // A negative angle turns the wheel down. The event is sent directly and handled before
        // sendEvent returns, so the next grab already shows the scrolled hours.
        QWheelEvent down(QPointF(300, 200), c.mapToGlobal(QPointF(300, 200)), QPoint(), QPoint(0, -480),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&c, &down);
        const QImage after = c.grab().toImage();
        keepScreenshot(after, QStringLiteral("calendar_scrolled_%1.png").arg(int(view)));

        // Proves that something scrolled; without it the checks that the row stayed the same would
        // also pass if the wheel did nothing.
        QVERIFY(after.copy(hours) != before.copy(hours)); // the hours moved
        QCOMPARE(after.copy(headerRow), before.copy(headerRow));
        const std::optional<CalendarTapDetails> rowAfter = c.hitTest(onTheRow);
        QVERIFY(rowAfter && rowAfter->element == CalendarElement::header);
        QCOMPARE(rowAfter->date, rowBefore->date);
        // The pairs hold the rectangle as well as the number, so the week number must neither
        // change nor move.
        QCOMPARE(c.weekNumbers(), weekBefore);
        // Below the row the press means the scrolled time: 240 pixels, 12 hours later.
        const QPointF inTheHours(60 + 50, header + grid().allDayLineHeight + 2 * 20 + 10);
        // The hour is read in the app's zone, the one the grid is drawn in.
        QCOMPARE(AppTime::inAppZone(c.hitTest(inTheHours)->date).time().hour(), 14);
    }

    void paintsColoursAndWeekendShading() {
        const QColor red(0xD0, 0, 0), green(0, 0xA0, 0), blue(0, 0, 0xD0);
        {
            Shown week(CalendarViewKind::week);
            const QImage image = week.calendar->grab().toImage();
            keepScreenshot(image, QStringLiteral("calendar_week.png"));
            // The points lie inside the appointments: Wednesday 10:30 in the red one, Monday 15:30
            // in the green one and Thursday 12:30 in the blue one.
            QCOMPARE(image.pixelColor(week.weekSlot(2, 10)), red);
            QCOMPARE(image.pixelColor(week.weekSlot(0, 15)), green);
            QCOMPARE(image.pixelColor(week.weekSlot(3, 12)), blue);
            // Saturday and Friday are sampled at the same free hour, so the shading of the weekend
            // is the one difference between them.
            QCOMPARE(image.pixelColor(week.weekSlot(5, 10)), QColor(0xF0, 0xF0, 0xF0)); // Saturday
            QCOMPARE(image.pixelColor(week.weekSlot(4, 10)), QColor(Qt::white));        // Friday
        }
        {
            Shown month(CalendarViewKind::month);
            const QImage image = month.calendar->grab().toImage();
            keepScreenshot(image, QStringLiteral("calendar_month.png"));
            QList<QColor> barColours;
            for (const CalendarAppointmentDetails& a : month.calendar->appointmentAreas()) {
                const QPoint inside = a.bounds.center().toPoint();
                barColours.append(image.pixelColor(inside));
                if (a.appointments[0].id == 10)
                    QCOMPARE(a.date, at(2025, 10, 15));
            }
            QVERIFY(barColours.contains(red));
            QVERIFY(barColours.contains(green));
            // These are 29 September, 6, 13, 20 and 27 October and 3 November, so the days of the
            // neighbouring months show their occurrences too.
            QCOMPARE(barColours.count(green), 6); // every Monday of the 42 days from 29 September on
        }
        {
            Shown schedule(CalendarViewKind::schedule);
            const QImage image = schedule.calendar->grab().toImage();
            keepScreenshot(image, QStringLiteral("calendar_schedule.png"));
            const QList<CalendarAppointmentDetails> areas = schedule.calendar->appointmentAreas();
            QVERIFY(!areas.isEmpty());
            for (const CalendarAppointmentDetails& a : areas) {
                // Areas below the 600 pixels of the window have no pixel in the image to compare.
                if (a.bounds.bottom() > 600)
                    continue;
                const QColor expected = a.appointments[0].id == 10   ? red
                                        : a.appointments[0].id == 20 ? green
                                                                     : blue;
                // Samples 8 pixels below the middle of the area, not the middle itself as in the
                // month.
                QCOMPARE(image.pixelColor(a.bounds.center().toPoint() + QPoint(0, 8)), expected);
            }
        }
    }
};

ORV_TEST_MAIN(TestCalendarComponent)

} // namespace tst_calendar_component

#include "tst_calendar_component.moc"

/*
 * Checks the calendar views at pixel and text level: month, time grid, agenda, month cell, week
 * headings and the event list. Most tests make a Fixture, whose fixed clock, controller and data
 * source are shared by the view under test and by the components its builder returns. The builder
 * counts its calls and the callback records requested days, so tests can assert rebuilds and
 * clicks without mocks. Month and time grid views get their calendar only after being shown, so a
 * test shows the view and waits for calendar() before it measures. Expected sizes are worked out
 * from the layout's constants at text scale 1.0 or 2.0.
 */
#include <QtTest>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>

#include "core/l10n/app_localizations.h"
#include "core/time/app_clock.h"
#include "core/time/app_date.h"
#include "core/time/app_time.h"
#include "modules/event/presentation/calendar/event_calendar_views.h"
#include "modules/event/presentation/calendar/event_calendar_week_label.h"
#include "modules/event/presentation/calendar/event_list_widget.h"
#include "modules/event/presentation/calendar/event_month_cell.h"
#include "modules/event/services/calendar/calendar_texts.h"
#include "support/test_main.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_calendar_views {

namespace {

// The time defaults to midnight, the form in which month dates, selected days and recorded days
// are compared.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0) {
    return AppTime::dateTime(y, mo, d, h, mi);
}

AppointmentModel appointment(int id, const QDateTime& start, const QDateTime& end) {
    AppointmentModel a;
    a.id = id;
    a.name = QStringLiteral("Termin %1").arg(id);
    a.start = start;
    a.end = end;
    a.colorHex = u"#1E90FF"_qs;
    return a;
}

// Turns the month's visible days into midnight date-times. The list holds whole weeks beyond the
// month itself: for February 2027 it has 42 entries, from 1 February to 14 March.
QList<QDateTime> monthDates(QDate display) {
    QList<QDateTime> out;
    for (const QDate& d : visibleDays(CalendarViewKind::month, display))
        out.append(at(d.year(), d.month(), d.day()));
    return out;
}

// A controller, a data source and a builder making real calendar
// components, as the calendar area wires them.
struct Fixture {
    // Noon on 15 October 2025 is "now" for whatever gets this clock, so the tests of today's cell
    // do not depend on the day they run.
    ManualClock clock{at(2025, 10, 15, 12)};
    CalendarController controller;
    std::shared_ptr<ExtendedAppointmentDataSource> source;
    // Days handed to the new-appointment callback, in call order. Tests compare the whole list, so
    // a surplus call fails as well as a missing one.
    QList<QDateTime> created;
    // Counts calls of the builder from every view made with this fixture, so compare it with a
    // value read earlier in the same test, not with a fixed number.
    int builds = 0;

    explicit Fixture(QList<AppointmentModel> list = {}, CalendarViewKind view = CalendarViewKind::month,
                     QDateTime display = at(2025, 10, 15))
        : source(std::make_shared<ExtendedAppointmentDataSource>(std::move(list))) {
        controller.setView(view);
        controller.setDisplayDate(display);
    }

    // The returned function captures this and hands out pointers to the clock and the controller.
    // The fixture must therefore stay in place and outlive the views; declaring it before them in
    // a test ensures that, since locals are destroyed in reverse order.
    CalendarBuilder builder() {
        return [this](const EventCalendarViewSettings& s) -> QWidget* {
            ++builds;
            CalendarComponentSettings settings;
            settings.clock = &clock;
            // The view's own settings are applied after the clock is set, so each component is
            // built with the sizes that view has asked for.
            s.applyTo(settings);
            return new CalendarComponent(&controller, source, settings);
        };
    }
    std::function<void(const QDateTime&)> newAppointment() {
        return [this](const QDateTime& day) { created.append(day); };
    }
};

// Finds the week labels under the rail widget with the given object name. A missing rail gives an
// empty list, the same as a rail without labels, so a test for absence also looks for the rail
// widget itself.
QList<EventCalendarWeekLabel*> railLabels(const QWidget& view, const char* rail) {
    auto* railWidget = view.findChild<QWidget*>(QString::fromLatin1(rail));
    return railWidget ? railWidget->findChildren<EventCalendarWeekLabel*>()
                      : QList<EventCalendarWeekLabel*>{};
}

} // namespace

// A slot ending in _data fills the table for the slot of the same name, which QtTest then runs
// once per row. Tests that need a calendar make their own Fixture, so selections, recorded days
// and build counts do not carry over.
class TestCalendarViews : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this once, before the data functions and the tests, so AppTime is initialized
    // before the first call of at(). If it fails, the other tests do not run.
    void initTestCase() { QVERIFY(AppTime::initialize()); }

    void texts_data() {
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<QString>("week");
        QTest::addColumn<QString>("one");
        QTest::addColumn<QString>("three");
        QTest::addColumn<QString>("allDay");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("rail");
        QTest::newRow("de") << AppLanguage::de << u"KW 1"_qs << u"+1 weiterer"_qs << u"+3 weitere"_qs
                            << u"Ganztägig"_qs << u"Tag 2 / 3"_qs << u"3. Feb. (KW 6)"_qs;
        QTest::newRow("en") << AppLanguage::en << u"CW 1"_qs << u"+1 more"_qs << u"+3 more"_qs
                            << u"All day"_qs << u"Day 2 / 3"_qs << u"Feb 3 (CW 6)"_qs;
        QTest::newRow("fr") << AppLanguage::fr << u"Sem. 1"_qs << u"+1 autre"_qs << u"+3 autres"_qs
                            << u"Toute la journée"_qs << u"Jour 2 / 3"_qs << u"3 févr. (Sem. 6)"_qs;
        QTest::newRow("it") << AppLanguage::it << u"Sett. 1"_qs << u"+1 altro"_qs << u"+3 altri"_qs
                            << u"Tutto il giorno"_qs << u"Giorno 2 / 3"_qs << u"3 feb (Sett. 6)"_qs;
    }
    // QTEST compares with the named column of the current row. Counts 1 and 3 are both needed
    // because singular and plural differ, as in "+1 weiterer" and "+3 weitere".
    void texts() {
        QFETCH(AppLanguage, language);
        const AppLocalizations& l10n = AppLocalizations::of(language);
        // 29 December 2025 to 4 January 2026 is ISO week 1 at both ends.
        QTEST(CalendarTexts::weekLabel(l10n, at(2025, 12, 29)), "week");
        QCOMPARE(CalendarTexts::weekLabel(l10n, at(2026, 1, 4)),
                 CalendarTexts::weekLabel(l10n, at(2025, 12, 29)));
        QTEST(CalendarTexts::hiddenAppointments(l10n, 1), "one");
        QTEST(CalendarTexts::hiddenAppointments(l10n, 3), "three");
        QTEST(CalendarTexts::allDay(l10n), "allDay");
        QTEST(CalendarTexts::dayOfAppointment(l10n, 2, 3), "day");
        // Both ends fall on the same day, 09:00 and 18:00, so the label shows one date and not a
        // range. 3 February 2025 is the Monday of ISO week 6.
        QTEST(CalendarTexts::weekRailLabel(l10n, at(2025, 2, 3, 9), at(2025, 2, 3, 18)), "rail");
    }

    void monthShowsOnlyItsWeeks_data() {
        QTest::addColumn<QDate>("display");
        QTest::addColumn<int>("rows");
        // The row count depends on the weekday of the 1st and the month's length. February 2027
        // has 28 days from a Monday, exactly 4 weeks; October 2025 runs from the week of 29
        // September to that of 27 October, so 5; March 2026 starts on a Sunday and ends on a
        // Tuesday, so 6.
        QTest::newRow("February 2027 from a Monday") << QDate(2027, 2, 10) << 4;
        QTest::newRow("October 2025") << QDate(2025, 10, 15) << 5;
        QTest::newRow("March 2026 touches six weeks") << QDate(2026, 3, 10) << 6;
    }
    void monthShowsOnlyItsWeeks() {
        QFETCH(QDate, display);
        QFETCH(int, rows);
        Fixture f;
        // The fixture's controller starts on October 2025 in all three rows of the table, so the
        // dates passed here are what tells the view which month to lay out.
        const QList<QDateTime> dates = monthDates(display);
        EventMonthView view(dates, f.source, &f.controller, f.newAppointment(), f.builder(), 1.0, &f.clock);
        view.resize(900, 700);
        view.show();
        // The calendar is not expected right after show(). The macro runs the event loop until it
        // exists, and the pointer is used only after that.
        QTRY_VERIFY(view.calendar());
        QCOMPARE(view.rows(), rows);
        const QList<EventCalendarWeekLabel*> labels = railLabels(view, "month-week-rail");
        QCOMPARE(labels.size(), rows);
        // The last label covers the last shown week, not the last of the 42 dates. With 5 rows it
        // spans dates[28] to dates[34].
        QCOMPARE(labels.last()->text(),
                 CalendarTexts::weekRailLabel(AppLocalizations::german(), dates[7 * (rows - 1)],
                                              dates[7 * rows - 1]));
        // The rows of the month fill the viewport; the component's others lie below it.
        auto* viewport = view.findChild<QWidget*>(u"month-viewport"_qs);
        QCOMPARE(viewport->height(), 700);
        // 40 pixels are the header above the rows. With 5 rows a row is 660 / 5 = 132 high and the
        // component, which lays out 6, is 832 high inside a viewport of 700. The tolerance of 1
        // allows for rounding to whole pixels.
        const double rowHeight = (700 - 40) / double(rows);
        QVERIFY(qAbs(view.calendar()->height() - (rowHeight * 6 + 40)) <= 1);
        QVERIFY(qAbs(labels.first()->height() - rowHeight) <= 1);
    }

    void busiestDayGrowsTheViewport() {
        QList<AppointmentModel> list;
        for (int i = 0; i < 7; ++i)
            list.append(appointment(i + 1, at(2025, 10, 15, 8 + i), at(2025, 10, 15, 9 + i)));
        // One appointment on another day shows that the busiest single day counts: the expected
        // display count is 7, not the total of 8.
        list.append(appointment(20, at(2025, 10, 20, 8), at(2025, 10, 20, 9)));
        Fixture f(list);
        EventMonthView view(monthDates(QDate(2025, 10, 15)), f.source, &f.controller, f.newAppointment(),
                            f.builder(), 1.0, &f.clock);
        view.resize(900, 600); // five rows of (560 / 5 - 36) / 24: room for 4 lines
        view.show();
        QTRY_VERIFY(view.calendar());
        QCOMPARE(view.rows(), 5);
        const double line = 18;
        // Each line takes 18 + 6 = 24 pixels and each cell 36 more. Seven lines give 204 a row,
        // and five rows plus the header of 40 give 1060, more than the 600 available, hence the
        // scroll bar.
        QCOMPARE(view.viewportHeight(), 5 * (7 * (line + 6) + 36) + 40.0);
        QCOMPARE(view.findChild<QWidget*>(u"month-viewport"_qs)->height(), 1060);
        QCOMPARE(view.displayCount(), 7);
        auto* scroll = view.findChild<QScrollArea*>();
        QVERIFY(scroll->verticalScrollBar()->isVisible());
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);

        // The busy day shows all its appointments: no label of hidden ones.
        CalendarMonthCellDetails busy;
        busy.date = at(2025, 10, 15);
        busy.visibleDates = monthDates(QDate(2025, 10, 15));
        // Only the first seven belong to the 15th; the eighth is on the 20th. With a display count
        // of 7 nothing is left to hide.
        for (const AppointmentModel& a : list.mid(0, 7))
            busy.appointments.append(a);
        QCOMPARE(EventMonthCell(busy, &f.controller, view.displayCount(), {}).hiddenText(), QString());
    }

    void textScaling() {
        Fixture f;
        EventMonthView view(monthDates(QDate(2025, 10, 15)), f.source, &f.controller, {}, f.builder(), 2.0,
                            &f.clock);
        // Line height does not simply double with the text scale: it is 18 at 1.0 and 28.8 at 2.0.
        // An agenda item is one line plus 6, which gives 24 and 34.8.
        QCOMPARE(view.line(), 28.8);
        QCOMPARE(EventAgendaView::itemHeight(2.0), 34.8);
        QCOMPARE(EventAgendaView::itemHeight(1.0), 24.0);
        EventAgendaView agenda(f.builder(), 2.0);
        // Unlike the month and time grid views, the agenda has its component straight after
        // construction, without being shown.
        QVERIFY(agenda.findChild<CalendarComponent*>());
    }

    void timeGrid() {
        const QDateTime day = at(2025, 2, 3);
        // Ten minutes with three lines of notes need more than 96 pixels an hour.
        AppointmentModel shortOne = appointment(1, at(2025, 2, 3, 9), at(2025, 2, 3, 9, 10));
        shortOne.description = QString(u"Unterlagen drucken "_qs).repeated(20);
        Fixture f({shortOne}, CalendarViewKind::day, day);
        EventTimeGridView view(CalendarViewKind::day, {day}, f.source, f.builder());
        view.resize(600, 700);
        view.show();
        QTRY_VERIFY(view.calendar());
        const QList<EventCalendarWeekLabel*> labels = railLabels(view, "time-grid-week-rail");
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first()->text(), u"3. Feb. (KW 6)"_qs);
        // At 96 pixels an hour, ten minutes get only 16 pixels, too little for the notes, so the
        // measured hour height has to rise. Growth stops at 480, where ten minutes get 80 pixels.
        QVERIFY(view.measured().hourHeight > 96);
        QVERIFY(view.measured().hourHeight <= 480);

        // However narrow, the calendar builds and measures at 40 pixels.
        EventTimeGridView narrow(CalendarViewKind::day, {day}, f.source, f.builder());
        narrow.resize(60, 400);
        narrow.show();
        QTRY_VERIFY(narrow.calendar());
        QVERIFY(narrow.measured().hourHeight >= 96 && narrow.measured().hourHeight <= 480);
        // A resize that needs no other hour height keeps the calendar.
        const int builds = f.builds;
        narrow.resize(60, 500);
        QCOMPARE(f.builds, builds);
    }

    void weekHeading_data() {
        QTest::addColumn<QList<QDateTime>>("dates");
        QTest::addColumn<QString>("text");
        QList<QDateTime> turn;
        for (int i = 0; i < 7; ++i)
            turn.append(AppDate::addDays(at(2025, 12, 29), i));
        QTest::newRow("2025-12-29 to 2026-01-04") << turn << u"KW 1"_qs;
        const QList<QDateTime> february = monthDates(QDate(2027, 2, 10));
        // These checks secure the premise of the next row: February 2027 starts on a Monday, so no
        // January days lead in and two March weeks follow. That makes it run from week 5 to week
        // 10.
        QCOMPARE(february.first(), at(2027, 2, 1));
        QCOMPARE(february.last(), at(2027, 3, 14));
        QTest::newRow("the 42 dates of February 2027") << february << u"KW 5 \u2013 KW 10"_qs;
        QTest::newRow("one day") << QList<QDateTime>{at(2025, 2, 3)} << u"KW 6"_qs;
    }
    // Dates within one ISO week give a single number, even across the turn of the year; otherwise
    // the first and last weeks are joined by a dash. The English text is derived from the German
    // one by swapping the prefix, on a copy because replace() edits in place.
    void weekHeading() {
        QFETCH(QList<QDateTime>, dates);
        QFETCH(QString, text);
        EventCalendarWeekHeading heading(dates);
        QCOMPARE(heading.text(), text);
        QCOMPARE(heading.height(), 32);
        QCOMPARE(
            CalendarTexts::weekHeading(AppLocalizations::of(AppLanguage::en), dates.first(), dates.last()),
            QString(text).replace(u"KW"_qs, u"CW"_qs));
    }

    void mobileScheduleItems() {
        // The last argument selects the narrow layout. At scale 2.0 the height is 55.2 * 2 + 12 =
        // 122.4; the same sum at 1.0 would give only 67.2, yet 72 is expected.
        QCOMPARE(EventAgendaView::itemHeight(1.0, true), 72.0);
        QCOMPARE(EventAgendaView::itemHeight(2.0, true), 55.2 * 2 + 12);
        Fixture f;
        EventAgendaView agenda(f.builder(), 1.0, true);
        auto* component = agenda.findChild<CalendarComponent*>();
        QVERIFY(component);
        QVERIFY(!agenda.findChild<EventCalendarWeekHeading*>());
    }

    // Narrow layouts: six weeks with dots, the selected day's list of line
    // + 6 high rows below them, the heading above, no rail.
    void mobileMonth() {
        QList<AppointmentModel> list;
        for (int i = 0; i < 4; ++i)
            list.append(appointment(i + 1, at(2025, 10, 15, 8 + i), at(2025, 10, 15, 9 + i)));
        list.append(appointment(9, at(2025, 10, 20, 8), at(2025, 10, 20, 9)));
        Fixture f(list);
        // Selected before the view is built, because the list under the weeks shows the selected
        // day's appointments.
        f.controller.setSelectedDate(at(2025, 10, 15));
        EventMonthView view(monthDates(QDate(2025, 10, 15)), f.source, &f.controller, f.newAppointment(),
                            f.builder(), 1.0, &f.clock, true);
        view.resize(400, 900);
        view.show();
        QTRY_VERIFY(view.calendar());
        // October 2025 needs only 5 weeks, but the narrow layout keeps all 6. The heading
        // therefore ends at week 45, which holds 3 to 9 November.
        QCOMPARE(view.rows(), 6);
        QVERIFY(!view.findChild<QWidget*>(u"month-week-rail"_qs));
        QVERIFY(railLabels(view, "month-week-rail").isEmpty());
        auto* heading = view.findChild<EventCalendarWeekHeading*>();
        QVERIFY(heading);
        QCOMPARE(heading->text(), u"KW 40 \u2013 KW 45"_qs);
        QCOMPARE(view.viewportHeight(), 900.0 - 32);
        QCOMPARE(view.calendar()->height(), 900 - 32);
        QCOMPARE(view.calendar()->width(), 400);

        auto* component = qobject_cast<CalendarComponent*>(view.calendar());
        QVERIFY(component);
        // The selected day's four appointments are the list's rows, each line + 6 high.
        const QList<CalendarAppointmentDetails> rows = component->appointmentAreas();
        // The fifth appointment, on the 20th, is drawn as a dot and has no area here, so the count
        // is 4.
        QCOMPARE(rows.size(), 4);
        for (const CalendarAppointmentDetails& r : rows)
            QCOMPARE(r.bounds.height(), 18 + 6 - 4.0);
        QVERIFY(rows.first().bounds.top() >= component->height() - 300);
        // Another day selected: its list.
        f.controller.setSelectedDate(at(2025, 10, 20));
        // The list follows the controller's change of selection in the same component, possibly
        // after a delay, so the comparison is retried.
        QTRY_COMPARE(component->appointmentAreas().size(), 1);
        QCOMPARE(component->appointmentAreas().first().appointments.first().id, 9);
        // A tap on a dot's cell is the cell's: it selects the day.
        const auto hit = component->hitTest(QPointF(component->width() * 2.5 / 7, 100));
        QVERIFY(hit);
        QCOMPARE(hit->element, CalendarElement::calendarCell);
    }

    void mobileTimeGrid() {
        const QDateTime day = at(2025, 2, 3);
        Fixture f({appointment(1, at(2025, 2, 3, 9), at(2025, 2, 3, 10))}, CalendarViewKind::day, day);
        EventTimeGridView view(CalendarViewKind::day, {day}, f.source, f.builder(), 1.0, true);
        view.resize(400, 700);
        view.show();
        QTRY_VERIFY(view.calendar());
        QVERIFY(!view.findChild<QWidget*>(u"time-grid-week-rail"_qs));
        auto* heading = view.findChild<EventCalendarWeekHeading*>();
        QVERIFY(heading);
        QCOMPARE(heading->text(), u"KW 6"_qs);
        // The heading takes 32 of the 700 pixels and the calendar the remaining 668. The height is
        // retried since it may settle only after the calendar first appears.
        QTRY_COMPARE(view.calendar()->height(), 700 - 32);
        QCOMPARE(view.calendar()->width(), 400);
    }

    void monthCell() {
        Fixture f;
        f.controller.setView(CalendarViewKind::month);
        CalendarMonthCellDetails details;
        details.date = at(2025, 10, 15);
        details.visibleDates = monthDates(QDate(2025, 10, 15));
        for (int i = 0; i < 4; ++i)
            details.appointments.append(
                appointment(i + 1, at(2025, 10, 15, 9 + i), at(2025, 10, 15, 10 + i)));
        // Hidden appointments are the total less the display count. With 4 appointments, a count
        // of 3 hides 1, a count of 1 hides 3, and a count of 4 is the limit at which the label
        // disappears.
        EventMonthCell one(details, &f.controller, 3, f.newAppointment(), &f.clock);
        QCOMPARE(one.hiddenText(), u"+1 weiterer"_qs);
        QVERIFY(one.isToday());
        QVERIFY(!one.outsideMonth());
        EventMonthCell three(details, &f.controller, 1, f.newAppointment(), &f.clock);
        QCOMPARE(three.hiddenText(), u"+3 weitere"_qs);
        EventMonthCell none(details, &f.controller, 4, f.newAppointment(), &f.clock);
        QCOMPARE(none.hiddenText(), QString());

        three.resize(120, 90);
        three.show();
        QVERIFY(QTest::qWaitForWindowExposed(&three));
        const QRectF label = three.hiddenLabelRect(three.size());
        // The label must sit at the top right. The clicks at (20, 60) below rely on this: they are
        // left of it and hit the cell itself.
        QVERIFY(label.right() <= 120 && label.left() > 60 && label.top() < 20);

        // A click on the cell selects its day.
        QTest::mouseClick(&three, Qt::LeftButton, {}, QPoint(20, 60));
        QCOMPARE(f.controller.selectedDate(), std::optional(at(2025, 10, 15)));
        QCOMPARE(f.controller.view(), std::optional(CalendarViewKind::month));
        // A click on the label shows the day in the day view.
        QSignalSpy changes(&f.controller, &CalendarController::propertyChanged);
        // Moves the display date away from the 15th, where the fixture starts, so that the click
        // on the label has something to change. Clearing the spy drops this change, leaving two:
        // the display date and the view.
        f.controller.setDisplayDate(at(2025, 10, 1));
        changes.clear();
        QTest::mouseClick(&three, Qt::LeftButton, {}, label.center().toPoint());
        QCOMPARE(f.controller.displayDate(), std::optional(at(2025, 10, 15)));
        QCOMPARE(f.controller.view(), std::optional(CalendarViewKind::day));
        QCOMPARE(changes.size(), 2);
        // A double click asks for a new appointment on the day.
        QTest::mouseDClick(&three, Qt::LeftButton, {}, QPoint(20, 60));
        QCOMPARE(f.created, QList{at(2025, 10, 15)});

        // Days of the neighbouring months are tinted; today is a pill.
        details.date = at(2025, 9, 30);
        details.appointments.clear();
        EventMonthCell outside(details, &f.controller, 3, {}, &f.clock);
        QVERIFY(outside.outsideMonth());
        QVERIFY(!outside.isToday());
        outside.resize(120, 90);
        // grab() paints a widget that was never shown, so these cells need no window.
        const QImage tinted = outside.grab().toImage();
        const QImage plain = none.grab().toImage();
        QVERIFY(tinted.pixelColor(60, 60) != plain.pixelColor(60, 60));
        // The pill: the day number's box is filled in the text colour.
        const QColor pill = one.grab(QRect(0, 0, 120, 90)).toImage().pixelColor(4, 11);
        // Lightness runs from 0 to 255, so the limit accepts any dark fill and not one exact
        // shade. The colour found is printed on failure.
        QVERIFY2(pill.lightness() < 100, qPrintable(pill.name()));
    }

    // Clicks are sent to the calendar component, not to a cell, to show that the position is
    // mapped to the right day and reaches the new-appointment callback.
    void monthViewRoutesCellClicks() {
        QList<AppointmentModel> list;
        for (int i = 0; i < 6; ++i)
            list.append(appointment(i + 1, at(2025, 10, 15, 8 + i), at(2025, 10, 15, 9 + i)));
        Fixture f(list);
        EventMonthView view(monthDates(QDate(2025, 10, 15)), f.source, &f.controller, f.newAppointment(),
                            f.builder(), 1.0, &f.clock);
        view.resize(900, 700);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_VERIFY(view.calendar());
        QWidget* calendar = view.calendar();
        const double cellWidth = calendar->width() / 7.0;
        // The component lays out 6 rows below its header, though October shows 5, so the division
        // is by 6. Six appointments on the 15th make a row 6 * 24 + 36 = 180 high, which puts the
        // click at y = 40 + 180 - 4 = 216, still in the first row.
        const double cellHeight = (calendar->height() - 40) / 6.0;
        // 1 October 2025 is a Wednesday in the first row; an empty spot low in its cell.
        const QPoint emptyOfFirst(int(2 * cellWidth + 10), int(40 + cellHeight - 4));
        QTest::mouseDClick(calendar, Qt::LeftButton, {}, emptyOfFirst);
        QCOMPARE(f.created, QList{at(2025, 10, 1)});
    }

    void listWidget() {
        EventListWidget list;
        list.resize(400, 600);
        const QList<QLabel*> titles = list.findChildren<QLabel*>(u"event-card-title"_qs);
        // The cards exist right after construction, without show(). Titles count from 1, while the
        // fifth card's place is room 104.
        QCOMPARE(titles.size(), 5);
        QCOMPARE(titles.first()->text(), u"Event #1"_qs);
        const QList<QLabel*> subtitles = list.findChildren<QLabel*>(u"event-card-subtitle"_qs);
        QCOMPARE(subtitles.last()->text(), u"Ort: Raum 104"_qs);
    }
};

// Stands inside the namespace so that the test class is found by its plain name. The moc include
// after it is needed because a class with Q_OBJECT is defined in a source file here.
ORV_TEST_MAIN(TestCalendarViews)

} // namespace tst_calendar_views

#include "tst_calendar_views.moc"

/*
 * Drives the calendar area of one tenant as a user would, with mouse, wheel and tooltip events and
 * the actions of the command bar. A Fixture supplies a fixed clock, a scope with the appointment
 * list and filter, and a recorder in place of the editor. Bar actions change the shared
 * CalendarController, the widget shows a matching CalendarComponent, and the dates it reports come
 * back to the bar as label and selected view. Much of this happens only once the event loop runs,
 * so the tests wait with settled() or QTRY macros before they look. A change can replace the
 * component, so it is fetched again from the area after each step.
 */
#include <QtTest>

#include <QApplication>
#include <QLocale>
#include <QScopeGuard>
#include <QToolTip>
#include <QWheelEvent>

#include "core/config/app_config.h"
#include "core/l10n/app_locale.h"
#include "core/scope/app_scope.h"
#include "core/time/app_clock.h"
#include "core/time/app_date.h"
#include "core/time/app_time.h"
#include "modules/event/presentation/calendar/calendar_component.h"
#include "modules/event/presentation/calendar/event_calendar_views.h"
#include "modules/event/presentation/calendar_area/event_calendar_widget.h"
#include "modules/event/presentation/calendar_area/events_calendar_providers.h"
#include "modules/event/presentation/calendar_area/events_main_command_bar.h"
#include "modules/event/state/event_lists.h"
#include "modules/event/state/events_main_notifier.h"
#include "shared/controls/command_bar/widgets/super_commandbar.h"
#include "support/meta_types.h"
#include "support/test_main.h"

// The macro specialises a template of Qt itself and therefore stands outside the namespaces. The
// test data below need it to keep the view type in a column.
Q_DECLARE_METATYPE(orv::CalendarViewType)

// Its own namespace: the tests of an area are compiled together.
namespace tst_event_calendar_area {

using namespace orv;

namespace {

// The providers are read with this key; widget, bar and tests meet in the same list and
// controllers only because they all use it.
constexpr int kTenant = 1;
using Key = EventContentCommandKey;

QDateTime at(int y, int mo, int d, int h = 0, int mi = 0) {
    return AppTime::dateTime(y, mo, d, h, mi);
}

// Without a rule the appointment is a single one. The name is made from the id, and the tooltip
// test expects it as its first line.
AppointmentModel appointment(int id, QDateTime start, QDateTime end, std::optional<QString> rule = {}) {
    AppointmentModel a;
    a.id = id;
    a.tenantId = kTenant;
    a.roomId = 10;
    a.name = QStringLiteral("Probe %1").arg(id);
    a.start = std::move(start);
    a.end = std::move(end);
    a.recurrencePattern = std::move(rule);
    return a;
}

// The calendar area of one tenant over its real lists and filter, with the
// editor replaced by a recorder; "now" is Wednesday 10 December 2025, 09:30.
struct Fixture {
    // The order of the members matters: useClock is built from clock, and area, declared last, is
    // destroyed first, while the scope it was built on still exists.
    ManualClock clock{at(2025, 12, 10, 9, 30)};
    ScopedAppClock useClock{clock};
    AppScope scope;
    // Each request to open the editor is appended here, so the size tells how often it was opened
    // and the entries with which arguments.
    QList<AppointmentEditorArgs> opened;
    std::unique_ptr<EventCalendarWidget> area;

    Fixture() {
        // The override comes before the first read, so that whatever the scope builds later gets
        // the recorder. The lambdas capture this, so a Fixture has to stay where it was created.
        scope.overrideWith(appointmentOpenerProvider, [this](AppScope&) {
            return std::make_unique<AppointmentOpener>(AppointmentOpener{
                [this](QWidget*, AppointmentEditorArgs args) { opened.append(std::move(args)); }});
        });
        // Thursday 11 December 10:00-11:00, and a weekly series on Mondays at 14:00.
        scope.read(appointmentNotifierProvider, kTenant)
            .setList({appointment(7, at(2025, 12, 11, 10), at(2025, 12, 11, 11)),
                      appointment(8, at(2025, 12, 1, 14), at(2025, 12, 1, 15),
                                  QStringLiteral("FREQ=WEEKLY;INTERVAL=1;BYDAY=MO"))});
        EventsMainNotifier& main = scope.read(eventsMainProvider, kTenant);
        // The filter gets its value only while the event loop runs. A constructor cannot end the
        // test slot that called it, so a filter that never settles stops the whole run.
        if (!QTest::qWaitFor([&] { return main.state().hasValue(); }))
            qFatal("the filter never settled");
        main.loadAppointmentsFromSelectedTenant();
    }

    // Read from the scope on each call and not kept, because a change of language replaces the
    // controller.
    CalendarController* controller() { return scope.read(calendarControllerProvider, kTenant).controller(); }
    EventsCommandBarController* bar() {
        return scope.read(eventsCommandBarControllerProvider, kTenant).controller();
    }
    // The key must exist in the bar, since the result is dereferenced unchecked. What comes back
    // is a copy: to see a later label or selection, ask again.
    SuperCommandbarAction action(Key key) { return *bar()->getActionByKey(key); }
    QString pickerLabel() { return action(Key::calendarDatePicker).label; }
    std::optional<int> dropdown() { return action(Key::calendarModeDropdown).dropdownSelectedId; }

    // Waits for the exposed window and then for the calendar inside it, because hit tests and
    // mouse events need a calendar that has its size.
    bool show() {
        area = std::make_unique<EventCalendarWidget>(scope, kTenant);
        area->resize(1000, 1400);
        area->show();
        return QTest::qWaitForWindowExposed(area.get()) &&
               QTest::qWaitFor([&] { return area->calendar() && area->calendar()->isVisible(); });
    }
    // Chooses a view in the bar's dropdown and waits for its calendar, built
    // with the dates it reported.
    bool choose(CalendarViewType type) {
        // The ids of the dropdown are the numeric values of the view type; the tests read them
        // back as 1 for week, 3 for month and 4 for agenda.
        action(Key::calendarModeDropdown).onDropdownChanged(int(type));
        return settled(calendarViewKindOf(type));
    }
    // True once the shown calendar has the wanted view and the area has stored dates under that
    // view that begin with the same day. The last condition rules out dates left from before a
    // step, which would have the right view but the wrong week.
    bool settled(CalendarViewKind view) {
        return QTest::qWaitFor([&] {
            CalendarComponent* c = area->calendar();
            // Looked up again on each poll, since the calendar can be missing or replaced while
            // the events are handled. count() comes before at(), which would throw for a view
            // without dates.
            const auto& stored = area->visibleDates();
            return c && c->isVisible() && c->view() == view && stored.count(view) &&
                   !c->visibleDates().isEmpty() &&
                   AppTime::fromWallClock(c->visibleDates().first()) == stored.at(view).first();
        });
    }
    // Where the shown calendar has a free cell at that date and time.
    std::optional<QPoint> cellAt(const QDateTime& when,
                                 CalendarElement element = CalendarElement::calendarCell) {
        // Scans the calendar from the top left, 3 down and 7 across at a time, and returns the
        // first point whose hit has the wanted element and time. Something smaller than these
        // steps can be missed. The point is in the calendar's coordinates and goes stale when the
        // calendar is rebuilt or scrolled.
        CalendarComponent* c = area->calendar();
        for (int y = 0; y < c->height(); y += 3)
            for (int x = 0; x < c->width(); x += 7)
                if (const auto hit = c->hitTest(QPointF(x, y));
                    hit && hit->element == element && AppTime::fromWallClock(hit->date) == when)
                    return QPoint(x, y);
        return std::nullopt;
    }
};

} // namespace

class TestEventCalendarArea : public QObject {
    Q_OBJECT

private slots:
    // Tests that choose no language expect German labels, so the default locale is set to German.
    // The configuration is only initialised if no other test in the same program did so before.
    void initTestCase() {
        QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
        if (!AppConfig::isInitialized())
            AppConfig::init(AppConfig());
    }

    void controllerWithoutViewShowsTheMonthAndTheBarFollows() {
        Fixture f;
        // Before the calendar: week selected, the month in German also in English.
        f.scope.read(appLocaleProvider).set(AppLanguage::en);
        // 1 is the week, which the bar starts with although the calendar will open on the month.
        QCOMPARE(f.dropdown(), 1);
        QCOMPARE(f.pickerLabel(), QStringLiteral("Dezember 2025"));
        QCOMPARE(f.action(Key::newAppointmentButton).label, QStringLiteral("New appointment"));
        QVERIFY(f.show());
        QCOMPARE(f.area->currentView(), CalendarViewKind::month);
        QVERIFY(qobject_cast<EventMonthView*>(f.area->content()));
        // The shown calendar corrects the bar: from week to month, and from the German month name
        // to the chosen language. Both arrive through the event loop and are waited for.
        QTRY_COMPARE(f.dropdown(), 3);
        QTRY_COMPARE(f.pickerLabel(), QStringLiteral("December 2025"));
        // The month stored its 42 dates from Monday 1 December.
        QTRY_VERIFY(f.area->visibleDates().count(CalendarViewKind::month));
        // 1 December 2025 is itself a Monday, so no day of November comes first; the 42 days reach
        // to 11 January.
        QCOMPARE(f.area->visibleDates().at(CalendarViewKind::month).size(), 42);
        QCOMPARE(f.area->visibleDates().at(CalendarViewKind::month).first(), at(2025, 12, 1));
    }

    // A change of language renews the calendar's controller and the bar's;
    // the new bar still names the view and the month that are shown.
    void barFollowsTheShownCalendarAfterALanguageChange() {
        Fixture f;
        QVERIFY(f.show());
        QTRY_COMPARE(f.dropdown(), 3);
        QTRY_COMPARE(f.pickerLabel(), QStringLiteral("Dezember 2025"));
        f.scope.read(appLocaleProvider).set(AppLanguage::fr);
        // First the rebuilt calendar has to report its dates; the label that follows is then that
        // of the new bar, not a rest of the old one.
        QVERIFY(f.settled(CalendarViewKind::month));
        QTRY_COMPARE(f.pickerLabel(), QStringLiteral("décembre 2025"));
        QTRY_COMPARE(f.dropdown(), 3);
    }

    // Each row gives the label of the month, of the tenth as the day shown first, and of the day
    // after one step.
    void pickerLabelIsInTheAppLanguage_data() {
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("nextDay");
        QTest::newRow("de") << AppLanguage::de << QStringLiteral("Dezember 2025")
                            << QStringLiteral("10. Dezember 2025") << QStringLiteral("11. Dezember 2025");
        QTest::newRow("en") << AppLanguage::en << QStringLiteral("December 2025")
                            << QStringLiteral("December 10, 2025") << QStringLiteral("December 11, 2025");
        QTest::newRow("fr") << AppLanguage::fr << QStringLiteral("décembre 2025")
                            << QStringLiteral("10 décembre 2025") << QStringLiteral("11 décembre 2025");
        QTest::newRow("it") << AppLanguage::it << QStringLiteral("dicembre 2025")
                            << QStringLiteral("10 dicembre 2025") << QStringLiteral("11 dicembre 2025");
    }

    // The system speaks Swedish; every way the label changes (the calendar's
    // report, the view dropdown, the step buttons) writes the app's language.
    void pickerLabelIsInTheAppLanguage() {
        QFETCH(AppLanguage, language);
        QFETCH(QString, month);
        QFETCH(QString, day);
        QFETCH(QString, nextDay);
        // A default-constructed QLocale is the current default, kept here for the guard. The guard
        // also acts when a failed check leaves the function early, so the Swedish locale does not
        // reach later tests.
        const QLocale system;
        QLocale::setDefault(QLocale(QStringLiteral("sv_SE")));
        const auto restore = qScopeGuard([system] { QLocale::setDefault(system); });
        Fixture f;
        f.scope.read(appLocaleProvider).set(language);
        QVERIFY(f.show());
        QTRY_COMPARE(f.pickerLabel(), month);
        // The day view opens on the clock's day, the tenth, without a date having been chosen.
        QVERIFY(f.choose(CalendarViewType::day));
        QTRY_COMPARE(f.pickerLabel(), day);
        f.action(Key::nextButton).onPressed();
        QTRY_COMPARE(f.pickerLabel(), nextDay);
    }

    // Goes through week, day and month in one fixture, so the number of recorded requests grows
    // from one to three and an unwanted extra one would show in the next count.
    void doubleClicksAndHeldPressesOpenFreeSlotsOnly() {
        Fixture f;
        QVERIFY(f.show());
        QVERIFY(f.choose(CalendarViewType::week));
        // Thursday 10:00 holds appointment 7; Wednesday 10:00 is free.
        const auto busy = f.cellAt(at(2025, 12, 11, 10), CalendarElement::appointment);
        const auto free = f.cellAt(at(2025, 12, 10, 10));
        QVERIFY(busy && free);
        QTest::mouseDClick(f.area->calendar(), Qt::LeftButton, {}, *busy);
        QTest::mouseDClick(f.area->calendar(), Qt::LeftButton, {}, *free);
        // One request for two double clicks, and it has id 0 and the time of the free slot: the
        // appointment on Thursday opened nothing. The new appointment gets one hour.
        QTRY_COMPARE(f.opened.size(), 1);
        QCOMPARE(f.opened[0].appointmentId, 0);
        QCOMPARE(f.opened[0].startDate, at(2025, 12, 10, 10));
        QCOMPARE(f.opened[0].endDate, at(2025, 12, 10, 11));

        // A held press on a free slot of the day view: one hour.
        QVERIFY(f.choose(CalendarViewType::day));
        const auto morning = f.cellAt(at(2025, 12, 10, 11));
        QVERIFY(morning);
        // The button stays down until the second request has arrived, so it is the holding that
        // opens the editor and not the release.
        QTest::mousePress(f.area->calendar(), Qt::LeftButton, {}, *morning);
        QTRY_COMPARE(f.opened.size(), 2);
        QTest::mouseRelease(f.area->calendar(), Qt::LeftButton, {}, *morning);
        QCOMPARE(f.opened[1].startDate, at(2025, 12, 10, 11));
        QCOMPARE(f.opened[1].endDate, at(2025, 12, 10, 12));

        // The month: a double click opens one editor from midnight to midnight.
        QVERIFY(f.choose(CalendarViewType::month));
        const auto cell = f.cellAt(at(2025, 12, 17));
        QVERIFY(cell);
        QTest::mouseDClick(f.area->calendar(), Qt::LeftButton, {}, *cell);
        QTRY_COMPARE(f.opened.size(), 3);
        QCOMPARE(f.opened[2].startDate, at(2025, 12, 17));
        // A month cell stands for a day without a time, so start and end are the same midnight
        // instead of an hour apart.
        QCOMPARE(f.opened[2].endDate, at(2025, 12, 17));
    }

    // The tiles are painted, so the calendar itself shows the tooltip of
    // the appointment under the pointer, in every view; a free cell shows
    // none.
    void pointerOverAnAppointmentShowsItsTooltip_data() {
        QTest::addColumn<CalendarViewType>("view");
        QTest::newRow("week") << CalendarViewType::week;
        QTest::newRow("month") << CalendarViewType::month;
        QTest::newRow("agenda") << CalendarViewType::agenda;
    }

    void pointerOverAnAppointmentShowsItsTooltip() {
        QFETCH(CalendarViewType, view);
        Fixture f;
        QVERIFY(f.show());
        QVERIFY(f.choose(view));
        CalendarComponent* calendar = f.area->calendar();
        std::optional<QPoint> over;
        // The areas are those the calendar painted. value(0) gives a default appointment for an
        // empty list, so an area without appointments does not match and needs no check of its
        // own.
        for (const CalendarAppointmentDetails& area : calendar->appointmentAreas())
            if (area.appointments.value(0).id == 7)
                over = area.bounds.center().toPoint();
        QVERIFY(over);
        // Sends the tooltip event directly instead of moving the pointer and waiting for Qt's
        // delay. The event needs the position twice, within the calendar and on the screen.
        const auto hover = [calendar](QPoint at) {
            QHelpEvent help(QEvent::ToolTip, at, calendar->mapToGlobal(at));
            QApplication::sendEvent(calendar, &help);
        };
        hover(*over);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QStringLiteral("Probe 7\n11.12.2025 10:00 – 11.12.2025 11:00"));

        const auto free = f.cellAt(at(2025, 12, 10, 0), CalendarElement::calendarCell);
        // In week and month midnight of the tenth is a free slot or cell and has to be found; for
        // the agenda the test does not require one.
        if (view != CalendarViewType::agenda) {
            QVERIFY(free);
            hover(*free);
            // QToolTip hides with a short delay, so the check has to wait.
            QTRY_VERIFY(!QToolTip::isVisible());
        }
        // The tooltip belongs to the application and not to the fixture; left open it would still
        // be visible in the next row.
        QToolTip::hideText();
    }

    void clickOnAnOccurrenceOpensTheSeries() {
        Fixture f;
        QVERIFY(f.show());
        QVERIFY(f.choose(CalendarViewType::week));
        // Monday 8 December 14:00 is an occurrence of series 8.
        std::optional<QPoint> occurrence;
        // The id alone fits every occurrence of the series, so the start picks the one of 8
        // December, a week after the first.
        for (const CalendarAppointmentDetails& area : f.area->calendar()->appointmentAreas())
            if (area.appointments.value(0).id == 8 && area.appointments.value(0).start == at(2025, 12, 8, 14))
                occurrence = area.bounds.center().toPoint();
        QVERIFY(occurrence);
        QTest::mouseClick(f.area->calendar(), Qt::LeftButton, {}, *occurrence);
        QTRY_COMPARE(f.opened.size(), 1);
        // The editor gets the id of the series and no start, so the date of the clicked occurrence
        // is not passed on.
        QCOMPARE(f.opened[0].appointmentId, 8);
        QCOMPARE(f.opened[0].startDate, std::nullopt);
    }

    void aReportOfAnEarlierViewIsNotStoredUnderTheNewOne() {
        Fixture f;
        // Built by hand instead of through show(), whose waiting would let the month's report
        // arrive before the view changes.
        f.area = std::make_unique<EventCalendarWidget>(f.scope, kTenant);
        f.area->resize(1000, 900);
        f.area->show();
        // The month reports its 42 dates; the view changes before they land.
        f.controller()->setView(CalendarViewKind::week);
        QTRY_VERIFY(f.area->visibleDates().count(CalendarViewKind::week));
        QTRY_VERIFY(f.area->calendar() && f.area->calendar()->view() == CalendarViewKind::week);
        QCOMPARE(f.area->visibleDates().at(CalendarViewKind::week).size(), 7);
        QCOMPARE(f.area->visibleDates().at(CalendarViewKind::week).first(), at(2025, 12, 8));
        // With no entry for the month, its late report was neither stored under its own view nor,
        // as the seven dates show, under the week.
        QVERIFY(!f.area->visibleDates().count(CalendarViewKind::month));
    }

    void barActionsDriveTheCalendar() {
        Fixture f;
        // Without a window to open over nothing opens.
        f.action(Key::newAppointmentButton).onPressed();
        // The action needs a window for its dialog; until setDialogContext() has given it one,
        // pressing it is without effect.
        QVERIFY(f.opened.isEmpty());
        // Before any date: now, with the end equal to the start.
        QWidget window;
        f.scope.read(eventsCommandBarControllerProvider, kTenant).setDialogContext(&window);
        f.action(Key::newAppointmentButton).onPressed();
        QCOMPARE(f.opened.size(), 1);
        // The time is that of the fixture's clock, so it can be compared exactly.
        QCOMPARE(f.opened[0].startDate, at(2025, 12, 10, 9, 30));
        QCOMPARE(f.opened[0].endDate, std::nullopt);

        QVERIFY(f.show());
        QVERIFY(f.choose(CalendarViewType::month));
        // The bar's date picker chooses months in the month view and leaves that mode again in the
        // week view below.
        QVERIFY(f.bar()->monthPickerMode());
        // A click on a month cell, then "Neuer Termin": midnight of that day.
        const auto cell = f.cellAt(at(2025, 12, 18));
        QVERIFY(cell);
        QTest::mouseClick(f.area->calendar(), Qt::LeftButton, {}, *cell);
        // In the month the click sets the display date, and the new appointment takes its day from
        // there. settled() follows, because the move can bring up another calendar.
        QTRY_VERIFY(f.controller()->displayDate() &&
                    AppTime::fromWallClock(*f.controller()->displayDate()) == at(2025, 12, 18));
        QVERIFY(f.settled(CalendarViewKind::month));
        f.action(Key::newAppointmentButton).onPressed();
        QCOMPARE(f.opened.size(), 2);
        QCOMPARE(f.opened[1].startDate, at(2025, 12, 18));

        // A selected week slot: its time.
        QVERIFY(f.choose(CalendarViewType::week));
        QVERIFY(!f.bar()->monthPickerMode());
        // The 16th is visible only because the click in the month moved the display date to the
        // 18th: the week now runs from 15 to 21 December.
        const auto slot = f.cellAt(at(2025, 12, 16, 11));
        QVERIFY(slot);
        QTest::mouseClick(f.area->calendar(), Qt::LeftButton, {}, *slot);
        QTRY_VERIFY(f.controller()->selectedDate() &&
                    AppTime::fromWallClock(*f.controller()->selectedDate()) == at(2025, 12, 16, 11));
        QVERIFY(f.settled(CalendarViewKind::week));
        f.action(Key::newAppointmentButton).onPressed();
        QCOMPARE(f.opened.size(), 3);
        QCOMPARE(f.opened[2].startDate, at(2025, 12, 16, 11));

        // Forward a week, then today: back to today's week, selection kept.
        f.action(Key::nextButton).onPressed();
        // One step leads from the week of the 15th to that of the 22nd. Today then leads to the
        // week of the tenth, which begins on the 8th.
        QTRY_VERIFY(f.area->calendar() &&
                    f.area->calendar()->visibleDates().first().date() == QDate(2025, 12, 22));
        QVERIFY(f.settled(CalendarViewKind::week));
        f.action(Key::todayButton).onPressed();
        QTRY_VERIFY(f.area->calendar() &&
                    f.area->calendar()->visibleDates().first().date() == QDate(2025, 12, 8));
        // Today moves only the display date. The slot chosen before stays selected, even though
        // its week is no longer shown.
        QCOMPARE(AppTime::fromWallClock(*f.controller()->selectedDate()), at(2025, 12, 16, 11));

        // The schedule: previous and next change nothing.
        QVERIFY(f.choose(CalendarViewType::agenda));
        QVERIFY(qobject_cast<EventAgendaView*>(f.area->content()));
        const auto display = f.controller()->displayDate();
        f.action(Key::nextButton).onPressed();
        f.action(Key::prevButton).onPressed();
        QCOMPARE(f.controller()->displayDate(), display);
        // 4 is the agenda; the steps before it left the view alone as well as the date.
        QTRY_COMPARE(f.dropdown(), 4);
    }

    void languageChangeRenewsBarAndController() {
        Fixture f;
        QVERIFY(f.show());
        // A QPointer becomes null when its object is deleted, so the old controllers can be
        // compared and their end observed without a dangling pointer.
        QPointer<CalendarController> old = f.controller();
        QPointer<EventsCommandBarController> oldBar = f.bar();
        f.scope.read(appLocaleProvider).set(AppLanguage::fr);
        // Reading the providers again gives new objects at once, while the old controller
        // disappears only after the event loop has run.
        QVERIFY(f.controller() != old.data());
        QVERIFY(f.bar() != oldBar.data());
        QTRY_VERIFY(!old);
        // Index 2 of the dropdown is the work week, so this last label shows that the items were
        // translated along with the bar.
        const QStringList labels{f.action(Key::newAppointmentButton).label,
                                 f.action(Key::todayButton).label,
                                 f.action(Key::prevButton).label,
                                 f.action(Key::nextButton).label,
                                 f.action(Key::calendarModeDropdown).label,
                                 f.action(Key::calendarModeDropdown).dropdownItems[2].label};
        QCOMPARE(labels,
                 (QStringList{QStringLiteral("Nouveau rendez-vous"), QStringLiteral("Aujourd\u2019hui"),
                              QStringLiteral("Précédent"), QStringLiteral("Suivant"), QStringLiteral("Vue"),
                              QStringLiteral("Semaine de travail")}));
        // The calendar works on the new controller.
        QVERIFY(f.choose(CalendarViewType::week));
        QTRY_COMPARE(f.dropdown(), 1);
        const auto free = f.cellAt(at(2025, 12, 9, 10));
        QVERIFY(free);
        // The new appointment comes from a click on the calendar after the change, so the whole
        // path from slot to editor runs over the renewed objects.
        QTest::mouseDClick(f.area->calendar(), Qt::LeftButton, {}, *free);
        QTRY_COMPARE(f.opened.size(), 1);
        QCOMPARE(f.opened[0].startDate, at(2025, 12, 9, 10));
    }

    void savedAppointmentAppearsThroughTheList() {
        Fixture f;
        QVERIFY(f.show());
        QVERIFY(f.choose(CalendarViewType::week));
        // The slot has to be empty at first, or the wait at the end would prove nothing.
        QVERIFY(!f.cellAt(at(2025, 12, 12, 8), CalendarElement::appointment));
        f.scope.read(appointmentNotifierProvider, kTenant)
            .setList({appointment(7, at(2025, 12, 11, 10), at(2025, 12, 11, 11)),
                      appointment(9, at(2025, 12, 12, 8), at(2025, 12, 12, 9))});
        // The calendar can be missing during a rebuild, and cellAt() dereferences it, so its
        // presence is checked first on each try.
        QTRY_VERIFY(f.area->calendar() && f.cellAt(at(2025, 12, 12, 8), CalendarElement::appointment));
    }

    // A saved appointment rebuilds the calendar; the week stays scrolled
    // where the user left it instead of jumping back to midnight.
    void aSaveKeepsTheWeekScrolled() {
        Fixture f;
        QVERIFY(f.show());
        QVERIFY(f.choose(CalendarViewType::week));
        QPointer<CalendarComponent> before = f.area->calendar();
        const QPointF inside(before->width() / 2.0, before->height() / 2.0);
        // Two notches of an ordinary wheel, 120 units each, negative for down. The event goes
        // straight to the calendar, at its centre.
        QWheelEvent wheel(inside, before->mapToGlobal(inside), {}, {0, -240}, Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(before, &wheel);
        // Kept as a number, since the component it was read from does not survive the rebuild. It
        // must be above 0; otherwise a calendar that had jumped back to the top would also pass.
        const double scrolled = before->scrollOffset();
        QVERIFY(scrolled > 0);

        f.scope.read(appointmentNotifierProvider, kTenant)
            .setList({appointment(7, at(2025, 12, 11, 10), at(2025, 12, 11, 11)),
                      appointment(9, at(2025, 12, 12, 8), at(2025, 12, 12, 9))});
        // Waits for a different component that shows the new appointment. Without this condition
        // the old calendar's offset could be compared with itself.
        QTRY_VERIFY(f.area->calendar() && f.area->calendar() != before.data() &&
                    f.cellAt(at(2025, 12, 12, 8), CalendarElement::appointment));
        QCOMPARE(f.area->calendar()->scrollOffset(), scrolled);
    }

    // The push of a change the list holds already (the save's own answer
    // brought it) leaves the calendar as it stands; another change renews it.
    void aChangeThatIsShownAlreadyKeepsTheCalendar() {
        Fixture f;
        QVERIFY(f.show());
        QVERIFY(f.choose(CalendarViewType::week));
        AppointmentNotifier& list = f.scope.read(appointmentNotifierProvider, kTenant);
        const AppointmentModel moved = appointment(7, at(2025, 12, 11, 12), at(2025, 12, 11, 13));
        // The first update moves appointment 7 from 10:00 to 12:00 and rebuilds the calendar,
        // which has to settle before its content is taken as the reference.
        list.update(moved);
        QTRY_VERIFY(f.settled(CalendarViewKind::week) &&
                    f.cellAt(at(2025, 12, 11, 12), CalendarElement::appointment));
        const QPointer<QWidget> shown = f.area->content();
        list.update(moved);
        // Checked without running the event loop: the same data a second time must not replace the
        // content. Had the old widget been deleted, the QPointer would be null and the comparison
        // would fail.
        QCOMPARE(f.area->content(), shown.data());
        list.update(appointment(7, at(2025, 12, 11, 11), at(2025, 12, 11, 12)));
        // One hour earlier is a real change, and the content is replaced within the call. Only its
        // dates and tiles need the wait that follows.
        QVERIFY(f.area->content() != shown.data());
        QTRY_VERIFY(f.settled(CalendarViewKind::week) &&
                    f.cellAt(at(2025, 12, 11, 11), CalendarElement::appointment));
    }

    // Built from a bare scope with no tenant chosen; bar() then returns null, which callers have
    // to expect.
    void barWithoutTenantShowsProgress() {
        AppScope scope;
        EventsMainCommandBar bar(scope);
        QVERIFY(!bar.bar());
    }
};

ORV_TEST_MAIN(TestEventCalendarArea)

} // namespace tst_event_calendar_area

#include "tst_event_calendar_area.moc"

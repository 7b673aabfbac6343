/*
 * Checks the events views without an active tenant, and the start time a new appointment gets from
 * the calendar. The second test replaces the appointment opener with one that records its
 * arguments, so no editor opens. It sets the calendar controller's dates, calls openNewAppointment
 * and inspects what was recorded.
 */
#include <QtTest>

#include "core/config/app_config.h"
#include "core/scope/app_scope.h"
#include "core/time/app_time.h"
#include "modules/event/presentation/calendar_area/events_calendar_providers.h"
#include "modules/event/presentation/calendar_area/events_main_command_bar.h"
#include "modules/event/presentation/drawer/events_drawer.h"
#include "modules/event/presentation/drawer/events_drawer_commandbar.h"
#include "modules/event/presentation/main/events_main.h"
#include "support/test_main.h"
#include "support/ui_test_context.h"

using namespace orv;

// Lets the optional dates serve as test columns; it stands outside the namespace because the macro
// needs global scope.
Q_DECLARE_METATYPE(std::optional<QDateTime>)

// Its own namespace: the tests of an area are compiled together.
namespace tst_events_main {

namespace {

constexpr int kTenant = 4;

// Plain wall-clock fields, as the calendar hands them out.
QDateTime wallClock(int year, int month, int day, int hour, int minute) {
    // UTC has no clock changes, so each hour exists and the fields stay as given.
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC);
}

} // namespace

class TestEventsMain : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Initialises the configuration only if nothing in the same program has done so already.
        if (!AppConfig::isInitialized())
            AppConfig::init(AppConfig());
    }

    void withoutAnActiveTenantEveryViewWaits() {
        // No tenant is activated here, so each view has to report waiting or hand out a null
        // widget.
        UiTestContext ui;
        AppScope& scope = ui.scopes.scope();
        EventsMain main(scope);
        EventsDrawer drawer(scope);
        EventsDrawerCommandBar drawerBar(scope);
        EventsMainCommandBar mainBar(scope);
        QCOMPARE(main.showing(), EventsMain::Showing::waiting);
        QCOMPARE(main.content(), nullptr);
        QCOMPARE(drawer.showing(), EventsDrawer::Showing::waiting);
        QCOMPARE(drawer.tree(), nullptr);
        QCOMPARE(drawerBar.showing(), EventsDrawerCommandBar::Showing::waiting);
        QCOMPARE(mainBar.bar(), nullptr);
    }

    void aNewAppointmentStartsWhereTheCalendarPoints_data() {
        QTest::addColumn<std::optional<QDateTime>>("selected");
        QTest::addColumn<std::optional<QDateTime>>("display");
        QTest::addColumn<std::optional<QDateTime>>("start"); // none: now

        const auto none = std::optional<QDateTime>();
        // Both dates are set and the selected one wins: 14 July 10:30, not 1 July.
        QTest::newRow("selected date-time")
            << std::optional(wallClock(2026, 7, 14, 10, 30)) << std::optional(wallClock(2026, 7, 1, 0, 0))
            << std::optional(AppTime::dateTime(2026, 7, 14, 10, 30));
        // Without a selection the display date is used, here midnight on 5 January.
        QTest::newRow("display date") << none << std::optional(wallClock(2026, 1, 5, 0, 0))
                                      << std::optional(AppTime::dateTime(2026, 1, 5));
        QTest::newRow("neither") << none << none << none;
    }

    void aNewAppointmentStartsWhereTheCalendarPoints() {
        QFETCH(std::optional<QDateTime>, selected);
        QFETCH(std::optional<QDateTime>, display);
        QFETCH(std::optional<QDateTime>, start);
        UiTestContext ui;
        AppScope& scope = ui.scopes.scope();
        QList<AppointmentEditorArgs> opened;
        // Must be in place before openNewAppointment runs. The list is declared after the scope,
        // so the opener may use it only while this function runs.
        scope.overrideWith(appointmentOpenerProvider, [&opened](AppScope&) {
            return std::make_unique<AppointmentOpener>(
                AppointmentOpener{[&opened](QWidget*, AppointmentEditorArgs args) { opened.append(args); }});
        });
        // Keyed by tenant: openNewAppointment below must get the same number to see these dates.
        CalendarController* calendar = scope.read(calendarControllerProvider, kTenant).controller();
        if (display)
            calendar->setDisplayDate(*display);
        calendar->setSelectedDate(selected);
        QWidget context;

        // Brackets the call, because with neither date set the start is the current time and can
        // only be checked to lie between the two readings.
        const QDateTime before = AppTime::now();
        EventsMain::openNewAppointment(scope, &context, kTenant);
        const QDateTime after = AppTime::now();

        QCOMPARE(opened.size(), 1);
        // Id 0 and no end date go with a new appointment; only the start is passed on.
        QCOMPARE(opened[0].appointmentId, 0);
        QCOMPARE(opened[0].endDate, std::nullopt);
        QVERIFY(opened[0].startDate);
        if (start) {
            QCOMPARE(*opened[0].startDate, *start);
            // Zurich: summer time in July, winter time in January.
            const int offset = start->date().month() == 7 ? 2 : 1;
            // Checks the instant and not just the clock fields: 10:30 in July is 08:30 UTC, and
            // midnight in January is 23:00 UTC, where QTime wraps round to the day before.
            QCOMPARE(opened[0].startDate->toUTC().time(), start->time().addSecs(-3600 * offset));
        } else {
            QVERIFY(before <= *opened[0].startDate && *opened[0].startDate <= after);
        }
    }
};

ORV_TEST_MAIN(TestEventsMain)

} // namespace tst_events_main

#include "tst_events_main.moc"

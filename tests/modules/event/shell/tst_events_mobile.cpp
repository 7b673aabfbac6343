// The events tab on the narrow layouts, in the whole program against the
// devserver's sample tenant: the floating button and the calendar push the
// editor page, which closes after a save; the desktop layout has none of it.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "core/components/widgets/app_text_field.h"
#include "core/components/widgets/mobile_floating_action_button.h"
#include "core/permissions/module_keys.h"
#include "core/theme/device_type.h"
#include "core/time/app_date.h"
#include "devserver/file_transfers.h"
#include "devserver/sample/sample.h"
#include "events_back_end.h"
#include "modules/event/events_app.h"
#include "modules/event/presentation/appointment_input/pages/appointment_input_page_mobile.h"
#include "modules/event/presentation/appointment_input/tabs/appointment_tab.h"
#include "modules/event/presentation/calendar/calendar_component.h"
#include "modules/event/presentation/calendar/event_calendar_week_label.h"
#include "modules/event/presentation/calendar_area/event_calendar_widget.h"
#include "modules/event/presentation/calendar_area/events_calendar_providers.h"
#include "modules/event/presentation/drawer/events_drawer_commandbar.h"
#include "modules/event/presentation/main/events_main.h"
#include "modules/event/state/appointment_input_notifier.h"
#include "shared/layout/widgets/narrow_fallback_page.h"
#include "support/app_life.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_events_mobile {

namespace {

constexpr int kSampleTenant = 1; // the devserver's parish
constexpr int kAppointments = communicator::EVT_QUERY_STREAM_APPOINTMENTS;

// The whole program with the events module on the given layout, the
// gateway answering from the devserver's core and events samples.
struct Life {
    QTemporaryDir files;
    EventsBackEnd backEnd;
    devserver::FileTransfers transfers{backEnd.store, files.path()};
    AppLife app;

    explicit Life(DeviceType device)
        : app([device](AppScope& scope) {
              scope.read(moduleBootstrapsProvider).set(ModuleKeys::events, &EventsApp::bootstrap);
              scope.overrideWith(deviceTypeProvider,
                                 [device](AppScope&) { return std::make_unique<DeviceType>(device); });
          }) {
        devserver::installCoreSample(backEnd.store, transfers, {});
        devserver::installEventSample(backEnd.store, transfers, {});
        app.setAnswers([this](const RecordedRequest& r) { return backEnd.answer(r); });
        app.addUser("anna", 21, {{kSampleTenant, {ModuleKeys::events}}}, {{kSampleTenant, "St. Anna"}});
        app.show();
        app.life.seedTokensFor("anna");
        app.life.root.reset();
    }

    bool openTab() {
        if (!app.shellWithLayout())
            return false;
        app.router().go(QStringLiteral("/events"));
        return QTest::qWaitFor([this] { return calendar() != nullptr; });
    }

    template <class W> W* onScreen() {
        for (W* w : app.window.findChildren<W*>())
            if (w->isVisible())
                return w;
        return nullptr;
    }
    EventsMain* main() { return onScreen<EventsMain>(); }
    EventCalendarWidget* area() {
        EventsMain* m = main();
        return m ? qobject_cast<EventCalendarWidget*>(m->content()) : nullptr;
    }
    CalendarComponent* calendar() {
        EventCalendarWidget* a = area();
        return a && a->calendar() && a->calendar()->isVisible() ? a->calendar() : nullptr;
    }
    CalendarController* controller() {
        return app.scope().read(calendarControllerProvider, kSampleTenant).controller();
    }
    AppointmentInputPageMobile* page() { return onScreen<AppointmentInputPageMobile>(); }
    // The page's editor with its form shown.
    AppointmentTab* form() {
        AppointmentInputPageMobile* p = page();
        AppointmentTab* tab = p ? p->content()->appointmentTab() : nullptr;
        return tab && tab->form() && tab->form()->isVisible() ? tab : nullptr;
    }

    // The titles of the appointments the calendar draws.
    QStringList tiles() {
        QStringList names;
        if (CalendarComponent* c = calendar())
            for (const CalendarAppointmentDetails& a : c->appointmentAreas())
                for (const AppointmentModel& m : a.appointments)
                    names.append(m.name);
        return names;
    }
    // Where the calendar shows an element of a day (and time).
    std::optional<QPoint> pointOf(const QDateTime& when, CalendarElement element) {
        CalendarComponent* c = calendar();
        for (int y = 0; c && y < c->height(); y += 3)
            for (int x = 0; x < c->width(); x += 5)
                if (const auto hit = c->hitTest(QPointF(x, y));
                    hit && hit->element == element && AppTime::fromWallClock(hit->date) == when)
                    return QPoint(x, y);
        return std::nullopt;
    }
    bool settled(CalendarViewKind view) {
        return QTest::qWaitFor([&] {
            CalendarComponent* c = calendar();
            return c && c->view() == view && area()->visibleDates().count(view);
        });
    }

    // Types a title and chooses the first room entry in the page's form
    // (through its state: the window is larger than the offscreen screen,
    // where the menu would find no room below the field).
    bool fillIn(const QString& title) {
        AppointmentTab* tab = nullptr;
        if (!QTest::qWaitFor([&] { return (tab = form()) != nullptr; }))
            return false;
        QTest::keyClicks(tab->titleField()->lineEdit(), title);
        const RouteMatch& match = *app.router().current();
        const AppointmentEditorArgs args = appointmentEditorArgsOf(match.params, match.query);
        AppointmentInputNotifier& input = app.scope().read(
            appointmentInputNotifierProvider, AppointmentInputKey{.appointmentId = args.appointmentId,
                                                                  .endDate = args.endDate,
                                                                  .startDate = args.startDate,
                                                                  .tenantId = kSampleTenant});
        if (!input.state().hasValue() || input.state().value().availableRooms.isEmpty())
            return false;
        const RoomModel room = input.state().value().availableRooms.first();
        input.updateSelectedRoom(room.id, room.txtIdAppointmentTyp);
        return QTest::qWaitFor([&] { return input.state().value().selectedRoomId == room.id; });
    }
};

QDateTime today() {
    return AppDate::dateOnly(AppTime::now());
}

} // namespace

class TestEventsMobile : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QStringLiteral("de_DE"))); }

    void theFloatingButtonPushesTheEditorWhichClosesAfterASave() {
        Life l(DeviceType::mobile);
        QVERIFY(l.openTab());
        // The module's narrow frame: its title bar and the tab's drawer.
        auto* frame = l.onScreen<NarrowFallbackPage>();
        QVERIFY(frame);
        QCOMPARE(frame->titleLabel()->text(), QStringLiteral("Events"));
        QVERIFY(frame->drawerButton());
        // The drawer's command bar stands at the top of the drawer.
        QTRY_VERIFY(frame->drawerPanel()->findChild<EventsDrawerCommandBar*>());
        QTRY_VERIFY(l.tiles().contains(QStringLiteral("Pfarreiversammlung")));

        MobileFloatingActionButton* add = l.main()->addButton();
        QVERIFY(add && add->isVisible());
        QCOMPARE(add->objectName(), QStringLiteral("mobile_floating_action_button"));
        add->click();
        QTRY_VERIFY(l.page());
        QCOMPARE(l.app.router().depth(), 1);
        QCOMPARE(l.page()->titleLabel()->text(), QStringLiteral("Termin erstellen oder bearbeiten"));
        // A new appointment: Save alone.
        QTRY_VERIFY(l.form());
        QVERIFY(!l.page()->content()->deleteButton() || !l.page()->content()->deleteButton()->isVisible());
        keepScreenshot(l.app.window.grab().toImage(), "events_mobile_editor_page.png");

        // Refused: the room check cannot read the bookings. The page stays
        // with the error line and what was typed.
        QVERIFY(l.fillIn(QStringLiteral("Elternabend")));
        l.backEnd.setFailing(kAppointments, true);
        l.page()->content()->saveButton()->click();
        QTRY_VERIFY(l.page()->content()->errorLine()->isVisible());
        QCOMPARE(l.page()->content()->errorLine()->text(),
                 QStringLiteral(
                     "Die Raumbelegung konnte nicht geprüft werden. Bitte versuche erneut zu speichern."));
        QCOMPARE(l.form()->titleField()->lineEdit()->text(), QStringLiteral("Elternabend"));
        QCOMPARE(l.app.router().depth(), 1);

        // Saved: the page goes and the calendar shows the new tile.
        l.backEnd.setFailing(kAppointments, false);
        QTRY_VERIFY(l.page()->content()->saveButton()->isEnabled());
        l.page()->content()->saveButton()->click();
        QTRY_COMPARE(l.app.router().depth(), 0);
        QTRY_VERIFY(!l.page());
        QTRY_VERIFY(l.tiles().contains(QStringLiteral("Elternabend")));
        QCOMPARE(l.app.location(), QStringLiteral("/events"));
    }

    // The month takes double taps on its cells; the week view on this
    // layout none; a tap on a day's header shows that day.
    void theCalendarOpensFromTheMonthAndNavigatesByHeaders() {
        Life l(DeviceType::mobile);
        QVERIFY(l.openTab());
        QVERIFY(l.settled(CalendarViewKind::month));
        // Today's list below the month.
        QTRY_VERIFY(l.tiles().contains(QStringLiteral("Pfarreiversammlung")));
        CalendarComponent* month = l.calendar();
        QVERIFY(month->header() && month->header()->isVisible());
        QCOMPARE(month->header()->height(), 50);
        auto* heading = l.area()->findChild<EventCalendarWeekHeading*>();
        QVERIFY(heading && heading->isVisible());
        keepScreenshot(l.app.window.grab().toImage(), "events_mobile_month.png");

        // A tap on an appointment of the day's list opens it.
        const QList<CalendarAppointmentDetails> areas = month->appointmentAreas();
        const auto meeting =
            std::find_if(areas.begin(), areas.end(), [](const CalendarAppointmentDetails& a) {
                return a.appointments.first().name == QLatin1String("Pfarreiversammlung");
            });
        QVERIFY(meeting != areas.end());
        QTest::mouseClick(month, Qt::LeftButton, {}, meeting->bounds.center().toPoint());
        QTRY_VERIFY(l.page());
        QCOMPARE(l.app.router().current()->params.value(QStringLiteral("id")),
                 QString::number(meeting->appointments.first().id));
        QVERIFY(l.app.router().pop());
        QTRY_VERIFY(!l.page());

        const QDateTime day = AppDate::addDays(today(), 1);
        const std::optional<QPoint> cell = l.pointOf(day, CalendarElement::calendarCell);
        QVERIFY(cell);
        QTest::mouseDClick(month, Qt::LeftButton, {}, *cell);
        QTRY_VERIFY(l.page());
        QCOMPARE(l.app.router().current()->query.value(QStringLiteral("start")),
                 QString::number(AppTime::toProtoMillis(day)));
        QCOMPARE(l.app.router().current()->query.value(QStringLiteral("end")),
                 QString::number(AppTime::toProtoMillis(day)));
        QVERIFY(l.app.router().pop());
        QTRY_VERIFY(!l.page());

        l.controller()->setView(CalendarViewKind::week);
        QVERIFY(l.settled(CalendarViewKind::week));
        keepScreenshot(l.app.window.grab().toImage(), "events_mobile_week.png");
        const QDateTime slot = AppDate::addDays(today(), 0).addSecs(3 * 3600);
        const std::optional<QPoint> free = l.pointOf(slot, CalendarElement::calendarCell);
        QVERIFY(free);
        QTest::mouseDClick(l.calendar(), Qt::LeftButton, {}, *free);
        QCoreApplication::processEvents();
        QCOMPARE(l.app.router().depth(), 0);
        QVERIFY(!l.page());

        const std::optional<QPoint> header = l.pointOf(day, CalendarElement::header);
        QVERIFY(header);
        QTest::mouseClick(l.calendar(), Qt::LeftButton, {}, *header);
        QTRY_COMPARE(l.controller()->view(), std::optional(CalendarViewKind::day));
        QCOMPARE(AppDate::calendarDate(*l.controller()->displayDate()), AppDate::calendarDate(day));
        QVERIFY(l.settled(CalendarViewKind::day));
    }

    // One look over the events tab's widgets on the desktop layout.
    void theDesktopLayoutHasNoneOfTheNarrowParts() {
        Life l(DeviceType::desktop);
        QVERIFY(l.openTab());
        QTRY_VERIFY(l.tiles().contains(QStringLiteral("Pfarreiversammlung")));
        QStringList found;
        for (QWidget* w : l.app.window.findChildren<QWidget*>()) {
            if (qobject_cast<MobileFloatingActionButton*>(w) || qobject_cast<EventCalendarWeekHeading*>(w) ||
                qobject_cast<AppointmentInputPageMobile*>(w) || qobject_cast<NarrowFallbackPage*>(w) ||
                w->objectName() == QLatin1String("calendar-header"))
                found.append(QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') +
                             w->objectName());
        }
        QCOMPARE(found, QStringList());
    }
};

ORV_TEST_MAIN(TestEventsMobile)

} // namespace tst_events_mobile

#include "tst_events_mobile.moc"

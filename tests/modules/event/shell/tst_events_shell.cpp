/*
 * Drives the whole application window with the real events module against a simulated back end and
 * checks what a user sees: the tree and calendar tiles of the tab, the dashboard's events card,
 * and failed loads with their retry. Each test builds a Life, which seeds the back end, signs a
 * user in and then reads the widgets on screen. Requests reach the back end through one answer
 * function, and the gateway's record of them is counted per action and tenant. Refused or held
 * replies have to be arranged before signIn, because the start-up's queries follow from it.
 */
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include "core/permissions/module_keys.h"
#include "core/shell/app_message/app_message_card.h"
#include "core/shell/app_message/app_message_overlay.h"
#include "events_back_end.h"
#include "modules/event/events_app.h"
#include "modules/event/presentation/calendar/calendar_component.h"
#include "modules/event/presentation/calendar_area/event_calendar_widget.h"
#include "modules/event/presentation/calendar_area/events_calendar_providers.h"
#include "modules/event/presentation/dashboard/events_upcoming.h"
#include "modules/event/presentation/drawer/events_drawer.h"
#include "modules/event/presentation/main/events_main.h"
#include "modules/event/state/event_lists.h"
#include "modules/event/state/events_drawer_notifier.h"
#include "support/app_life.h"
#include "support/posted_events.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_events_shell {

namespace {

constexpr int kPeter = 3;
constexpr int kBern = 12; // members only
constexpr int kBasel = 7;
constexpr int kAppointments = communicator::EVT_QUERY_STREAM_APPOINTMENTS;
// The four lists a start-up loads. The appointments also have a constant of their own because the
// tests refuse or hold that one alone.
const QList<int> kLists = {communicator::EVT_QUERY_STREAM_ADDRESSES, communicator::EVT_QUERY_STREAM_ROOMS,
                           communicator::EVT_QUERY_STREAM_ROOM_OVERLAYS, kAppointments};

// Reads the day anew at each call, so the clock must already be the one the app runs on.
// todayAt(10).addDays(1) is ten o'clock tomorrow.
QDateTime todayAt(int hour) {
    const QDate today = AppTime::now().date();
    return AppTime::dateTime(today.year(), today.month(), today.day(), hour);
}

// A sum over the four lists: 4 fits one query each, but also two of one list and none of another.
// Where that matters, count the actions one by one.
int listQueries(const TestGateway& gateway, int tenantId) {
    int n = 0;
    for (int action : kLists)
        n += queriesOf(gateway, action, tenantId);
    return n;
}

// The records of St. Peter and Basel on the back end.
struct Records {
    // Ids as the back end hands them out; tests compare against these fields and not against
    // literal numbers.
    int pfarrhaus, kirche, saal, stube, chor, krypta;
    int saalProbe, stubeSitzung, chorKonzert, kryptaAndacht;
};

// Addresses come before their rooms and rooms before their appointments, since each step needs the
// id of the one before. The spread makes every filter level give a different set: the Saal one
// appointment, the Pfarrhaus two, the tenant three.
Records seed(EventsBackEnd& backEnd) {
    Records r{};
    r.pfarrhaus = backEnd.address(kPeter, "Pfarrhaus");
    r.kirche = backEnd.address(kPeter, "Kirche");
    r.saal = backEnd.room(kPeter, r.pfarrhaus, "Saal");
    r.stube = backEnd.room(kPeter, r.pfarrhaus, "Stube");
    r.chor = backEnd.room(kPeter, r.kirche, "Chor");
    backEnd.overlay(kPeter, "Säle", r.saal);
    r.saalProbe = backEnd.appointment(kPeter, r.saal, "Probe", todayAt(8));
    r.stubeSitzung = backEnd.appointment(kPeter, r.stube, "Sitzung", todayAt(10));
    r.chorKonzert = backEnd.appointment(kPeter, r.chor, "Konzert", todayAt(13));
    const int muenster = backEnd.address(kBasel, "Münster");
    r.krypta = backEnd.room(kBasel, muenster, "Krypta");
    r.kryptaAndacht = backEnd.appointment(kBasel, r.krypta, "Andacht", todayAt(9));
    return r;
}

// The whole program with the real events module against the back end;
// more runs after the module's registration.
struct Life {
    // Declared before app, so it is built first and destroyed last: the answers given to app call
    // into it.
    EventsBackEnd backEnd;
    AppLife app;
    // After the life: its clock says what today is.
    Records records = seed(backEnd);

    explicit Life(std::function<void(AppScope&)> more = {})
        : app([more](AppScope& scope) {
              // The life records every start-up; this one runs for real.
              scope.read(moduleBootstrapsProvider).set(ModuleKeys::events, &EventsApp::bootstrap);
              // The default argument is an empty function, and calling that would throw.
              if (more)
                  more(scope);
          }) {
        // The answer function holds this Life's address, so a Life must stay where it was built.
        app.setAnswers([this](const RecordedRequest& r) { return backEnd.answer(r); });
    }

    // No login form is filled in: the user's tokens are seeded instead. Callers check the returned
    // shell for null before they use it.
    MainShell* signIn(const QMap<int, QStringList>& modules, const std::vector<AppLife::Tenant>& tenants) {
        app.addUser("anna", 21, modules, tenants);
        app.show();
        app.life.seedTokensFor("anna");
        app.life.root.reset();
        return app.shellWithLayout();
    }

    // The "Erneut versuchen" on screen, or null.
    QPushButton* retryButton() {
        for (QPushButton* b : app.window.findChildren<QPushButton*>(QStringLiteral("failedLoadRetry")))
            if (b->isVisible())
                return b;
        return nullptr;
    }
    // A widget inside a hidden page does not count as visible, so pages that were switched away
    // from are passed over. Gives the first match, or null.
    template <class W> W* onScreen() {
        for (W* w : app.window.findChildren<W*>())
            if (w->isVisible())
                return w;
        return nullptr;
    }

    // The appointments the calendar shows as tiles.
    QSet<int> tiles() {
        // An empty set can mean no calendar on screen as well as a calendar without appointments,
        // so tests wait for a set with known ids in it. An appointment found in several areas
        // counts once.
        auto* main = onScreen<EventsMain>();
        auto* area = main ? qobject_cast<EventCalendarWidget*>(main->content()) : nullptr;
        QSet<int> ids;
        if (area && area->calendar() && area->calendar()->isVisible())
            for (const CalendarAppointmentDetails& a : area->calendar()->appointmentAreas())
                for (const AppointmentModel& m : a.appointments)
                    ids.insert(m.id);
        return ids;
    }

    // Null while the drawer is hidden or shows something other than its tree, so waiting for a
    // non-null result waits for the loaded drawer.
    EventsTreeView* tree() {
        auto* drawer = onScreen<EventsDrawer>();
        return drawer && drawer->showing() == EventsDrawer::Showing::tree ? drawer->tree() : nullptr;
    }

    // A user's click on a part of a node's row.
    bool click(EventTreeNodeTypes type, int id, bool expander = false) {
        EventsTreeView* view = tree();
        if (!view)
            return false;
        // The key pairs the id with the node type, which keeps an address and a room with the same
        // number apart.
        const QModelIndex index = view->treeModel()->indexOf(TreeKey{id, int(type)});
        if (!index.isValid())
            return false;
        const SuperTreeNodeTile tile = view->tileOf(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          expander ? tile.expander.center() : tile.title.center());
        // True says only that the click was sent; the caller still has to wait for its effect.
        return true;
    }

    QStringList cards() {
        QStringList out;
        if (MainShell* shell = app.shell())
            for (const AppMessageCard* card : shell->messageOverlay()->cards())
                out << card->message().text;
        return out;
    }

    // What the dashboard's events card shows: its busy bar, or its texts.
    QStringList upcomingCard() {
        auto* card = onScreen<EventsUpcoming>();
        if (!card)
            return {};
        QStringList out;
        for (const QProgressBar* bar : card->findChildren<QProgressBar*>())
            if (bar->isVisible())
                out << "busy";
        for (const UpcomingEventRow& row : card->rows())
            out << row.title;
        // Label texts are added only when there are no rows. A result of exactly "busy" therefore
        // also proves that no visible label says anything, such as that there are no events.
        if (card->rows().isEmpty())
            for (const QLabel* label : card->findChildren<QLabel*>())
                if (label->isVisible() && !label->text().isEmpty())
                    out << label->text();
        return out;
    }

    // A failed QTRY_COMPARE returns from this function only: the test is marked as failed, but its
    // caller runs on.
    void go(const QString& location) {
        app.router().go(location);
        QTRY_COMPARE(app.location(), location);
    }
};

// Sets the tenant list the drawer reads without telling anyone.
class QuietTenantList : public TenantListNotifier {
public:
    // An ordinary state change; it stays silent only while the caller blocks this object's
    // signals.
    void set(QList<TenantModel> tenants) {
        setState(AsyncValue<QList<TenantModel>>::data(std::move(tenants)));
    }
};

} // namespace

// Each test has its own Life and with it a fresh gateway, which is why absolute query counts can
// be compared.
class TestEventsShell : public QObject {
    Q_OBJECT

private slots:
    void theTabShowsTheTreeAndTilesAndTheDrawerFiltersThem() {
        Life l;
        MainShell* shell = l.signIn(
            {{kPeter, {ModuleKeys::events}}, {kBern, {ModuleKeys::members}}, {kBasel, {ModuleKeys::events}}},
            {{kPeter, "St. Peter"}, {kBern, "Bern"}, {kBasel, "Basel"}});
        QVERIFY(shell);
        QCOMPARE(tabLabels(*shell), QStringList({"Dashboard", "Events"}));
        // The start-up streamed the four lists once.
        for (int action : kLists)
            QTRY_COMPARE(queriesOf(l.app.life.gateway, action, kPeter), 1);

        const Records& r = l.records;
        l.go("/events");
        QTRY_VERIFY(l.tree());
        QCOMPARE(l.tree()->treeModel()->rowCount(), 1);
        const QModelIndex tenant = l.tree()->treeModel()->index(0, 0);
        QCOMPARE(tenant.data(Qt::DisplayRole).toString(), QString("St. Peter"));
        // The two addresses, Pfarrhaus and Kirche; the rooms lie one level deeper.
        QCOMPARE(l.tree()->treeModel()->rowCount(tenant), 2);
        QTRY_COMPARE(l.tiles(), QSet<int>({r.saalProbe, r.stubeSitzung, r.chorKonzert}));
        keepScreenshot(l.app.window.grab().toImage(), "events_tab.png");

        // A room, its address, the tenant.
        QVERIFY(l.click(EventTreeNodeTypes::address, r.pfarrhaus, true));
        QVERIFY(l.click(EventTreeNodeTypes::room, r.saal));
        QTRY_COMPARE(l.tiles(), QSet<int>({r.saalProbe}));
        QVERIFY(l.click(EventTreeNodeTypes::address, r.kirche));
        QTRY_COMPARE(l.tiles(), QSet<int>({r.chorKonzert}));
        QVERIFY(l.click(EventTreeNodeTypes::address, r.pfarrhaus));
        // An address stands for all its rooms: the Probe is in the Saal, the Sitzung in the Stube.
        QTRY_COMPARE(l.tiles(), QSet<int>({r.saalProbe, r.stubeSitzung}));
        QVERIFY(l.click(EventTreeNodeTypes::tenant, kPeter));
        QTRY_COMPARE(l.tiles(), QSet<int>({r.saalProbe, r.stubeSitzung, r.chorKonzert}));

        // Overlay mode: check boxes; a click highlights and filters nothing.
        EventsDrawerNotifier& drawer = l.app.scope().read(eventsDrawerProvider, kPeter);
        drawer.setOverlayMode(true);
        QTRY_VERIFY(l.tree() && l.tree()->showCheckboxes());
        QVERIFY(l.click(EventTreeNodeTypes::room, r.stube));
        const EventsTreeviewController& nodes =
            l.app.scope().read(eventsDrawerTreeViewControllerProvider, kPeter);
        QTRY_COMPARE(nodes.selectedNode()->key(),
                     (SuperNodeKey<EventTreeNodeTypes>{r.stube, EventTreeNodeTypes::room}));
        // A filter on the Stube would have left only the Sitzung. The wait for the selected node
        // comes first, as otherwise this could pass before the click had any effect.
        QCOMPARE(l.tiles(), QSet<int>({r.saalProbe, r.stubeSitzung, r.chorKonzert}));
        keepScreenshot(l.app.window.grab().toImage(), "events_tab_overlay_mode.png");

        // Another tenant: its tree and calendar at once.
        SessionManager& session = l.app.scope().read(sessionManagerProvider);
        session.setActiveTenant(kBasel);
        QTRY_VERIFY(!shell->isRestoring());
        l.go("/events");
        // The name is checked too, since a tree alone could still be St. Peter's.
        QTRY_VERIFY(l.tree() && l.tree()->treeModel()->index(0, 0).data(Qt::DisplayRole) == QString("Basel"));
        QTRY_COMPARE(l.tiles(), QSet<int>({r.kryptaAndacht}));
        QCOMPARE(listQueries(l.app.life.gateway, kBasel), 4);

        // A tenant without the permission has no events tab.
        session.setActiveTenant(kBern);
        QTRY_VERIFY(!shell->isRestoring());
        QTRY_COMPARE(tabLabels(*shell), QStringList({"Dashboard", "Mitglieder"}));
        QCOMPARE(listQueries(l.app.life.gateway, kBern), 0);
    }

    // Refused appointments end the start-up. The refusal stays, however
    // often the tab is shown; its "Erneut versuchen" asks for them again.
    // A good load then sends nothing more.
    void refusedAppointmentsAreAskedAgainOnRequest() {
        Life l;
        l.backEnd.setFailing(kAppointments, true);
        MainShell* shell = l.signIn({{kPeter, {ModuleKeys::events}}}, {{kPeter, "St. Peter"}});
        QVERIFY(shell);
        QTRY_COMPARE(queriesOf(l.app.life.gateway, kAppointments, kPeter), 1);
        // Looks the notifier up without creating one, so the test itself cannot set off a
        // start-up.
        const ModuleBootstrapNotifier* startup =
            l.app.scope().existing(moduleBootstrapProvider, {ModuleKeys::events, kPeter});
        QVERIFY(startup);
        QTRY_VERIFY(startup->state().hasError());
        QTRY_VERIFY(l.cards().contains("Die Termine konnten nicht geladen werden."));

        l.go("/events");
        QTRY_VERIFY(l.retryButton());
        // That nothing is sent can't be waited for, so the event queue is run instead; the second
        // round catches what the first one posted.
        QVERIFY(postedEventsRan());
        QVERIFY(postedEventsRan());
        QCOMPARE(queriesOf(l.app.life.gateway, kAppointments, kPeter), 1);
        QVERIFY(startup->state().hasError());

        l.go("/dashboard");
        // From here the server would answer, so a count that stays at 1 shows that coming back to
        // the tab does not ask by itself.
        l.backEnd.setFailing(kAppointments, false);
        l.go("/events");
        QVERIFY(postedEventsRan());
        QVERIFY(postedEventsRan());
        QCOMPARE(queriesOf(l.app.life.gateway, kAppointments, kPeter), 1);
        QPushButton* retry = nullptr;
        QTRY_VERIFY((retry = l.retryButton()));
        QTest::mouseClick(retry, Qt::LeftButton);
        // The refused query and the one from the button.
        QTRY_COMPARE(queriesOf(l.app.life.gateway, kAppointments, kPeter), 2);
        const Records& r = l.records;
        QTRY_COMPARE(l.tiles(), QSet<int>({r.saalProbe, r.stubeSitzung, r.chorKonzert}));
        QTRY_VERIFY(startup->state().hasValue());
        // A baseline for the switch below, so the test doesn't fix how many lists the retry asks
        // for.
        const int lists = listQueries(l.app.life.gateway, kPeter);

        EventsDrawerNotifier& drawer = l.app.scope().read(eventsDrawerProvider, kPeter);
        // Set up after the reload, so it counts only what switching tabs causes.
        QSignalSpy drawerChanges(&drawer, &StateHolder::changed);
        const int runs = startup->runs();
        l.go("/dashboard");
        l.go("/events");
        // The re-activation runs after the switch's event.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(listQueries(l.app.life.gateway, kPeter), lists);
        QCOMPARE(startup->runs(), runs);
        QCOMPARE(drawerChanges.count(), 0);
    }

    // Signed in, the dashboard's events card shows the busy bar while the
    // start-up still waits for the appointments, never "no events"; then
    // what the load brought, or that it failed.
    void theDashboardCardWaitsForTheAppointments_data() {
        QTest::addColumn<bool>("ahead");
        QTest::addColumn<bool>("failing");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("an appointment tomorrow") << true << false << QStringList{"Taufe"};
        // Today's seeded appointments are still there, but the card does not list them as ahead.
        QTest::newRow("none ahead") << false << false << QStringList{"Keine anstehenden Ereignisse"};
        // The appointment exists here as well, so the card must show the failure and neither the
        // event nor the text for none.
        QTest::newRow("the load fails")
            << true << true << QStringList{"Die Termine konnten nicht geladen werden."};
    }

    void theDashboardCardWaitsForTheAppointments() {
        QFETCH(bool, ahead);
        QFETCH(bool, failing);
        QFETCH(QStringList, shown);
        Life l;
        if (ahead)
            l.backEnd.appointment(kPeter, l.records.saal, "Taufe", todayAt(10).addDays(1));
        l.backEnd.setFailing(kAppointments, failing);
        // Replaces the answers set by the Life's constructor. Only the appointments' reply is
        // held, refused or not, so the start-up gets as far as that list and waits there.
        l.app.setAnswers([&l](const RecordedRequest& r) {
            std::optional<Reply> reply = l.backEnd.answer(r);
            if (reply && r.action() == kAppointments)
                reply->held();
            return reply;
        });
        QVERIFY(l.signIn({{kPeter, {ModuleKeys::events}}}, {{kPeter, "St. Peter"}}));
        QVERIFY(l.app.life.gateway.waitForHeld(1));
        QTRY_COMPARE(l.upcomingCard(), QStringList{"busy"});
        keepScreenshot(l.app.window.grab().toImage(), "events_upcoming_loading.png");

        l.app.life.gateway.releaseHeld();
        QTRY_COMPARE(l.upcomingCard(), shown);
    }

    // A drawer that failed on what the server answered (its tenant missing
    // from the list) stays failed when the tab comes back; its "Erneut
    // versuchen" loads it.
    void aFailedDrawerLoadsAgainOnRequest() {
        // A tenant list without St. Peter: its drawer fails.
        QuietTenantList tenants;
        tenants.set({{kBasel, "Basel"}});
        // The list is declared before the Life and so outlives the drawer notifier, which is given
        // a reference to it.
        Life l([&tenants](AppScope& scope) {
            scope.overrideWith(eventsDrawerProvider, [&tenants](AppScope& s, const int& tenantId) {
                return std::make_unique<EventsDrawerNotifier>(s, tenantId, tenants);
            });
        });
        QVERIFY(l.signIn({{kPeter, {ModuleKeys::events}}}, {{kPeter, "St. Peter"}}));
        l.go("/events");
        EventsDrawer* view = nullptr;
        QTRY_VERIFY((view = l.onScreen<EventsDrawer>()) && view->showing() == EventsDrawer::Showing::failure);
        // The drawer's sentence and why, on a line of its own.
        QCOMPARE(view->failureLabel()->text(),
                 QString("Die Events konnten nicht geladen werden.\nMandant 3 nicht gefunden"));
        QVERIFY(view->failureLabel()->isVisible());

        // Blocked so that the drawer hears nothing of the new list; a reload of its own would hide
        // whether the button works.
        tenants.blockSignals(true);
        tenants.set({{kPeter, "St. Peter"}, {kBasel, "Basel"}});
        tenants.blockSignals(false);
        l.go("/dashboard");
        l.go("/events");
        QTRY_VERIFY((view = l.onScreen<EventsDrawer>()));
        QVERIFY(postedEventsRan());
        QVERIFY(postedEventsRan());
        // Still failed although the list now holds St. Peter: showing the tab again is no retry.
        QCOMPARE(view->showing(), EventsDrawer::Showing::failure);
        // Searched inside the drawer, not the whole window, so that no other failed part's button
        // is pressed.
        auto* retry = view->findChild<QPushButton*>(QStringLiteral("failedLoadRetry"));
        QVERIFY(retry && retry->isVisible());
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_VERIFY(l.tree());
        QCOMPARE(l.tree()->treeModel()->index(0, 0).data(Qt::DisplayRole).toString(), QString("St. Peter"));
    }
};

ORV_TEST_MAIN(TestEventsShell)

} // namespace tst_events_shell

#include "tst_events_shell.moc"

/*
 * Runs the dashboard page inside a signed-in program and checks the card columns on the board, the
 * layout held by the config notifier and the requests recorded by the test gateway. A test scripts
 * replies, builds a Dashboard, which signs a user in and waits for the page, then presses the edit
 * button, moves cards or changes the tenant. A reply has to be scripted before the step that sends
 * its request. Answers arrive asynchronously, so results are polled for, and request counts run on
 * through the life of one Dashboard. The normalisation test works on plain card lists without a
 * program.
 */
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "core/errors/error_bus.h"
#include "core/mappers/dashboard_config_mapper.h"
#include "core/permissions/module_keys.h"
#include "features/dashboard/dashboard_registration.h"
#include "features/dashboard/presentation/dashboard_card_definitions.h"
#include "features/dashboard/presentation/dashboard_page.h"
#include "features/dashboard/state/dashboard_config_notifier.h"
#include "features/dashboard/state/dashboard_controller_provider.h"
#include "shared/controls/dashboard/widgets/super_dashboard.h"
#include "support/app_life.h"
#include "support/posted_events.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;

// Lets Qt Test keep the type in a data table. The macro specialises a Qt template, so it has to
// stand at global scope, outside the namespace below.
Q_DECLARE_METATYPE(orv::DashboardCardConfigs)

// Its own namespace: the tests of an area are compiled together.
namespace tst_dashboard_page {

namespace {

const QString kMovements = QStringLiteral("members_status_overview");
const QString kBirthdays = QStringLiteral("members_birthdays_upcoming");
const QString kEvents = QStringLiteral("events_upcoming");
const QString kWorktime = QStringLiteral("worktime_today");

// Loads are recognised by this action and saves by the next one; the counts in loads() and saves()
// rest on nothing else.
constexpr communicator::ProtoAction kQuery = communicator::PROF_QUERY_DASHBOARD_CONFIG;
constexpr communicator::ProtoAction kCommand = communicator::PROF_COMMAND_DASHBOARD_CONFIG;

DashboardCardConfigModel card(const QString& key, int column, int row, bool visible = true) {
    return {key, column, row, visible};
}

// Wraps cards as the server's answer to a load. The cards go through the program's own mapper, so
// the answer has the form that the notifier reads; an empty list gives a config without cards.
communicator::ProtoQuery stored(const DashboardCardConfigs& cards) {
    communicator::ProtoQuery q;
    q.set_action(kQuery);
    *q.mutable_data() = wire::pack(DashboardConfigMapper::mapProtoDashboardConfig(cards));
    return q;
}

// Reads back the layout a save carried, by the reverse way of stored(). The request must hold a
// command, since its pointer is followed unchecked.
DashboardCardConfigs sentCards(const RecordedRequest& request) {
    core::ProtoDashboardConfig config;
    request.command->data().UnpackTo(&config);
    return DashboardConfigMapper::mapDashboardCardConfigs(config);
}

// Copies the matching requests in the order the gateway lists them, so back() is the newest one.
// The tenant is not looked at: loads of tenants 3 and 12 count together.
std::vector<RecordedRequest> requestsFor(const TestGateway& gateway, int action) {
    std::vector<RecordedRequest> out;
    for (const RecordedRequest& r : gateway.requests())
        if (r.action() == action)
            out.push_back(r);
    return out;
}

// A card a test registers: its view is a label named after its key.
struct TestCard {
    // Serves as card id, as text of the label and as its object name, by which the test finds the
    // view on the board.
    QString key;
    QString moduleKey;
    // Place in the catalogue, lower first; it has no say in where the card stands on the board,
    // which column and row decide.
    int order = 0;
    int column = 0;
    int row = 0;
};

// The dashboard and no module but the cards given.
ResettableProviderScope::Configure dashboardWith(const QList<TestCard>& cards) {
    // The list is captured by value because the closure is run later by the scope, when the
    // caller's list may be gone.
    return [cards](AppScope& scope) {
        registerDashboardFeature(scope);
        for (const TestCard& c : cards) {
            scope.read(dashboardCardRegistryProvider)
                .add({.key = c.key,
                      .title = [key = c.key](const AppLocalizations&) { return key.toUpper(); },
                      .moduleKey = c.moduleKey,
                      .order = c.order,
                      .defaultColumn = c.column,
                      .defaultRow = c.row,
                      .builder = [key = c.key](AppScope&, int, QWidget* parent) -> QWidget* {
                          // The parent widget owns the label, so nothing here deletes it.
                          auto* view = new QLabel(key, parent);
                          view->setObjectName(key);
                          return view;
                      }});
        }
    };
}

// A signed-in program whose user has the dashboard (unless told otherwise)
// and, in tenant 3, the modules listed, in tenant 12 the events only. The
// program's own modules unless others are given.
struct Dashboard {
    AppLife app;

    // The order of steps matters: replies and users come first, then the tokens, then the reset,
    // so that the program that comes up finds all of them. A failure here is just a warning and
    // does not stop the test, which is why tests check page() straight after building a Dashboard.
    explicit Dashboard(const QStringList& modules = {ModuleKeys::members, ModuleKeys::events,
                                                     ModuleKeys::worktime},
                       std::optional<communicator::ProtoQuery> layout = std::nullopt,
                       bool dashboardPermission = true, ResettableProviderScope::Configure registrations = {})
        : app({}, std::move(registrations)) {
        // Has to be set before the page is shown, because showing it sends the first load.
        if (layout)
            app.life.gateway.reply(kQuery, Reply::answer(*layout));
        const QStringList dashboard =
            dashboardPermission ? QStringList{ModuleKeys::dashboard} : QStringList{};
        // The list is copied before the permission is added, as the parameter is const. Tenant 12
        // gets the events whatever modules the test passes, so a switch there shows one known
        // card.
        app.addUser(
            "anna", 21,
            {{3, QStringList(modules) << dashboard}, {12, dashboard + QStringList{ModuleKeys::events}}},
            {{3, "St. Peter"}, {12, "Bern"}});
        app.show();
        app.life.seedTokensFor("anna");
        app.life.root.reset();
        if (!app.shellWithLayout()) {
            qWarning("no shell");
            return;
        }
        // Waits up to ten seconds. On a timeout the warning tells the route, the number of
        // dashboard pages built and the class of the current page, which separates a wrong route
        // from a page that is there but hidden.
        if (!QTest::qWaitFor([this] { return page() != nullptr; }, 10000))
            qWarning() << "no dashboard page shown at" << app.location()
                       << app.window.findChildren<DashboardPage*>().size()
                       << (app.view().currentPage() ? app.view().currentPage()->metaObject()->className()
                                                    : "");
    }

    // What the error bus carried, as the shell logged it.
    QStringList errors() {
        QStringList out;
        for (const ErrorEvent& e : app.scope().read(errorLogProvider).state())
            out << e.message;
        return out;
    }
    // The page on screen (the frame may build a new one for a tenant).
    DashboardPage* page() const {
        // More than one page can exist around a tenant change, so the visible one is taken. Ask
        // again after a change rather than keep the pointer.
        for (DashboardPage* p : app.window.findChildren<DashboardPage*>())
            if (p->isVisible())
                return p;
        return nullptr;
    }
    // Follows the pointer unchecked, so the notifier of that tenant must already exist; loaded()
    // tests for it first.
    DashboardConfigNotifier& config(int tenantId = 3) {
        return *app.scope().existing(dashboardConfigNotifierProvider, tenantId);
    }
    // Gives an empty list when there is no page or no board too, so an empty result alone does not
    // prove that a board with an empty column is shown.
    QStringList column(int c) const {
        DashboardPage* p = page();
        return p && p->board() ? p->board()->columnIds(c) : QStringList();
    }
    int loads() const { return int(requestsFor(app.life.gateway, kQuery).size()); }
    int saves() const { return int(requestsFor(app.life.gateway, kCommand).size()); }
    // Waits until the load asked for so far has answered.
    bool loaded(int count = 1) {
        // The order of the conditions matters: config() may be called once the notifier is known
        // to exist. Cards in tenant 3's layout are the sign of an answer, so a dashboard without
        // cards would run into the timeout and give false.
        return QTest::qWaitFor([&] {
            return loads() >= count && app.scope().existing(dashboardConfigNotifierProvider, 3) &&
                   !config().layout().cards.isEmpty();
        });
    }
    // One button does both: the first press opens the edit mode, the next saves and leaves it. A
    // failed check returns from this helper, not from the test that called it.
    void pressEdit() {
        QVERIFY(page() && page()->editButton());
        QTest::mouseClick(page()->editButton(), Qt::LeftButton);
    }
};

} // namespace

} // namespace tst_dashboard_page

// The type must be complete and the macro must stand at global scope, so the namespace is closed
// before it and opened again after it.
Q_DECLARE_METATYPE(QList<tst_dashboard_page::TestCard>)

namespace tst_dashboard_page {

// The class is declared in a source file, so the moc output is included at the end; without it the
// meta-object code would be missing at link time. Qt Test runs the private slots and feeds a slot
// from the one of the same name ending in _data.
class TestDashboardPage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qRegisterMetaType<DashboardCardConfigs>(); }

    // The rows together pin down the rule: stored places replace the defaults, cards not stored
    // keep their default place, the result is sorted by column and row, and the rows of each
    // column are renumbered from 0.
    void normalisation_data() {
        QTest::addColumn<DashboardCardConfigs>("storedCards");
        QTest::addColumn<DashboardCardConfigs>("expected");
        const DashboardCardConfigs defaults{card(kMovements, 0, 0), card(kBirthdays, 0, 1),
                                            card(kEvents, 1, 0), card(kWorktime, 1, 1)};
        QTest::newRow("empty gives the defaults") << DashboardCardConfigs{} << defaults;
        QTest::newRow("rows 0, 5, 9 become 0, 1, 2")
            << DashboardCardConfigs{card(kWorktime, 0, 9), card(kEvents, 0, 5), card(kMovements, 0, 0),
                                    card(kBirthdays, 1, 0)}
            << DashboardCardConfigs{card(kMovements, 0, 0), card(kEvents, 0, 1), card(kWorktime, 0, 2),
                                    card(kBirthdays, 1, 0)};
        // Events and movements both claim column 0, row 0; the catalogue has movements first, so
        // they get rows 0 and 1. Birthdays, not stored, comes in with default row 1 and ends at 2.
        // Working time is then alone on the right and moves from row 1 to 0.
        QTest::newRow("one place keeps catalogue order")
            << DashboardCardConfigs{card(kEvents, 0, 0), card(kMovements, 0, 0)}
            << DashboardCardConfigs{card(kMovements, 0, 0), card(kEvents, 0, 1), card(kBirthdays, 0, 2),
                                    card(kWorktime, 1, 0)};
        // The events card is left out of the result altogether and does not fall back to its
        // default, so working time moves up from row 1 to 0.
        QTest::newRow("column 2 dropped, unknown key dropped")
            << DashboardCardConfigs{card(kEvents, 2, 0), card("weather", 0, 0)}
            << DashboardCardConfigs{card(kMovements, 0, 0), card(kBirthdays, 0, 1), card(kWorktime, 1, 0)};
        // The second entry places birthdays at column 1, row 5. Behind events at 0 and working
        // time at 1 it becomes row 2; a hidden card is numbered like a visible one.
        QTest::newRow("later entry of a key wins, hidden stays hidden")
            << DashboardCardConfigs{card(kBirthdays, 1, 0), card(kBirthdays, 1, 5, false)}
            << DashboardCardConfigs{card(kMovements, 0, 0), card(kEvents, 1, 0), card(kWorktime, 1, 1),
                                    card(kBirthdays, 1, 2, false)};
    }

    void normalisation() {
        QFETCH(DashboardCardConfigs, storedCards);
        QFETCH(DashboardCardConfigs, expected);
        // The catalogue order: working time first.
        const DashboardCardConfigs defaults{card(kWorktime, 1, 1), card(kMovements, 0, 0),
                                            card(kBirthdays, 0, 1), card(kEvents, 1, 0)};
        QCOMPARE(DashboardConfigNotifier::normalizeCards(defaults, storedCards), expected);
    }

    // The modules give the board its four cards: the catalogue order (the
    // order of the default layout), places and titles.
    void theModulesGiveTheBoardItsCards() {
        Dashboard d;
        QVERIFY(d.page());
        QVERIFY(d.loaded());
        // The defaults keep catalogue order and are not sorted by place: working time is first
        // although it stands at column 1, row 1.
        QCOMPARE(d.config().defaults(), DashboardCardConfigs({card(kWorktime, 1, 1), card(kMovements, 0, 0),
                                                              card(kBirthdays, 0, 1), card(kEvents, 1, 0)}));
        QStringList titles;
        for (const SuperDashboardModel& c : d.app.scope().read(dashboardControllerProvider, 3).cards())
            titles << c.id + ": " + c.title;
        // Sorted so that the check does not depend on the order in which the controller lists its
        // cards.
        titles.sort();
        QCOMPARE(titles, QStringList({"events_upcoming: Nächste Ereignisse",
                                      "members_birthdays_upcoming: Nächste Geburtstage",
                                      "members_status_overview: Mitgliederbewegungen",
                                      "worktime_today: Arbeitszeit"}));
    }

    // The board shows the registered cards of the tenant's modules at their
    // places; the catalogue lists them by order, cards of one order as they
    // were registered.
    void registeredCardsStandAtTheirPlaces_data() {
        QTest::addColumn<QList<TestCard>>("cards");
        QTest::addColumn<QStringList>("catalogue");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QStringList>("right");
        const QString members = ModuleKeys::members;
        const QString documents = ModuleKeys::documents;
        QTest::newRow("none registered")
            << QList<TestCard>{} << QStringList{} << QStringList{} << QStringList{};
        QTest::newRow("one card") << QList<TestCard>{{"a", members, 0, 0, 0}} << QStringList{"a"}
                                  << QStringList{"a"} << QStringList{};
        QTest::newRow("a card in each column")
            << QList<TestCard>{{"a", members, 0, 1, 0}, {"b", members, 0, 0, 0}} << QStringList{"a", "b"}
            << QStringList{"b"} << QStringList{"a"};
        QTest::newRow("a module the tenant lacks")
            << QList<TestCard>{{"a", documents, 0, 0, 0}, {"b", members, 0, 0, 1}} << QStringList{"b"}
            << QStringList{"b"} << QStringList{};
        QTest::newRow("only modules the tenant lacks")
            << QList<TestCard>{{"a", documents, 0, 0, 0}} << QStringList{} << QStringList{} << QStringList{};
        // Orders 10, 10 and 20 give a, c, b: a and c tie and keep their order of registration. On
        // the board a and b share the left column by their rows, 0 and 1.
        QTest::newRow("order before registration")
            << QList<TestCard>{{"b", members, 20, 0, 1}, {"a", members, 10, 0, 0}, {"c", members, 10, 1, 0}}
            << QStringList{"a", "c", "b"} << QStringList{"a", "b"} << QStringList{"c"};
    }

    void registeredCardsStandAtTheirPlaces() {
        QFETCH(QList<TestCard>, cards);
        QFETCH(QStringList, catalogue);
        QFETCH(QStringList, left);
        QFETCH(QStringList, right);
        Dashboard d({ModuleKeys::members}, std::nullopt, true, dashboardWith(cards));
        QVERIFY(d.page());
        // The layout is asked for once even when the catalogue is empty.
        QTRY_COMPARE(d.loads(), 1);
        // Without cards the page shows its text in place of a board, so the column checks below do
        // not apply.
        if (catalogue.isEmpty()) {
            QTRY_VERIFY(d.page()->emptyText());
            QCOMPARE(d.page()->emptyText()->text(), QString("Noch keine Dashboard-Karten konfiguriert."));
            QVERIFY(!d.page()->board());
            return;
        }
        QTRY_COMPARE(d.column(0), left);
        QCOMPARE(d.column(1), right);
        QStringList defaults;
        for (const DashboardCardConfigModel& c : d.config().defaults())
            defaults << c.cardKey;
        QCOMPARE(defaults, catalogue);
        // Each card shows its module's view for the tenant.
        for (const QString& key : catalogue) {
            // Found by the object name set in dashboardWith(). Being visible is checked as well,
            // since a view could exist without being shown.
            auto* view = d.page()->board()->findChild<QLabel*>(key);
            QVERIFY2(view && view->isVisible(), qPrintable(key));
        }
    }

    void theAllowedCardsStandAtTheirPlaces() {
        {
            // The blocks end the life of one program before the next is built, so each starts with
            // its own gateway and request counts.
            Dashboard d;
            QVERIFY(d.page());
            QTRY_COMPARE(d.column(0), QStringList({kMovements, kBirthdays}));
            QCOMPARE(d.column(1), QStringList({kEvents, kWorktime}));
            QCOMPARE(d.page()->editButton()->text(), QString("Dashboard bearbeiten"));
            QCOMPARE(d.page()->titleLabel()->text(), QString("Dashboard"));
            // Opening the page loads the layout once and saves nothing.
            QTRY_COMPARE(d.loads(), 1);
            QCOMPARE(d.saves(), 0);
            keepScreenshot(d.app.window.grab().toImage(), "dashboard_default.png");
        }
        {
            // The stored layout cannot add the member cards; column 2 puts
            // a card back at its default place.
            Dashboard d({ModuleKeys::events, ModuleKeys::worktime},
                        stored({card(kMovements, 0, 0), card(kBirthdays, 1, 0), card(kEvents, 2, 0),
                                card(kWorktime, 0, 3)}));
            QVERIFY(d.page());
            QTRY_COMPARE(d.column(0), QStringList({kWorktime}));
            QTRY_COMPARE(d.column(1), QStringList({kEvents}));
            // The layout holds working time alone, its stored row 3 closed up to 0. The events
            // card, dropped for column 2, is missing here yet stands on the board, so its default
            // place is filled in after the normalisation.
            QCOMPARE(d.config().layout().cards, DashboardCardConfigs({card(kWorktime, 0, 0)}));
            QCOMPARE(d.saves(), 0);
        }
        {
            Dashboard d({ModuleKeys::documents});
            QVERIFY(d.page());
            QTRY_VERIFY(d.page()->emptyText());
            QCOMPARE(d.page()->emptyText()->text(), QString("Noch keine Dashboard-Karten konfiguriert."));
            QCOMPARE(d.page()->titleLabel()->text(), QString("Dashboard"));
            QVERIFY(!d.page()->editButton());
        }
    }

    // Every signed-in user lands on the dashboard, whose tab is always
    // there: without the "dashboard" permission the board is shown all the
    // same, in its frame, with the cards the user's modules allow (the one
    // card in the first column) and the edit button.
    void aUserWithoutTheDashboardPermissionSeesTheBoard() {
        Dashboard d({ModuleKeys::events}, std::nullopt, false);
        QCOMPARE(d.app.location(), QStringLiteral("/dashboard"));
        QVERIFY(d.page());
        // The events card belongs to column 1 by default; as the single card it is shown on the
        // left, and the right column stays empty.
        QTRY_COMPARE(d.column(0), QStringList({kEvents}));
        QVERIFY(d.column(1).isEmpty());
        QCOMPARE(d.page()->titleLabel()->text(), QString("Dashboard"));
        QVERIFY(d.page()->editButton() && d.page()->editButton()->isVisible());
    }

    // A failed layout load shows the default layout. Shown again, the page
    // asks nothing; the program's run of its failed loads loads it.
    void aFailedLoadFallsBackAndLoadsAgainWithTheFailedLoads() {
        // Both codes lead to the same fallback and differ in the error bus: an unavailable system
        // is not reported there, missing data is.
        for (const auto code : {communicator::SYSTEM_UNAVAILABLE, communicator::DATA_NOT_FOUND}) {
            Dashboard d;
            QVERIFY(d.page());
            QTRY_COMPARE(d.loads(), 1);
            QTRY_VERIFY(!d.config().layout().cards.isEmpty());
            // Another tenant and back: each change loads again.
            d.app.scope().read(sessionManagerProvider).setActiveTenant(12);
            QTRY_COMPARE(d.loads(), 2);
            // Alone, the right column's card shows on the left.
            QTRY_COMPARE(d.column(0), QStringList({kEvents}));
            // The failure is used up by the next load and the reply set after it answers the one
            // that follows. Both are set once tenant 12's load has been counted, so the failure
            // meets tenant 3.
            d.app.life.gateway.replyOnce(kQuery, Reply::errorEnvelope(code, "Dienst nicht erreichbar"));
            d.app.life.gateway.reply(kQuery,
                                     Reply::answer(stored({card(kBirthdays, 0, 0), card(kMovements, 0, 1)})));
            d.app.scope().read(sessionManagerProvider).setActiveTenant(3);
            QTRY_COMPARE(d.loads(), 3);
            QTRY_COMPARE(d.config().layout().errorMessage, std::optional<QString>("Dienst nicht erreichbar"));
            QTRY_COMPARE(d.column(0), QStringList({kMovements, kBirthdays}));
            QCOMPARE(d.errors().contains("Dienst nicht erreichbar"),
                     code != communicator::SYSTEM_UNAVAILABLE);
            DashboardPage* page = d.page();
            page->hide();
            page->show();
            // Lets posted events run first; otherwise a load queued by showing the page might not
            // be counted yet and the check below would prove nothing.
            QVERIFY(postedEventsRan());
            QCOMPARE(d.loads(), 3);
            d.app.scope().rebuildFailed();
            QTRY_COMPARE(d.loads(), 4);
            // The swapped order comes from the stored reply, as the defaults have movements on
            // top; this tells a real load from the fallback.
            QTRY_COMPARE(d.column(0), QStringList({kBirthdays, kMovements}));
            QCOMPARE(d.config().layout().errorMessage, std::nullopt);
        }
    }

    void editingSavesOnceAndTheLayoutStays() {
        Dashboard d;
        QVERIFY(d.page());
        QVERIFY(d.loaded());
        QTRY_COMPARE(d.column(0), QStringList({kMovements, kBirthdays}));

        // Without changes, "Fertig" still saves once.
        d.pressEdit();
        QVERIFY(d.page()->isEditing());
        QCOMPARE(d.page()->editButton()->text(), QString("Fertig"));
        d.pressEdit();
        QTRY_VERIFY(!d.page()->isEditing());
        // The save is counted after the edit mode has ended.
        QCOMPARE(d.saves(), 1);

        // Move the birthdays to the right on top, hide the events.
        d.pressEdit();
        d.page()->moveCard(kBirthdays, 1, 0);
        d.page()->toggleVisible(kEvents);
        // While editing, the hidden events card stays in its column so that it can be shown again;
        // after saving it is gone from the board.
        QCOMPARE(d.page()->board()->columnIds(1), QStringList({kBirthdays, kEvents, kWorktime}));
        // Moves and hiding stay local until the edit mode is left.
        QCOMPARE(d.saves(), 1);
        d.pressEdit();
        QTRY_VERIFY(!d.page()->isEditing());
        QTRY_COMPARE(d.saves(), 2);
        // Birthdays takes row 0 on the right and pushes events to 1 and working time to 2. Hidden
        // events still holds its row, and movements is left alone in column 0.
        const DashboardCardConfigs expected{card(kMovements, 0, 0), card(kBirthdays, 1, 0),
                                            card(kEvents, 1, 1, false), card(kWorktime, 1, 2)};
        QCOMPARE(sentCards(requestsFor(d.app.life.gateway, kCommand).back()), expected);
        QCOMPARE(d.column(1), QStringList({kBirthdays, kWorktime}));
        QVERIFY(d.errors().isEmpty());

        // Reopened with what the server stored, the events stay hidden.
        d.app.scope().read(sessionManagerProvider).setActiveTenant(12);
        // Tenant 12's load must be out before the reply is changed, so that the new layout goes to
        // tenant 3.
        QTRY_COMPARE(d.loads(), 2);
        d.app.life.gateway.reply(kQuery, Reply::answer(stored(expected)));
        d.app.scope().read(sessionManagerProvider).setActiveTenant(3);
        QTRY_COMPARE(d.loads(), 3);
        QTRY_COMPARE(d.config().layout().cards, expected);
        QCOMPARE(d.column(0), QStringList({kMovements}));
        QCOMPARE(d.column(1), QStringList({kBirthdays, kWorktime}));
        keepScreenshot(d.app.window.grab().toImage(), "dashboard_edited.png");
    }

    void aSaveWithoutDataIsToldAndKeepsTheCards() {
        Dashboard d;
        QVERIFY(d.page());
        QVERIFY(d.loaded());
        // Carries the action but no data, which the notifier takes as a failed save.
        communicator::ProtoCommand empty;
        empty.set_action(kCommand);
        d.app.life.gateway.replyOnce(kCommand, Reply::answer(empty));
        d.pressEdit();
        d.page()->moveCard(kWorktime, 0, 0);
        d.pressEdit();
        QTRY_VERIFY(!d.page()->isEditing());
        QTRY_COMPARE(d.errors(),
                     QStringList({"Keine gültigen Dashboard-Konfigurationsdaten vom Server erhalten."}));
        // The board keeps the edited order: working time at row 0 pushes movements and birthdays
        // to rows 1 and 2.
        QCOMPARE(d.column(0), QStringList({kWorktime, kMovements, kBirthdays}));
        // The notifier's layout holds the move too, although the server did not confirm it.
        QCOMPARE(d.config().layout().cards.first(), card(kWorktime, 0, 0));
    }

    void aHeldLoadDoesNotRevertASaveAndMovesWaitForTheSave() {
        Dashboard d;
        QVERIFY(d.page());
        QVERIFY(d.loaded());
        // A load held at the server, then an edit saved meanwhile.
        d.app.life.gateway.replyOnce(kQuery, Reply::answer(stored({})).held());
        // Called on the notifier directly, because the open page would not load again by itself.
        d.config().load(d.config().defaults());
        QVERIFY(d.app.life.gateway.waitForHeld(1));
        d.pressEdit();
        d.page()->moveCard(kEvents, 0, 0);
        // Events moves from the right to the top left, so movements and birthdays go down to rows
        // 1 and 2 and working time closes up to row 0.
        const DashboardCardConfigs saved{card(kEvents, 0, 0), card(kMovements, 0, 1), card(kBirthdays, 0, 2),
                                         card(kWorktime, 1, 0)};
        communicator::ProtoCommand answer;
        answer.set_action(kCommand);
        *answer.mutable_data() = wire::pack(DashboardConfigMapper::mapProtoDashboardConfig(saved));
        // Holding the answer keeps the save open, which is the state the next checks need.
        d.app.life.gateway.replyOnce(kCommand, Reply::answer(answer).held());
        d.pressEdit();
        QVERIFY(d.config().isSaving());
        // While the save waits, the board takes no moves.
        d.page()->moveCard(kWorktime, 0, 0);
        QCOMPARE(d.column(0).first(), kEvents);
        // The older load now answers with an empty layout. Applied, it would bring back the
        // defaults with events on the right, so events still on top shows that the answer was
        // ignored.
        d.app.life.gateway.releaseHeld(kQuery);
        QVERIFY(d.app.life.gateway.waitForHeld(1));
        QCOMPARE(d.column(0).first(), kEvents);
        d.app.life.gateway.releaseHeld(kCommand);
        QTRY_VERIFY(!d.page()->isEditing());
        QCOMPARE(d.column(0), QStringList({kEvents, kMovements, kBirthdays}));
        QCOMPARE(d.config().layout().cards, saved);
        // The command carries working time in column 1, so the move refused during the save did
        // not slip into it.
        QCOMPARE(sentCards(requestsFor(d.app.life.gateway, kCommand).back()), saved);
    }

    void switchingTheTenantLeavesTheEditModeWithoutSaving() {
        Dashboard d;
        QVERIFY(d.page());
        QVERIFY(d.loaded());
        SuperDashboardController& controller = d.app.scope().read(dashboardControllerProvider, 3);
        // Watches tenant 3's controller from before the first switch, so an update on leaving or
        // on coming back would be counted.
        QSignalSpy updates(&controller, &StateHolder::changed);
        // The stored layout equals the board: no controller update.
        d.app.scope().read(sessionManagerProvider).setActiveTenant(12);
        QTRY_COMPARE(d.loads(), 2);
        QTRY_COMPARE(d.column(0), QStringList({kEvents}));
        d.pressEdit();
        QVERIFY(d.page()->isEditing());
        d.app.scope().read(sessionManagerProvider).setActiveTenant(3);
        QTRY_COMPARE(d.loads(), 3);
        // The edit mode was opened in tenant 12; the page now shown for tenant 3 must not carry it
        // over.
        QVERIFY(!d.page()->isEditing());
        QTRY_COMPARE(d.column(0), QStringList({kMovements, kBirthdays}));
        // A count of zero cannot be polled for, as it would pass at once. The wait gives a late
        // update or save time to arrive before both are checked.
        QTest::qWait(50);
        QCOMPARE(updates.count(), 0);
        QCOMPARE(d.saves(), 0);
    }
};

ORV_TEST_MAIN(TestDashboardPage)

} // namespace tst_dashboard_page

#include "tst_dashboard_page.moc"

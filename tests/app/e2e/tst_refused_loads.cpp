// A tab or a view whose load the server refused, in the assembled
// program: the refusal is the server's answer, said with "Erneut
// versuchen", and nothing asks the server again until the user does.

#include "failed_loads_fixture.h"
#include "support/posted_events.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;
using namespace orv::test::failed_loads;

// Its own namespace: the tests of an area are compiled together.
namespace tst_refused_loads {

class TestRefusedLoads : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;

private slots:
    void initTestCase() { prepareProgram(m_home); }

    // A tab or a view whose load the server refused: the refusal is the
    // server's answer, said with "Erneut versuchen", and it stays until the
    // user asks. Neither the tab shown again (its start-up, drawer, cards
    // and pages read and shown again) nor the connection back asks the
    // server again; the button does.
    void aRefusalStaysUntilTheUserAsks_data() {
        QTest::addColumn<int>("moduleNumber"); // -1: a view's load
        QTest::addColumn<int>("viewNumber");   // -1: the tab's loads
        // The members' tab shows a refused list of its start-up as a
        // message and an empty part of its tree, with no failure view: its
        // person page stands for it.
        for (const Module m : {Module::events, Module::documents, Module::worktime, Module::keys})
            QTest::newRow(qPrintable(rowOf(m).tab)) << int(m) << -1;
        const auto view = [](const char* name, View v) { QTest::newRow(name) << -1 << int(v); };
        view("birthdays card", View::birthdaysCard);
        view("movements card", View::movementsCard);
        view("working-time entries", View::worktimeEntries);
        view("person page", View::personPage);
    }
    void aRefusalStaysUntilTheUserAsks() {
        QFETCH(int, moduleNumber);
        QFETCH(int, viewNumber);
        const std::optional<Module> module =
            moduleNumber >= 0 ? std::optional(Module(moduleNumber)) : std::nullopt;
        const auto v = View(viewNumber);
        const int first = module ? rowOf(*module).firstAction : 0;
        const std::function<bool(int)> refused = [module, first, v](int action) {
            return module ? action >= first && action < first + 100 : loadsWith(v, action);
        };
        const QString tab = module ? rowOf(*module).tab : tabOf(v);
        // Where the refusal shows: the view, or anywhere in the window.
        const auto in = [module, v](Outage& out) -> QWidget* {
            return module ? nullptr : viewOnScreen(out, v);
        };
        Outage o;
        o.fail(refused, grpc::StatusCode::PERMISSION_DENIED);
        QVERIFY(o.start());
        if (module)
            QVERIFY(o.openTab(tab));
        else
            openView(o, v);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT((module || in(o)) && !o.retryButtons(in(o)).isEmpty(), kWait);
        // The server's own answer: no cause of the connection or session.
        QCOMPARE(o.causeTexts(in(o)), QStringList());
        QVERIFY(o.settle());
        const QString at = o.f.app.location();
        const int asked = o.askedFor(refused);
        QVERIFY(asked > 0);
        // A load asked again from now on stays busy on screen.
        o.holdFailures();

        QVERIFY(o.openTab(tab == QLatin1String("Dashboard") ? QStringLiteral("Mitglieder")
                                                            : QStringLiteral("Dashboard")));
        QTRY_VERIFY_WITH_TIMEOUT(o.f.app.location() != at, kWait);
        QVERIFY(o.openTab(tab));
        QTRY_COMPARE_WITH_TIMEOUT(o.f.app.location(), at, kWait);
        // The showing's work, then the runs it asks for.
        QVERIFY(postedEventsRan());
        QVERIFY(postedEventsRan());
        QVERIFY2(!o.retryButtons(in(o)).isEmpty(), "the refusal is gone from the tab shown again");

        TestGateway& gateway = o.f.app.life.gateway;
        const int opened = gateway.liveCallsOpened();
        QVERIFY(gateway.endLive(grpc::Status(grpc::StatusCode::UNAVAILABLE, "restarted")) > 0);
        QTRY_VERIFY_WITH_TIMEOUT(gateway.liveCallsOpened() > opened, kWait);
        auto* status = o.f.onScreen<AppStatusBar>();
        QVERIFY(status);
        QTRY_COMPARE_WITH_TIMEOUT(status->connectionText(), QStringLiteral("Verbunden"), kWait);
        QVERIFY(postedEventsRan());
        QVERIFY(postedEventsRan());
        QVERIFY2(!o.retryButtons(in(o)).isEmpty(), "the refusal is gone after the connection came back");
        QCOMPARE(o.askedFor(refused), asked);

        // The user asks.
        o.answer();
        QTest::mouseClick(o.retryButtons(in(o)).first(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(module ? o.loaded(*module) : viewLoaded(o, v), kWait);
        if (!module)
            QVERIFY(o.askedFor(refused) > asked);
    }
};

ORV_TEST_MAIN(TestRefusedLoads)

} // namespace tst_refused_loads

#include "tst_refused_loads.moc"

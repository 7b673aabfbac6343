// A tab whose load failed without the server's answer, in the assembled
// program: it says why and offers to load again, and it loads again by
// itself once the cause is gone (the connection back, the session back,
// the tab shown again). The devserver's records behind the test gateway,
// which fails or refuses what a test says; the test sign-in server, which
// is down for as long as a test says.

#include "failed_loads_fixture.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;
using namespace orv::test::failed_loads;

// Its own namespace: the tests of an area are compiled together.
namespace tst_failed_loads {

class TestFailedLoads : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;

private slots:
    void initTestCase() { prepareProgram(m_home); }

    // Every module's tab whose start-up or first load found the server out
    // of reach: the failure view names the cause and offers "Erneut
    // versuchen", which loads the tab once the server answers again.
    void aFailedTabSaysWhyAndLoadsAgainOnRequest_data() {
        QTest::addColumn<int>("moduleNumber");
        QTest::newRow("members") << int(Module::members);
        QTest::newRow("events") << int(Module::events);
        QTest::newRow("documents") << int(Module::documents);
        QTest::newRow("working time") << int(Module::worktime);
        QTest::newRow("key management") << int(Module::keys);
    }
    void aFailedTabSaysWhyAndLoadsAgainOnRequest() {
        QFETCH(int, moduleNumber);
        const auto module = Module(moduleNumber);
        const ModuleRow row = rowOf(module);
        Outage o;
        // From the sign-in on: the start-ups of the tenant run at once.
        o.fail(row.firstAction, grpc::StatusCode::UNAVAILABLE);
        QVERIFY(o.start());
        QVERIFY(o.openTab(row.tab));
        checkFailureShown(o, kUnreachable);
        if (QTest::currentTestFailed())
            return;
        if (module == Module::keys)
            o.screenshot(QStringLiteral("failed_load_keys_unreachable.png"));

        o.answer();
        QTest::mouseClick(o.retryButtons().first(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(o.loaded(module), kWait);
        QVERIFY(!o.failureShown());
    }

    // "Erneut versuchen" while the sign-in client waits after failed
    // refreshes: the click asks the sign-in server at once, as a user's
    // click is no hammering the wait is there to prevent, and the tab loads
    // before that wait would have ended.
    void theRetryButtonAsksTheSignInServerAtOnce() {
        Outage o;
        TestSignInServer& signIn = o.f.app.life.auth.server;
        signIn.startOutage(TestSignInServer::refreshPath, 503, "Service Unavailable");
        QVERIFY(o.start([](int action) { return action >= 600 && action < 700; }));
        QVERIFY(o.openTab(QStringLiteral("Schlüssel")));
        QTRY_VERIFY_WITH_TIMEOUT(o.causeTexts().join('\n').contains(kSignedOut), kWait);
        AuthRepository* auth = o.f.app.scope().existing(authRepositoryProvider);
        QVERIFY(auth);
        // Three refreshes failed: the client waits eight seconds now, and
        // the loads that ran on the last wait's end have failed again.
        QTRY_VERIFY_WITH_TIMEOUT(signIn.requestsTo(TestSignInServer::refreshPath).size() >= 3 &&
                                     auth->isRefreshWaiting() && !o.retryButtons().isEmpty(),
                                 kWait);
        QSignalSpy waitEnded(auth, &AuthRepository::refreshWaitEnded);
        signIn.endOutage(TestSignInServer::refreshPath);
        const qsizetype asked = signIn.requestsTo(TestSignInServer::refreshPath).size();

        QList<QPushButton*> retry = o.retryButtons();
        QVERIFY(!retry.isEmpty());
        QTest::mouseClick(retry.first(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(o.keysLoaded(), kWait);
        QVERIFY(signIn.requestsTo(TestSignInServer::refreshPath).size() > asked);
        // Loaded by the click, not by the end of the wait.
        QCOMPARE(waitEnded.count(), 0);
    }

    // A view inside a tab and a card of the dashboard whose own load found
    // the server out of reach, no answer in time or the session gone: the
    // view names the cause and offers "Erneut versuchen", and it loads
    // again once the cause is gone and the program runs its failed loads
    // again (the button, the connection back, the tab shown again, the
    // session back).
    void aFailedViewSaysWhyAndLoadsAgain_data() {
        QTest::addColumn<int>("viewNumber");
        // The failure of the view's calls; UNAUTHENTICATED: the token
        // refused while the sign-in server cannot renew it.
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("triggerNumber");
        const auto row = [](const char* name, View v, grpc::StatusCode code, Trigger t) {
            QTest::newRow(name) << int(v) << int(code) << int(t);
        };
        using C = grpc::StatusCode;
        row("members list", View::membersList, C::UNAVAILABLE, Trigger::connectionBack);
        row("documents list", View::documentsList, C::DEADLINE_EXCEEDED, Trigger::tabShown);
        row("search page", View::searchPage, C::UNAVAILABLE, Trigger::connectionBack);
        row("members search", View::membersSearch, C::DEADLINE_EXCEEDED, Trigger::retryClick);
        row("person page", View::personPage, C::DEADLINE_EXCEEDED, Trigger::retryClick);
        row("document preview", View::documentPreview, C::UNAUTHENTICATED, Trigger::sessionBack);
        row("working-time overview", View::worktimeOverview, C::UNAVAILABLE, Trigger::connectionBack);
        row("working-time entries", View::worktimeEntries, C::UNAVAILABLE, Trigger::tabShown);
        row("working-time absences", View::worktimeAbsences, C::DEADLINE_EXCEEDED, Trigger::retryClick);
        row("birthdays card", View::birthdaysCard, C::UNAUTHENTICATED, Trigger::sessionBack);
        row("movements card", View::movementsCard, C::UNAVAILABLE, Trigger::connectionBack);
        row("events card", View::eventsCard, C::DEADLINE_EXCEEDED, Trigger::retryClick);
        row("working-time card", View::worktimeCard, C::UNAVAILABLE, Trigger::connectionBack);
    }
    void aFailedViewSaysWhyAndLoadsAgain() {
        QFETCH(int, viewNumber);
        QFETCH(int, code);
        QFETCH(int, triggerNumber);
        const auto v = View(viewNumber);
        const auto trigger = Trigger(triggerNumber);
        const auto asked = [v](int action) { return loadsWith(v, action); };
        Outage o;
        TestSignInServer& signIn = o.f.app.life.auth.server;
        const bool session = code == int(grpc::StatusCode::UNAUTHENTICATED);
        if (session) {
            signIn.startOutage(TestSignInServer::refreshPath, 503, "Service Unavailable");
            QVERIFY(o.start(asked));
        } else {
            // From the sign-in on: the start-ups and the dashboard load at once.
            o.fail(asked, grpc::StatusCode(code));
            QVERIFY(o.start());
        }
        openView(o, v);
        if (QTest::currentTestFailed())
            return;
        QWidget* view = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((view = viewOnScreen(o, v)) && o.failureShown(view), kWait);
        checkFailureShown(o,
                          session                                            ? kSignedOut
                          : code == int(grpc::StatusCode::DEADLINE_EXCEEDED) ? kLate
                                                                             : kUnreachable,
                          view);
        if (QTest::currentTestFailed())
            return;
        if (v == View::membersList)
            o.screenshot(QStringLiteral("failed_load_members_list.png"));
        if (v == View::birthdaysCard)
            o.screenshot(QStringLiteral("failed_load_birthdays_card.png"));
        if (v == View::documentPreview)
            o.screenshot(QStringLiteral("failed_load_document_preview.png"));

        o.answer();
        QVERIFY(!viewLoaded(o, v)); // nothing runs again on its own
        switch (trigger) {
        case Trigger::retryClick:
            QTest::mouseClick(o.retryButtons(view).first(), Qt::LeftButton);
            break;
        case Trigger::connectionBack:
            // The server comes back: its live call ends, and the client's
            // next one finds it.
            QVERIFY(o.f.app.life.gateway.endLive(grpc::Status(grpc::StatusCode::UNAVAILABLE, "restarted")) >
                    0);
            break;
        case Trigger::tabShown:
            QVERIFY(o.openTab(tabOf(v) == QLatin1String("Mitglieder") ? QStringLiteral("Dokumente")
                                                                      : QStringLiteral("Mitglieder")));
            QTRY_VERIFY_WITH_TIMEOUT(!viewOnScreen(o, v), kWait);
            QVERIFY(o.openTab(tabOf(v)));
            break;
        case Trigger::sessionBack:
            // The next refresh (the log upload asks for a token every two
            // seconds) stores a new pair.
            signIn.endOutage(TestSignInServer::refreshPath);
            break;
        }
        QTRY_VERIFY_WITH_TIMEOUT(viewLoaded(o, v), kWait);
    }

    // The dashboard's stored layout, refused with the session: it loads
    // again once the sign-in server renews the session.
    void theDashboardLayoutLoadsAgainWhenTheSessionIsBack() {
        Outage o;
        TestSignInServer& signIn = o.f.app.life.auth.server;
        signIn.startOutage(TestSignInServer::refreshPath, 503, "Service Unavailable");
        QVERIFY(o.start([](int action) { return action == communicator::PROF_QUERY_DASHBOARD_CONFIG; }));
        const int tenant = o.f.app.life.session().state().value().activeTenantId;
        DashboardConfigNotifier* config = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (config = o.f.app.scope().existing(dashboardConfigNotifierProvider, tenant)) &&
                config->state().hasValue() && config->state().value().errorMessage,
            kWait);

        const auto asked = [&o] {
            int n = 0;
            for (const RecordedRequest& r : o.f.app.life.gateway.requests())
                n += r.action() == communicator::PROF_QUERY_DASHBOARD_CONFIG;
            return n;
        };
        QCOMPARE(asked(), 1);
        signIn.endOutage(TestSignInServer::refreshPath);
        QTRY_COMPARE_WITH_TIMEOUT(asked(), 2, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(config->state().hasValue() && !config->state().value().errorMessage &&
                                     !config->state().value().isSaving,
                                 kWait);
        // Loaded by that one run.
        QCOMPARE(asked(), 2);
    }
};

ORV_TEST_MAIN(TestFailedLoads)

} // namespace tst_failed_loads

#include "tst_failed_loads.moc"

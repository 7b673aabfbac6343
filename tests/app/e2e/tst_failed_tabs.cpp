// Every module's tab whose loads failed without the server's answer, in
// the assembled program: it says why and loads again by itself once the
// cause is gone (the connection back, the tab shown again, the session
// back).

#include "failed_loads_fixture.h"
#include "support/posted_events.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;
using namespace orv::test::failed_loads;

// Its own namespace: the tests of an area are compiled together.
namespace tst_failed_tabs {

class TestFailedTabs : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;

private slots:
    void initTestCase() { prepareProgram(m_home); }

    // Every module's tab whose loads failed without the server's answer
    // loads again by itself once the cause is gone, without a click on it:
    // the connection back, the tab shown again, the session back. The key
    // tab shows the cause in each of its three panes.
    void aFailedTabLoadsAgainOnceItsCauseIsGone_data() {
        QTest::addColumn<int>("moduleNumber");
        QTest::addColumn<QString>("cause");
        for (const Module m :
             {Module::members, Module::events, Module::documents, Module::worktime, Module::keys}) {
            const QByteArray tab = rowOf(m).tab.toUtf8();
            QTest::newRow(tab + ", connection back") << int(m) << QString("transport");
            QTest::newRow(tab + ", tab shown again") << int(m) << QString("deadline");
            QTest::newRow(tab + ", session back") << int(m) << QString("session");
        }
    }
    void aFailedTabLoadsAgainOnceItsCauseIsGone() {
        QFETCH(int, moduleNumber);
        QFETCH(QString, cause);
        const auto module = Module(moduleNumber);
        const ModuleRow row = rowOf(module);
        const bool keys = module == Module::keys;
        Outage o;
        TestSignInServer& signIn = o.f.app.life.auth.server;
        if (cause == "session") {
            // The gateway refuses the stored token, and the sign-in server
            // cannot renew it.
            signIn.startOutage(TestSignInServer::refreshPath, 503, "Service Unavailable");
            QVERIFY(o.start(
                [first = row.firstAction](int action) { return action >= first && action < first + 100; }));
        } else {
            // The modules with a start-up run it at the sign-in.
            o.fail(row.firstAction, cause == "transport" ? grpc::StatusCode::UNAVAILABLE
                                                         : grpc::StatusCode::DEADLINE_EXCEEDED);
            QVERIFY(o.start());
        }
        QVERIFY(o.openTab(row.tab));
        const QString causeText = cause == "transport"  ? kUnreachable
                                  : cause == "deadline" ? kLate
                                                        : kSignedOut;
        if (keys) {
            // All three panes: the drawer, the cards and the page, each
            // with the module's sentence and the cause on a line of its own.
            const QString text =
                QStringLiteral("Die Schlüsselverwaltung konnte nicht geladen werden.\n") + causeText;
            KeyManagementDrawer* drawer = nullptr;
            KeyManagementResultView* cards = nullptr;
            KeyManagementPage* page = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((drawer = o.f.onScreen<KeyManagementDrawer>()) &&
                                         (cards = o.f.onScreen<KeyManagementResultView>()) &&
                                         (page = o.f.onScreen<KeyManagementPage>()),
                                     kWait);
            for (QLabel* label : {drawer->errorLabel(), cards->errorLabel(), page->errorLabel()}) {
                QTRY_VERIFY_WITH_TIMEOUT(label->isVisible(), kWait);
                QCOMPARE(label->text(), text);
            }
            // Each pane has its one button (another view's load may fail in
            // the same outage and show its own).
            for (QWidget* pane : std::initializer_list<QWidget*>{drawer, cards, page})
                QCOMPARE(o.retryButtons(pane).size(), 1);
            if (cause == "session")
                o.screenshot(QStringLiteral("failed_load_keys_signed_out.png"));
        } else {
            checkFailureShown(o, causeText);
            if (QTest::currentTestFailed())
                return;
        }
        const QString at = o.f.app.location();

        if (cause == "transport") {
            o.answer();
            // The server comes back: its live call ends, and the client's
            // next one finds it.
            QVERIFY(o.f.app.life.gateway.endLive(grpc::Status(grpc::StatusCode::UNAVAILABLE, "restarted")) >
                    0);
        } else if (cause == "deadline") {
            o.answer();
            const QPointer<KeyManagementDrawer> kept = keys ? o.f.onScreen<KeyManagementDrawer>() : nullptr;
            const QString text = kept ? kept->errorLabel()->text() : QString();
            // Nothing runs again on its own, not even by the showing that
            // came before the loads failed (the tab's widgets stay).
            QVERIFY(o.openTab(QStringLiteral("Dashboard")));
            QTRY_COMPARE(o.f.app.location(), QStringLiteral("/dashboard"));
            if (keys) {
                QVERIFY(kept);
                QCOMPARE(kept->errorLabel()->text(), text);
                QCOMPARE(kept->model().rowCount(), 0);
            }
            QVERIFY(o.openTab(row.tab));
        } else {
            // The sign-in server answers again: the next refresh (the log
            // upload asks for a token every two seconds) stores a new pair.
            QVERIFY(!o.loaded(module));
            signIn.endOutage(TestSignInServer::refreshPath);
        }
        QTRY_VERIFY_WITH_TIMEOUT(o.loaded(module), kWait);
        // Still the same tab; once loaded, a tab may open its first section
        // (working time goes from "/worktime" to "/worktime/actions").
        QVERIFY2(o.f.app.location().startsWith(at),
                 qPrintable(o.f.app.location() + QStringLiteral(" after ") + at));
        QTRY_VERIFY_WITH_TIMEOUT(!o.failureShown(), kWait);
        auto* status = o.f.onScreen<AppStatusBar>();
        QVERIFY(status);
        QTRY_COMPARE_WITH_TIMEOUT(status->connectionText(), QStringLiteral("Verbunden"), kWait);
        if (cause == "session" && keys) {
            QVERIFY(signIn.requestsTo(TestSignInServer::refreshPath).size() >= 2);
            o.screenshot(QStringLiteral("failed_load_keys_recovered.png"));
        }
    }
};

ORV_TEST_MAIN(TestFailedTabs)

} // namespace tst_failed_tabs

#include "tst_failed_tabs.moc"

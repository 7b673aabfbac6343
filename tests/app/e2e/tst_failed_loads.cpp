// A tab whose load failed without the server's answer, in the assembled
// program: it says why and offers to load again, and it loads again by
// itself once the cause is gone (the connection back, the session back,
// the tab shown again). The devserver's records behind the test gateway,
// which fails or refuses what a test says; the test sign-in server, which
// is down for as long as a test says.

#include <mutex>

#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "core/shell/statusbar/app_status_bar.h"
#include "features/dashboard/state/dashboard_config_notifier.h"
#include "modules/document/presentation/drawer/document_drawer.h"
#include "modules/event/presentation/main/events_main.h"
#include "modules/key_management/presentation/form/key_management_page.h"
#include "modules/key_management/presentation/shell/key_management_result_view.h"
#include "modules/key_management/presentation/widgets/key_management_drawer.h"
#include "modules/member/presentation/shell/members_drawer.h"
#include "modules/worktime/presentation/shell/worktime_shell.h"
#include "support/sample_life.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_failed_loads {

namespace {

constexpr int kWait = 20000;
const QString kRetry = QStringLiteral("Erneut versuchen");
const QString kUnreachable = QStringLiteral("Der Server ist nicht erreichbar.");
const QString kLate = QStringLiteral("Der Server hat nicht rechtzeitig geantwortet.");
const QString kSignedOut = QStringLiteral("Die Anmeldung ist abgelaufen und konnte nicht erneuert werden.");

// The module a row opens; its hundred of action numbers is what fails.
enum class Module { members, events, documents, worktime, keys };

struct ModuleRow {
    QString tab;
    int firstAction = 0;
};

ModuleRow rowOf(Module m) {
    switch (m) {
    case Module::members:
        return {QStringLiteral("Mitglieder"), 300};
    case Module::events:
        return {QStringLiteral("Events"), 200};
    case Module::documents:
        return {QStringLiteral("Dokumente"), 100};
    case Module::worktime:
        return {QStringLiteral("Arbeitszeit"), 400};
    case Module::keys:
        return {QStringLiteral("Schlüssel"), 600};
    }
    return {};
}

// The sample program whose gateway answers a hundred of actions with a
// failure while told to, and refuses one access token for a set of
// actions (an access the server revoked).
struct Outage {
    // Before the program: the gateway's threads read them until it goes.
    std::mutex mutex;
    int failingFrom = 0; // the first action of the failing hundred; 0: none
    grpc::Status failure;
    std::string revokedBearer;
    std::function<bool(int action)> revokedFor;
    SampleLife f{AppTime::now()};

    Outage() {
        f.app.setAnswers([this](const RecordedRequest& r) -> std::optional<Reply> {
            {
                std::lock_guard lock(mutex);
                if (failingFrom && r.action() >= failingFrom && r.action() < failingFrom + 100)
                    return Reply::failure(failure.error_code(), failure.error_message());
                if (!revokedBearer.empty() && r.header("authorization") == revokedBearer &&
                    revokedFor(r.action()))
                    return Reply::failure(grpc::StatusCode::UNAUTHENTICATED, "token revoked");
            }
            return f.store.answer(r);
        });
    }

    void fail(int firstAction, grpc::StatusCode code) {
        std::lock_guard lock(mutex);
        failingFrom = firstAction;
        failure =
            grpc::Status(code, code == grpc::StatusCode::UNAVAILABLE ? "failed to connect to all addresses"
                                                                     : "Deadline Exceeded");
    }
    void answer() {
        std::lock_guard lock(mutex);
        failingFrom = 0;
    }

    // Signed in with the tokens of an earlier run; with revokeFor, the
    // gateway refuses the stored access token for those actions from the
    // start.
    MainShell* start(std::function<bool(int)> revokeFor = {}) {
        f.app.show();
        const TestTokenPair pair = f.app.life.seedTokensFor(devserver::SampleData::userName);
        if (revokeFor) {
            std::lock_guard lock(mutex);
            revokedBearer = "Bearer " + pair.accessToken.toStdString();
            revokedFor = std::move(revokeFor);
        }
        f.app.life.root.reset();
        return f.app.shellWithLayout();
    }

    bool openTab(const QString& label) { return f.openTab(label); }

    // The "Erneut versuchen" buttons on screen.
    QList<QPushButton*> retryButtons() {
        QList<QPushButton*> out;
        for (QPushButton* b : f.app.window.findChildren<QPushButton*>())
            if (b->isVisible() && b->text() == kRetry)
                out.append(b);
        return out;
    }
    // The texts on screen that name a cause.
    QStringList causeTexts() {
        QStringList out;
        for (QLabel* l : f.app.window.findChildren<QLabel*>())
            if (l->isVisible() && (l->text().contains(kUnreachable) || l->text().contains(kLate) ||
                                   l->text().contains(kSignedOut)))
                out.append(l->text());
        return out;
    }
    bool failureShown() { return !retryButtons().isEmpty() || !causeTexts().isEmpty(); }

    // Whether the module's tab shows what it loaded.
    bool loaded(Module m) {
        switch (m) {
        case Module::members: {
            auto* drawer = f.onScreen<MembersDrawer>();
            return drawer && drawer->tree() && drawer->tree()->isVisible();
        }
        case Module::events: {
            auto* main = f.onScreen<EventsMain>();
            return main && main->showing() == EventsMain::Showing::calendar;
        }
        case Module::documents: {
            auto* drawer = f.onScreen<DocumentDrawer>();
            return drawer && drawer->showing() == DocumentDrawer::Showing::tree;
        }
        case Module::worktime: {
            auto* frame = f.onScreen<WorktimeShellFrame>();
            return frame && frame->showing() == WorktimeShellFrame::Showing::workspace;
        }
        case Module::keys:
            return keysLoaded();
        }
        return false;
    }
    bool keysLoaded() {
        auto* drawer = f.onScreen<KeyManagementDrawer>();
        return drawer && drawer->model().rowCount() > 0 && !failureShown();
    }

    void screenshot(const QString& name) { keepScreenshot(f.app.window.grab().toImage(), name); }
};

// The tab's failure says why and offers to load again.
void checkFailureShown(Outage& o, const QString& cause) {
    QTRY_VERIFY_WITH_TIMEOUT(!o.retryButtons().isEmpty(), kWait);
    const QStringList texts = o.causeTexts();
    QVERIFY2(!texts.isEmpty(), "no cause on screen");
    for (const QString& text : texts)
        QVERIFY2(text.endsWith(cause), qPrintable(text));
}

} // namespace

class TestFailedLoads : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;

private slots:
    void initTestCase() {
        QVERIFY(AppTime::initialize());
        QVERIFY(m_home.isValid());
        keepProgramFilesIn(m_home);
    }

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

    // The key-management tab: its five queries fail, and the
    // tab loads again by itself once the cause is gone, without a click
    // on it: the connection back, the tab shown again, the session back.
    void aFailedTabLoadsAgainOnceItsCauseIsGone_data() {
        QTest::addColumn<QString>("cause");
        QTest::newRow("connection back") << QString("transport");
        QTest::newRow("tab shown again") << QString("deadline");
        QTest::newRow("session back") << QString("session");
    }
    void aFailedTabLoadsAgainOnceItsCauseIsGone() {
        QFETCH(QString, cause);
        Outage o;
        TestSignInServer& signIn = o.f.app.life.auth.server;
        if (cause == "session") {
            // The gateway refuses the stored token, and the sign-in server
            // cannot renew it.
            signIn.startOutage(TestSignInServer::refreshPath, 503, "Service Unavailable");
            QVERIFY(o.start([](int action) { return action >= 600 && action < 700; }));
        } else {
            QVERIFY(o.start());
            o.fail(600, cause == "transport" ? grpc::StatusCode::UNAVAILABLE
                                             : grpc::StatusCode::DEADLINE_EXCEEDED);
        }
        QVERIFY(o.openTab(QStringLiteral("Schlüssel")));
        // All three panes: the drawer, the cards and the page; the panes'
        // own words give way to the cause's.
        const QString text = QStringLiteral("Fehler: ") + (cause == "transport"  ? kUnreachable
                                                           : cause == "deadline" ? kLate
                                                                                 : kSignedOut);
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
        QCOMPARE(o.retryButtons().size(), 3);
        if (cause == "session")
            o.screenshot(QStringLiteral("failed_load_keys_signed_out.png"));

        if (cause == "transport") {
            o.answer();
            // The server comes back: its live call ends, and the client's
            // next one finds it.
            QVERIFY(o.f.app.life.gateway.endLive(grpc::Status(grpc::StatusCode::UNAVAILABLE, "restarted")) >
                    0);
        } else if (cause == "deadline") {
            o.answer();
            QTest::qWait(500);
            QVERIFY(!o.keysLoaded()); // nothing runs again on its own yet
            QVERIFY(o.openTab(QStringLiteral("Dashboard")));
            QTRY_COMPARE(o.f.app.location(), QStringLiteral("/dashboard"));
            QVERIFY(o.openTab(QStringLiteral("Schlüssel")));
        } else {
            // The sign-in server answers again: the next refresh (the log
            // upload asks for a token every two seconds) stores a new pair.
            QTest::qWait(500);
            QVERIFY(!o.keysLoaded());
            signIn.endOutage(TestSignInServer::refreshPath);
        }
        QTRY_VERIFY_WITH_TIMEOUT(o.keysLoaded(), kWait);
        QCOMPARE(o.f.app.location(), QStringLiteral("/key-management"));
        auto* status = o.f.onScreen<AppStatusBar>();
        QVERIFY(status);
        QTRY_COMPARE_WITH_TIMEOUT(status->connectionText(), QStringLiteral("Verbunden"), kWait);
        if (cause == "session") {
            QVERIFY(signIn.requestsTo(TestSignInServer::refreshPath).size() >= 2);
            o.screenshot(QStringLiteral("failed_load_keys_recovered.png"));
        }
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
        QTest::qWait(500);
        QVERIFY(config->state().value().errorMessage);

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
        QTest::qWait(300);
        QVERIFY(!config->state().value().errorMessage);
    }
};

ORV_TEST_MAIN(TestFailedLoads)

} // namespace tst_failed_loads

#include "tst_failed_loads.moc"

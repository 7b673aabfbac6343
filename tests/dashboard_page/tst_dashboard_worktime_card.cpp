/*
 * Starts the program on the development server's sample data and checks that the dashboard's
 * working-time card comes up with figures and running controls. SampleLife fills the record store,
 * the sign-in server and the tenant list and has requests answered from the store. signIn() then
 * takes one of two ways to the shell. The test goes through both ways at three hours of the day
 * and waits for page, card and content in turn, since each appears only after the one before.
 */
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include "core/time/app_time.h"
#include "devserver/file_transfers.h"
#include "devserver/record_store.h"
#include "devserver/sample/sample.h"
#include "devserver/sample_data.h"
#include "features/dashboard/widgets/dashboard_page.h"
#include "modules/document/startup/document_app.h"
#include "modules/event/startup/events_app.h"
#include "modules/member/providers/member_app.h"
#include "modules/worktime/presentation/live/worktime_dashboard_card.h"
#include "modules/worktime/presentation/live/worktime_live_controls.h"
#include "modules/worktime/worktime_app.h"
#include "support/app_life.h"

using namespace orv;
using namespace orv::test;

namespace {

// The program as `scripts/run` starts it: the devserver's sample records
// and sign-in catalogue, the sample user signed in, every module's
// start-up running for real.
struct SampleLife {
    // files is built from store and dir, and the answers given to app use store. With app declared
    // last it is destroyed first, while the others still exist.
    QTemporaryDir dir;
    devserver::RecordStore store;
    devserver::FileTransfers files{store, dir.path()};
    AppLife app{[](AppScope& scope) {
        ModuleBootstraps& bootstraps = scope.read(moduleBootstrapsProvider);
        // The start-up functions are only registered here, one for each module, and not run.
        bootstraps.set(BootstrapModule::members, &MemberApp::bootstrap);
        bootstraps.set(BootstrapModule::events, &EventsApp::bootstrap);
        bootstraps.set(BootstrapModule::documents, &DocumentApp::bootstrap);
        bootstraps.set(BootstrapModule::worktime, &WorktimeApp::bootstrap);
    }};

    explicit SampleLife(const QDateTime& now) {
        // The clock is set before the samples and accounts go in, so that nothing after it meets
        // the machine's own time.
        app.life.auth.clock.setNow(now);
        devserver::installSamples(store, files, {});
        app.life.auth.server.setActionPermissions(devserver::SampleData::actionCatalogue());
        app.life.auth.server.addAccount(devserver::SampleData::user());
        {
            // The tenant map is guarded by this mutex. The extra braces release it before
            // setAnswers() is called.
            std::lock_guard lock(app.tenantsMutex);
            std::vector<AppLife::Tenant>& tenants = app.tenantsByUser[devserver::SampleData::userName];
            for (const devserver::SampleTenant& t : devserver::SampleData::tenants())
                tenants.push_back({t.id, t.name.toStdString()});
        }
        app.setAnswers([this](const RecordedRequest& r) { return store.answer(r); });
    }

    // Either with the tokens an earlier run left, or with password and
    // code as at a first start.
    MainShell* signIn(bool stored) {
        app.show();
        if (stored) {
            app.life.seedTokensFor(devserver::SampleData::userName);
            // The tokens have to be in place before the reset, which makes the program start over
            // and find them as it would after an earlier run.
            app.life.root.reset();
        } else {
            AuthNotifier& auth = app.life.authNotifier();
            // The start-up check has to leave its loading state before login() is called. Running
            // out of time gives a null shell, which the test reports as a failed sign-in.
            if (!QTest::qWaitFor([&] { return !std::holds_alternative<AuthLoading>(auth.state()); }))
                return nullptr;
            auth.login(devserver::SampleData::userName, devserver::SampleData::password);
            if (!QTest::qWaitFor(
                    [&] { return std::holds_alternative<AuthAwaitingConfirmation>(auth.state()); }))
                return nullptr;
            // The code can be confirmed only once the login has reached the awaiting state, hence
            // the wait above.
            auth.confirmLogin(devserver::SampleData::confirmationCode, devserver::SampleData::userId);
        }
        return app.shellWithLayout();
    }

    // Returns the first visible match, or null. Without a name any child of type W will do, and a
    // widget of height 0 counts as not shown. It looks once and does not wait, so callers poll it.
    template <class W> W* onScreen(const QString& name = {}) {
        for (W* w : app.window.findChildren<W*>(name))
            if (w->isVisible() && w->height() > 0)
                return w;
        return nullptr;
    }
};

} // namespace

class TestDashboardWorktimeCard : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests, whose start times come from AppTime::dateTime().
    void initTestCase() { QVERIFY(AppTime::initialize()); }

    // The sample user holds the working-time actions in St. Anna, whose
    // timer runs since the morning: the card shows the figures and the
    // live controls, not an empty body.
    void sampleUserSeesTodaysFiguresAndControls_data() {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<int>("hour");
        // Three hours by two ways of signing in give six rows.
        for (int hour : {6, 10, 22}) {
            QTest::addRow("tokens of an earlier run, %d h", hour) << true << hour;
            QTest::addRow("password and code, %d h", hour) << false << hour;
        }
    }
    void sampleUserSeesTodaysFiguresAndControls() {
        QFETCH(bool, stored);
        QFETCH(int, hour);
        // A Wednesday.
        SampleLife f(AppTime::dateTime(2026, 12, 16, hour, 17));
        QVERIFY(f.signIn(stored));
        QTRY_VERIFY_WITH_TIMEOUT(f.onScreen<DashboardPage>(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(f.onScreen<WorktimeDashboardCard>(), 15000);
        // Looked up again to keep the pointer, as the wait above yields only true or false.
        WorktimeDashboardCard* card = f.onScreen<WorktimeDashboardCard>();
        QCOMPARE(card->tenantId(), 1);
        // The card can be on screen before its data is. The widget with this object name shows
        // that the body has been filled.
        QTRY_VERIFY_WITH_TIMEOUT(f.onScreen<QWidget>(QStringLiteral("worktimeDashboardContent")), 15000);
        QVERIFY(f.onScreen<WorktimeLiveControls>());
        // The timer runs: the card counts the seconds.
        QTRY_VERIFY(card->isTicking());
    }
};

QTEST_MAIN(TestDashboardWorktimeCard)
#include "tst_dashboard_worktime_card.moc"

#include <QLabel>
#include <QtTest>

#include "core/time/app_time.h"
#include "features/dashboard/presentation/dashboard_page.h"
#include "modules/worktime/presentation/live/worktime_dashboard_card.h"
#include "modules/worktime/presentation/live/worktime_live_controls.h"
#include "support/sample_life.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_dashboard_worktime_card {

class TestDashboardWorktimeCard : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(AppTime::initialize()); }

    // The sample user holds the working-time actions in St. Anna, whose
    // timer runs since the morning: the card shows the figures and the
    // live controls, not an empty body.
    void sampleUserSeesTodaysFiguresAndControls_data() {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<int>("hour");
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
        WorktimeDashboardCard* card = f.onScreen<WorktimeDashboardCard>();
        QCOMPARE(card->tenantId(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(f.onScreen<QWidget>(QStringLiteral("worktimeDashboardContent")), 15000);
        QVERIFY(f.onScreen<WorktimeLiveControls>());
        // The timer runs: the card counts the seconds.
        QTRY_VERIFY(card->isTicking());
    }
};

ORV_TEST_MAIN(TestDashboardWorktimeCard)

} // namespace tst_dashboard_worktime_card

#include "tst_dashboard_worktime_card.moc"

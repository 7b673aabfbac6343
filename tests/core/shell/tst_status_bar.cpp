/*
 * Checks the status bar in two layers: the functions that turn session, tenants and connection
 * state into text and dot colour, through data tables, and a real bar connected to a test gateway.
 * In the second layer heartbeats travel from the TestGateway through the live stream to the
 * gateway status, and the bar shows the result. A test first tells the server how to answer and
 * then starts the stream, so that the first attempt already meets the planned answer. Session and
 * tenants are set directly on the ShellWorld.
 */
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include "core/auth/token_source_provider.h"
#include "core/config/build_info.h"
#include "core/grpc/grpc_providers.h"
#include "core/live/live_providers.h"
#include "core/shell/statusbar/app_status_bar.h"
#include "core/status/gateway_status_notifier.h"
#include "core/status/status_bar_texts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "shell_fixture.h"
#include "support/fixed_token_source.h"
#include "support/test_gateway.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;
using namespace std::chrono_literals;

// Its own namespace: the tests of an area are compiled together.
namespace tst_status_bar {

namespace {

using Session = AsyncValue<ShellUser>;
using Tenants = AsyncValue<QList<ShellTenant>>;
using LiveStatus = AsyncValue<GatewayConnectionStatus>;

// The signed-in life with its gateway pointed at the test gateway. The
// heartbeats come far enough apart that a flash always ends before the next.
struct Life {
    // Has to come before the world, whose endpoint asks this server for its port. It is also
    // destroyed after the world, so the scope's stream doesn't outlast its server.
    TestGateway server;
    // The overrides capture this, so a Life has to stay where it was built; a copy or a move would
    // leave them pointing at the old object.
    ShellWorld world{Brightness::light, [this](AppScope& scope) {
                         scope.overrideWith(tokenSourceProvider,
                                            [](AppScope&) { return std::make_unique<FixedTokenSource>(); });
                         scope.overrideWith(gatewayEndpointProvider, [this](AppScope&) {
                             return std::make_unique<GatewayEndpoint>(
                                 GatewayEndpoint{"127.0.0.1", server.port(), true, true, "dev"});
                         });
                     }};
    QObject context;

    GatewayLiveStream& liveStream() { return world.scope().read(gatewayLiveStreamProvider); }

    // Sets the timings before the start, so the first connection already runs with them.
    void startLiveStream() {
        LiveStreamTimings t;
        // The bar flashes for 180 ms, which leaves about 720 ms of steady green before the next
        // heartbeat.
        t.heartbeatInterval = 900ms;
        t.watchdogInterval = 200ms;
        // More than ten intervals of 900 ms fit into this timeout, so a few slow heartbeats don't
        // turn the bar to offline in the middle of a test.
        t.heartbeatTimeout = 10s;
        t.reconnectStep = 60s; // no reconnect attempt while the test runs
        liveStream().setTimings(t);
        // The status callback stays empty because the tests read the outcome from the bar and the
        // gateway status.
        liveStream().startLiveStream(true, &context, [](const orv::Status&) {});
    }
};

} // namespace

} // namespace tst_status_bar

// The macro specialises a Qt template and has to stand at global scope, so the test namespace is
// closed before it and opened again below. The data tables need these types as columns. The
// tenants' type is missing here since shell_fixture.h declares it already, and a second
// declaration would not compile.
Q_DECLARE_METATYPE(tst_status_bar::Session)
Q_DECLARE_METATYPE(tst_status_bar::LiveStatus)
Q_DECLARE_METATYPE(orv::ConnectionDot)

namespace tst_status_bar {

class TestStatusBar : public QObject {
    Q_OBJECT

private slots:
    // The order of the fallbacks: without a session the text says there is no parish, even with a
    // loaded list. With a session the tenant's name is shown if the list holds its id, and
    // otherwise the id itself, as in "Pfarrei 12".
    void tenantText_data() {
        QTest::addColumn<Session>("session");
        QTest::addColumn<Tenants>("tenants");
        QTest::addColumn<QString>("text");
        const Session in12 = Session::data({42, QStringLiteral("Anna"), 12});
        QTest::newRow("no session") << Session::loading() << Tenants::data({{12, "St. Peter"}})
                                    << "Keine Pfarrei";
        QTest::newRow("failed session") << Session::error("x") << Tenants::loading() << "Keine Pfarrei";
        QTest::newRow("list loading") << in12 << Tenants::loading() << "Pfarrei 12";
        QTest::newRow("list failed") << in12 << Tenants::error("x") << "Pfarrei 12";
        QTest::newRow("list without the tenant") << in12 << Tenants::data({{3, "Bern"}}) << "Pfarrei 12";
        QTest::newRow("list with the tenant")
            << in12 << Tenants::data({{3, "Bern"}, {12, "St. Peter"}}) << "St. Peter";
    }
    void tenantText() {
        QFETCH(Session, session);
        QFETCH(Tenants, tenants);
        QFETCH(QString, text);
        QCOMPARE(statusBarTenantText({session, tenants}), text);
    }

    // The flash matters in the connected state alone. The rows for connecting and offline pass
    // true as well and still expect their own orange and red.
    void connectionTextAndDot_data() {
        QTest::addColumn<LiveStatus>("status");
        QTest::addColumn<bool>("flash");
        QTest::addColumn<QString>("text");
        QTest::addColumn<ConnectionDot>("dot");
        const QString connecting = QStringLiteral("Verbinde \u2026");
        QTest::newRow("loading") << LiveStatus::loading() << false << connecting << ConnectionDot::orange;
        QTest::newRow("connecting") << LiveStatus::data(GatewayConnectionStatus::connecting) << true
                                    << connecting << ConnectionDot::orange;
        QTest::newRow("connected") << LiveStatus::data(GatewayConnectionStatus::connected) << false
                                   << "Verbunden" << ConnectionDot::green;
        QTest::newRow("connected, heartbeat") << LiveStatus::data(GatewayConnectionStatus::connected) << true
                                              << "Verbunden" << ConnectionDot::lightGreen;
        QTest::newRow("offline") << LiveStatus::data(GatewayConnectionStatus::offline) << true << "Offline"
                                 << ConnectionDot::red;
        QTest::newRow("failed") << LiveStatus::error("x") << false << "Offline" << ConnectionDot::red;
    }
    void connectionTextAndDot() {
        QFETCH(LiveStatus, status);
        QFETCH(bool, flash);
        QFETCH(QString, text);
        QFETCH(ConnectionDot, dot);
        QCOMPARE(connectionIndicator(status, flash), (ConnectionIndicator{text, dot}));
    }

    void heartbeatsFlashTheDot() {
        // Pins the build data for this test; the channel "beta" is expected in capitals and the
        // build number after a plus sign.
        ScopedBuildInfo build({QStringLiteral("beta"), QStringLiteral("1.4.2"), QStringLiteral("57")});
        Life life;
        life.world.signIn({42, QStringLiteral("Anna Muster"), 12}); // tenants still loading
        AppStatusBar bar(life.world.scope());
        bar.resize(1280, AppStatusBar::kHeight);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QCOMPARE(bar.tenantText(), QStringLiteral("Pfarrei 12"));
        // The stream hasn't been started yet, and the bar already says that it is connecting.
        QCOMPARE(bar.connectionText(), QStringLiteral("Verbinde \u2026"));
        QCOMPARE(bar.dot(), ConnectionDot::orange);
        QCOMPARE(bar.versionText(), QStringLiteral("BETA 1.4.2+57"));
        QCOMPARE(bar.flashDuration(), 180ms);

        // Records each change of the dot from before the stream starts, so the first flash can't
        // be missed.
        QList<ConnectionDot> dots;
        connect(bar.dotWidget(), &ConnectionDotWidget::dotChanged, &bar, [&](ConnectionDot d) { dots << d; });
        QSignalSpy heartbeats(&life.world.scope().read(gatewayStatusProvider),
                              &GatewayStatusNotifier::heartbeat);
        life.server.setAnswerHeartbeats(true);
        life.startLiveStream();
        // Four changes are two flashes, on and off, which takes a few heartbeats at 900 ms; the
        // long limit is for slow machines. The first change expected is light green and not green,
        // because the connected state becomes visible together with a flash.
        QTRY_VERIFY_WITH_TIMEOUT(dots.size() >= 4, 15000);
        // Light green at each heartbeat, green again in between.
        QCOMPARE(dots.mid(0, 4), (QList<ConnectionDot>{ConnectionDot::lightGreen, ConnectionDot::green,
                                                       ConnectionDot::lightGreen, ConnectionDot::green}));
        QVERIFY(heartbeats.count() >= 2);
        QCOMPARE(bar.connectionText(), QStringLiteral("Verbunden"));

        // The name replaces the id in the same call, without a wait.
        life.world.session().setTenants(Tenants::data({{12, QStringLiteral("Pfarrei St. Peter")}}));
        QCOMPARE(bar.tenantText(), QStringLiteral("Pfarrei St. Peter"));

        // What the user sees between two heartbeats (nothing runs between
        // the check and the grab).
        QTRY_COMPARE(bar.dot(), ConnectionDot::green);
        const QImage image = bar.grab().toImage();
        keepScreenshot(image, QStringLiteral("status-bar.png"));
        const ColorScheme& s = BuildContextX::colors(&bar);
        // Also guards the pixel checks that follow: they use widget coordinates as image
        // coordinates, which fits when the image has one pixel for each logical pixel.
        QCOMPARE(image.size(), QSize(1280, 28));
        // The middle of the bar, between the texts at its two ends, shows the bare background.
        QCOMPARE(image.pixelColor(640, 14), toQColor(s.primary));
        QCOMPARE(image.pixelColor(bar.dotWidget()->geometry().center()),
                 ConnectionDotWidget::colorOf(ConnectionDot::green));
        // Finds each label by the text it shows, so the check needs no access to the bar's inner
        // members.
        for (const QString& text : {bar.tenantText(), bar.connectionText(), bar.versionText()}) {
            QLabel* label = nullptr;
            for (QLabel* l : bar.findChildren<QLabel*>())
                if (l->text() == text)
                    label = l;
            QVERIFY2(label, qPrintable(text));
            QVERIFY(hasColorIn(image, label->geometry(), toQColor(s.onPrimary), 40));
            QCOMPARE(label->font().pixelSize(), 12);
        }
        // Counts on the version being the last label among the bar's children.
        QVERIFY(bar.findChildren<QLabel*>().last()->geometry().right() >
                1200); // the version on the far right
    }

    void aFailingLiveStreamShowsOffline() {
        Life life;
        life.world.signIn({42, QStringLiteral("Anna Muster"), 12});
        // A failed tenant list must not hide the tenant: the id is expected below in place of the
        // name.
        life.world.session().setTenants(Tenants::error(QStringLiteral("nicht geladen")));
        AppStatusBar bar(life.world.scope());
        bar.show();
        // Queued before the start, so the first attempt fails. The next one would come 60 seconds
        // later, which keeps the bar offline while it is checked.
        life.server.replyLive(Reply::failure(grpc::StatusCode::UNAVAILABLE, "down"));
        life.startLiveStream();
        QTRY_COMPARE(bar.connectionText(), QStringLiteral("Offline"));
        QCOMPARE(bar.dot(), ConnectionDot::red);
        QCOMPARE(bar.tenantText(), QStringLiteral("Pfarrei 12"));
        const QImage image = bar.grab().toImage();
        QCOMPARE(image.pixelColor(bar.dotWidget()->geometry().center()),
                 ConnectionDotWidget::colorOf(ConnectionDot::red));
    }

    // Connects first and builds the bar afterwards. The bar has to read the present state when it
    // is constructed, since no change of state may follow to tell it.
    void aBarMadeLaterSeesTheCurrentState() {
        Life life;
        life.world.signIn({42, QStringLiteral("Anna Muster"), 12});
        life.world.scope().read(gatewayStatusProvider); // the scope follows the gateway from the start
        life.server.setAnswerHeartbeats(true);
        life.startLiveStream();
        // hasValue is asked first because the state is still loading at the beginning and has no
        // value to compare.
        QTRY_VERIFY(life.world.scope().read(gatewayStatusProvider).state().hasValue() &&
                    life.world.scope().read(gatewayStatusProvider).state().value() ==
                        GatewayConnectionStatus::connected);
        AppStatusBar bar(life.world.scope());
        QCOMPARE(bar.connectionText(), QStringLiteral("Verbunden"));
    }
};

ORV_TEST_MAIN(TestStatusBar)

} // namespace tst_status_bar

#include "tst_status_bar.moc"

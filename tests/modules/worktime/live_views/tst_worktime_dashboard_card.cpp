/*
 * Builds the worktime dashboard card in a real window and reads it back through the object names
 * of its labels. Each widget test prepares a fixture with permission bits and stored records, sets
 * the fixture's clock, and only then creates the card, whose texts are compared with figures
 * worked out from that clock. Loading is asynchronous, so the tests poll until the total label
 * exists before they compare anything else. Later steps move the clock, change the gateway's
 * answers or click, and check that the card follows. The machine's time zone is set to Tokyo at
 * the start, while the expected day limits are those of Zurich.
 */
#include <QLabel>
#include <QPushButton>

#include "core/components/widgets/failed_load_view.h"
#include "core/navigation/route_links.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "live_views_fixture.h"
#include "modules/worktime/presentation/live/worktime_dashboard_card.h"
#include "modules/worktime/presentation/live/worktime_live_controls.h"
#include "support/failed_loads.h"
#include "support/foreign_zone.h"
#include "support/screenshot.h"
#include "support/test_main.h"
#include "support/ui_test_context.h"
#include "support/user_input.h"

using namespace orv;
using namespace orv::test;
using namespace orv::test::liveviews;

// Its own namespace: the tests of an area are compiled together.
namespace tst_worktime_dashboard_card {

namespace {

// The height of the card's progress bar box.
constexpr int kBusyHeight = 160;

// Stands in for the router: keeps the route a link asked for.
class RecordingNavigator : public Navigator {
public:
    // Holds the name from the last goNamed call and stays empty until there is one. The other ways
    // to navigate record nothing, so a link using them would leave this empty and fail the
    // comparison.
    QString named;

    const std::optional<RouteMatch>& current() const override { return m_none; }
    std::optional<QString> locationFor(const QString&, const QMap<QString, QString>&,
                                       const QMap<QString, QString>&) const override {
        return std::nullopt;
    }
    void go(const QString&, const QVariant&) override {}
    // Returns true to report the navigation as done, unlike the push and pop overrides, which
    // refuse.
    bool goNamed(const QString& name, const QMap<QString, QString>&, const QMap<QString, QString>&,
                 const QVariant&) override {
        named = name;
        return true;
    }
    bool push(const QString&, QObject*, Callback<QVariant>, const QVariant&) override { return false; }
    bool pushNamed(const QString&, const QMap<QString, QString>&, const QMap<QString, QString>&, QObject*,
                   Callback<QVariant>, const QVariant&) override {
        return false;
    }
    bool pop(const QVariant&) override { return false; }

private:
    // current() returns a reference, so the empty value has to live as long as the navigator.
    std::optional<RouteMatch> m_none;
};

// One card in its own window. Members are initialised in the order they are declared, so host must
// stay above card, whose constructor is given the host's window.
struct Card {
    UiTestContext ui;
    Window host;
    WorktimeDashboardCard* card;

    // The card gets the fixture's clock, so advancing f.clock is what moves its figures. The fixed
    // 420 by 320 size keeps the height checks and screenshots independent of the window's default
    // size.
    explicit Card(Fixture& f)
        : card(new WorktimeDashboardCard(f.scope(), kTenant, host.window.get(), &f.clock)) {
        card->setGeometry(0, 0, 420, 320);
        card->show();
    }
    QLabel* label(const char* name) const { return card->findChild<QLabel*>(name); }
    QString text(const char* name) const {
        QLabel* l = label(name);
        return l ? l->text() : QStringLiteral("<none>");
    }
    // The total label serves as the sign of a finished load: the test with a failing timer query
    // finds no such label while the failure is shown.
    bool loaded() const { return label("worktime-dashboard-total") != nullptr; }
    WorktimeLiveControls* controls() const { return card->findChild<WorktimeLiveControls*>(); }
};

} // namespace

class TestWorktimeDashboardCard : public QObject {
    Q_OBJECT

private slots:
    void durationKeepsEveryHourDigit_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<bool>("withSeconds");
        QTest::addColumn<QString>("text");
        // 3723 seconds are 3600 + 2 * 60 + 3.
        QTest::newRow("1 h 2 min 3 s") << qint64(3723) << true << "01:02:03";
        QTest::newRow("without seconds") << qint64(3723) << false << "01:02";
        // 360000 / 3600 is 100: the hours neither wrap at 24 nor lose their third digit.
        QTest::newRow("100 hours") << qint64(360000) << false << "100:00";
        QTest::newRow("negative counts as zero") << qint64(-5) << true << "00:00:00";
    }
    void durationKeepsEveryHourDigit() {
        QFETCH(qint64, seconds);
        QFETCH(bool, withSeconds);
        QFETCH(QString, text);
        QCOMPARE(WorktimeDashboardCard::_duration(std::chrono::seconds(seconds), withSeconds), text);
    }

    // The timer began at 06:00 UTC and the clock stands at 10:00, so it shows 4 hours. The day's
    // total adds the 1.5 hours already booked, which gives 05:30.
    void runningTimerCountsUp() {
        Fixture f({1}, cardSetting({timerAt("2024-06-10T06:00:00", true)}));
        f.clock.setNow(utc("2024-06-10T10:00:00"));
        Card c(f);
        QTRY_VERIFY(c.loaded());
        QCOMPARE(c.text("worktime-dashboard-status"), QStringLiteral("Läuft"));
        QCOMPARE(c.label("worktime-dashboard-status")->palette().color(QPalette::WindowText),
                 toQColor(BuildContextX::colors(c.card).primary));
        QCOMPARE(c.text("worktime-dashboard-total"), QStringLiteral("05:30"));
        QCOMPARE(c.text("worktime-dashboard-timer"), QStringLiteral("04:00:00"));
        QCOMPARE(c.text("worktime-dashboard-break"), QStringLiteral("00:00:00"));
        QVERIFY(!c.label("worktime-dashboard-warning"));
        QVERIFY(c.card->isTicking());
        QVERIFY(c.controls() && !c.controls()->isHidden());
        QCOMPARE(c.controls()->stopButton()->text(), QStringLiteral("Ausstempeln"));
        // The status shows in the primary colour once the layout has settled.
        QLabel* status = c.label("worktime-dashboard-status");
        // Looks at the painted pixels, not just the palette, which a style could override. The
        // label's rectangle is mapped into the card's coordinates because the grab covers the
        // whole card.
        auto statusInPrimary = [&] {
            return hasColorIn(c.card->grab().toImage(),
                              QRect(status->mapTo(c.card, QPoint(0, 0)), status->size()),
                              toQColor(BuildContextX::colors(c.card).primary));
        };
        QTRY_VERIFY(statusInPrimary());
        keepScreenshot(c.card->grab().toImage(), "worktime_card_running.png");
        // Loaded before the projects, the name is only the separator: no line.
        QVERIFY(!c.card->findChild<QWidget*>("worktime-dashboard-project"));

        // Taken before the clock moves, to tell a rewritten label from a rebuilt card.
        const int rebuilds = c.card->rebuildCount();
        f.clock.advance(1s);
        QTRY_COMPARE(c.text("worktime-dashboard-timer"), QStringLiteral("04:00:01"));
        // Together with the second before it this makes a full minute. The total shows no seconds,
        // so 05:30 turns to 05:31 only now.
        f.clock.advance(59s);
        QTRY_COMPARE(c.text("worktime-dashboard-total"), QStringLiteral("05:31"));
        // The ticks only rewrote the figures.
        QCOMPARE(c.card->rebuildCount(), rebuilds);

        // Selecting a project on the running timer gives the card a name to show, so the line that
        // was absent above has to appear.
        QVERIFY(f.live().setSelectedProject(1, 1, 1, 2).isOk());
        QTRY_VERIFY(c.card->findChild<QWidget*>("worktime-dashboard-project"));
        QCOMPARE(c.card->findChild<ElidedLabel*>("worktime-dashboard-project")->text(),
                 QStringLiteral("Pfarrei Test / Verwaltung"));

        // Ticking is tied to visibility: a hidden card stops at once, and showing it starts the
        // ticks again without a reload.
        c.card->hide();
        QVERIFY(!c.card->isTicking());
        c.card->show();
        QVERIFY(c.card->isTicking());
    }

    // Started at 06:00, paused at 09:00 and seen at 10:00 UTC: 3 hours of work and 1 hour of
    // break. From then on each second goes to the break, and the worked time stands still.
    void pausedTimerGrowsItsBreak() {
        Fixture f({1}, cardSetting({timerAt("2024-06-10T06:00:00", false, "2024-06-10T09:00:00")}));
        f.clock.setNow(utc("2024-06-10T10:00:00"));
        Card c(f);
        QTRY_VERIFY(c.loaded());
        QCOMPARE(c.text("worktime-dashboard-status"), QStringLiteral("Pause"));
        QCOMPARE(c.text("worktime-dashboard-timer"), QStringLiteral("03:00:00"));
        QCOMPARE(c.text("worktime-dashboard-break"), QStringLiteral("01:00:00"));
        f.clock.advance(1s);
        QTRY_COMPARE(c.text("worktime-dashboard-break"), QStringLiteral("01:00:01"));
        QCOMPARE(c.text("worktime-dashboard-timer"), QStringLiteral("03:00:00"));
        QCOMPARE(c.controls()->startPauseButton()->text(), QStringLiteral("Fortsetzen"));
    }

    void withoutTimerOnlyMidnightRefreshes() {
        Fixture f({1}, cardSetting({}));
        f.clock.setNow(utc("2024-06-10T10:00:00"));
        {
            // The first card is only there to load the data into the fixture's scope. The second
            // one then has its figures as soon as it is built, which matters because only 100 ms
            // are left before midnight.
            Card first(f);
            QTRY_VERIFY(first.loaded());
        }
        // Just before midnight in Zurich (the machine is in Tokyo).
        f.clock.setNow(utc("2024-06-10T21:59:59.900"));
        // Zurich is two hours ahead of UTC in June, so it is 23:59:59.900 there. In Tokyo it is
        // already 06:59 on the next day, so a card using the machine's zone would look for the
        // bookings of the wrong day.
        Card c(f);
        QVERIFY(c.loaded());
        QCOMPARE(c.text("worktime-dashboard-status"), QStringLiteral("Gestoppt"));
        QCOMPARE(c.text("worktime-dashboard-total"), QStringLiteral("01:30"));
        QCOMPARE(c.text("worktime-dashboard-timer"), QStringLiteral("00:00:00"));
        QCOMPARE(c.text("worktime-dashboard-break"), QStringLiteral("00:00:00"));
        QVERIFY(!c.controls() || c.controls()->isHidden());
        QVERIFY(!c.card->isTicking());
        const int rebuilds = c.card->rebuildCount();
        // This is 00:00:01 in Zurich. No timer runs and the card isn't ticking, so the change of
        // day has to come from a refresh of its own, which rebuilds the card exactly once.
        f.clock.setNow(utc("2024-06-10T22:00:01"));
        // The new day has nothing booked yet.
        QTRY_COMPARE(c.text("worktime-dashboard-total"), QStringLiteral("00:00"));
        QCOMPARE(c.card->rebuildCount(), rebuilds + 1);
        QVERIFY(!c.card->isTicking());
    }

    // The timer began on the previous day, exactly 24 hours ago. Its own duration runs on past
    // midnight, but the day's total is replaced by a dash and the warning appears.
    void yesterdaysTimerShowsTheWarning() {
        Fixture f({1}, cardSetting({timerAt("2024-06-09T06:00:00", true)}));
        f.clock.setNow(utc("2024-06-10T06:00:00"));
        Card c(f);
        QTRY_VERIFY(c.loaded());
        QCOMPARE(c.text("worktime-dashboard-total"), QStringLiteral("—"));
        QVERIFY(c.label("worktime-dashboard-warning"));
        QVERIFY(
            c.text("worktime-dashboard-warning").startsWith("Du hast vermutlich das Ausstempeln vergessen."));
        QCOMPARE(c.text("worktime-dashboard-timer"), QStringLiteral("24:00:00"));
        keepScreenshot(c.card->grab().toImage(), "worktime_card_yesterday.png");
    }

    // A timer is running, yet without permission bits the card must show neither labels nor
    // buttons. Other child widgets, such as plain containers, may be visible.
    void withoutStartStopTheCardIsEmpty() {
        Fixture f({}, cardSetting({timerAt("2024-06-10T06:00:00", true)}));
        Card c(f);
        QCoreApplication::processEvents();
        for (QWidget* w : c.card->findChildren<QWidget*>())
            QVERIFY2(!w->isVisible() || !(qobject_cast<QLabel*>(w) || qobject_cast<QPushButton*>(w)),
                     qPrintable(w->objectName()));
    }

    // The start-up could not load the booked hours; the card's clock-out
    // loads them first and says so, then books, instead of opening an entry
    // whose save is refused for the missing hours.
    void clockOutLoadsTheMissingHoursFirst() {
        // The responder reads both flags while the test changes them, possibly on another thread,
        // hence the atomics. They are declared before the fixture so that they are destroyed after
        // it.
        std::atomic<bool> failHours{true};
        std::atomic<bool> holdHours{false};
        Fixture f({1}, cardSetting({timerAt("2024-06-10T06:00:00", true)}));
        f.clock.setNow(utc("2024-06-10T09:00:00"));
        // Only the query for the booked hours is tampered with; other requests go to the store. A
        // held reply has been worked out already but reaches the client only after releaseHeld().
        f.life.gateway.setResponder([&](const RecordedRequest& request) -> std::optional<Reply> {
            if (request.query && request.action() == communicator::WT_QUERY_STREAM_HOUR_DATA) {
                if (failHours)
                    return Reply::errorEnvelope(communicator::VALIDATION_FAILED, "Stunden nicht lesbar");
                std::optional<Reply> reply = f.store.answer(request);
                if (reply && holdHours)
                    reply->held();
                return reply;
            }
            return f.store.answer(request);
        });
        // The limits of 10 hours a day and 50 a week leave room for the 4.5 hours expected at the
        // end. The clocked 3 hours are whole quarter hours, so an interval of 15 minutes does not
        // change them.
        f.store.withRecords([](devserver::Records& r) {
            worktime::ProtoOvTimeCfg cfg;
            cfg.set_tenant_id(kTenant);
            cfg.set_time_minute_interval_input(15);
            cfg.set_return_booking_duration(7);
            cfg.set_max_hours_day_limit(10.0);
            cfg.set_max_hours_week_limit(50);
            r.put(kTenant, "ovtime_cfg", 1, wire::pack(cfg));
            return 0;
        });
        Card c(f);
        QTRY_VERIFY(c.loaded());
        Hours& hours = f.hours();
        // The first load must have failed before the flag is cleared. Otherwise it could still
        // succeed, and no hours would be missing when the clock-out is pressed.
        QTRY_VERIFY(hours.loadFailed());
        // From here the hours can be read, but their answer is held. That freezes the moment
        // between the click and the booking so it can be inspected.
        failHours = false;
        holdHours = true;
        QTRY_VERIFY(c.controls() && c.controls()->isVisible() && c.controls()->stopButton()->isEnabled());
        QPushButton* stop = c.controls()->stopButton();
        const QPoint at = stop->mapTo(c.host.window.get(), stop->rect().center());
        clickAt(c.host.window.get(), at);

        // The one held reply is the query for the hours. While it is pending there must be a
        // message, but no dialog and no finalize command.
        QTRY_COMPARE(f.life.gateway.heldCount(), 1);
        const QList<AppMessage> shown = f.scope().read(appMessageBusProvider).state();
        QVERIFY(std::any_of(shown.cbegin(), shown.cend(), [](const AppMessage& m) {
            return m.text.startsWith(QStringLiteral("Die gebuchten Stunden werden zuerst geladen"));
        }));
        QVERIFY(c.host.dialogs().isEmpty());
        QVERIFY(f.commands(communicator::WT_COMMAND_FINALIZE_LIVE_TIMER).empty());

        // Clearing the flag first keeps later hour queries from being held; the release then lets
        // the waiting clock-out go on to its booking.
        holdHours = false;
        f.life.gateway.releaseHeld();
        QTRY_VERIFY(!f.liveTimer().state());
        QCOMPARE(f.commands(communicator::WT_COMMAND_FINALIZE_LIVE_TIMER).size(), size_t(1));
        QVERIFY(!hours.loadFailed());
        // The day's 1.5 h and the clocked 3 h.
        double booked = 0;
        for (const HourModel& e : hours.state())
            booked += e.workHours;
        QCOMPARE(booked, 4.5);
        QVERIFY(c.host.dialogs().isEmpty());
    }

    void failedStartShowsRetryThatLoads() {
        // Outlives the fixture: the gateway's thread may still ask the responder while it shuts down.
        std::atomic<bool> fail{true};
        Fixture f({1}, cardSetting({timerAt("2024-06-10T06:00:00", true)}));
        f.clock.setNow(utc("2024-06-10T10:00:00"));
        failLiveTimerWhile(
            f, fail, Reply::errorEnvelope(communicator::VALIDATION_FAILED, "Zeiterfassung nicht erreichbar"));
        // Runs the timer's query again under the failing responder. The card is built only once
        // the error is in the state, so it starts from a failed load.
        f.scope().read(liveTimerQueryProvider, kTenant).refresh();
        QTRY_VERIFY(f.live().state().hasError());

        Card c(f);
        QTRY_VERIFY(shownFailure(c.card));
        FailedLoadView* failure = shownFailure(c.card);
        // The module's sentence and the server's why, on a line of its own.
        QCOMPARE(
            failure->text(),
            QStringLiteral("Die Arbeitszeit konnte nicht geladen werden.\nZeiterfassung nicht erreichbar"));
        QVERIFY(!c.loaded());
        // Whole within the height the card's progress bar takes.
        QVERIFY2(failure->height() <= kBusyHeight, qPrintable(QString::number(failure->height())));
        // A label lower than its heightForWidth would cut off wrapped lines, so staying within the
        // box is not enough on its own.
        QVERIFY(failure->label()->height() >= failure->label()->heightForWidth(failure->label()->width()));
        keepScreenshot(c.card->grab().toImage(), "worktime_card_failed.png");

        RecordingNavigator navigator;
        f.scope().read(routeLinksProvider).setNavigator(&navigator);
        // A reference, not a copy: it is read after the click that fills it.
        const QString& navigated = navigator.named;
        // Must come before the click, or the retry would meet the same refusal.
        fail = false;
        QCOMPARE(failure->retryButton()->text(), QStringLiteral("Erneut versuchen"));
        clickRetry(failure);
        QTRY_VERIFY(c.loaded());
        QCOMPARE(c.text("worktime-dashboard-status"), QStringLiteral("Läuft"));

        auto* link = c.card->findChild<QPushButton*>("worktimeDashboardLink");
        QCOMPARE(link->text(), QStringLiteral("Zur Zeiterfassung"));
        QTest::mouseClick(link, Qt::LeftButton);
        QCOMPARE(navigated, QStringLiteral("worktime"));
    }

    // The live timer's query run again fails: the figures stay, with the
    // failure above them; its button loads again and the line goes.
    void aFailedReloadKeepsTheFigures() {
        // Starts as false so that the first load succeeds and there are figures to keep.
        std::atomic<bool> fail{false};
        Fixture f({1}, cardSetting({timerAt("2024-06-10T06:00:00", true)}));
        f.clock.setNow(utc("2024-06-10T10:00:00"));
        failLiveTimerWhile(f, fail, Reply::failure(grpc::StatusCode::UNAVAILABLE, "refused"));
        Card c(f);
        QTRY_VERIFY(c.loaded());
        QCOMPARE(c.text("worktime-dashboard-timer"), QStringLiteral("04:00:00"));

        FailedLoadView* failure = failedReloadOfTheLiveTimer(f, fail, c.card);
        QVERIFY(failure);
        QCOMPARE(
            failure->text(),
            QStringLiteral("Die Arbeitszeit konnte nicht geladen werden. Der Server ist nicht erreichbar."));
        QLabel* timer = c.label("worktime-dashboard-timer");
        QVERIFY(timer && timer->isVisible());
        QCOMPARE(c.text("worktime-dashboard-status"), QStringLiteral("Läuft"));
        // The failure's lower edge must not reach below the top of the timer label, both measured
        // in the card's coordinates.
        QVERIFY(failure->mapTo(c.card, QPoint(0, failure->height())).y() <=
                timer->mapTo(c.card, QPoint()).y());
        keepScreenshot(c.card->grab().toImage(), "worktime_card_failed_reload.png");

        clickRetry(failure);
        QTRY_VERIFY(!shownFailure(c.card));
        // The label is looked up afresh, since a reload may rebuild the card and the earlier
        // pointer need not survive that.
        QTRY_VERIFY(c.label("worktime-dashboard-timer") && c.label("worktime-dashboard-timer")->isVisible());
        QCOMPARE(c.text("worktime-dashboard-status"), QStringLiteral("Läuft"));
    }
};

static int worktimeDashboardCardMain(int argc, char** argv) {
    // Set before the application exists, so that no time is converted in another zone first.
    orv::test::setMachineTimeZone("Asia/Tokyo");
    QApplication app(argc, argv);
    TestWorktimeDashboardCard test;
    return QTest::qExec(&test, argc, argv);
}
ORV_TEST_MAIN_FUNCTION(worktimeDashboardCardMain)

} // namespace tst_worktime_dashboard_card

#include "tst_worktime_dashboard_card.moc"

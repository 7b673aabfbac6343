/*
 * Presses the live timer's stop and start/pause buttons and checks what reaches the gateway as
 * well as what the user sees. A test typically puts a timer in place, builds the controls, clicks,
 * and then counts the recorded commands: a finalize books the timer, while a live timer command
 * adds or deletes it. Gateway replies can be refused or held, which brings up the dialogs and the
 * moments in which a second action could book twice or hit the wrong timer. A callback counter
 * tells whether the controls regard the clock-out as complete.
 */
#include <QPushButton>

#include "live_views_fixture.h"
#include "modules/worktime/presentation/live/worktime_live_controls.h"
#include "modules/worktime/presentation/work_input/worktime_input_content.h"
#include "modules/worktime/services/forgotten_clock_out_prompt.h"
#include "modules/worktime/state/input/worktime_input.h"
#include "shared/dialogs/save_failed_decision.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;
using namespace orv::test::liveviews;

// Its own namespace: the tests of an area are compiled together.
namespace tst_worktime_live_controls {

namespace {

// The timer a table row starts from. It travels through the test data as an int and is compared as
// one.
enum class TimerKind { none, running, paused };

const QString kNoLongerThere =
    QStringLiteral("Diese Erfassung läuft nicht mehr: Sie wurde inzwischen anderswo "
                   "beendet. Hier wurde nichts gebucht oder verworfen.");

// The controls in a shown window, on the fixture's tenant.
struct Controls {
    // Declared before controls because its window is passed to their constructor.
    Window host;
    WorktimeLiveControls* controls;
    // Counts calls of the clock-out callback. It rises after a booking and also after a confirmed
    // discard, but not when the timer stays.
    int clockedOut = 0;

    // The callback captures this, so the object has to stay where it was built for as long as the
    // controls exist.
    Controls(Fixture& f, bool showWhenIdle)
        : controls(new WorktimeLiveControls(
              f.scope(), kTenant, showWhenIdle, [this] { ++clockedOut; }, host.window.get())) {
        controls->setGeometry(0, 0, 400, 60);
    }
    QPushButton* stop() const { return controls->stopButton(); }
    QPushButton* startPause() const { return controls->startPauseButton(); }
};

// Counts the finalize commands sent, refused ones included: after a failed try and a failed retry
// it gives 2.
int finalizeCount(const Fixture& f) {
    return int(f.commands(communicator::WT_COMMAND_FINALIZE_LIVE_TIMER).size());
}

// A timer started on the gateway at 08:00 Zurich, clocked out at 11:00.
void startOnGateway(Fixture& f) {
    // An article has to be selected first; without one the start button stays disabled as well.
    f.select();
    if (!f.start())
        qFatal("no timer started");
    f.clock.advance(3h);
}

} // namespace

class TestWorktimeLiveControls : public QObject {
    Q_OBJECT

private slots:
    // Three permission levels, two idle settings and three timer states give 18 rows. Without bits
    // nothing is shown, bit 0 shows disabled buttons, and bit 1 enables them while a timer exists.
    void buttonsFollowPermissionAndTimer_data() {
        QTest::addColumn<QList<int>>("bits");
        QTest::addColumn<int>("timer");
        QTest::addColumn<bool>("showWhenIdle");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("stopText");
        QTest::addColumn<bool>("stopEnabled");
        QTest::addColumn<QString>("startText");
        QTest::addColumn<QString>("startIcon");
        QTest::addColumn<bool>("startEnabled");

        const QList<int> none, read{0}, write{1};
        const QString stop = "Stop", out = "Ausstempeln";
        struct Level {
            const char* name;
            QList<int> bits;
        };
        // The values of a row are matched to the columns by position, so their order must follow
        // the addColumn calls above.
        for (const Level& level : {Level{"none", none}, Level{"read", read}, Level{"write", write}}) {
            const bool visibleLevel = !level.bits.isEmpty();
            const bool w = level.bits == write;
            for (bool idle : {false, true}) {
                const QByteArray suffix = QByteArray(level.name) + (idle ? " idle-shown" : " idle-hidden");
                // Start is disabled even with the write bit, because no article is selected in
                // these rows. The controls show only if the level allows it and idle controls are
                // wanted.
                QTest::newRow("no timer, " + suffix) << level.bits << int(TimerKind::none) << idle
                                                     << (visibleLevel && idle) << stop << false << "Start"
                                                     << "play_arrow" << false;
                QTest::newRow("running, " + suffix)
                    << level.bits << int(TimerKind::running) << idle << visibleLevel << out << w << "Pause"
                    << "pause" << w;
                // A paused timer can still be clocked out; only the second button changes, from
                // pausing to resuming.
                QTest::newRow("paused, " + suffix) << level.bits << int(TimerKind::paused) << idle
                                                   << visibleLevel << out << w << "Fortsetzen"
                                                   << "play_arrow" << w;
            }
        }
    }

    void buttonsFollowPermissionAndTimer() {
        QFETCH(QList<int>, bits);
        QFETCH(int, timer);
        QFETCH(bool, showWhenIdle);
        QFETCH(bool, shown);
        QFETCH(QString, stopText);
        QFETCH(bool, stopEnabled);
        QFETCH(QString, startText);
        QFETCH(QString, startIcon);
        QFETCH(bool, startEnabled);

        Fixture f(bits);
        if (timer == int(TimerKind::running))
            f.setTimer(timerAt("2024-06-10T06:00:00", true));
        else if (timer == int(TimerKind::paused))
            f.setTimer(timerAt("2024-06-10T06:00:00", false, "2024-06-10T07:00:00"));
        Controls c(f, showWhenIdle);
        // Polled, because the timer may reach the controls only after they are built.
        QTRY_COMPARE(!c.controls->isHidden(), shown);
        // Hidden controls have no texts or states worth comparing, so the row ends here.
        if (!shown)
            return;
        QCOMPARE(c.stop()->text(), stopText);
        QCOMPARE(c.stop()->isEnabled(), stopEnabled);
        QCOMPARE(c.startPause()->text(), startText);
        QCOMPARE(c.startPause()->property("iconName").toString(), startIcon);
        QCOMPARE(c.startPause()->isEnabled(), startEnabled);
    }

    void startWaitsForAnArticleAndSendsTheStart() {
        Fixture f;
        Controls c(f, true);
        QVERIFY(!c.controls->isHidden());
        QVERIFY(!c.startPause()->isEnabled());
        f.select();
        QVERIFY(c.startPause()->isEnabled());

        QTest::mouseClick(c.startPause(), Qt::LeftButton);
        // Checked without waiting: the controls must be busy as soon as the click returns, so that
        // a second click can't send another start.
        QVERIFY(c.controls->isBusy());
        QVERIFY(!c.startPause()->isEnabled());
        QTRY_VERIFY(!c.controls->isBusy());
        const auto sent = f.commands(communicator::WT_COMMAND_LIVE_TIMER);
        QCOMPARE(sent.size(), size_t(1));
        // Starting creates the timer on the gateway, so the one command sent is an add.
        QCOMPARE(sent.front().command->operation(), communicator::CRUD_ADD);
        QCOMPARE(c.startPause()->text(), QStringLiteral("Pause"));
        QCOMPARE(c.stop()->text(), QStringLiteral("Ausstempeln"));
        QVERIFY(c.stop()->isEnabled());
    }

    void clockOutSucceeds() {
        Fixture f;
        startOnGateway(f);
        Controls c(f, false);
        QTest::mouseClick(c.stop(), Qt::LeftButton);
        QTRY_COMPARE(c.clockedOut, 1);
        QVERIFY(!c.controls->isBusy());
        QCOMPARE(finalizeCount(f), 1);
        // An empty start time is how the state says that no timer is there.
        QVERIFY(!f.live().state().value().startTimeUtc);
        QVERIFY(c.host.dialogs().isEmpty());
        // No timer and not shown while idle.
        QVERIFY(c.controls->isHidden());
    }

    // The first refusal opens a dialog with a retry. When the retry is refused too, the controls
    // give up without a second dialog, and the timer stays on the gateway and on the screen.
    void serverFailureOffersOneRetry() {
        Fixture f;
        startOnGateway(f);
        Controls c(f, true);
        f.scripted = true;
        // Two refusals are queued, one for the click and one for the retry.
        for (int i = 0; i < 2; ++i)
            f.life.gateway.replyOnce(communicator::WT_COMMAND_FINALIZE_LIVE_TIMER,
                                     Reply::errorEnvelope(communicator::VALIDATION_FAILED, "Server belegt"));
        QTest::mouseClick(c.stop(), Qt::LeftButton);
        QTRY_VERIFY(c.host.dialog());
        AppDialog* first = c.host.dialog();
        QCOMPARE(titleOf(first), QStringLiteral("Speichern fehlgeschlagen"));
        QVERIFY(buttonOf(first, "Erneut versuchen"));
        // The buttons stay locked while the dialog waits for an answer, so the timer can't be
        // clocked out a second time behind it.
        QVERIFY(c.controls->isBusy());
        QVERIFY(!c.stop()->isEnabled());

        QTest::mouseClick(buttonOf(first, "Erneut versuchen"), Qt::LeftButton);
        QTRY_COMPARE(finalizeCount(f), 2);
        QTRY_VERIFY(!c.controls->isBusy());
        QVERIFY(c.host.dialogs().isEmpty());
        QCOMPARE(c.clockedOut, 0);
        // The gateway still holds the timer, and so does the screen.
        f.scripted = false;
        QCOMPARE(f.store.withRecords(
                     [&](devserver::Records& r) { return int(r.all(kTenant, "live_timer").size()); }),
                 1);
        QVERIFY(f.live().state().value().startTimeUtc);
        QVERIFY(c.stop()->isEnabled());
    }

    // The refusal is decided before anything is sent, so trying again would change nothing and the
    // dialog offers no retry. Keeping the timer leaves the start as the only command.
    void localRefusalOffersNoRetryAndKeepSendsNothing() {
        Fixture f;
        f.select();
        QVERIFY(f.start());
        // Two minutes: nothing left to book after rounding to 15.
        f.clock.advance(2min);
        Controls c(f, true);
        QTest::mouseClick(c.stop(), Qt::LeftButton);
        QTRY_VERIFY(c.host.dialog());
        AppDialog* dialog = c.host.dialog();
        QCOMPARE(titleOf(dialog), QStringLiteral("Erfassung nicht speicherbar"));
        QVERIFY(!buttonOf(dialog, "Erneut versuchen"));
        QTest::mouseClick(buttonOf(dialog, "Erfassung behalten"), Qt::LeftButton);
        QTRY_VERIFY(!c.controls->isBusy());
        QCOMPARE(finalizeCount(f), 0);
        QCOMPARE(f.commands(communicator::WT_COMMAND_LIVE_TIMER).size(), size_t(1)); // the start
        QCOMPARE(c.clockedOut, 0);
        QVERIFY(f.live().state().value().startTimeUtc);
    }

    // Discarding loses the clocked time, so it takes two confirmations. The delete may go out only
    // after the second one, and the callback then runs as it does after a booking.
    void discardDeletesAfterTheSecondConfirmation() {
        Fixture f;
        startOnGateway(f);
        Controls c(f, true);
        f.scripted = true;
        f.life.gateway.replyOnce(communicator::WT_COMMAND_FINALIZE_LIVE_TIMER,
                                 Reply::errorEnvelope(communicator::VALIDATION_FAILED, "Server belegt"));
        QTest::mouseClick(c.stop(), Qt::LeftButton);
        QTRY_VERIFY(c.host.dialog());
        f.scripted = false;
        QTest::mouseClick(buttonOf(c.host.dialog(), "Erfassung verwerfen"), Qt::LeftButton);
        // The confirmation takes the place of the first dialog a little later, so the title is
        // polled until the current dialog is the new one.
        QTRY_COMPARE(titleOf(c.host.dialog()), SaveFailedConfirmTexts::title());
        QVERIFY(f.commands(communicator::WT_COMMAND_LIVE_TIMER).size() == 1); // only the start
        QTest::mouseClick(buttonOf(c.host.dialog(), SaveFailedConfirmTexts::confirmLabel()), Qt::LeftButton);
        QTRY_COMPARE(c.clockedOut, 1);
        const auto sent = f.commands(communicator::WT_COMMAND_LIVE_TIMER);
        QCOMPARE(sent.back().command->operation(), communicator::CRUD_DELETE);
        QVERIFY(!f.live().state().value().startTimeUtc);
        QVERIFY(!c.controls->isBusy());
    }

    // The save-failed dialog answers for the timer it was opened for. While
    // it is open, another device ends that timer and starts the next one:
    // neither answer books or deletes the new timer, and the user is told.
    void theSaveFailedDialogActsOnlyOnItsTimer_data() {
        QTest::addColumn<QString>("answer");
        QTest::newRow("Erneut versuchen") << "Erneut versuchen";
        QTest::newRow("Erfassung verwerfen") << "Erfassung verwerfen";
    }
    void theSaveFailedDialogActsOnlyOnItsTimer() {
        QFETCH(QString, answer);
        Fixture f;
        // The other device's change has to arrive by itself while the dialog is open, so the live
        // stream is needed here.
        f.openLiveStream();
        startOnGateway(f);
        // Kept to show at the end that the timer on the screen really is a different one.
        const int first = f.liveTimer().state()->id;
        Controls c(f, true);
        f.life.gateway.replyOnce(communicator::WT_COMMAND_FINALIZE_LIVE_TIMER,
                                 Reply::errorEnvelope(communicator::VALIDATION_FAILED, "Server belegt"));
        f.scripted = true;
        QTest::mouseClick(c.stop(), Qt::LeftButton);
        QTRY_VERIFY(c.host.dialog());
        f.scripted = false;
        QCOMPARE(titleOf(c.host.dialog()), QStringLiteral("Speichern fehlgeschlagen"));

        const LiveTimerModel next = f.otherDeviceReplaces(timerAt("2024-06-10T06:30:00", true));
        // The answer is given only once the new timer is on the screen. Otherwise the old one
        // would still be current, and the test would prove nothing about mixing them up.
        QTRY_COMPARE(f.live().state().value().liveTimerId, next.id);
        QTest::mouseClick(buttonOf(c.host.dialog(), answer), Qt::LeftButton);
        if (answer == "Erfassung verwerfen") {
            QTRY_COMPARE(titleOf(c.host.dialog()), SaveFailedConfirmTexts::title());
            QTest::mouseClick(buttonOf(c.host.dialog(), SaveFailedConfirmTexts::confirmLabel()),
                              Qt::LeftButton);
        }
        QTRY_VERIFY(!c.controls->isBusy());
        // A wrong command can't be waited for, so this leaves it time to arrive before the counts
        // are checked.
        QTest::qWait(50);
        // The one finalize is the refused first try; the retry must not add another for the new
        // timer.
        QCOMPARE(finalizeCount(f), 1);
        for (const RecordedRequest& r : f.commands(communicator::WT_COMMAND_LIVE_TIMER))
            QVERIFY(r.command->operation() != communicator::CRUD_DELETE);
        QCOMPARE(f.storedTimer()->id, next.id);
        QCOMPARE(f.live().state().value().liveTimerId, next.id);
        QVERIFY(next.id != first);
        QCOMPARE(c.clockedOut, 0);
        QVERIFY(c.host.dialogs().isEmpty());
        QTRY_COMPARE(f.errors().state()->message, kNoLongerThere);
    }

    // A timer from an earlier day is not booked from here (it would end on
    // another day): the forgotten clock-out prompt is asked for instead.
    void earlierDayTimerAsksForThePrompt() {
        Fixture f;
        f.setTimer(timerAt("2024-06-07T20:00:00", true));
        int asked = 0;
        QObject::connect(&f.scope().read(forgottenClockOutRequestsProvider),
                         &ForgottenClockOutRequests::requested, &f.context,
                         [&asked](int tenant) { asked += tenant == kTenant ? 1 : 100; });
        Controls c(f, false);
        QVERIFY(c.stop()->isEnabled());
        QTest::mouseClick(c.stop(), Qt::LeftButton);
        // No polling: the prompt is asked for during the click itself.
        QCOMPARE(asked, 1);
        QTest::qWait(20);
        QCOMPARE(finalizeCount(f), 0);
        QVERIFY(!c.controls->isBusy());
        QVERIFY(c.host.dialogs().isEmpty());
    }

    // Over the week limit the clocked time is not lost: the entry opens
    // with the timer's times for the user to book; the rules check what is
    // booked, and once it is, the timer goes.
    void weekLimitOpensTheEntryToBookByHand() {
        Fixture f;
        f.life.auth.clock.setNow(utc("2024-06-10T09:00:00"));
        knownProjects(f);
        // The last value is the week limit of 2 hours, which the 3 clocked hours exceed. The limit
        // of 10 hours a day is not reached.
        f.config({15, 7, 10.0, 2});
        startOnGateway(f);
        Controls c(f, true);
        QTest::mouseClick(c.stop(), Qt::LeftButton);
        QTRY_VERIFY(c.host.dialog());
        AppDialog* dialog = c.host.dialog();
        QCOMPARE(dialog->objectName(), QStringLiteral("worktimeLiveBookByHand"));
        QCOMPARE(f.errors().state()->message,
                 QStringLiteral("Die maximale Anzahl Stunden pro Woche kann nicht überschritten werden."));
        QVERIFY(c.controls->isBusy());
        auto* content = dialog->findChild<WorktimeInputContent*>();
        QVERIFY(content);
        WorktimeInput& input = f.scope().read(worktimeInputProvider, kTenant);
        QTRY_VERIFY(input.state().hasValue() && content->saveButton());
        // A copy, so it keeps the values the entry opened with while the input is edited below.
        const WorktimeInputState shown = input.state().value();
        QCOMPARE(shown.selectedProjectArticle->id, 2);
        QCOMPARE(shown.startTime, (TimeOfDay{8, 0}));
        QCOMPARE(shown.endTime, (TimeOfDay{11, 0}));
        QCOMPARE(shown.totalHours, (TimeOfDay{3, 0}));
        // An id of 0 marks an entry that has not been saved yet.
        QCOMPARE(shown.hourDataId, 0);
        QCOMPARE(finalizeCount(f), 0);

        // Three hours pass the limit here too; two are booked.
        QTest::mouseClick(content->saveButton(), Qt::LeftButton);
        QTest::qWait(50);
        QVERIFY(f.commands(communicator::WT_COMMAND_HOUR_DATA).empty());
        // Two hours is exactly the week limit and is accepted, so the limit itself may be reached
        // but not passed.
        input.selectedTotalHours(TimeOfDay{2, 0});
        // With this flag set the end time is moved as well, so that the span from 08:00 to 10:00
        // agrees with the two hours.
        if (shown.uiHelperTimeSpacewithBreak)
            input.selectedEndTime(TimeOfDay{10, 0});
        QTest::mouseClick(content->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(c.clockedOut, 1);
        const auto booked = f.commands(communicator::WT_COMMAND_HOUR_DATA);
        QCOMPARE(booked.size(), size_t(1));
        worktime::ProtoHourData hour;
        QVERIFY(!wire::unpackInto(booked.front().command->data(), hour));
        QCOMPARE(hour.work_hours(), 2.0);
        // The time was booked as an ordinary entry, so the timer is deleted and never finalized; a
        // finalize would book the same span again.
        QCOMPARE(f.commands(communicator::WT_COMMAND_LIVE_TIMER).back().command->operation(),
                 communicator::CRUD_DELETE);
        QVERIFY(!f.live().state().value().startTimeUtc);
        QVERIFY(!c.controls->isBusy());
    }

    // Booked by hand, the timer's time is in the entry: only the timer the
    // entry was made from goes, and when its delete is refused the user is
    // told, and that span is never booked a second time from it.
    void aTimerBookedByHandIsNeverBookedAgain_data() {
        QTest::addColumn<bool>("replaced"); // else: the first delete is refused
        QTest::newRow("the delete is refused once") << false;
        QTest::newRow("another timer came meanwhile") << true;
    }
    void aTimerBookedByHandIsNeverBookedAgain() {
        QFETCH(bool, replaced);
        Fixture f;
        f.life.auth.clock.setNow(utc("2024-06-10T09:00:00"));
        knownProjects(f);
        f.config({15, 7, 10.0, 2});
        startOnGateway(f);
        const int timerId = f.liveTimer().state()->id;
        // Each row uses one disturbance: either the first delete is refused, or the answer to the
        // save is held back until another timer has arrived.
        std::atomic<int> refuseDeletes{replaced ? 0 : 1};
        std::atomic<bool> holdSave{replaced};
        // A refused delete returns before the store sees it, so the timer stays stored. A save
        // does go through the store first and only its answer is held, so the entry is already
        // booked while the controls still wait.
        f.life.gateway.setResponder([&](const RecordedRequest& request) -> std::optional<Reply> {
            if (request.command && request.action() == communicator::WT_COMMAND_LIVE_TIMER &&
                request.command->operation() == communicator::CRUD_DELETE && refuseDeletes > 0) {
                --refuseDeletes;
                return Reply::errorEnvelope(communicator::VALIDATION_FAILED, "Timer gesperrt");
            }
            std::optional<Reply> reply = f.store.answer(request);
            if (reply && request.command && request.action() == communicator::WT_COMMAND_HOUR_DATA &&
                holdSave)
                reply->held();
            return reply;
        });
        Controls c(f, true);
        QTest::mouseClick(c.stop(), Qt::LeftButton);
        QTRY_VERIFY(c.host.dialog());
        auto* content = c.host.dialog()->findChild<WorktimeInputContent*>();
        WorktimeInput& input = f.scope().read(worktimeInputProvider, kTenant);
        QTRY_VERIFY(input.state().hasValue() && content->saveButton());
        input.selectedTotalHours(TimeOfDay{2, 0});
        if (input.state().value().uiHelperTimeSpacewithBreak)
            input.selectedEndTime(TimeOfDay{10, 0});
        QTest::mouseClick(content->saveButton(), Qt::LeftButton);

        // Counts the deletes sent for one timer id, refused ones included.
        auto deletesOf = [&f](int id) {
            int n = 0;
            for (const RecordedRequest& r : f.commands(communicator::WT_COMMAND_LIVE_TIMER))
                n += r.command->operation() == communicator::CRUD_DELETE && f.sentTimer(r).id() == id;
            return n;
        };
        if (replaced) {
            // The server ends that timer meanwhile, and today's next one
            // arrives as a push before the save's answer.
            QVERIFY(f.life.gateway.waitForHeld(1));
            LiveTimerModel next = timerAt("2024-06-10T08:30:00", true);
            // Any id other than the first timer's will do; the delete must be aimed at the timer
            // the entry was made from, not at the current one.
            next.id = timerId + 100;
            f.liveTimer().set(next);
            holdSave = false;
            f.life.gateway.releaseHeld();
            // The clock-out counts as complete because the first timer's time is booked, even
            // though another timer is now running.
            QTRY_COMPARE(c.clockedOut, 1);
            QTest::qWait(50);
            QCOMPARE(deletesOf(next.id), 0);
            QCOMPARE(f.liveTimer().state(), std::optional(next));
            return;
        }
        // This is the refused delete. The entry is saved by now, but the timer remains, so the
        // callback has not run and the error carries the server's reason.
        QTRY_COMPARE(deletesOf(timerId), 1);
        QTRY_VERIFY(!c.controls->isBusy());
        QTRY_VERIFY(f.errors().state() && f.errors().state()->message.contains("Timer gesperrt"));
        QVERIFY(f.liveTimer().state());
        QCOMPARE(c.clockedOut, 0);
        // Clears away whatever is still open, so the next click meets the controls alone and the
        // final check starts without dialogs.
        for (AppDialog* open : c.host.dialogs())
            open->done(AppDialog::Rejected);
        QTRY_VERIFY(c.host.dialogs().isEmpty());

        // The timer still shows; clocking it out now removes it and books
        // nothing more.
        f.clock.advance(1h);
        QTRY_VERIFY(c.stop()->isEnabled());
        QTest::mouseClick(c.stop(), Qt::LeftButton);
        QTRY_COMPARE(c.clockedOut, 1);
        // One refused delete and one that worked. There is still a single hour entry and no
        // finalize, so the span was booked once.
        QCOMPARE(deletesOf(timerId), 2);
        QCOMPARE(finalizeCount(f), 0);
        QCOMPARE(f.commands(communicator::WT_COMMAND_HOUR_DATA).size(), size_t(1));
        QVERIFY(!f.liveTimer().state());
    }

    void secondPressWhileBookingSendsNothing() {
        Fixture f;
        startOnGateway(f);
        Controls c(f, true);
        // The finalize reaches the store, but its answer is held, which keeps the controls in the
        // middle of booking for as long as the test needs.
        f.life.gateway.setResponder([&f](const RecordedRequest& request) -> std::optional<Reply> {
            std::optional<Reply> reply = f.store.answer(request);
            if (reply && request.command && request.action() == communicator::WT_COMMAND_FINALIZE_LIVE_TIMER)
                reply->held();
            return reply;
        });
        QTest::mouseClick(c.stop(), Qt::LeftButton);
        // Makes sure the first request is on its way before the further clicks.
        QTRY_COMPARE(f.life.gateway.heldCount(), 1);
        // Both buttons are disabled by now, so neither click may lead to a command: after the
        // release there is still one finalize, and the start is the only live timer command.
        QTest::mouseClick(c.stop(), Qt::LeftButton);
        QTest::mouseClick(c.startPause(), Qt::LeftButton);
        QVERIFY(!c.stop()->isEnabled());
        f.life.gateway.releaseHeld();
        QTRY_COMPARE(c.clockedOut, 1);
        QCOMPARE(finalizeCount(f), 1);
        QCOMPARE(f.commands(communicator::WT_COMMAND_LIVE_TIMER).size(), size_t(1)); // the start
    }
};

// The controls are widgets and need a QApplication before the tests run. The result of qExec is
// passed on, so a failed test gives a nonzero exit code.
static int worktimeLiveControlsMain(int argc, char** argv) {
    QApplication app(argc, argv);
    TestWorktimeLiveControls test;
    return QTest::qExec(&test, argc, argv);
}
ORV_TEST_MAIN_FUNCTION(worktimeLiveControlsMain)

} // namespace tst_worktime_live_controls

#include "tst_worktime_live_controls.moc"

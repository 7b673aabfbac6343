/*
 * Exercises the dialog that asks when a timer left running should have ended. Most tests open it
 * directly through OpenDialog, which keeps the answer, and check the proposed end, the refusal of
 * ends outside the start day, discarding and clicks outside. The last one goes the whole way: a
 * running timer in the store makes the shell's prompt open the module's dialog, and the confirmed
 * end leaves as a finalize command. Times are given as Zurich wall-clock time while the process
 * runs in another zone.
 */
#include <QPushButton>
#include <QToolButton>

#include "core/navigation/forgotten_clock_out_prompt.h"
#include "core/time/app_time.h"
#include "live_views_fixture.h"
#include "modules/worktime/presentation/live/forgotten_clock_out_dialog.h"
#include "modules/worktime/worktime_registration.h"
#include "shared/controls/time_picker/widgets/time_field_trigger.h"
#include "support/foreign_zone.h"
#include "support/screenshot.h"
#include "support/ui_test_context.h"

using namespace orv;
using namespace orv::test;
using namespace orv::test::liveviews;

namespace {

const QString kRefused = QStringLiteral("Die Endzeit muss nach dem Start und noch am selben Tag liegen.");

// A Zurich wall-clock time "yyyy-MM-dd HH:mm:ss" as an instant.
AppInstant zurich(const QString& wall) {
    // The parsed value carries the machine's zone, but only its date and clock fields are passed
    // on, so that zone doesn't shift the result.
    const QDateTime dt = QDateTime::fromString(wall, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return AppTime::instantAt(dt.date().year(), dt.date().month(), dt.date().day(), dt.time().hour(),
                              dt.time().minute(), dt.time().second());
}

// One open dialog and the answer it gave.
struct OpenDialog {
    UiTestContext ui;
    Window host;
    QObject context;
    // Two layers: the outer one is empty until the callback runs, the inner one is empty if it
    // runs without a result.
    std::optional<std::optional<ForgottenClockOutResult>> answer;

    explicit OpenDialog(AppInstant start) {
        showForgottenClockOutDialog(host.window.get(), start, &context,
                                    [this](std::optional<ForgottenClockOutResult> r) { answer = r; });
    }
    AppDialog* dialog() const { return host.dialog(); }
    // Valid only while exactly one dialog is open: host.dialog() is null once it is closing, and
    // the lookup would go through that null pointer. The same holds for the two buttons below.
    ForgottenClockOutBody* body() const { return dialog()->findChild<ForgottenClockOutBody*>(); }
    QAbstractButton* confirm() const { return dialog()->findChild<QPushButton*>("forgottenClockOutConfirm"); }
    QAbstractButton* discard() const { return dialog()->findChild<QPushButton*>("forgottenClockOutDiscard"); }
};

} // namespace

class TestForgottenClockOutDialog : public QObject {
    Q_OBJECT

private slots:
    void endTimes_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("proposal");
        // Picked in turn; after each, whether the confirm button is refused.
        QTest::addColumn<QStringList>("picks");
        // The end the dialog closes with (UTC), empty when it stays open.
        QTest::addColumn<QString>("endUtc");

        QTest::newRow("eight hours after 08:00") << "2024-06-10 08:00:00"
                                                 << "16:00" << QStringList{} << "2024-06-10T14:00:00Z";
        // Eight hours on would be 02:30 the next day, so the proposal stops at 23:59, the last
        // minute of the start day.
        QTest::newRow("18:30 ends the same day") << "2024-06-10 18:30:00"
                                                 << "23:59" << QStringList{} << "2024-06-10T21:59:00Z";
        // 08:00 means 08:00:00, half a minute before the start, and is refused; 08:01 is the first
        // minute that works.
        QTest::newRow("seconds of the start count")
            << "2024-06-10 08:00:30"
            << "16:00" << QStringList{"08:00", "08:01"} << "2024-06-10T06:01:00Z";
        QTest::newRow("before the start is not the next morning") << "2024-06-10 08:00:00"
                                                                  << "16:00" << QStringList{"07:00"} << "";
        // 23:59:00 is before the start, and 00:00 is read as the beginning of the same day, not as
        // the following midnight.
        QTest::newRow("23:59:30 accepts nothing") << "2024-06-10 23:59:30"
                                                  << "23:59" << QStringList{"23:59", "00:00"} << "";
        // The proposal is eight elapsed hours, not eight on the clock face: 00:30 is 23:30 UTC,
        // plus eight hours 07:30 UTC, which is 09:30 in summer time. In the next row the clock
        // goes back, so the same sum gives 07:30.
        QTest::newRow("spring forward") << "2025-03-30 00:30:00"
                                        << "09:30" << QStringList{} << "2025-03-30T07:30:00Z";
        QTest::newRow("fall back") << "2025-10-26 00:30:00"
                                   << "07:30" << QStringList{} << "2025-10-26T06:30:00Z";
        QTest::newRow("last day of the month") << "2024-06-30 22:00:00"
                                               << "23:59" << QStringList{} << "2024-06-30T21:59:00Z";
    }

    void endTimes() {
        QFETCH(QString, start);
        QFETCH(QString, proposal);
        QFETCH(QStringList, picks);
        QFETCH(QString, endUtc);

        OpenDialog d(zurich(start));
        QVERIFY(d.dialog());
        QCOMPARE(titleOf(d.dialog()), QStringLiteral("Laufender Timer vom Vortag"));
        QCOMPARE(d.body()->timeField()->time(), QTime::fromString(proposal, "HH:mm"));
        for (const QString& pick : picks) {
            d.body()->setSelectedTime(QTime::fromString(pick, "HH:mm"));
            // A new pick must clear the refusal left by the one before.
            QVERIFY(!d.body()->errorText());
            QCOMPARE(d.body()->timeField()->time(), QTime::fromString(pick, "HH:mm"));
            QTest::mouseClick(d.confirm(), Qt::LeftButton);
            // The last pick of such a row is accepted and closes the dialog, so body() can't be
            // used after this click.
            if (pick == picks.last() && !endUtc.isEmpty())
                break;
            QCOMPARE(d.body()->errorText(), std::optional<QString>(kRefused));
            QVERIFY(d.dialog());
        }
        if (endUtc.isEmpty()) {
            if (picks.isEmpty())
                QTest::mouseClick(d.confirm(), Qt::LeftButton);
            QCOMPARE(d.body()->errorText(), std::optional<QString>(kRefused));
            QVERIFY(!d.answer);
            // Lets pending layout and painting run, so that the picture shows the message.
            QCoreApplication::processEvents();
            keepScreenshot(d.host.window->grab().toImage(), "forgotten_clock_out_refused.png");
            return;
        }
        // Without picks nothing has been confirmed yet, so the proposal itself is accepted here.
        if (picks.isEmpty())
            QTest::mouseClick(d.confirm(), Qt::LeftButton);
        QTRY_VERIFY(d.answer.has_value());
        QVERIFY(d.answer->has_value());
        QCOMPARE((*d.answer)->decision, ForgottenClockOutDecision::clockOut);
        // Compared in UTC: 16:00 in Zurich in June is 14:00Z, whatever zone the machine has.
        QCOMPARE((*d.answer)->endUtc->toDateTime().toUTC(), QDateTime::fromString(endUtc, Qt::ISODate));
    }

    void discardAnswersWithoutEnd() {
        OpenDialog d(zurich("2024-06-10 08:00:00"));
        QCOMPARE(d.discard()->text(), QStringLiteral("Erfassung verwerfen"));
        QCOMPARE(d.confirm()->text(), QStringLiteral("Ausstempeln vergessen"));
        QTest::mouseClick(d.discard(), Qt::LeftButton);
        QTRY_VERIFY(d.answer.has_value());
        QCOMPARE((*d.answer)->decision, ForgottenClockOutDecision::discard);
        QVERIFY(!(*d.answer)->endUtc);
    }

    void aClickOutsideLeavesItOpen() {
        OpenDialog d(zurich("2024-06-10 08:00:00"));
        AppDialog* dialog = d.dialog();
        QVERIFY(!dialog->isBarrierDismissible());
        QVERIFY(!dialog->closeButton() || !dialog->closeButton()->isVisible());
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
        QTest::keyClick(dialog, Qt::Key_Escape);
        QCoreApplication::processEvents();
        // Window lists only visible dialogs that aren't closing, so getting the same pointer back
        // shows that neither the click nor Escape started to close it. The events are processed
        // first to let a queued close take effect.
        QCOMPARE(d.dialog(), dialog);
        QVERIFY(!d.answer);
    }

    // The shell's prompt with the module's hooks: a timer left running since
    // yesterday on the gateway asks once, and the chosen end is booked. The
    // session's clock stands at 2023-11-14.
    void shellPromptBooksTheChosenEnd() {
        Fixture f({1}, [](Fixture& fx, AppScope&) {
            fx.store.withRecords([](devserver::Records& r) {
                // 07:00 UTC is 08:00 in Zurich in November, the start that the proposal and the
                // booked hours below are based on.
                worktime::ProtoLiveTimer t =
                    WorktimeMapper::liveTimerToProto(timerAt("2023-11-13T07:00:00", true));
                t.set_id(0);
                r.insert(kTenant, "live_timer", t);
            });
        });
        QVERIFY(f.live().state().value().startTimeUtc);
        registerWorktimeModule(f.scope());
        const ShellHooks::LiveTimerSlot& slot = f.scope().read(shellHooksProvider).liveTimer;
        QVERIFY(slot.showDialog);
        Window host;
        // The prompt knows no window; this function adds the host and passes the rest to the
        // module's hook. It refers to slot and host, which are declared earlier and so outlive the
        // prompt.
        ForgottenClockOutPrompt prompt(slot, [&](AppInstant start, QObject* context,
                                                 Callback<std::optional<ForgottenClockOutResult>> done) {
            slot.showDialog(host.window.get(), start, context, std::move(done));
        });
        prompt.watch(kTenant);
        QTRY_VERIFY(host.dialog());
        // The live input answering again does not ask a second time.
        f.live().applyLiveTimerUpdate(*f.liveTimer().state());
        QCoreApplication::processEvents();
        // The count is checked because dialog() returns null for two open dialogs just as for
        // none.
        QCOMPARE(host.dialogs().size(), 1);

        auto* body = host.dialog()->findChild<ForgottenClockOutBody*>();
        QCOMPARE(body->selectedTime(), QTime(16, 0));
        body->setSelectedTime(QTime(10, 0));
        // It is now 09:00 in Zurich on the following day. The booking must still fall on the 13th
        // and end at 10:00, so it can't be taken from the current time.
        f.clock.setNow(utc("2023-11-14T08:00:00"));
        QTest::mouseClick(host.dialog()->findChild<QPushButton*>("forgottenClockOutConfirm"), Qt::LeftButton);
        QTRY_COMPARE(f.commands(communicator::WT_COMMAND_FINALIZE_LIVE_TIMER).size(), size_t(1));
        worktime::ProtoFinalizeLiveTimerRequest sent;
        QVERIFY(!wire::unpackInto(
            f.commands(communicator::WT_COMMAND_FINALIZE_LIVE_TIMER).front().command->data(), sent));
        const worktime::ProtoHourData& hour = sent.hour_data();
        // 08:00 to 10:00 in Zurich, on the start day (the wire dates a day at
        // its UTC midnight).
        QCOMPARE(AppTime::fromProtoTimestamp(hour.date()).toDateTime().toUTC(), utc("2023-11-13T00:00:00"));
        // Start and end travel as time since midnight on the Zurich clock, separate from the date.
        QCOMPARE(AppTime::fromProtoDuration(hour.start_time()), AppDuration(8h));
        QCOMPARE(AppTime::fromProtoDuration(hour.end_time()), AppDuration(10h));
        // Booking has to remove the running timer as well; the state follows later, hence the
        // wait.
        QTRY_VERIFY(!f.liveTimer().state());
        QVERIFY(host.dialogs().isEmpty());
    }
};

int main(int argc, char** argv) {
    // Must come before the application and the tests. Tokyo is far from Zurich, so a calculation
    // in the machine's zone shows up: 16:00 there is 07:00Z, not the 14:00Z of the first row.
    orv::test::setMachineTimeZone("Asia/Tokyo");
    QApplication app(argc, argv);
    TestForgottenClockOutDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_forgotten_clock_out_dialog.moc"

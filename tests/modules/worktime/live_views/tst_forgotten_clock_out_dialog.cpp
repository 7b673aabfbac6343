#include <QPushButton>
#include <QToolButton>

#include "core/time/app_time.h"
#include "live_views_fixture.h"
#include "modules/worktime/presentation/live/forgotten_clock_out_dialog.h"
#include "modules/worktime/presentation/live/worktime_live_controls.h"
#include "modules/worktime/presentation/work_input/worktime_input_content.h"
#include "modules/worktime/services/forgotten_clock_out_prompt.h"
#include "modules/worktime/state/input/worktime_input.h"
#include "modules/worktime/worktime_registration.h"
#include "shared/controls/time_picker/widgets/time_field_trigger.h"
#include "shared/dialogs/save_failed_decision.h"
#include "support/foreign_zone.h"
#include "support/screenshot.h"
#include "support/test_main.h"
#include "support/ui_test_context.h"

using namespace orv;
using namespace orv::test;
using namespace orv::test::liveviews;

// Its own namespace: the tests of an area are compiled together.
namespace tst_forgotten_clock_out_dialog {

namespace {

const QString kBookedNotRemoved = QStringLiteral(
    "Die Erfassung ist gebucht, aber der Timer konnte nicht entfernt werden. „Timer entfernen“ "
    "entfernt ihn, ohne die Zeit nochmals zu buchen.");
const QString kRefused = QStringLiteral("Die Endzeit muss nach dem Start und noch am selben Tag liegen.");

// A Zurich wall-clock time "yyyy-MM-dd HH:mm:ss" as an instant.
AppInstant zurich(const QString& wall) {
    const QDateTime dt = QDateTime::fromString(wall, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return AppTime::instantAt(dt.date().year(), dt.date().month(), dt.date().day(), dt.time().hour(),
                              dt.time().minute(), dt.time().second());
}

// One open dialog and the answer it gave.
struct OpenDialog {
    UiTestContext ui;
    Window host;
    QObject context;
    std::optional<std::optional<ForgottenClockOutResult>> answer;

    explicit OpenDialog(AppInstant start) {
        showForgottenClockOutDialog(host.window.get(), {.start = start}, &context,
                                    [this](std::optional<ForgottenClockOutResult> r) { answer = r; });
    }
    AppDialog* dialog() const { return host.dialog(); }
    ForgottenClockOutBody* body() const { return dialog()->findChild<ForgottenClockOutBody*>(); }
    QAbstractButton* confirm() const { return dialog()->findChild<QPushButton*>("forgottenClockOutConfirm"); }
    QAbstractButton* discard() const { return dialog()->findChild<QPushButton*>("forgottenClockOutDiscard"); }
};

// The tenant's timer as the gateway holds it before the session loads.
std::function<void(Fixture&, AppScope&)> timerOnGateway(LiveTimerModel timer) {
    return [timer](Fixture& fx, AppScope&) {
        fx.store.withRecords([&timer](devserver::Records& r) {
            worktime::ProtoLiveTimer t = WorktimeMapper::liveTimerToProto(timer);
            t.set_id(0);
            r.insert(kTenant, "live_timer", t);
        });
    };
}

// The prompt with the module's hooks, over a shown window and asked for
// from outside as well, following the fixture's tenant; counts the dialogs
// it opened.
struct ModulePrompt {
    LiveTimerSlot slot;
    Window host;
    int opened = 0;
    ForgottenClockOutPrompt prompt;

    explicit ModulePrompt(Fixture& f)
        : slot(registered(f)), prompt(
                                   slot,
                                   [this](const ForgottenClockOutAsk& ask, QObject* context,
                                          Callback<std::optional<ForgottenClockOutResult>> done) {
                                       ++opened;
                                       slot.showDialog(host.window.get(), ask, context, std::move(done));
                                   },
                                   &f.scope().read(forgottenClockOutRequestsProvider)) {
        prompt.watch(kTenant);
    }
    static LiveTimerSlot registered(Fixture& f) {
        registerWorktimeModule(f.scope());
        return worktimeLiveTimerSlot(f.scope());
    }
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
        // The day's end is the midnight after it (00:00), booked as its
        // last second, as the midnight rollover books it.
        QTest::newRow("18:30 ends at the day's end") << "2024-06-10 18:30:00"
                                                     << "00:00" << QStringList{} << "2024-06-10T22:00:00Z";
        QTest::newRow("seconds of the start count")
            << "2024-06-10 08:00:30"
            << "16:00" << QStringList{"08:00", "08:01"} << "2024-06-10T06:01:00Z";
        QTest::newRow("before the start is not the next morning") << "2024-06-10 08:00:00"
                                                                  << "16:00" << QStringList{"07:00"} << "";
        QTest::newRow("23:59:30 accepts only the day's end")
            << "2024-06-10 23:59:30"
            << "00:00" << QStringList{"23:59", "00:00"} << "2024-06-10T22:00:00Z";
        QTest::newRow("spring forward") << "2025-03-30 00:30:00"
                                        << "09:30" << QStringList{} << "2025-03-30T07:30:00Z";
        QTest::newRow("fall back") << "2025-10-26 00:30:00"
                                   << "07:30" << QStringList{} << "2025-10-26T06:30:00Z";
        QTest::newRow("last day of the month") << "2024-06-30 22:00:00"
                                               << "00:00" << QStringList{} << "2024-06-30T22:00:00Z";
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
            QVERIFY(!d.body()->errorText());
            QCOMPARE(d.body()->timeField()->time(), QTime::fromString(pick, "HH:mm"));
            QTest::mouseClick(d.confirm(), Qt::LeftButton);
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
            QCoreApplication::processEvents();
            keepScreenshot(d.host.window->grab().toImage(), "forgotten_clock_out_refused.png");
            return;
        }
        if (picks.isEmpty())
            QTest::mouseClick(d.confirm(), Qt::LeftButton);
        QTRY_VERIFY(d.answer.has_value());
        QVERIFY(d.answer->has_value());
        QCOMPARE((*d.answer)->decision, ForgottenClockOutDecision::clockOut);
        QCOMPARE((*d.answer)->endUtc->toDateTime().toUTC(), QDateTime::fromString(endUtc, Qt::ISODate));
    }

    // Discarding loses the clocked time: it is asked once more, and only a
    // yes answers discard.
    void discardIsConfirmedFirst() {
        OpenDialog d(zurich("2024-06-10 08:00:00"));
        AppDialog* prompt = d.dialog();
        QCOMPARE(d.discard()->text(), QStringLiteral("Erfassung verwerfen"));
        QCOMPARE(d.confirm()->text(), QStringLiteral("Ausstempeln vergessen"));
        auto confirmation = [&]() -> AppDialog* {
            for (AppDialog* open : d.host.dialogs())
                if (titleOf(open) == SaveFailedConfirmTexts::title())
                    return open;
            return nullptr;
        };
        QTest::mouseClick(d.discard(), Qt::LeftButton);
        QTRY_VERIFY(confirmation());
        QVERIFY(!d.answer);
        QTest::mouseClick(buttonOf(confirmation(), SaveFailedConfirmTexts::cancelLabel()), Qt::LeftButton);
        QTRY_VERIFY(!confirmation());
        QCoreApplication::processEvents();
        QVERIFY(!d.answer);
        QVERIFY(d.host.dialogs().contains(prompt));

        QTest::mouseClick(d.discard(), Qt::LeftButton);
        QTRY_VERIFY(confirmation());
        QTest::mouseClick(buttonOf(confirmation(), SaveFailedConfirmTexts::confirmLabel()), Qt::LeftButton);
        QTRY_VERIFY(d.answer.has_value());
        QCOMPARE((*d.answer)->decision, ForgottenClockOutDecision::discard);
        QVERIFY(!(*d.answer)->endUtc);
    }

    // An answer that cannot be booked keeps the prompt: it asks again on
    // the end chosen, with the reason in the user's language, until the
    // timer is booked or discarded.
    void aFailedAnswerAsksAgainWithTheReason_data() {
        QTest::addColumn<int>("language");
        // 0 nothing after rounding, 2 no configuration (over the week's
        // limit the entry opens to be booked by hand, below)
        QTest::addColumn<int>("cause");
        QTest::addColumn<QTime>("end");
        QTest::addColumn<QString>("reason");
        const AppLocalizations& de = AppLocalizations::german();
        const AppLocalizations& en = AppLocalizations::of(AppLanguage::en);
        QTest::newRow("nothing after rounding")
            << int(AppLanguage::de) << 0 << QTime(8, 5) << de.worktimeNoBookableAfterRounding();
        QTest::newRow("nothing after rounding, English")
            << int(AppLanguage::en) << 0 << QTime(8, 5) << en.worktimeNoBookableAfterRounding();
        QTest::newRow("no configuration")
            << int(AppLanguage::de) << 2 << QTime(12, 0) << de.worktimeConfigLoadFailed();
        QTest::newRow("no configuration, English")
            << int(AppLanguage::en) << 2 << QTime(12, 0) << en.worktimeConfigLoadFailed();
    }
    void aFailedAnswerAsksAgainWithTheReason() {
        QFETCH(int, language);
        QFETCH(int, cause);
        QFETCH(QTime, end);
        QFETCH(QString, reason);
        Fixture f({1}, [](Fixture& fx, AppScope&) {
            fx.store.withRecords([](devserver::Records& r) {
                worktime::ProtoLiveTimer t =
                    WorktimeMapper::liveTimerToProto(timerAt("2023-11-13T07:00:00", true));
                t.set_id(0);
                r.insert(kTenant, "live_timer", t);
            });
        });
        QVERIFY(f.live().state().value().startTimeUtc);
        f.scope().read(appLocaleProvider).set(AppLanguage(language));
        if (cause == 2)
            f.scope().read(worktimeConfigProvider, kTenant).clear();
        registerWorktimeModule(f.scope());
        const LiveTimerSlot slot = worktimeLiveTimerSlot(f.scope());
        Window host;
        ForgottenClockOutPrompt prompt(
            slot,
            [&](const ForgottenClockOutAsk& ask, QObject* context,
                Callback<std::optional<ForgottenClockOutResult>> done) {
                slot.showDialog(host.window.get(), ask, context, std::move(done));
            },
            &f.scope().read(forgottenClockOutRequestsProvider));
        prompt.watch(kTenant);
        QTRY_VERIFY(host.dialog());
        f.clock.setNow(utc("2023-11-14T08:00:00"));
        AppDialog* first = host.dialog();
        first->findChild<ForgottenClockOutBody*>()->setSelectedTime(end);
        QTest::mouseClick(first->findChild<QPushButton*>("forgottenClockOutConfirm"), Qt::LeftButton);

        auto shownAgain = [&]() -> ForgottenClockOutBody* {
            AppDialog* open = host.dialog();
            auto* body = open ? open->findChild<ForgottenClockOutBody*>() : nullptr;
            return body && body->errorText() ? body : nullptr;
        };
        QTRY_VERIFY(shownAgain());
        ForgottenClockOutBody* again = shownAgain();
        QCOMPARE(again->errorText(), std::optional<QString>(reason));
        QCOMPARE(again->selectedTime(), end);
        QVERIFY(prompt.isOpen());
        QVERIFY(f.commands(communicator::WT_COMMAND_FINALIZE_LIVE_TIMER).empty());
        QVERIFY(f.liveTimer().state());
        QCoreApplication::processEvents();
        keepScreenshot(host.window->grab().toImage(), language == int(AppLanguage::en)
                                                          ? "forgotten_clock_out_again_en.png"
                                                          : "forgotten_clock_out_again_de.png");

        // Once the cause is gone, the same prompt books the day; the timer
        // goes on from midnight.
        f.config({15, 7, 24.0, 50});
        again->setSelectedTime(QTime(10, 0));
        QTest::mouseClick(host.dialog()->findChild<QPushButton*>("forgottenClockOutConfirm"), Qt::LeftButton);
        QTRY_COMPARE(f.commands(communicator::WT_COMMAND_ROLLOVER_LIVE_TIMER).size(), size_t(1));
        QTRY_VERIFY(f.liveTimer().state() &&
                    f.liveTimer().state()->startTimeUtc == utc("2023-11-13T23:00:00"));
        QTRY_VERIFY(!prompt.isOpen());
        QVERIFY(host.dialogs().isEmpty());
    }

    // "Ausstempeln" on a timer from an earlier day books nothing: it asks
    // for the end through the prompt, on the start day.
    void clockOutOfAnEarlierDayOpensThePrompt() {
        Fixture f({1}, timerOnGateway(timerAt("2023-11-11T07:00:00", true)));
        f.clock.setNow(utc("2023-11-14T08:00:00"));
        ModulePrompt p(f);
        Window& host = p.host;
        ForgottenClockOutPrompt& prompt = p.prompt;
        int& opened = p.opened;
        QTRY_COMPARE(opened, 1);
        // Say the first prompt went away unanswered (the window it stood on
        // closed): the controls raise it again instead of booking.
        host.dialog()->done(AppDialog::Rejected);
        QTRY_VERIFY(!prompt.isOpen());
        auto* controls = new WorktimeLiveControls(f.scope(), kTenant, false, {}, host.window.get());
        controls->show();
        QTRY_VERIFY(controls->stopButton()->isEnabled());
        QTest::mouseClick(controls->stopButton(), Qt::LeftButton);
        QTRY_COMPARE(opened, 2);
        QVERIFY(f.commands(communicator::WT_COMMAND_FINALIZE_LIVE_TIMER).empty());
        QVERIFY(!controls->isBusy());
        auto* body = host.dialog()->findChild<ForgottenClockOutBody*>();
        // The end is chosen on the start day, three days ago.
        QCOMPARE(body->selectedTime(), QTime(16, 0));
    }

    void aClickOutsideLeavesItOpen() {
        OpenDialog d(zurich("2024-06-10 08:00:00"));
        AppDialog* dialog = d.dialog();
        QVERIFY(!dialog->isBarrierDismissible());
        QVERIFY(!dialog->closeButton() || !dialog->closeButton()->isVisible());
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
        QTest::keyClick(dialog, Qt::Key_Escape);
        QCoreApplication::processEvents();
        QCOMPARE(d.dialog(), dialog);
        QVERIFY(!d.answer);
    }

    // The shell's prompt with the module's hooks: a timer left running since
    // yesterday on the gateway asks once, and the chosen end is booked, up
    // to the day's last second when the day's end is chosen; the timer goes
    // on from midnight. The session's clock stands at 2023-11-14.
    void shellPromptBooksTheChosenEnd_data() {
        QTest::addColumn<QTime>("pick");
        QTest::addColumn<int>("interval");
        QTest::addColumn<AppDuration>("endTime");
        QTest::addColumn<double>("workHours");
        QTest::newRow("10:00") << QTime(10, 0) << 15 << AppDuration(10h) << 2.0;
        QTest::newRow("the day's last minute") << QTime(0, 0) << 1 << AppDuration(23h + 59min + 59s) << 16.0;
    }
    void shellPromptBooksTheChosenEnd() {
        QFETCH(QTime, pick);
        QFETCH(int, interval);
        QFETCH(AppDuration, endTime);
        QFETCH(double, workHours);
        Fixture f({1}, [](Fixture& fx, AppScope&) {
            fx.store.withRecords([](devserver::Records& r) {
                worktime::ProtoLiveTimer t =
                    WorktimeMapper::liveTimerToProto(timerAt("2023-11-13T07:00:00", true));
                t.set_id(0);
                r.insert(kTenant, "live_timer", t);
            });
        });
        QVERIFY(f.live().state().value().startTimeUtc);
        f.config({interval, 7, 24.0, 50});
        registerWorktimeModule(f.scope());
        const LiveTimerSlot slot = worktimeLiveTimerSlot(f.scope());
        QVERIFY(slot.showDialog);
        Window host;
        ForgottenClockOutPrompt prompt(slot, [&](const ForgottenClockOutAsk& ask, QObject* context,
                                                 Callback<std::optional<ForgottenClockOutResult>> done) {
            slot.showDialog(host.window.get(), ask, context, std::move(done));
        });
        prompt.watch(kTenant);
        QTRY_VERIFY(host.dialog());
        // The live input answering again does not ask a second time.
        f.live().applyLiveTimerUpdate(*f.liveTimer().state());
        QCoreApplication::processEvents();
        QCOMPARE(host.dialogs().size(), 1);

        auto* body = host.dialog()->findChild<ForgottenClockOutBody*>();
        QCOMPARE(body->selectedTime(), QTime(16, 0));
        // It says where the time since midnight goes before it is answered.
        auto* afterMidnight = body->findChild<QLabel*>("forgottenClockOutAfterMidnight");
        QVERIFY(afterMidnight && afterMidnight->isVisible());
        QCOMPARE(afterMidnight->text(),
                 QStringLiteral(
                     "Die Zeit ab Mitternacht bleibt, was du auch wählst, auf einer Erfassung ab 00:00."));
        body->setSelectedTime(pick);
        f.clock.setNow(utc("2023-11-14T08:00:00"));
        QTest::mouseClick(host.dialog()->findChild<QPushButton*>("forgottenClockOutConfirm"), Qt::LeftButton);
        QTRY_COMPARE(f.commands(communicator::WT_COMMAND_ROLLOVER_LIVE_TIMER).size(), size_t(1));
        worktime::ProtoRolloverLiveTimerRequest sent;
        QVERIFY(!wire::unpackInto(
            f.commands(communicator::WT_COMMAND_ROLLOVER_LIVE_TIMER).front().command->data(), sent));
        QVERIFY(f.commands(communicator::WT_COMMAND_FINALIZE_LIVE_TIMER).empty());
        QVERIFY(sent.has_completed_hour());
        const worktime::ProtoHourData& hour = sent.completed_hour();
        // From 08:00 in Zurich, on the start day (the wire dates a day at its
        // UTC midnight).
        QCOMPARE(AppTime::fromProtoTimestamp(hour.date()).toDateTime().toUTC(), utc("2023-11-13T00:00:00"));
        QCOMPARE(AppTime::fromProtoDuration(hour.start_time()), AppDuration(8h));
        QCOMPARE(AppTime::fromProtoDuration(hour.end_time()), endTime);
        QCOMPARE(hour.work_hours(), workHours);
        QTRY_VERIFY(f.liveTimer().state() &&
                    f.liveTimer().state()->startTimeUtc == utc("2023-11-13T23:00:00"));
        QVERIFY(f.liveTimer().state()->isRunning);
        QVERIFY(host.dialogs().isEmpty());
    }

    // A timer paused only after its start day (the user pressed Pause at
    // 00:08) has no automatic booking: the prompt asks for it on its own,
    // and "Ausstempeln" or "Fortsetzen" open it as well instead of booking
    // past the day or counting the night as break. Its end lies on the
    // start day, at the latest where the pause began; the minutes from
    // midnight to the pause stay on the timer, which now starts at midnight.
    void aTimerPausedAfterItsStartDayGoesThroughThePrompt_data() {
        QTest::addColumn<int>("button"); // 0 none, 1 stop, 2 start/pause
        QTest::newRow("asked on its own") << 0;
        QTest::newRow("Ausstempeln") << 1;
        QTest::newRow("Fortsetzen") << 2;
    }
    void aTimerPausedAfterItsStartDayGoesThroughThePrompt() {
        QFETCH(int, button);
        // 08:00 on 13 November, paused at 00:08 on the 14th (Zurich).
        Fixture f({1}, timerOnGateway(
                           timerAt("2023-11-13T07:00:00", false, QStringLiteral("2023-11-13T23:08:00"))));
        QVERIFY(f.live().state().value().startTimeUtc);
        f.clock.setNow(utc("2023-11-14T08:00:00"));
        ModulePrompt p(f);
        Window& host = p.host;
        ForgottenClockOutPrompt& prompt = p.prompt;
        QTRY_COMPARE(p.opened, 1);
        if (button != 0) {
            host.dialog()->done(AppDialog::Rejected);
            QTRY_VERIFY(!prompt.isOpen());
            auto* controls = new WorktimeLiveControls(f.scope(), kTenant, false, {}, host.window.get());
            controls->show();
            QPushButton* pressed = button == 1 ? controls->stopButton() : controls->startPauseButton();
            QTRY_VERIFY(pressed->isEnabled());
            QTest::mouseClick(pressed, Qt::LeftButton);
            QTRY_COMPARE(p.opened, 2);
            QVERIFY(!controls->isBusy());
        }
        QVERIFY(f.commands(communicator::WT_COMMAND_FINALIZE_LIVE_TIMER).empty());
        QVERIFY(f.commands(communicator::WT_COMMAND_LIVE_TIMER).empty());
        auto* body = host.dialog()->findChild<ForgottenClockOutBody*>();
        QCOMPARE(body->selectedTime(), QTime(16, 0));
        body->setSelectedTime(QTime(10, 0));
        QTest::mouseClick(host.dialog()->findChild<QPushButton*>("forgottenClockOutConfirm"), Qt::LeftButton);
        QTRY_COMPARE(f.commands(communicator::WT_COMMAND_ROLLOVER_LIVE_TIMER).size(), size_t(1));
        worktime::ProtoRolloverLiveTimerRequest sent;
        QVERIFY(!wire::unpackInto(
            f.commands(communicator::WT_COMMAND_ROLLOVER_LIVE_TIMER).front().command->data(), sent));
        QCOMPARE(AppTime::fromProtoDuration(sent.completed_hour().end_time()), AppDuration(10h));
        QCOMPARE(sent.completed_hour().work_hours(), 2.0);
        QTRY_VERIFY(f.liveTimer().state() &&
                    f.liveTimer().state()->startTimeUtc == utc("2023-11-13T23:00:00"));
        QCOMPARE(f.liveTimer().state()->breakStartTimeUtc, std::optional(utc("2023-11-13T23:08:00")));
        QVERIFY(!f.liveTimer().state()->isRunning);
        QVERIFY(f.commands(communicator::WT_COMMAND_FINALIZE_LIVE_TIMER).empty());
        QVERIFY(f.commands(communicator::WT_COMMAND_LIVE_TIMER).empty());
        QTRY_VERIFY(!prompt.isOpen());
        // The timer of today is not the prompt's.
        QTest::qWait(50);
        QVERIFY(host.dialogs().isEmpty());
    }

    // Over the week's limit the forgotten timer is not lost nor only
    // discarded: its entry opens with the chosen times to be booked by
    // hand, and once it is, that timer goes.
    // When the server then refuses to remove the timer, the entry is stored
    // all the same: the prompt no longer asks for an end nor warns that the
    // clocked time is lost; it says what happened and offers to remove the
    // timer, which books nothing more.
    // Neither a running timer nor one paused only after its start day (at
    // 00:08) is removed: the minutes from midnight on go on on a timer from
    // that midnight, with nothing more booked.
    void overTheWeekLimitTheEntryOpensToBookByHand_data() {
        QTest::addColumn<bool>("removalRefused");
        QTest::addColumn<bool>("pausedAfterItsDay");
        for (const bool paused : {false, true}) {
            const QByteArray timer = paused ? "paused after its start day: " : "";
            QTest::newRow(timer + "the timer is removed") << false << paused;
            QTest::newRow(timer + "its removal is refused once") << true << paused;
        }
    }
    void overTheWeekLimitTheEntryOpensToBookByHand() {
        QFETCH(bool, removalRefused);
        QFETCH(bool, pausedAfterItsDay);
        // 08:00 on 13 November (Zurich), running or paused at 00:08 on the
        // 14th.
        Fixture f({1}, timerOnGateway(pausedAfterItsDay ? timerAt("2023-11-13T07:00:00", false,
                                                                  QStringLiteral("2023-11-13T23:08:00"))
                                                        : timerAt("2023-11-13T07:00:00", true)));
        QVERIFY(f.live().state().value().startTimeUtc);
        knownProjects(f);
        f.config({15, 7, 24.0, 2});
        f.clock.setNow(utc("2023-11-14T08:00:00"));
        f.life.auth.clock.setNow(utc("2023-11-14T08:00:00"));
        // The timer's removal: the rollover that carries it over to the
        // midnight.
        auto isRemoval = [](const RecordedRequest& r) {
            return r.command && r.action() == communicator::WT_COMMAND_ROLLOVER_LIVE_TIMER;
        };
        std::atomic<int> refuseDeletes{removalRefused ? 1 : 0};
        f.life.gateway.setResponder([&](const RecordedRequest& request) -> std::optional<Reply> {
            if (isRemoval(request) && refuseDeletes > 0) {
                --refuseDeletes;
                return Reply::errorEnvelope(communicator::VALIDATION_FAILED, "Timer gesperrt");
            }
            return f.store.answer(request);
        });
        registerWorktimeModule(f.scope());
        Window host;
        ForgottenClockOutShellPrompt shellPrompt(worktimeLiveTimerSlot(f.scope(), host.window.get()),
                                                 host.window.get(),
                                                 &f.scope().read(forgottenClockOutRequestsProvider));
        shellPrompt.follow(kTenant);
        QTRY_VERIFY(host.dialog());
        const int timerId = f.liveTimer().state()->id;
        host.dialog()->findChild<ForgottenClockOutBody*>()->setSelectedTime(QTime(12, 0));
        QTest::mouseClick(host.dialog()->findChild<QPushButton*>("forgottenClockOutConfirm"), Qt::LeftButton);

        auto booking = [&]() -> AppDialog* {
            AppDialog* open = host.dialog();
            return open && open->objectName() == QStringLiteral("worktimeLiveBookByHand") ? open : nullptr;
        };
        QTRY_VERIFY(booking());
        QCOMPARE(f.errors().state()->message,
                 QStringLiteral("Die maximale Anzahl Stunden pro Woche kann nicht überschritten werden."));
        auto* content = booking()->findChild<WorktimeInputContent*>();
        QVERIFY(content);
        WorktimeInput& input = f.scope().read(worktimeInputProvider, kTenant);
        QTRY_VERIFY(input.state().hasValue() && content->saveButton());
        const WorktimeInputState shown = input.state().value();
        QCOMPARE(shown.startTime, (TimeOfDay{8, 0}));
        QCOMPARE(shown.endTime, (TimeOfDay{12, 0}));
        QCOMPARE(shown.hourDataId, 0);
        QVERIFY(f.commands(communicator::WT_COMMAND_FINALIZE_LIVE_TIMER).empty());

        input.selectedTotalHours(TimeOfDay{2, 0});
        if (shown.uiHelperTimeSpacewithBreak)
            input.selectedEndTime(TimeOfDay{10, 0});
        QTest::mouseClick(content->saveButton(), Qt::LeftButton);
        if (removalRefused) {
            auto askedAgain = [&]() -> AppDialog* {
                AppDialog* open = host.dialog();
                return open && titleOf(open) == QStringLiteral("Laufender Timer vom Vortag") ? open : nullptr;
            };
            QTRY_VERIFY(askedAgain());
            AppDialog* again = askedAgain();
            QCOMPARE(buttonTexts(again), (QStringList{"Später", "Timer entfernen"}));
            QVERIFY(!again->findChild<ForgottenClockOutBody*>());
            auto* said = again->findChild<QLabel*>("forgottenClockOutBooked");
            QVERIFY(said);
            QCOMPARE(said->text(), kBookedNotRemoved);
            QCOMPARE(f.commands(communicator::WT_COMMAND_HOUR_DATA).size(), size_t(1));
            QVERIFY(f.liveTimer().state());
            QCoreApplication::processEvents();
            if (!pausedAfterItsDay)
                keepScreenshot(host.window->grab().toImage(), "forgotten_clock_out_booked_not_removed.png");
            QTest::mouseClick(buttonOf(again, "Timer entfernen"), Qt::LeftButton);
        }
        QTRY_VERIFY(f.liveTimer().state() &&
                    f.liveTimer().state()->startTimeUtc == utc("2023-11-13T23:00:00"));
        QCOMPARE(f.commands(communicator::WT_COMMAND_HOUR_DATA).size(), size_t(1));
        QVERIFY(f.commands(communicator::WT_COMMAND_FINALIZE_LIVE_TIMER).empty());
        {
            const LiveTimerModel left = *f.liveTimer().state();
            QCOMPARE(left.id, timerId);
            QCOMPARE(left.breakStartTimeUtc,
                     pausedAfterItsDay ? std::optional(utc("2023-11-13T23:08:00")) : std::nullopt);
            QCOMPARE(left.breakDuration, AppDuration::zero());
            QCOMPARE(left.isRunning, !pausedAfterItsDay);
            QCOMPARE(f.storedTimer(), f.liveTimer().state());
            QVERIFY(f.commands(communicator::WT_COMMAND_LIVE_TIMER).empty());
            const auto carried = f.commands(communicator::WT_COMMAND_ROLLOVER_LIVE_TIMER);
            QCOMPARE(carried.size(), size_t(removalRefused ? 2 : 1));
            for (const RecordedRequest& r : carried) {
                worktime::ProtoRolloverLiveTimerRequest sent;
                QVERIFY(!wire::unpackInto(r.command->data(), sent));
                QVERIFY(!sent.has_completed_hour());
                QCOMPARE(sent.restarted_timer().id(), timerId);
            }
        }
        QTRY_VERIFY(!shellPrompt.isOpen());
        QTRY_VERIFY(host.dialogs().isEmpty());
    }
};

static int forgottenClockOutDialogMain(int argc, char** argv) {
    orv::test::setMachineTimeZone("Asia/Tokyo");
    QApplication app(argc, argv);
    TestForgottenClockOutDialog test;
    return QTest::qExec(&test, argc, argv);
}
ORV_TEST_MAIN_FUNCTION(forgottenClockOutDialogMain)

} // namespace tst_forgotten_clock_out_dialog

#include "tst_forgotten_clock_out_dialog.moc"

#include <QPushButton>
#include <QToolButton>

#include "core/time/app_time.h"
#include "live_views_fixture.h"
#include "modules/worktime/presentation/live/forgotten_clock_out_dialog.h"
#include "modules/worktime/presentation/live/worktime_live_controls.h"
#include "modules/worktime/services/forgotten_clock_out_prompt.h"
#include "modules/worktime/worktime_registration.h"
#include "shared/controls/time_picker/widgets/time_field_trigger.h"
#include "shared/dialogs/save_failed_decision.h"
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
        QTest::newRow("18:30 ends the same day") << "2024-06-10 18:30:00"
                                                 << "23:59" << QStringList{} << "2024-06-10T21:59:00Z";
        QTest::newRow("seconds of the start count")
            << "2024-06-10 08:00:30"
            << "16:00" << QStringList{"08:00", "08:01"} << "2024-06-10T06:01:00Z";
        QTest::newRow("before the start is not the next morning") << "2024-06-10 08:00:00"
                                                                  << "16:00" << QStringList{"07:00"} << "";
        QTest::newRow("23:59:30 accepts nothing") << "2024-06-10 23:59:30"
                                                  << "23:59" << QStringList{"23:59", "00:00"} << "";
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
        QTest::addColumn<int>("cause"); // 0 nothing after rounding, 1 week limit, 2 no configuration
        QTest::addColumn<QTime>("end");
        QTest::addColumn<QString>("reason");
        const AppLocalizations& de = AppLocalizations::german();
        const AppLocalizations& en = AppLocalizations::of(AppLanguage::en);
        QTest::newRow("nothing after rounding")
            << int(AppLanguage::de) << 0 << QTime(8, 5) << de.worktimeNoBookableAfterRounding();
        QTest::newRow("nothing after rounding, English")
            << int(AppLanguage::en) << 0 << QTime(8, 5) << en.worktimeNoBookableAfterRounding();
        QTest::newRow("week limit")
            << int(AppLanguage::de) << 1 << QTime(12, 0)
            << "Die maximale Anzahl Stunden pro Woche kann nicht überschritten werden.";
        QTest::newRow("week limit, English") << int(AppLanguage::en) << 1 << QTime(12, 0)
                                             << "The maximum number of hours per week cannot be exceeded.";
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
        if (cause == 1)
            f.config({15, 7, 24.0, 2});
        else if (cause == 2)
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

        // Once the cause is gone, the same prompt books the day.
        f.config({15, 7, 24.0, 50});
        again->setSelectedTime(QTime(10, 0));
        QTest::mouseClick(host.dialog()->findChild<QPushButton*>("forgottenClockOutConfirm"), Qt::LeftButton);
        QTRY_COMPARE(f.commands(communicator::WT_COMMAND_FINALIZE_LIVE_TIMER).size(), size_t(1));
        QTRY_VERIFY(!f.liveTimer().state());
        QTRY_VERIFY(!prompt.isOpen());
        QVERIFY(host.dialogs().isEmpty());
    }

    // "Ausstempeln" on a timer from an earlier day books nothing: it asks
    // for the end through the prompt, on the start day.
    void clockOutOfAnEarlierDayOpensThePrompt() {
        Fixture f({1}, [](Fixture& fx, AppScope&) {
            fx.store.withRecords([](devserver::Records& r) {
                worktime::ProtoLiveTimer t =
                    WorktimeMapper::liveTimerToProto(timerAt("2023-11-11T07:00:00", true));
                t.set_id(0);
                r.insert(kTenant, "live_timer", t);
            });
        });
        f.clock.setNow(utc("2023-11-14T08:00:00"));
        registerWorktimeModule(f.scope());
        const LiveTimerSlot slot = worktimeLiveTimerSlot(f.scope());
        Window host;
        int opened = 0;
        ForgottenClockOutPrompt prompt(
            slot,
            [&](const ForgottenClockOutAsk& ask, QObject* context,
                Callback<std::optional<ForgottenClockOutResult>> done) {
                ++opened;
                slot.showDialog(host.window.get(), ask, context, std::move(done));
            },
            &f.scope().read(forgottenClockOutRequestsProvider));
        prompt.watch(kTenant);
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
    // yesterday on the gateway asks once, and the chosen end is booked. The
    // session's clock stands at 2023-11-14.
    void shellPromptBooksTheChosenEnd() {
        Fixture f({1}, [](Fixture& fx, AppScope&) {
            fx.store.withRecords([](devserver::Records& r) {
                worktime::ProtoLiveTimer t =
                    WorktimeMapper::liveTimerToProto(timerAt("2023-11-13T07:00:00", true));
                t.set_id(0);
                r.insert(kTenant, "live_timer", t);
            });
        });
        QVERIFY(f.live().state().value().startTimeUtc);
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
        body->setSelectedTime(QTime(10, 0));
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
        QCOMPARE(AppTime::fromProtoDuration(hour.start_time()), AppDuration(8h));
        QCOMPARE(AppTime::fromProtoDuration(hour.end_time()), AppDuration(10h));
        QTRY_VERIFY(!f.liveTimer().state());
        QVERIFY(host.dialogs().isEmpty());
    }
};

int main(int argc, char** argv) {
    orv::test::setMachineTimeZone("Asia/Tokyo");
    QApplication app(argc, argv);
    TestForgottenClockOutDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_forgotten_clock_out_dialog.moc"

#include <atomic>

#include <QtTest>

#include "core/messages/app_message_bus.h"
#include "live_timer_fixture.h"
#include "modules/worktime/services/saving/hour_entry_actions.h"
#include "modules/worktime/state/input/worktime_input.h"
#include "support/await_answer.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;
using namespace orv::test::livetimer;
using namespace std::chrono_literals;

// Its own namespace: the tests of an area are compiled together.
namespace tst_live_timer_steps {

namespace {

// What the user does with the timer.
enum class Operation {
    // "Ausstempeln" at 11:00 on a timer started at 08:00.
    clockOut,
    // The midnight after a timer started at 08:00.
    rollover,
    // The removal of a timer whose three hours the user booked by hand as
    // two (over the week's limit).
    removeBookedByHand,
    // The forgotten clock-out prompt's end 16:00 for a timer started at
    // 08:00 and paused only at 00:08 the next day.
    forgottenPausedAfterItsDay,
    // "Ausstempeln" at 11:00 on a timer started at 08:00 over the week's
    // limit: the user books two of its hours by hand.
    bookByHand,
    // The prompt's end 16:00 for the timer paused at 00:08, over the
    // week's limit: the user books two of its hours by hand.
    forgottenByHandPausedAfterItsDay,
};

// Where the program stops: its command never reached the server, the
// server carried it out and the answer never came, or the server refused.
enum class Stop { beforeServer, afterServer, refused };

// The commands an operation's step sends; the first one sent is stopped.
bool isStep(const RecordedRequest& r) {
    if (!r.command)
        return false;
    switch (r.action()) {
    case communicator::WT_COMMAND_FINALIZE_LIVE_TIMER:
    case communicator::WT_COMMAND_ROLLOVER_LIVE_TIMER:
        return true;
    case communicator::WT_COMMAND_LIVE_TIMER:
        return r.command->operation() == communicator::CRUD_DELETE;
    case communicator::WT_COMMAND_HOUR_DATA:
        return r.command->operation() == communicator::CRUD_ADD;
    default:
        return false;
    }
}

struct StoredHour {
    double hours;
    AppDuration start;
};

// A clock-out the week's limit refused, booked by hand as its form does
// it: the entry opens with the clocked times, the user makes it two hours
// (08:00 to 10:00) and saves it; once it is saved, the timer it came from
// goes. finished runs once the form or the timer's removal answered.
void bookByHand(Fixture& f, const LiveTimerClockOutResult& refused, QObject* context,
                std::function<void()> finished) {
    knownProjects(f);
    const QDate day = refused.editable->date.dateTime().toUTC().date();
    Watch<WorktimeInput> input = f.scope().watch(worktimeInputProvider, kTenant);
    input->loadData(0, AppTime::dateTime(day.year(), day.month(), day.day()), refused.editable);
    input->selectedTotalHours(TimeOfDay{2, 0});
    if (input->state().value().uiHelperTimeSpacewithBreak)
        input->selectedEndTime(TimeOfDay{10, 0});
    const LiveTimerIdentity timer = *refused.editableFrom;
    f.scope()
        .read(hourEntryActionsProvider, kTenant)
        .saveInput(
            QString(), 0, context,
            [&f, timer, context, finished](HourEntrySaveResult saved) {
                if (!saved.first)
                    return finished();
                f.actions().discardBookedTimer(timer, context, [finished](bool) { finished(); });
            },
            f.actions().bookingByHand(timer));
}

} // namespace

// The live timer's data-losing operations, stopped at each step and
// started again on the same server: nothing clocked is lost, nothing is
// booked twice.
class TestLiveTimerSteps : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(AppTime::initialize()); }

    void stoppedAndStartedAgain_data() {
        QTest::addColumn<int>("operation");
        QTest::addColumn<int>("stop");
        auto rows = [](const char* name, Operation op, std::initializer_list<Stop> stops) {
            for (Stop stop : stops) {
                const char* where = stop == Stop::beforeServer  ? "before the server"
                                    : stop == Stop::afterServer ? "after the server"
                                                                : "refused";
                QTest::newRow(QByteArray(name) + ", " + where) << int(op) << int(stop);
            }
        };
        rows("clock-out", Operation::clockOut, {Stop::beforeServer, Stop::afterServer, Stop::refused});
        rows("midnight rollover", Operation::rollover,
             {Stop::beforeServer, Stop::afterServer, Stop::refused});
        rows("removal of a timer booked by hand", Operation::removeBookedByHand,
             {Stop::beforeServer, Stop::afterServer, Stop::refused});
        rows("forgotten clock-out of a timer paused after its day", Operation::forgottenPausedAfterItsDay,
             {Stop::beforeServer, Stop::afterServer, Stop::refused});
        rows("clock-out booked by hand", Operation::bookByHand,
             {Stop::beforeServer, Stop::afterServer, Stop::refused});
        rows("forgotten clock-out of a timer paused after its day, booked by hand",
             Operation::forgottenByHandPausedAfterItsDay,
             {Stop::beforeServer, Stop::afterServer, Stop::refused});
    }
    void stoppedAndStartedAgain() {
        QFETCH(int, operation);
        QFETCH(int, stop);
        const auto op = Operation(operation);
        // Outlives the fixture: the gateway's thread may still ask the
        // responder while it shuts down.
        std::atomic<bool> armed{false};
        Fixture f;
        const bool overTheWeekLimit = op == Operation::removeBookedByHand || op == Operation::bookByHand ||
                                      op == Operation::forgottenByHandPausedAfterItsDay;
        f.config({15, 7, 24.0, overTheWeekLimit ? 2 : 50});
        f.life.gateway.setResponder([&](const RecordedRequest& request) -> std::optional<Reply> {
            if (armed && isStep(request)) {
                armed = false;
                if (Stop(stop) == Stop::refused)
                    return Reply::errorEnvelope(communicator::VALIDATION_FAILED, "Abgelehnt");
                if (Stop(stop) == Stop::beforeServer)
                    return Reply::failure(grpc::StatusCode::UNAVAILABLE, "weg").held();
                std::optional<Reply> reply = f.store.answer(request);
                reply->held();
                return reply;
            }
            return f.store.answer(request);
        });

        // The timer on the server, as the operation finds it.
        const QDateTime start = utc("2024-06-10T06:00:00");
        f.clock.setNow(start);
        f.select();
        QVERIFY(f.start());
        if (op == Operation::forgottenPausedAfterItsDay ||
            op == Operation::forgottenByHandPausedAfterItsDay) {
            f.clock.setNow(utc("2024-06-10T22:08:00"));
            QVERIFY(f.await<bool>([&](QObject* c, Callback<bool> d) { f.actions().pause(c, d); }));
        }
        const LiveTimerIdentity timer{f.liveTimer().state()->id, start};
        if (op == Operation::removeBookedByHand) {
            // The user's own entry of the clocked time, saved as the form
            // saves it; its timer is then removed.
            f.clock.setNow(utc("2024-06-10T09:00:00"));
            HourModel byHand = booked(0, "2024-06-10T00:00:00", 2.0, 2);
            byHand.startTime = 8h;
            QVERIFY(f.await<RepoResult<HourModel>>([&](QObject* c, Callback<RepoResult<HourModel>> d) {
                         f.scope().read(hourEntryActionsProvider, kTenant).addHour(byHand, c, d);
                     }).isSuccess());
        }

        // The operation, stopped at its step.
        auto run = [&](QObject* context, std::function<void()> finished) {
            switch (op) {
            case Operation::clockOut:
                f.clock.setNow(utc("2024-06-10T09:00:00"));
                return f.actions().finalizeCurrentTimer(std::nullopt, context,
                                                        [finished](LiveTimerClockOutResult) { finished(); });
            case Operation::rollover:
                f.clock.setNow(utc("2024-06-10T22:00:00.200"));
                return f.actions().rolloverRunningTimerAt(
                    utc("2024-06-10T22:00:00"), context,
                    [finished](LiveTimerRolloverOutcome) { finished(); });
            case Operation::removeBookedByHand:
                return f.actions().discardBookedTimer(timer, context, [finished](bool) { finished(); });
            case Operation::forgottenPausedAfterItsDay:
                f.clock.setNow(utc("2024-06-11T07:00:00"));
                return f.actions().finishForgottenClockOut(
                    utc("2024-06-10T14:00:00"), context, [finished](LiveTimerClockOutResult) { finished(); });
            case Operation::bookByHand:
                f.clock.setNow(utc("2024-06-10T09:00:00"));
                return f.actions().finalizeCurrentTimer(
                    std::nullopt, context, [&f, context, finished](LiveTimerClockOutResult result) {
                        if (!result.editable)
                            return finished();
                        bookByHand(f, result, context, finished);
                    });
            case Operation::forgottenByHandPausedAfterItsDay:
                f.clock.setNow(utc("2024-06-11T07:00:00"));
                return f.actions().finishForgottenClockOut(
                    utc("2024-06-10T14:00:00"), context,
                    [&f, context, finished](LiveTimerClockOutResult result) {
                        if (!result.editable)
                            return finished();
                        bookByHand(f, result, context, finished);
                    });
            }
        };
        armed = true;
        if (Stop(stop) == Stop::refused) {
            awaitOne<bool>([&run](QObject* context, Callback<bool> done) { run(context, noValue(done)); });
        } else {
            QObject context;
            run(&context, [] {});
            QVERIFY(f.life.gateway.waitForHeld(1));
        }
        f.restart();
        f.life.gateway.releaseHeld();

        // Started again, the user does the same once more; a timer booked
        // by hand that is still there is clocked out, which must not book
        // it again (two hours by 10:00 pass the week's limit). A booking by
        // hand whose answer never came is found in the hours: the timer is
        // then only removed, not booked by hand a second time.
        if (op == Operation::removeBookedByHand) {
            f.clock.setNow(utc("2024-06-10T10:00:00"));
            f.clockOut();
        } else {
            awaitOne<bool>([&run](QObject* context, Callback<bool> done) { run(context, noValue(done)); });
        }

        // What the server holds: each clocked span booked once, the rest of
        // a timer that reached into the next day still on a timer.
        const QList<StoredHour> hours = f.store.withRecords([](devserver::Records& r) {
            QList<StoredHour> out;
            for (const auto& [id, record] : r.all(kTenant, "hour")) {
                worktime::ProtoHourData h;
                if (record.UnpackTo(&h))
                    out.append({h.work_hours(), AppTime::fromProtoDuration(h.start_time())});
            }
            return out;
        });
        const std::optional<LiveTimerModel> left = f.storedTimer();
        QCOMPARE(hours.size(), 1);
        // The form books hours without times for this user, who may enter
        // only hours.
        const bool byHand = op == Operation::bookByHand || op == Operation::forgottenByHandPausedAfterItsDay;
        QCOMPARE(hours.first().start, byHand ? AppDuration::zero() : AppDuration(8h));
        switch (op) {
        case Operation::clockOut:
            QCOMPARE(hours.first().hours, 3.0);
            QVERIFY(!left);
            break;
        case Operation::rollover:
            QCOMPARE(hours.first().hours, 16.0);
            QVERIFY(left);
            QCOMPARE(left->startTimeUtc, utc("2024-06-10T22:00:00"));
            QVERIFY(left->isRunning);
            break;
        case Operation::removeBookedByHand:
            QCOMPARE(hours.first().hours, 2.0);
            QVERIFY(!left);
            QVERIFY(f.commands(communicator::WT_COMMAND_FINALIZE_LIVE_TIMER).empty());
            break;
        case Operation::forgottenPausedAfterItsDay:
        case Operation::forgottenByHandPausedAfterItsDay:
            QCOMPARE(hours.first().hours, op == Operation::forgottenPausedAfterItsDay ? 8.0 : 2.0);
            QVERIFY(left);
            QCOMPARE(left->startTimeUtc, utc("2024-06-10T22:00:00"));
            QCOMPARE(left->breakStartTimeUtc, std::optional(utc("2024-06-10T22:08:00")));
            QCOMPARE(left->breakDuration, AppDuration::zero());
            QVERIFY(!left->isRunning);
            break;
        case Operation::bookByHand:
            QCOMPARE(hours.first().hours, 2.0);
            QVERIFY(!left);
            QVERIFY(f.commands(communicator::WT_COMMAND_FINALIZE_LIVE_TIMER).empty());
            break;
        }
        // The client shows what the server holds.
        QTRY_COMPARE(f.liveTimer().state(), left);
    }

    // The day holds "2 h Verwaltung"; a timer runs 08:00-12:00 and its
    // clock-out passes the week's limit. The user books 2 h by hand (no
    // times: this user enters only hours), and that save never reaches the
    // server: the program stops meanwhile, or the save fails in the same
    // run. The earlier entry of equal values is not the booking: the timer
    // and its four hours stay, and the next clock-out books nothing of its
    // own accord. When the save was stored but another device stored an
    // entry of that day and article meanwhile, which one is the booking
    // cannot be told: the user is asked to look, and the timer keeps its
    // time.
    void aBookingByHandIsKnownByItsIdNotItsValues_data() {
        QTest::addColumn<bool>("restart");
        QTest::addColumn<bool>("another");
        QTest::newRow("the program stops and starts again") << true << false;
        QTest::newRow("in the same run") << false << false;
        QTest::newRow("stored, beside another device's entry") << false << true;
    }
    void aBookingByHandIsKnownByItsIdNotItsValues() {
        QFETCH(bool, restart);
        QFETCH(bool, another);
        std::atomic<bool> armed{false}; // outlives the fixture, as above
        Fixture f;
        f.config({15, 7, 24.0, 5});
        f.life.gateway.setResponder([&](const RecordedRequest& request) -> std::optional<Reply> {
            if (armed && request.command && request.action() == communicator::WT_COMMAND_HOUR_DATA) {
                armed = false;
                if (another) {
                    f.store.withRecords([](devserver::Records& r) {
                        worktime::ProtoHourData other =
                            WorktimeMapper::hoursToProto(booked(0, "2024-06-10T00:00:00", 1.0, 2));
                        return r.insert(kTenant, "hour", other);
                    });
                    return f.store.answer(request);
                }
                Reply lost = Reply::failure(grpc::StatusCode::UNAVAILABLE, "weg");
                return restart ? lost.held() : lost;
            }
            return f.store.answer(request);
        });
        f.clock.setNow(utc("2024-06-10T06:00:00"));
        QVERIFY(f.await<RepoResult<HourModel>>([&](QObject* c, Callback<RepoResult<HourModel>> d) {
                     f.scope()
                         .read(hourEntryActionsProvider, kTenant)
                         .addHour(booked(0, "2024-06-10T00:00:00", 2.0, 2), c, d);
                 }).isSuccess());
        f.select();
        QVERIFY(f.start());
        f.clock.setNow(utc("2024-06-10T10:00:00"));
        const LiveTimerClockOutResult refused = f.clockOut();
        QVERIFY(refused.editable);
        armed = true;
        if (another)
            f.life.gateway.loseAnswerOnce(communicator::WT_COMMAND_HOUR_DATA);
        if (restart) {
            QObject context;
            bookByHand(f, refused, &context, [] {});
            QVERIFY(f.life.gateway.waitForHeld(1));
            f.restart();
            f.life.gateway.releaseHeld();
        } else {
            awaitOne<bool>([&](QObject* context, Callback<bool> done) {
                bookByHand(f, refused, context, [done] { done(true); });
            });
        }

        const LiveTimerClockOutResult again = f.clockOut();
        QVERIFY(!again.success);
        QVERIFY(again.editable);
        QCOMPARE(again.editable->workHours, 4.0);
        const std::optional<LiveTimerModel> left = f.storedTimer();
        QVERIFY(left);
        QCOMPARE(left->startTimeUtc, utc("2024-06-10T06:00:00"));
        const int entries =
            f.store.withRecords([](devserver::Records& r) { return int(r.all(kTenant, "hour").size()); });
        QCOMPARE(entries, another ? 3 : 1);
        QVERIFY(f.commands(communicator::WT_COMMAND_FINALIZE_LIVE_TIMER).empty());
        const QList<AppMessage> told = f.scope().read(appMessageBusProvider).state();
        const bool asked = std::any_of(told.cbegin(), told.cend(), [](const AppMessage& m) {
            return m.text.startsWith(
                QStringLiteral("Ob die Zeit des Timers schon von Hand gebucht wurde, ist unklar"));
        });
        QCOMPARE(asked, another);
    }
};

ORV_TEST_GUILESS_MAIN(TestLiveTimerSteps)

} // namespace tst_live_timer_steps

#include "tst_live_timer_steps.moc"

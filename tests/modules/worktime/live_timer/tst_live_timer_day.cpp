#include <memory>

#include <QSignalSpy>
#include <QtTest>

#include "core/messages/app_message_bus.h"
#include "live_timer_fixture.h"
#include "modules/worktime/services/forgotten_clock_out_prompt.h"
#include "modules/worktime/services/live_timer/live_timer_lifecycle_coordinator.h"
#include "modules/worktime/services/live_timer_day_policy.h"
#include "modules/worktime/services/saving/hour_entry_actions.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;
using namespace orv::test::livetimer;
using namespace std::chrono_literals;

// Its own namespace: the tests of an area are compiled together.
namespace tst_live_timer_day {

namespace {

// The fixture with the tenant's coordinator on the fixture's clock: on a
// test scheduler, or on a real timer when realTimer is set.
struct DayFixture : Fixture {
    std::shared_ptr<ArmedMidnight> armed = std::make_shared<ArmedMidnight>();

    explicit DayFixture(bool realTimer = false)
        : Fixture({1}, [this, realTimer](Fixture&, AppScope& scope) {
              scope.overrideWith(
                  liveTimerLifecycleProvider, [this, realTimer](AppScope& s, const int& tenant) {
                      auto c = std::make_unique<LiveTimerLifecycleCoordinator>(
                          s, tenant, &clock, realTimer ? nullptr : std::make_unique<TestScheduler>(armed));
                      c->start();
                      return c;
                  });
          }) {}

    LiveTimerLifecycleCoordinator& coordinator() { return scope().read(liveTimerLifecycleProvider, kTenant); }
    QList<AppMessage> messages() { return scope().read(appMessageBusProvider).state(); }
    QString lastMessage() {
        const QList<AppMessage> list = messages();
        return list.isEmpty() ? QString() : list.last().text;
    }
    QString lastError() { return errors().state() ? errors().state()->message : QString(); }

    bool call(void (LiveTimerActions::*op)(QObject*, Callback<bool>)) {
        return await<bool>([&](QObject* c, Callback<bool> d) { (actions().*op)(c, d); });
    }
    LiveTimerRolloverOutcome rollover(const QDateTime& at) {
        return await<LiveTimerRolloverOutcome>([&](QObject* c, Callback<LiveTimerRolloverOutcome> d) {
            actions().rolloverRunningTimerAt(at, c, d);
        });
    }
    LiveTimerClockOutResult finishAt(const QDateTime& end) {
        return await<LiveTimerClockOutResult>([&](QObject* c, Callback<LiveTimerClockOutResult> d) {
            actions().finishForgottenClockOut(end, c, d);
        });
    }
    bool discard(int timerId, const QDateTime& start) {
        return await<bool>(
            [&](QObject* c, Callback<bool> d) { actions().discardPreviousDayTimer(timerId, start, c, d); });
    }
    // How often the forgotten clock-out prompt was asked for.
    int promptRequests() const { return *m_prompts; }

    std::shared_ptr<int> m_prompts = [this] {
        auto count = std::make_shared<int>(0);
        QObject::connect(&scope().read(forgottenClockOutRequestsProvider),
                         &ForgottenClockOutRequests::requested, &context, [count](int) { ++*count; });
        return count;
    }();
    // A timer the server knows: started at start, paused after work, with
    // the clock then at now.
    void pausedOnServer(const QDateTime& start, AppDuration work, const QDateTime& now) {
        clock.setNow(start);
        select();
        if (!this->start())
            qFatal("not started");
        clock.setNow(AppInstant::fromDateTime(start) + work);
        if (!await<bool>([&](QObject* c, Callback<bool> d) { actions().pause(c, d); }))
            qFatal("not paused");
        clock.setNow(now);
    }
    worktime::ProtoRolloverLiveTimerRequest sentRollover() {
        const auto sent = commands(communicator::WT_COMMAND_ROLLOVER_LIVE_TIMER);
        worktime::ProtoRolloverLiveTimerRequest request;
        if (sent.empty() || wire::unpackInto(sent.back().command->data(), request))
            qFatal("no rollover sent");
        return request;
    }
};

AppDuration hms(int h, int m, int s = 0) {
    return std::chrono::hours(h) + std::chrono::minutes(m) + std::chrono::seconds(s);
}

} // namespace

class TestLiveTimerDay : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(AppTime::initialize()); }

    void nextMidnightAndArmedDelay_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("midnight");
        QTest::addColumn<qint64>("delayMs");
        const qint64 extra = 200;
        QTest::newRow("31 December 15:00") << AppTime::dateTime(2024, 12, 31, 15)
                                           << AppTime::dateTime(2025, 1, 1) << qint64(9 * 3600'000) + extra;
        QTest::newRow("ordinary 18:00") << AppTime::dateTime(2024, 6, 10, 18)
                                        << AppTime::dateTime(2024, 6, 11) << qint64(6 * 3600'000) + extra;
        QTest::newRow("into summer time")
            << AppTime::dateTime(2024, 3, 31, 0, 30) << AppTime::dateTime(2024, 4, 1)
            << qint64(22 * 3600'000 + 30 * 60'000) + extra;
        QTest::newRow("into winter time")
            << AppTime::dateTime(2024, 10, 27, 0, 30) << AppTime::dateTime(2024, 10, 28)
            << qint64(24 * 3600'000 + 30 * 60'000) + extra;
    }
    void nextMidnightAndArmedDelay() {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, midnight);
        QFETCH(qint64, delayMs);
        QCOMPARE(LiveTimerDayPolicy::nextLocalMidnight(now), midnight);
        QCOMPARE(LiveTimerDayPolicy::nextLocalMidnight(now.toUTC()), midnight);

        DayFixture f;
        f.clock.setNow(now);
        f.coordinator();
        QCOMPARE(f.armed->delay, std::optional(std::chrono::milliseconds(delayMs)));
    }

    void rollover_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("breakMinutes");
        QTest::addColumn<QString>("at");
        QTest::addColumn<int>("interval"); // 0: no configuration
        QTest::addColumn<int>("weekLimit");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<int>("outcome");  // LiveTimerRolloverOutcome
        QTest::addColumn<double>("hours"); // below 0: no entry
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("error");
        const AppLocalizations& l = AppLocalizations::german();
        const int rolled = int(LiveTimerRolloverOutcome::rolledOver);
        const int retry = int(LiveTimerRolloverOutcome::retryLater);
        const int ask = int(LiveTimerRolloverOutcome::askUser);
        QTest::newRow("08:00 with 30 min break")
            << "2024-06-10T06:00:00" << 30 << "2024-06-10T22:00:00" << 15 << 50 << true << rolled << 15.5
            << l.worktimePreviousDayAutoCompleted() << QString();
        QTest::newRow("restarted at 00:00 on 31 March")
            << "2024-03-30T23:00:00" << 0 << "2024-03-31T22:00:00" << 15 << 50 << true << rolled << 23.0
            << l.worktimePreviousDayAutoCompleted() << QString();
        QTest::newRow("restarted at 00:00 on 27 October")
            << "2024-10-26T22:00:00" << 0 << "2024-10-27T23:00:00" << 15 << 50 << true << rolled << 25.0
            << l.worktimePreviousDayAutoCompleted() << QString();
        QTest::newRow("started 23:55")
            << "2024-06-10T21:55:00" << 0 << "2024-06-10T22:00:00" << 15 << 50 << true << rolled << -1.0
            << l.worktimeDayRolloverNoBookableTime() << QString();
        QTest::newRow("no configuration") << "2024-06-10T06:00:00" << 0 << "2024-06-10T22:00:00" << 0 << 50
                                          << false << retry << -1.0 << QString() << QString();
        QTest::newRow("week limit exceeded")
            << "2024-06-10T06:00:00" << 0 << "2024-06-10T22:00:00" << 15 << 10 << false << ask << -1.0
            << QString() << "Die maximale Anzahl Stunden pro Woche kann nicht überschritten werden.";
        // Begun the day before the day that ends: never one entry of more
        // than a day; the user is asked for its end.
        QTest::newRow("started two days before") << "2024-06-09T06:00:00" << 0 << "2024-06-10T22:00:00" << 15
                                                 << 50 << false << ask << -1.0 << QString() << QString();
        QTest::newRow("started three days before")
            << "2024-06-07T20:00:00" << 0 << "2024-06-10T22:00:00" << 15 << 0 << false << ask << -1.0
            << QString() << QString();
    }
    void rollover() {
        QFETCH(QString, start);
        QFETCH(int, breakMinutes);
        QFETCH(QString, at);
        QFETCH(int, interval);
        QFETCH(int, weekLimit);
        QFETCH(bool, sent);
        QFETCH(int, outcome);
        QFETCH(double, hours);
        QFETCH(QString, message);
        QFETCH(QString, error);
        DayFixture f;
        if (interval == 0)
            f.scope().read(worktimeConfigProvider, kTenant).clear();
        else
            f.config({interval, 7, 24.0, weekLimit});
        const LiveTimerModel running = timerAt(start, true, {}, std::chrono::minutes(breakMinutes));
        f.setTimer(running);
        f.liveTimer().set(running);
        f.clock.setNow(utc(at).addMSecs(200));

        QCOMPARE(int(f.rollover(utc(at))), outcome);
        QCOMPARE(f.lastError(), error);
        if (!sent) {
            QVERIFY(f.commands(communicator::WT_COMMAND_ROLLOVER_LIVE_TIMER).empty());
            QCOMPARE(f.liveTimer().state(), std::optional(running));
            QVERIFY(f.messages().isEmpty());
            return;
        }
        const worktime::ProtoRolloverLiveTimerRequest request = f.sentRollover();
        const LiveTimerModel restarted = WorktimeMapper::liveTimerToModel(request.restarted_timer());
        QCOMPARE(restarted.startTimeUtc, utc(at));
        QVERIFY(!restarted.breakStartTimeUtc);
        QCOMPARE(restarted.breakDuration, AppDuration::zero());
        QVERIFY(restarted.isRunning);
        QCOMPARE(restarted.userId, kUserId);
        QCOMPARE(restarted.projectArticleId, running.projectArticleId);
        QCOMPARE(f.liveTimer().state()->startTimeUtc, utc(at));
        QCOMPARE(f.lastMessage(), message);
        if (hours < 0) {
            QVERIFY(!request.has_completed_hour());
            QVERIFY(f.hours().state().isEmpty());
            return;
        }
        const HourModel entry = WorktimeMapper::hoursToModel(request.completed_hour());
        QCOMPARE(entry.date.dateTime(),
                 utc(start).toTimeZone(AppTime::zone()).date().startOfDay(QTimeZone::utc()));
        QCOMPARE(entry.endTime, hms(23, 59, 59));
        QCOMPARE(entry.breakTime, AppDuration(std::chrono::minutes(breakMinutes)));
        QCOMPARE(entry.workHours, hours);
        QCOMPARE(f.hours().state().size(), 1);
        QCOMPARE(f.hours().state().first().workHours, hours);
    }

    void rolloverBooksTheStartDayFromItsStart() {
        DayFixture f;
        f.liveTimer().set(timerAt("2024-06-10T06:00:00", true));
        f.clock.setNow(utc("2024-06-10T22:00:00.200"));
        QCOMPARE(f.rollover(utc("2024-06-10T22:00:00")), LiveTimerRolloverOutcome::rolledOver);
        const HourModel entry = WorktimeMapper::hoursToModel(f.sentRollover().completed_hour());
        QCOMPARE(entry.date.dateTime(), utc("2024-06-10T00:00:00"));
        QCOMPARE(entry.startTime, hms(8, 0));
    }

    void pausedOnAnEarlierDay_data() {
        QTest::addColumn<qint64>("workSeconds");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("outcome"); // 0 booked, 1 deleted, 2 left to the prompt
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("weekLimit");
        const AppLocalizations& l = AppLocalizations::german();
        QTest::newRow("08:00 to 10:00 booked")
            << qint64(2 * 3600) << 15 << 0 << l.worktimePausedPreviousDaySaved() << 50;
        QTest::newRow("4 min 59 s too short")
            << qint64(4 * 60 + 59) << 15 << 1 << l.worktimePausedPreviousDayTooShortDiscarded() << 50;
        QTest::newRow("5 min with interval 1 booked")
            << qint64(300) << 1 << 0 << l.worktimePausedPreviousDaySaved() << 50;
        QTest::newRow("no work") << qint64(0) << 15 << 1 << l.worktimePausedPreviousDayNoWorkDiscarded()
                                 << 50;
        // A rule refuses the booking: only the user can close the timer.
        QTest::newRow("6 min with interval 15: nothing after rounding")
            << qint64(360) << 15 << 2 << QString() << 50;
        QTest::newRow("08:00 to 10:00 over the week limit") << qint64(2 * 3600) << 15 << 2 << QString() << 1;
    }
    // Resolved by the coordinator as soon as it sees the timer; what a rule
    // refuses is asked of the user in the forgotten clock-out prompt.
    void pausedOnAnEarlierDay() {
        QFETCH(qint64, workSeconds);
        QFETCH(int, interval);
        QFETCH(int, outcome);
        QFETCH(QString, message);
        QFETCH(int, weekLimit);
        DayFixture f;
        f.config({interval, 7, 10.0, weekLimit});
        f.pausedOnServer(utc("2024-06-10T06:00:00"), std::chrono::seconds(workSeconds),
                         utc("2024-06-11T07:00:00"));
        QSignalSpy shown(&f.errors(), &StateHolder::changed);
        LiveTimerLifecycleCoordinator& c = f.coordinator();
        QTRY_VERIFY(!c.isBusy());
        QCOMPARE(shown.count(), 0);
        QCOMPARE(f.lastMessage(), message);
        switch (outcome) {
        case 0: {
            const auto sent = f.commands(communicator::WT_COMMAND_FINALIZE_LIVE_TIMER);
            QCOMPARE(sent.size(), size_t(1));
            worktime::ProtoFinalizeLiveTimerRequest request;
            QVERIFY(!wire::unpackInto(sent[0].command->data(), request));
            QCOMPARE(request.hour_data().work_hours(), double(workSeconds) / 3600.0);
            QVERIFY(!f.liveTimer().state());
            QCOMPARE(f.hours().state().size(), 1);
            break;
        }
        case 1:
            QCOMPARE(f.commands(communicator::WT_COMMAND_LIVE_TIMER).back().command->operation(),
                     communicator::CRUD_DELETE);
            QVERIFY(!f.liveTimer().state());
            QVERIFY(f.hours().state().isEmpty());
            break;
        default:
            QVERIFY(f.commands(communicator::WT_COMMAND_FINALIZE_LIVE_TIMER).empty());
            QCOMPARE(f.commands(communicator::WT_COMMAND_LIVE_TIMER).back().command->operation(),
                     communicator::CRUD_UPDATE);
            QVERIFY(f.liveTimer().state());
            QVERIFY(!f.liveTimer().state()->isRunning);
        }
        QCOMPARE(f.promptRequests(), outcome == 2 ? 1 : 0);
    }

    void forgottenClockOut_data() {
        QTest::addColumn<QString>("pausedAt"); // empty: running
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("booked");
        QTest::addColumn<QString>("error");
        const QString invalid = AppLocalizations::german().worktimeTimerInvalidEndTime();
        QTest::newRow("end equal to the start") << ""
                                                << "2024-06-10T06:00:00" << false << invalid;
        QTest::newRow("a minute ahead of now") << ""
                                               << "2024-06-11T07:01:00" << false << invalid;
        QTest::newRow("a valid end") << ""
                                     << "2024-06-10T14:00:00" << true << QString();
        // A paused timer ends at the latest where its pause began.
        QTest::newRow("paused, an end after its pause") << "2024-06-10T06:30:00"
                                                        << "2024-06-10T14:00:00" << false << invalid;
        QTest::newRow("paused after its start day, an end on the start day")
            << "2024-06-10T22:08:00"
            << "2024-06-10T14:00:00" << true << QString();
    }
    void forgottenClockOut() {
        QFETCH(QString, pausedAt);
        QFETCH(QString, end);
        QFETCH(bool, booked);
        QFETCH(QString, error);
        DayFixture f;
        f.clock.setNow(utc("2024-06-10T06:00:00"));
        f.select();
        QVERIFY(f.start());
        if (!pausedAt.isEmpty()) {
            f.clock.setNow(utc(pausedAt));
            QVERIFY(f.await<bool>([&](QObject* c, Callback<bool> d) { f.actions().pause(c, d); }));
        }
        f.clock.setNow(utc("2024-06-11T07:00:00"));
        const LiveTimerClockOutResult result = f.finishAt(utc(end));
        QCOMPARE(result.success, booked);
        if (!booked)
            QVERIFY(!result.failureMessage.isEmpty());
        QCOMPARE(f.lastError(), error);
        // Running past its start day, or paused after it: the day is booked
        // and the minutes from midnight on stay on the timer, in one
        // rollover.
        const bool carried = booked;
        QCOMPARE(f.commands(communicator::WT_COMMAND_FINALIZE_LIVE_TIMER).size(),
                 size_t(booked && !carried ? 1 : 0));
        QCOMPARE(f.commands(communicator::WT_COMMAND_ROLLOVER_LIVE_TIMER).size(), size_t(carried ? 1 : 0));
        if (booked) {
            QCOMPARE(f.lastMessage(), AppLocalizations::german().worktimeForgottenClockOutSaved());
            QCOMPARE(f.hours().state().first().workHours, 8.0);
            QCOMPARE(f.liveTimer().state().has_value(), carried);
        }
        if (carried) {
            const LiveTimerModel left = *f.liveTimer().state();
            QCOMPARE(left.startTimeUtc, utc("2024-06-10T22:00:00"));
            QCOMPARE(left.breakStartTimeUtc,
                     pausedAt.isEmpty() ? std::nullopt : std::optional(utc(pausedAt)));
            QCOMPARE(left.breakDuration, AppDuration::zero());
            QCOMPARE(left.isRunning, pausedAt.isEmpty());
        }
    }

    // A timer paused only after its start day (at 00:08, say, while the
    // midnight waited) cannot be booked up to its pause: it is left to the
    // prompt, which asks for the end on the start day, and nothing is sent.
    void aPauseAfterItsStartDayIsLeftToThePrompt() {
        DayFixture f;
        LogRecorder logs;
        f.pausedOnServer(utc("2024-06-10T06:00:00"), hms(16, 8), utc("2024-06-11T07:00:00"));
        const int before = f.promptRequests();
        LiveTimerLifecycleCoordinator& c = f.coordinator();
        QTRY_VERIFY(f.promptRequests() > before);
        QTRY_VERIFY(!c.isBusy());
        QVERIFY(f.commands(communicator::WT_COMMAND_FINALIZE_LIVE_TIMER).empty());
        QCOMPARE(f.commands(communicator::WT_COMMAND_LIVE_TIMER).back().command->operation(),
                 communicator::CRUD_UPDATE); // the pause
        QVERIFY(f.liveTimer().state());
        QVERIFY(f.lastError().isEmpty());
        QVERIFY(!logs.everything().contains(QStringLiteral("ohne Ergebnis")));
    }

    // A timer paused only after its start day (at 00:08) holds minutes of
    // the new day, and so does a running one left to the prompt at
    // midnight (its day's 16 hours pass the week's limit), answered at
    // 00:30. Whatever the prompt's answer does with the start day (booked
    // up to an end, discarded, or booked by hand and the timer removed),
    // those minutes go on on a timer from that midnight, running or paused
    // at 00:08, and the user is told; nothing of the start day is booked
    // but the answer's.
    void everyAnswerKeepsTheMinutesAfterMidnight_data() {
        QTest::addColumn<int>("answer"); // 0 clock out, 1 discard, 2 removal after a booking by hand
        QTest::addColumn<bool>("running");
        for (const bool running : {false, true}) {
            const QByteArray timer = running ? "running, " : "paused at 00:08, ";
            QTest::newRow(timer + "Ausstempeln vergessen") << 0 << running;
            QTest::newRow(timer + "Erfassung verwerfen") << 1 << running;
            QTest::newRow(timer + "Timer entfernen after booking by hand") << 2 << running;
        }
    }
    void everyAnswerKeepsTheMinutesAfterMidnight() {
        QFETCH(int, answer);
        QFETCH(bool, running);
        DayFixture f;
        if (running) {
            f.config({15, 7, 24.0, 10});
            f.clock.setNow(utc("2024-06-10T06:00:00"));
            f.select();
            QVERIFY(f.start());
            f.coordinator();
            f.clock.setNow(utc("2024-06-10T22:00:00.200"));
            QVERIFY(f.armed->trigger());
            QTRY_COMPARE(f.promptRequests(), 1);
            QVERIFY(f.commands(communicator::WT_COMMAND_ROLLOVER_LIVE_TIMER).empty());
            f.clock.setNow(utc("2024-06-10T22:30:00"));
        } else {
            f.pausedOnServer(utc("2024-06-10T06:00:00"), hms(16, 8), utc("2024-06-11T07:00:00"));
        }
        const LiveTimerIdentity timer{f.liveTimer().state()->id, utc("2024-06-10T06:00:00")};
        switch (answer) {
        case 0:
            QVERIFY(f.finishAt(utc("2024-06-10T14:00:00")).success);
            QCOMPARE(f.lastMessage(), AppLocalizations::german().worktimeForgottenClockOutSaved());
            break;
        case 1:
            QVERIFY(f.discard(timer.id, timer.startTimeUtc));
            QCOMPARE(f.lastMessage(), AppLocalizations::german().worktimeLivePreviousDayDiscarded());
            break;
        case 2: {
            HourModel byHand = booked(0, "2024-06-10T00:00:00", 2.0, 2);
            byHand.startTime = 8h;
            byHand.endTime = 10h;
            QVERIFY(f.await<RepoResult<HourModel>>([&](QObject* c, Callback<RepoResult<HourModel>> d) {
                         f.scope().read(hourEntryActionsProvider, kTenant).addHour(byHand, c, d);
                     }).isSuccess());
            QVERIFY(f.await<bool>(
                [&](QObject* c, Callback<bool> d) { f.actions().discardBookedTimer(timer, c, d); }));
            QVERIFY(!f.actions().isBookedByHand(timer));
            break;
        }
        }
        const std::optional<LiveTimerModel> left = f.storedTimer();
        QVERIFY(left);
        QCOMPARE(left->startTimeUtc, utc("2024-06-10T22:00:00"));
        QCOMPARE(left->isRunning, running);
        QCOMPARE(left->breakStartTimeUtc, running ? std::nullopt : std::optional(utc("2024-06-10T22:08:00")));
        QCOMPARE(left->breakDuration, AppDuration::zero());
        QTRY_COMPARE(f.liveTimer().state(), left);
        QVERIFY(f.commands(communicator::WT_COMMAND_FINALIZE_LIVE_TIMER).empty());
        for (const RecordedRequest& r : f.commands(communicator::WT_COMMAND_LIVE_TIMER))
            QVERIFY(r.command->operation() != communicator::CRUD_DELETE);
        const worktime::ProtoRolloverLiveTimerRequest sent = f.sentRollover();
        QCOMPARE(sent.has_completed_hour(), answer == 0);
        const QList<HourModel> hours = f.hours().state();
        QCOMPARE(hours.size(), answer == 1 ? 0 : 1);
        if (!hours.isEmpty())
            QCOMPARE(hours.first().workHours, answer == 0 ? 8.0 : 2.0);
        const QList<AppMessage> shown = f.messages();
        QVERIFY(std::any_of(shown.cbegin(), shown.cend(), [](const AppMessage& m) {
            return m.text ==
                   QStringLiteral("Die Zeit ab Mitternacht läuft auf einer Erfassung ab 00:00 weiter.");
        }));
        // The timer that goes on is today's: no prompt for it.
        QCOMPARE(f.promptRequests(), running ? 1 : 0);
    }

    // A timer paused on its start day holds nothing after midnight: the
    // prompt's discard deletes it.
    void discardDeletesAndInforms() {
        DayFixture f;
        f.pausedOnServer(utc("2024-06-10T06:00:00"), hms(6, 0), utc("2024-06-11T07:00:00"));
        QVERIFY(f.discard(f.liveTimer().state()->id, f.liveTimer().state()->startTimeUtc));
        QCOMPARE(f.commands(communicator::WT_COMMAND_LIVE_TIMER).back().command->operation(),
                 communicator::CRUD_DELETE);
        QVERIFY(!f.liveTimer().state());
        QCOMPARE(f.messages().last().type, AppMessageType::info);
        QCOMPARE(f.lastMessage(), AppLocalizations::german().worktimeLivePreviousDayDiscarded());
    }

    void secondMidnightWhileBusyIsSkipped() {
        DayFixture f;
        f.liveTimer().set(timerAt("2024-06-10T06:00:00", true));
        f.clock.setNow(utc("2024-06-10T12:00:00"));
        std::atomic<bool> hold{true};
        f.life.gateway.setResponder([&](const RecordedRequest& request) -> std::optional<Reply> {
            std::optional<Reply> reply = f.store.answer(request);
            if (reply && hold && request.action() == communicator::WT_COMMAND_ROLLOVER_LIVE_TIMER)
                reply->held();
            return reply;
        });
        LiveTimerLifecycleCoordinator& c = f.coordinator();
        QCOMPARE(f.armed->armed, 1);
        std::function<void()> midnight = f.armed->fire;
        f.clock.setNow(utc("2024-06-10T22:00:00.200"));
        QVERIFY(f.armed->trigger());
        QVERIFY(f.life.gateway.waitForHeld(1));
        QVERIFY(c.isBusy());
        midnight();
        // The one that found the first busy is not lost: it is tried again.
        QCOMPARE(f.armed->armed, 2);
        QCOMPARE(f.armed->delay, std::optional(std::chrono::milliseconds(30s)));
        hold = false;
        QCOMPARE(f.life.gateway.releaseHeld(), 1);
        QTRY_VERIFY(!c.isBusy());
        QCOMPARE(f.commands(communicator::WT_COMMAND_ROLLOVER_LIVE_TIMER).size(), size_t(1));
        QTRY_COMPARE(f.armed->armed, 3);
        QCOMPARE(f.liveTimer().state()->startTimeUtc, utc("2024-06-10T22:00:00"));
    }

    // A midnight that cannot roll the timer over is tried again after 30 s,
    // 2 min and 8 min; when the last try fails too, the user is asked for
    // the day's end, and the next midnight is armed.
    void aFailedMidnightIsRetriedThenAsked_data() {
        QTest::addColumn<int>(
            "kind"); // 0 the server refuses, 1 another command holds the timer, 2 no configuration
        QTest::addColumn<int>("failures"); // of the four tries
        for (int kind : {0, 1, 2}) {
            const QByteArray name = kind == 0 ? "refused" : kind == 1 ? "timer held" : "no configuration";
            QTest::newRow(name + ", then carried out") << kind << 1;
            QTest::newRow(name + " three times, then carried out") << kind << 3;
            QTest::newRow(name + " every time") << kind << 4;
        }
    }
    void aFailedMidnightIsRetriedThenAsked() {
        QFETCH(int, kind);
        QFETCH(int, failures);
        DayFixture f;
        const LiveTimerModel running = timerAt("2024-06-10T06:00:00", true);
        f.liveTimer().set(running);
        f.clock.setNow(utc("2024-06-10T12:00:00"));
        LiveTimerLifecycleCoordinator& c = f.coordinator();
        std::optional<LiveTimerCommandLock> held;
        auto failNext = [&] {
            if (kind == 0) {
                f.scripted = true;
                f.life.gateway.replyOnce(
                    communicator::WT_COMMAND_ROLLOVER_LIVE_TIMER,
                    Reply::errorEnvelope(communicator::VALIDATION_FAILED, "Periode gesperrt"));
            } else if (kind == 1) {
                if (!held)
                    held = f.actions().tryLock();
                QVERIFY(held);
            } else {
                f.scope().read(worktimeConfigProvider, kTenant).clear();
            }
        };
        auto heal = [&] {
            f.scripted = false;
            held.reset();
            f.config({15, 7, 24.0, 50});
        };
        const std::chrono::milliseconds waits[] = {30s, 2min, 8min};
        f.clock.setNow(utc("2024-06-10T22:00:00.200"));
        for (int attempt = 0; attempt < 4; ++attempt) {
            if (attempt < failures)
                failNext();
            else
                heal();
            const int armed = f.armed->armed;
            QVERIFY(f.armed->trigger());
            QTRY_VERIFY(f.armed->armed > armed);
            QVERIFY(!c.isBusy());
            if (attempt < failures && attempt < 3) {
                QCOMPARE(f.armed->delay, std::optional(waits[attempt]));
                QCOMPARE(f.liveTimer().state(), std::optional(running));
                QCOMPARE(f.promptRequests(), 0);
                continue;
            }
            break;
        }
        heal();
        // The next midnight is armed in either case.
        QCOMPARE(f.armed->delay, std::optional(std::chrono::milliseconds(24 * 3600'000)));
        if (failures == 4) {
            QCOMPARE(f.promptRequests(), 1);
            QCOMPARE(f.liveTimer().state(), std::optional(running));
            QVERIFY(f.hours().state().isEmpty());
            return;
        }
        QCOMPARE(f.promptRequests(), 0);
        QCOMPARE(f.liveTimer().state()->startTimeUtc, utc("2024-06-10T22:00:00"));
        QCOMPARE(f.hours().state().size(), 1);
        QCOMPARE(f.hours().state().first().workHours, 16.0);
        QCOMPARE(f.lastMessage(), AppLocalizations::german().worktimePreviousDayAutoCompleted());
    }

    // A timer begun before the day that ends is not booked at midnight: the
    // user is asked for its end on its start day, and nothing is sent.
    void aTimerOfDaysAgoIsLeftToThePrompt() {
        DayFixture f;
        // No week limit: only the day rule may stop this booking.
        f.config({15, 7, 24.0, 0});
        const LiveTimerModel old = timerAt("2024-06-07T20:00:00", true);
        f.liveTimer().set(old);
        f.clock.setNow(utc("2024-06-10T12:00:00"));
        f.coordinator();
        f.clock.setNow(utc("2024-06-10T22:00:00.200"));
        const int armed = f.armed->armed;
        QVERIFY(f.armed->trigger());
        QTRY_VERIFY(f.armed->armed > armed);
        QCOMPARE(f.promptRequests(), 1);
        QVERIFY(f.commands(communicator::WT_COMMAND_ROLLOVER_LIVE_TIMER).empty());
        QVERIFY(f.commands(communicator::WT_COMMAND_FINALIZE_LIVE_TIMER).empty());
        QCOMPARE(f.liveTimer().state(), std::optional(old));
        QCOMPARE(f.armed->delay, std::optional(std::chrono::milliseconds(24 * 3600'000)));
    }

    // The rollover's answer is lost after the server booked the day and
    // restarted the timer: the client reads both back and counts the day
    // once; the next try finds nothing left to do.
    void aLostRolloverAnswerIsReadBack() {
        DayFixture f;
        f.clock.setNow(utc("2024-06-10T06:00:00"));
        f.select();
        QVERIFY(f.start());
        f.clock.setNow(utc("2024-06-10T22:00:00.200"));
        f.life.gateway.loseAnswerOnce(communicator::WT_COMMAND_ROLLOVER_LIVE_TIMER);
        QCOMPARE(f.rollover(utc("2024-06-10T22:00:00")), LiveTimerRolloverOutcome::rolledOver);
        QCOMPARE(f.liveTimer().state()->startTimeUtc, utc("2024-06-10T22:00:00"));
        QCOMPARE(f.hours().state().size(), 1);
        QCOMPARE(f.hours().state().first().workHours, 16.0);
        QCOMPARE(f.rollover(utc("2024-06-10T22:00:00")), LiveTimerRolloverOutcome::nothingToDo);
        QCOMPARE(f.commands(communicator::WT_COMMAND_ROLLOVER_LIVE_TIMER).size(), size_t(1));
        const int entries =
            f.store.withRecords([&](devserver::Records& r) { return int(r.all(kTenant, "hour").size()); });
        QCOMPARE(entries, 1);
    }

    // The prompt's discard drops the timer it was opened for (the minutes
    // after its midnight go on on a timer from there); after a rollover
    // made today's timer meanwhile, that one stays.
    void discardOnlyThePromptsTimer_data() {
        QTest::addColumn<bool>("rolledOver");
        QTest::newRow("still the prompt's timer") << false;
        QTest::newRow("rolled over meanwhile") << true;
    }
    void discardOnlyThePromptsTimer() {
        QFETCH(bool, rolledOver);
        DayFixture f;
        f.clock.setNow(utc("2024-06-10T06:00:00"));
        f.select();
        QVERIFY(f.start());
        const LiveTimerModel prompted = *f.liveTimer().state();
        f.clock.setNow(utc("2024-06-10T22:00:00.200"));
        if (rolledOver)
            QCOMPARE(f.rollover(utc("2024-06-10T22:00:00")), LiveTimerRolloverOutcome::rolledOver);
        const std::optional<LiveTimerModel> before = f.liveTimer().state();
        f.clock.setNow(utc("2024-06-11T07:00:00"));
        QCOMPARE(f.discard(prompted.id, prompted.startTimeUtc), !rolledOver);
        for (const RecordedRequest& r : f.commands(communicator::WT_COMMAND_LIVE_TIMER))
            QVERIFY(r.command->operation() != communicator::CRUD_DELETE);
        QCOMPARE(f.commands(communicator::WT_COMMAND_ROLLOVER_LIVE_TIMER).size(), size_t(1));
        if (rolledOver) {
            QCOMPARE(f.liveTimer().state(), before);
        } else {
            QVERIFY(!f.sentRollover().has_completed_hour());
            QCOMPARE(f.liveTimer().state()->startTimeUtc, utc("2024-06-10T22:00:00"));
        }
    }

    void realTimerSendsTheRolloverAtMidnight() {
        DayFixture f(true);
        f.liveTimer().set(timerAt("2024-06-10T06:00:00", true));
        f.clock.setNow(utc("2024-06-10T21:59:59"));
        f.coordinator();
        // The clock does not move by itself: the handling reads the midnight
        // it was armed for.
        QVERIFY(QTest::qWaitFor(
            [&] { return !f.commands(communicator::WT_COMMAND_ROLLOVER_LIVE_TIMER).empty(); }, 20000));
        QCOMPARE(WorktimeMapper::liveTimerToModel(f.sentRollover().restarted_timer()).startTimeUtc,
                 utc("2024-06-10T22:00:00"));
    }
};

ORV_TEST_GUILESS_MAIN(TestLiveTimerDay)

} // namespace tst_live_timer_day

#include "tst_live_timer_day.moc"

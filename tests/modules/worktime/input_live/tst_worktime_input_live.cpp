/*
 * Checks the holder behind the live time-clock input: how its first state follows from the answer
 * to the live-timer query, how it then tracks the timer holder, and which break and work durations
 * it derives from a clock. The fixture runs the real repository over a scripted gateway, fills the
 * tenant's lists and hours, and hands the live input a manual clock. A test queues its reply
 * before it first reads the live input, because that read starts the query. Later changes go
 * through the timer holder, the hours or the input's own methods. The last test needs no scope and
 * covers the state value's text, JSON, equality and hash.
 */
#include <QSignalSpy>
#include <QtTest>

#include "core/grpc/grpc_gateway_service.h"
#include "core/scope/app_scope.h"
#include "core/time/app_time.h"
#include "modules/worktime/data/worktime_repository.h"
#include "modules/worktime/mappers/worktime_mapper.h"
#include "modules/worktime/state/input_live/worktime_input_live.h"
#include "support/log_recorder.h"
#include "support/scripted_gateway.h"
#include "support/test_gateway.h"
#include "support/test_main.h"
#include "wire/any_codec.h"
#include "worktime.pb.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_worktime_input_live {
using std::chrono::hours;
using std::chrono::minutes;

namespace {

constexpr int kTenant = 5;

// The texts passed here end in Z, so they are read as UTC. A text without an offset would be read
// as local time and shift with the machine's zone.
QDateTime utc(const QString& iso) {
    return QDateTime::fromString(iso, Qt::ISODate).toUTC();
}

// The default date, 1 June, lies before the fixture's 10 June, so such a booking adds nothing to
// today's total. Structure 1 leads to project 1 in the fixture's lists.
HourModel booking(int id, int articleId, const QString& isoUtc = "2024-06-01T06:00:00Z", double hours = 1) {
    HourModel e;
    e.id = id;
    e.date = CalendarInstant(utc(isoUtc));
    e.projectStructureId = 1;
    e.projectSegmentId = 2;
    e.projectArticleId = articleId;
    e.workHours = hours;
    return e;
}

// Segment 3 differs from the 2 that booking() uses, so a state's segment tells whether a timer or
// a booked entry filled it.
LiveTimerModel timer(int id, int articleId) {
    LiveTimerModel t;
    t.id = id;
    t.userId = 1001;
    t.projectStructureId = 1;
    t.projectSegementId = 3;
    t.projectArticleId = articleId;
    t.startTimeUtc = utc("2024-06-10T06:00:00Z");
    t.breakDuration = minutes(15);
    t.note = "Sitzung";
    t.isRunning = true;
    return t;
}

// Packs the model with the mapper, so comparing the loaded timer with the same model covers the
// way out and back. The action has to match the query the reply is queued for.
communicator::ProtoQuery timerAnswer(const LiveTimerModel& t) {
    communicator::ProtoQuery answer;
    answer.set_action(communicator::WT_QUERY_LIVE_TIMER);
    *answer.mutable_data() = wire::pack(WorktimeMapper::liveTimerToProto(t));
    return answer;
}

// The selection of entry 11 below: project 1 through structure 1, article
// 1 ("Seelsorge").
WorktimeInputLiveState selectionOf11() {
    WorktimeInputLiveState s;
    s.projectStructureId = 1;
    s.projectSegementId = 2;
    s.projectArticleId = 1;
    // Not part of the booking but looked up: structure 1 belongs to project 1. The timer fields
    // keep their defaults, so equality with this value also shows that no timer data is left.
    s.selectedProjectId = 1;
    s.displaySelectedProjNames = "Pfarrei / Seelsorge";
    return s;
}

// A scope whose working-time repository talks to a test gateway that
// answers the live-timer query as each test scripts it; the tenant's
// lists are set as a start-up would, and "now" is a manual clock.
struct Fixture : ScriptedDataClient<> {
    // Declared before the scope and so destroyed after it: the live input in the scope holds a
    // pointer to this clock.
    ManualClock clock{AppTime::dateTime(2024, 6, 10, 12)};
    AppScope scope;

    // Without hours, the bookings left are absences (articles 6 and 4), which gives the
    // preselection nothing productive to fall back on.
    explicit Fixture(bool withHours = true) {
        // The overrides are set before anything is read, so the first read already builds the
        // test's objects. Both capture this, so the fixture must stay where it was built.
        scope.overrideWith(worktimeRepositoryProvider,
                           [this](AppScope&) { return std::make_unique<WorktimeRepository>(gateway); });
        scope.overrideWith(worktimeInputLiveProvider, [this](AppScope& s, const int& tenant) {
            return std::make_unique<WorktimeInputLive>(s, tenant, &clock);
        });
        scope.read(projectsProvider, kTenant).set({{1, "Pfarrei"}, {2, "Verwaltung"}});
        scope.read(projectStructuresProvider, kTenant).set({{1, "Seelsorge", 1}, {2, "Büro", 2}});
        // The kind decides the preselection: "produktiv" articles 1 and 2 qualify, the "absenz"
        // articles 6 and 4 do not.
        scope.read(projectArticlesProvider, kTenant)
            .set({{1, "Seelsorge", 1, 2, "produktiv", ""},
                  {2, "Sitzung", 1, 2, "produktiv", ""},
                  {6, "Ferien", 1, 2, "absenz", "ferien"},
                  {4, "Krankheit", 1, 2, "absenz", "einzeln"}});
        // 12 a holiday, 11 work, 10 work: 11 is the last productive entry.
        if (withHours)
            hours().set({booking(10, 2), booking(12, 6), booking(11, 1)});
        else
            hours().set({booking(12, 6), booking(13, 4)});
    }

    Hours& hours() { return scope.read(hoursProvider, kTenant); }
    LiveTimer& liveTimer() { return scope.read(liveTimerProvider, kTenant); }
    // The first call builds the live input and starts its load, so the reply has to be scripted by
    // then.
    WorktimeInputLive& live() { return scope.read(worktimeInputLiveProvider, kTenant); }

    // The live input once its first load settled.
    WorktimeInputLive& loaded() {
        WorktimeInputLive& l = live();
        // An error ends the loading too, so tests of failed loads also come through here. The wait
        // runs the event loop, which the reply needs to arrive.
        if (!QTest::qWaitFor([&] { return !l.state().isLoading(); }, 10000))
            qFatal("the live input did not load");
        return l;
    }
};

} // namespace

class TestWorktimeInputLive : public QObject {
    Q_OBJECT

private slots:
    // The text "No element" decides, not the code: DATA_NOT_FOUND and SYSTEM_INTERNAL_ERROR both
    // lead to the fallback with it, while SYSTEM_INTERNAL_ERROR with an empty text stays an error.
    void firstState_data() {
        QTest::addColumn<int>("kind"); // 0 error envelope, 1 timer
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("timerId");
        QTest::addColumn<bool>("withHours");
        QTest::addColumn<QString>("error"); // empty: a value
        QTest::addColumn<bool>("selection");
        QTest::newRow("no element: the last productive entry")
            << 0 << int(communicator::DATA_NOT_FOUND) << "Bad state: No element" << 0 << true << "" << true;
        QTest::newRow("no element inside a longer text")
            << 0 << int(communicator::SYSTEM_INTERNAL_ERROR) << "StateError: Bad state: No element." << 0
            << true << "" << true;
        QTest::newRow("no element and no productive entry: the default")
            << 0 << int(communicator::DATA_NOT_FOUND) << "Bad state: No element" << 0 << false << "" << false;
        // Id 0 stands for no timer, although the query itself succeeded. Code and message are
        // unused in a row of kind 1.
        QTest::newRow("a timer with id 0: the last productive entry")
            << 1 << 0 << "" << 0 << true << "" << true;
        QTest::newRow("another error without text") << 0 << int(communicator::SYSTEM_INTERNAL_ERROR) << ""
                                                    << 0 << true << "Fehler beim Laden des Timers." << false;
        QTest::newRow("another error with its text")
            << 0 << int(communicator::AUTH_FORBIDDEN) << "Kein Zugriff" << 0 << true << "Kein Zugriff"
            << false;
    }
    void firstState() {
        QFETCH(int, kind);
        QFETCH(int, code);
        QFETCH(QString, message);
        QFETCH(int, timerId);
        QFETCH(bool, withHours);
        QFETCH(QString, error);
        QFETCH(bool, selection);
        Fixture f(withHours);
        if (kind == 0)
            f.server.replyOnce(
                communicator::WT_QUERY_LIVE_TIMER,
                Reply::errorEnvelope(communicator::ProtoErrorCode(code), message.toStdString()));
        else
            f.server.replyOnce(communicator::WT_QUERY_LIVE_TIMER,
                               Reply::answer(timerAnswer(timer(timerId, 2))));
        WorktimeInputLive& live = f.loaded();
        // Holds for the error rows and for the timer with id 0: neither may leave a timer in the
        // holder.
        QVERIFY(!f.liveTimer().state().has_value());
        if (!error.isEmpty()) {
            QVERIFY(live.state().hasError());
            QCOMPARE(live.state().errorMessage(), error);
            // What raised there comes back as the same error value.
            const Result<bool> canStart = live.canLiveStart();
            QVERIFY(!canStart.isOk());
            QCOMPARE(canStart.errorMessage(), error);
            const Status selected = live.setSelectedProject(1, 1, 2, 1);
            QVERIFY(!selected.isOk());
            QCOMPARE(selected.errorMessage(), error);
            // The refused selection must not replace the error with a value, which would hide the
            // failed load.
            QVERIFY(live.state().hasError());
            // A duration has no way to carry an error, so the failed state reads as zero.
            QCOMPARE(live.getWorkDurationTotal(), AppDuration(0));
            return;
        }
        QVERIFY(live.state().hasValue());
        QCOMPARE(live.state().value(), selection ? selectionOf11() : WorktimeInputLiveState{});
        // One column serves both checks: a preselected article is what makes a start possible, and
        // the default state has none.
        QCOMPARE(live.canLiveStart().value(), selection);
    }

    void mirrorsTheTimerAndFollowsItsHolder() {
        Fixture f;
        const LiveTimerModel running = timer(42, 2);
        f.server.replyOnce(communicator::WT_QUERY_LIVE_TIMER, Reply::answer(timerAnswer(running)));
        WorktimeInputLive& live = f.loaded();
        QCOMPARE(f.liveTimer().state(), std::optional<LiveTimerModel>(running));

        // selectedProjectId stays unset here: a running timer fills the names from its structure
        // and article, "Pfarrei" and "Sitzung", without choosing a project for the next start.
        WorktimeInputLiveState expected;
        expected.liveTimerId = 42;
        expected.startTimeUtc = running.startTimeUtc;
        expected.breakDuration = minutes(15);
        expected.isRunning = true;
        expected.projectStructureId = 1;
        expected.projectSegementId = 3;
        expected.projectArticleId = 2;
        expected.displaySelectedProjNames = "Pfarrei / Sitzung";
        expected.note = "Sitzung";
        QCOMPARE(live.state().value(), expected);

        // A pause pushed by the server.
        LiveTimerModel paused = running;
        paused.isRunning = false;
        paused.breakStartTimeUtc = utc("2024-06-10T09:50:00Z");
        // The next checks do not wait, so the live input has to follow its holder within this
        // call.
        f.liveTimer().set(paused);
        QCOMPARE(live.state().value().isRunning, false);
        QCOMPARE(live.state().value().breakStartTimeUtc, paused.breakStartTimeUtc);

        // A project chosen for the next start leaves the timer fields.
        QVERIFY(live.setSelectedProject(2, 2, 7, 99).isOk());
        // Article 99 is not in the list, so the part after the slash stays blank.
        QCOMPARE(live.state().value().displaySelectedProjNames, QString("Verwaltung / "));
        QCOMPARE(live.state().value().selectedProjectId, 2);
        QCOMPARE(live.state().value().liveTimerId, 42);
        QCOMPARE(live.state().value().note, QString("Sitzung"));

        // Clocked out: back to the last productive entry.
        f.liveTimer().clear();
        // Compares the whole state, so timer id 42, its note and the start of the pause must all
        // be gone.
        QCOMPARE(live.state().value(), selectionOf11());
    }

    // A change of the holder while the query runs (a push) is not shown
    // before the load ends; it is newer than the answer, so the load then
    // shows it and leaves it in the holder.
    void holderChangesWhileLoadingWaitForTheLoad() {
        Fixture f;
        // The held reply keeps the query open until releaseHeld(). By itself this answer would
        // lead to the selection of entry 11, so seeing timer 7 at the end proves that the push
        // won.
        f.server.replyOnce(
            communicator::WT_QUERY_LIVE_TIMER,
            Reply::errorEnvelope(communicator::DATA_NOT_FOUND, "Bad state: No element").held());
        // Uses live(), as loaded() would wait for the very reply that is being held.
        WorktimeInputLive& live = f.live();
        // Makes sure the query is under way before the push; otherwise the test could cover a push
        // that came before it.
        QVERIFY(f.server.waitForHeld(1));
        QSignalSpy changed(&live, &StateHolder::changed);
        f.liveTimer().set(timer(7, 2));
        QVERIFY(live.state().isLoading());
        QCOMPARE(changed.count(), 0);
        // While loading, a start is answered with a plain false, a selection is refused, and the
        // break reads as zero although the holder's timer has 15 minutes.
        QCOMPARE(live.canLiveStart().value(), false);
        QVERIFY(!live.setSelectedProject(1, 1, 2, 1).isOk());
        QCOMPARE(live.getBreakDuration(), AppDuration(0));

        f.server.releaseHeld();
        QTRY_VERIFY(live.state().hasValue());
        // The late "No element" must not clear the newer timer.
        QCOMPARE(f.liveTimer().state(), std::optional<LiveTimerModel>(timer(7, 2)));
        QCOMPARE(live.state().value().liveTimerId, 7);
        QVERIFY(live.state().value().isRunning);
    }

    // An unknown id leaves its part blank but keeps the separator. A start depends on the article
    // being set, not on its being listed: 99 may start, 0 may not.
    void displayNamesAndStart_data() {
        QTest::addColumn<int>("project");
        QTest::addColumn<int>("article");
        QTest::addColumn<QString>("names");
        QTest::addColumn<bool>("canStart");
        QTest::newRow("both known") << 1 << 2 << "Pfarrei / Sitzung" << true;
        QTest::newRow("article missing") << 1 << 99 << "Pfarrei / " << true;
        QTest::newRow("neither known") << 9 << 98 << " / " << true;
        QTest::newRow("article 0") << 1 << 0 << "Pfarrei / " << false;
    }
    void displayNamesAndStart() {
        QFETCH(int, project);
        QFETCH(int, article);
        QFETCH(QString, names);
        QFETCH(bool, canStart);
        Fixture f;
        f.server.replyOnce(communicator::WT_QUERY_LIVE_TIMER,
                           Reply::errorEnvelope(communicator::DATA_NOT_FOUND, "Bad state: No element"));
        WorktimeInputLive& live = f.loaded();
        QCOMPARE(live._getDisplayName(project, article), names);
        // Structure 1 and segment 2 are passed even with project 9, so the call does not check
        // that the levels belong together.
        QVERIFY(live.setSelectedProject(project, 1, 2, article).isOk());
        QCOMPARE(live.state().value().displaySelectedProjNames, names);
        QCOMPARE(live.canLiveStart().value(), canStart);
    }

    void resetTakesTheHighestProductiveId() {
        Fixture f;
        f.server.replyOnce(communicator::WT_QUERY_LIVE_TIMER,
                           Reply::errorEnvelope(communicator::DATA_NOT_FOUND, "Bad state: No element"));
        WorktimeInputLive& live = f.loaded();
        // 30 is years old, 20 is today's: the id decides, not the date.
        HourModel old = booking(30, 2, "2019-01-07T08:00:00Z");
        old.projectStructureId = 2;
        // Entry 40 has the highest id, but its article 6 is an absence, so 30 wins over 20. Its
        // structure 2 leads to project 2, "Verwaltung".
        f.hours().set({booking(20, 1, "2024-06-10T06:00:00Z"), old, booking(40, 6)});
        // A structure not in the list gives project 0, logged.
        HourModel lost = booking(50, 1);
        lost.projectStructureId = 77;
        live.reset();
        QCOMPARE(live.state().value().projectArticleId, 2);
        QCOMPARE(live.state().value().selectedProjectId, 2);
        QCOMPARE(live.state().value().displaySelectedProjNames, QString("Verwaltung / Sitzung"));

        // Created after the first reset, so the count covers the second one, where structure 77
        // finds no project.
        LogRecorder log;
        f.hours().add(lost);
        live.reset();
        QCOMPARE(live.state().value().selectedProjectId, 0);
        QCOMPARE(live.state().value().displaySelectedProjNames, QString(" / Seelsorge"));
        QCOMPARE(log.count(LogLevel::error, "ProjectStructure für die Projekt-Vorauswahl nicht gefunden."),
                 1);
    }

    void runningFigures() {
        Fixture f;
        f.server.replyOnce(communicator::WT_QUERY_LIVE_TIMER,
                           Reply::errorEnvelope(communicator::DATA_NOT_FOUND, "Bad state: No element"));
        WorktimeInputLive& live = f.loaded();
        const AppInstant now = f.clock.now(); // 2024-06-10 12:00 (10:00Z)

        // Paused for 10 minutes after 15 minutes of finished pauses.
        LiveTimerModel paused = timer(3, 1);
        // Started at 10:00 and paused since 11:50. At noon the break is 15 + 10 = 25 minutes, and
        // the work 120 - 25 = 95.
        paused.startTimeUtc = (now - hours(2)).toUtc();
        paused.isRunning = false;
        paused.breakStartTimeUtc = (now - minutes(10)).toUtc();
        live.applyLiveTimerUpdate(paused);
        QCOMPARE(live.getBreakDuration(), AppDuration(minutes(25)));
        QCOMPARE(live.getWorkDuration(), AppDuration(minutes(95)));
        f.clock.advance(minutes(5));
        // Five minutes later the break is 30 and the elapsed time 125, so the work stays at 95:
        // time in an open pause counts as break alone.
        QCOMPARE(live.getBreakDuration(), AppDuration(minutes(30)));
        QCOMPARE(live.getWorkDuration(), AppDuration(minutes(95)));

        // Running for an hour; bookings of 7.75 h and 0.5 h today (one at
        // local midnight), while one a minute before midnight is yesterday's.
        f.clock.setNow(now);
        LiveTimerModel running = timer(3, 1);
        running.startTimeUtc = (now - hours(1)).toUtc();
        running.breakDuration = AppDuration(0);
        live.applyLiveTimerUpdate(running);
        // Local midnight of 10 June is 22:00Z on the 9th. Entry 1 falls exactly on it and counts,
        // entry 3 is a minute early, and entry 4 falls on the next midnight, which already belongs
        // to the 11th. The holiday entry 2 counts too.
        f.hours().set({booking(1, 1, "2024-06-09T22:00:00Z", 7.75),
                       booking(2, 6, "2024-06-10T09:00:00Z", 0.5), booking(3, 1, "2024-06-09T21:59:00Z", 3),
                       booking(4, 1, "2024-06-10T22:00:00Z", 2)});
        QCOMPARE(live.getBreakDuration(), AppDuration(0));
        QCOMPARE(live.getWorkDuration(), AppDuration(hours(1)));
        // Booked 7.75 + 0.5 hours plus the running hour: 9.25 hours, or 9:15.
        QCOMPARE(live.getWorkDurationTotal(), AppDuration(hours(9) + minutes(15)));
    }

    void stateValueForms() {
        WorktimeInputLiveState s;
        QCOMPARE(s.toString(),
                 QString("WorktimeInputLiveState(liveTimerId: 0, startTimeUtc: null, breakDuration: 0, "
                         "isRunning: false, breakStartTimeUtc: null, projectStructureId: null, "
                         "projectSegementId: null, projectArticleId: null, selectedProjectId: null, "
                         "displaySelectedProjNames: null, note: null)"));
        s.liveTimerId = 4;
        s.startTimeUtc = AppTime::dateTime(2024, 6, 10, 8);
        // The JSON carries microseconds: 15 minutes are 900,000,000, and the extra 7 shows that
        // nothing is rounded to milliseconds.
        s.breakDuration = minutes(15) + std::chrono::microseconds(7);
        // Zero here and the empty note below are set values, and the JSON must keep them apart
        // from null.
        s.projectArticleId = 0;
        s.note = "";
        QCOMPARE(
            writeOrderedJsonObject(s.toJson()),
            QByteArray(
                R"({"liveTimerId":4,"startTimeUtc":"2024-06-10T06:00:00.000Z","breakDuration":900000007,)"
                R"("isRunning":false,"breakStartTimeUtc":null,"projectStructureId":null,)"
                R"("projectSegementId":null,"projectArticleId":0,"selectedProjectId":null,)"
                R"("displaySelectedProjNames":null,"note":""})"));

        // Equal values hash alike; each field on its own makes a difference
        // (an empty text is not an absent one, 0 is not none).
        WorktimeInputLiveState same = s;
        // The same instant as 8:00 local, given in UTC: equality and hash go by the moment, not by
        // how it is written.
        same.startTimeUtc = utc("2024-06-10T06:00:00Z");
        QCOMPARE(same, s);
        QCOMPARE(qHash(same), qHash(s));
        // One copy for each of the eleven fields, changed at its own index. A new field needs
        // another copy and another line.
        QList<WorktimeInputLiveState> others(11, s);
        others[0].liveTimerId = 5;
        others[1].startTimeUtc.reset();
        others[2].breakDuration = minutes(15);
        others[3].isRunning = true;
        others[4].breakStartTimeUtc = s.startTimeUtc;
        others[5].projectStructureId = 0;
        others[6].projectSegementId = 0;
        others[7].projectArticleId.reset();
        others[8].selectedProjectId = 0;
        others[9].displaySelectedProjNames = "";
        others[10].note.reset();
        for (const WorktimeInputLiveState& other : others) {
            QVERIFY(!(other == s));
            // A hash may collide in general; these chosen values must not, so a field left out of
            // the hash shows up here.
            QVERIFY(qHash(other) != qHash(s));
        }
    }
};

ORV_TEST_GUILESS_MAIN(TestWorktimeInputLive)

} // namespace tst_worktime_input_live

#include "tst_worktime_input_live.moc"

/*
 * Runs the working-time module's start-up for a tenant against a gateway that answers from a
 * sample store, and checks what the scope's holders contain afterwards. Reading a tenant's
 * bootstrap provider sets off the loads; their results land in per-tenant holders, their failures
 * on the error bus, and a successful end creates the live-timer coordinator. Changes pushed on the
 * live stream reach the same holders, so several tests hold back an answer to fix which of the two
 * comes first. The live stream has to be open before a test pushes, and a push has to be waited
 * for before its effect is compared.
 */
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include <QSignalSpy>
#include <QtTest>

#include "core/live/live_providers.h"
#include "core/navigation/module_registry.h"
#include "core/navigation/shell_hooks.h"
#include "core/permissions/module_keys.h"
#include "core/startup/module_bootstrap.h"
#include "modules/worktime/live_timer/live_timer_fixture.h"
#include "modules/worktime/worktime_data_dispatcher.h"
#include "modules/worktime/worktime_registration.h"
#include "support/await_answer.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;
using namespace orv::test::livetimer;

// Its own namespace: the tests of an area are compiled together.
namespace tst_worktime_bootstrap {
using communicator::ProtoCommand;

namespace {

// The two sample tenants with working time, both permitted to the user.
constexpr int kA = 1;
constexpr int kB = 2;

// A signed-in user of tenants A and B with the working-time module
// registered; the gateway answers from the devserver's sample store except
// the actions a test makes fail, and its live stream is open. The
// tenants' midnight coordinators run on test schedulers.
struct BootFixture {
    // Members are destroyed in reverse order, so the directory, the store and the maps outlive the
    // session life, whose callbacks use them.
    QTemporaryDir dir;
    devserver::RecordStore store;
    devserver::FileTransfers files{store, dir.path()};
    // Guards failing, which the test body changes and the responder looks up for each request.
    std::mutex failingMutex;
    std::set<int> failing;
    // Shared with the scheduler each coordinator gets, so a test can still read the record after
    // its coordinator is gone. Only tenants 1 and 2 have an entry; looking up another tenant would
    // insert a null pointer.
    std::map<int, std::shared_ptr<ArmedMidnight>> armed{{kA, std::make_shared<ArmedMidnight>()},
                                                        {kB, std::make_shared<ArmedMidnight>()}};
    SessionLife life{[this](AppScope& scope) {
        scope.overrideWith(liveTimerLifecycleProvider, [this](AppScope& s, const int& tenant) {
            auto c = std::make_unique<LiveTimerLifecycleCoordinator>(
                s, tenant, nullptr, std::make_unique<TestScheduler>(armed[tenant]));
            // Starting belongs to creating here, so a coordinator that exists in the scope has
            // also been started.
            c->start();
            return c;
        });
    }};
    // Receiver of the connection and the callbacks. It is declared after life and so destroyed
    // before it, which ends the error bus connection first.
    QObject context;
    QStringList shownErrors;

    // The order matters: the user, the permissions and the responder are in place before the
    // tokens are seeded, and the module is registered only once the session has a value.
    BootFixture() {
        life.auth.server.setActionPermissions(startStopCatalogue());
        life.addUser("dora", kUserId, maskClaims({{kA, {1}}, {kB, {1}}}));
        devserver::installWorktimeSample(store, files, {});
        store.serve(life.gateway);
        life.gateway.setAnswerHeartbeats(true);
        // Returning no reply leaves the action to the failure that fail() or unreachable() handed
        // to the gateway. The lock covers only the lookup and is released before the store
        // answers.
        life.gateway.setResponder([this](const RecordedRequest& request) -> std::optional<Reply> {
            {
                std::lock_guard lock(failingMutex);
                if (failing.count(request.action()))
                    return std::nullopt;
            }
            return store.answer(request);
        });
        life.seedTokensFor("dora");
        if (!life.settled() || !life.session().state().hasValue())
            qFatal("no session");
        registerWorktimeModule(scope());
        // The bus holds one message at a time, so each is copied as it appears. A change to the
        // empty state adds nothing, and the list keeps the order of showing.
        QObject::connect(&errors(), &StateHolder::changed, &context, [this] {
            if (errors().state())
                shownErrors.append(errors().state()->message);
        });
    }

    AppScope& scope() { return life.scope(); }
    ErrorBus& errors() { return scope().read(errorBusProvider); }
    Hours& hours(int tenant) { return scope().read(hoursProvider, tenant); }
    LiveTimer& liveTimer(int tenant) { return scope().read(liveTimerProvider, tenant); }
    LiveTimerSlot hooks() { return worktimeLiveTimerSlot(scope()); }

    // The action's calls fail as with a server out of reach, until
    // reachable().
    void unreachable(int action) {
        {
            std::lock_guard lock(failingMutex);
            failing.insert(action);
        }
        life.gateway.reply(action, Reply::failure(grpc::StatusCode::UNAVAILABLE, "failed to connect"));
    }
    // Only takes the action off the failing set; from then on the responder answers it from the
    // store again.
    void reachable(int action) {
        std::lock_guard lock(failingMutex);
        failing.erase(action);
    }
    // The server answers and refuses, unlike unreachable(), where the call itself fails. With an
    // empty message the start-up shows a text of its own, which the tests for failed loads
    // compare.
    void fail(int action, const std::string& message) {
        {
            std::lock_guard lock(failingMutex);
            failing.insert(action);
        }
        life.gateway.reply(action, Reply::errorEnvelope(communicator::VALIDATION_FAILED, message));
    }
    // The tenant's start-up run to its end.
    ModuleBootstrapNotifier& bootstrap(int tenant) {
        // This read is what sets off the start-up when the tenant has none yet. A failed start-up
        // also counts as ended, so the caller checks for value or error.
        ModuleBootstrapNotifier& b = scope().read(moduleBootstrapProvider, {ModuleKeys::worktime, tenant});
        // QVERIFY returns without a value and so cannot be used in a function that returns a
        // reference; qFatal ends the run instead.
        if (!QTest::qWaitFor([&] { return !b.state().isLoading(); }, 15000))
            qFatal("the start-up did not end");
        return b;
    }
    // Action numbers in the order the gateway recorded them. The range leaves out the session's
    // own requests and the commands such as 450 and 451.
    QList<int> workingTimeQueries() const {
        QList<int> out;
        for (const RecordedRequest& r : life.gateway.requests())
            if (r.action() >= 400 && r.action() <= 408)
                out.append(r.action());
        return out;
    }

    void openLiveStream() {
        if (!life.openLiveStream(&context))
            qFatal("live stream did not open");
    }
    // owner: the user the push names as the record's, none when empty.
    void push(int action, communicator::ProtoOperation operation, int tenant,
              const google::protobuf::Any& data, const std::string& owner = {}) {
        // The tenant travels in the metadata, not in the payload, so a test can send the same
        // entry to a permitted or a foreign tenant.
        ProtoCommand c;
        c.set_action(communicator::ProtoAction(action));
        c.set_operation(operation);
        c.mutable_meta()->set_tenant_id(tenant);
        if (!owner.empty())
            (*c.mutable_meta()->mutable_fields())[kWorktimePushOwnerField] = owner;
        *c.mutable_data() = data;
        // Exactly one live call must take the push, so openLiveStream() has to come first.
        // Otherwise the run stops here rather than in a later wait that could not be met.
        if (life.gateway.pushLive(c) != 1)
            qFatal("no live call to push on");
    }
    // Until every push so far was handled: they are handled in order, so a
    // marker pushed last has arrived once it is applied.
    bool handled() {
        // Ids run 901, 902 and so on, far from the small ids of the push rows. The counter gives
        // each call its own marker, so a second call cannot be satisfied by the first one's.
        const int marker = 900 + ++markers;
        push(communicator::WT_COMMAND_HOUR_DATA, communicator::CRUD_ADD, kB,
             wire::pack(WorktimeMapper::hoursToProto(booked(marker, "2024-06-10T00:00:00Z", 1.0))));
        // Relies on an added entry going to the end of the list. The marker goes to tenant B and
        // leaves tenant A's list alone; a test that compares B's list has to drop it first.
        return QTest::qWaitFor([&] {
            const QList<HourModel>& list = hours(kB).state();
            return !list.isEmpty() && list.last().id == marker;
        });
    }
    int markers = 0;
};

QList<int> idsOf(const QList<HourModel>& list) {
    QList<int> out;
    for (const HourModel& h : list)
        out.append(h.id);
    return out;
}

} // namespace

// Each test builds its own BootFixture, so no session, store or holder carries over from one test
// or data row to the next.
class TestWorktimeBootstrap : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(AppTime::initialize()); }

    void loadsInOrderAndStartsTheDayHandling() {
        BootFixture f;
        // existing() looks without creating, whereas read() would create the coordinator and make
        // this check meaningless.
        QVERIFY(!f.scope().existing(liveTimerLifecycleProvider, kA));
        QVERIFY(f.bootstrap(kA).state().hasValue());
        // The sequence is compared, not just the set: 406 comes before 405, and the hours (400)
        // come after the lists. Reordering the start-up's steps breaks this line.
        QCOMPARE(f.workingTimeQueries(), (QList<int>{401, 402, 403, 404, 406, 405, 400, 408}));
        QVERIFY(f.shownErrors.isEmpty());
        QVERIFY(!f.scope().read(projectsProvider, kA).state().isEmpty());
        QVERIFY(!f.hours(kA).state().isEmpty());
        QVERIFY(f.scope().read(worktimeConfigProvider, kA).state());
        QVERIFY(f.scope().existing(liveTimerLifecycleProvider, kA));
        // One arming means the coordinator was started once by the start-up and asked its
        // scheduler for a single midnight.
        QCOMPARE(f.armed[kA]->armed, 1);
    }

    void failedLoadsAreShownInStepOrderAndLeftEmpty() {
        BootFixture f;
        f.fail(communicator::WT_QUERY_STREAM_PROJECTS, "Projekte gesperrt");
        f.fail(communicator::WT_QUERY_STREAM_PROJECT_SEGMENTS, "");
        f.fail(communicator::WT_QUERY_STREAM_HOUR_DATA, "");
        // An entry is put in beforehand, so the empty list at the end shows that a failed load
        // clears what was there instead of merely adding nothing.
        f.hours(kA).set({booked(7, "2024-06-10T00:00:00Z", 2.0)});
        // These loads may fail and the start-up still ends with a value, so the coordinator is
        // created as well.
        QVERIFY(f.bootstrap(kA).state().hasValue());
        // The first text is the server's own; the other two loads failed with an empty message and
        // get the start-up's fallback texts.
        QCOMPARE(f.shownErrors, (QStringList{"Projekte gesperrt", "Fehler beim Laden der Projektsegmente.",
                                             "Fehler beim Laden der Stunden."}));
        QVERIFY(f.scope().read(projectsProvider, kA).state().isEmpty());
        QVERIFY(f.scope().read(projectSegmentsProvider, kA).state().isEmpty());
        QVERIFY(f.hours(kA).state().isEmpty());
        // A load after a failed one still runs: the structures are filled although the projects
        // were refused.
        QVERIFY(!f.scope().read(projectStructuresProvider, kA).state().isEmpty());
        QVERIFY(f.scope().existing(liveTimerLifecycleProvider, kA));
    }

    void failedConfigurationLeavesNone() {
        BootFixture f;
        // Set first for the same reason as the entry in the test above: only then does an empty
        // holder prove that the failed load removed it.
        f.scope().read(worktimeConfigProvider, kA).set({15, 7, 10.0, 50});
        f.fail(communicator::WT_QUERY_OVTIME_CFG, "");
        QVERIFY(f.bootstrap(kA).state().hasValue());
        QVERIFY(!f.scope().read(worktimeConfigProvider, kA).state());
        QCOMPARE(f.shownErrors, QStringList{"Fehler beim Laden der Arbeitszeit-Konfiguration."});
    }

    // The start-up's load of the hours finds the server out of reach: the
    // list is empty and holds no server's hours, and nothing would load
    // it for the rest of the session. It loads again when the connection
    // returns and when the working-time tab is shown.
    void hoursWithoutAnswerLoadAgain_data() {
        QTest::addColumn<bool>("connectionBack"); // else: the tab shown
        QTest::newRow("the connection back") << true;
        QTest::newRow("the tab shown") << false;
    }
    void hoursWithoutAnswerLoadAgain() {
        QFETCH(bool, connectionBack);
        BootFixture f;
        // Opened before the start-up, because the first row later ends this very call to make the
        // connection drop and return.
        f.openLiveStream();
        f.unreachable(communicator::WT_QUERY_STREAM_HOUR_DATA);
        QVERIFY(f.bootstrap(kA).state().hasValue());
        QVERIFY(f.hours(kA).state().isEmpty());
        QCOMPARE(f.shownErrors.size(), 1);
        // A short wait with the server still out of reach: the list must not fill before one of
        // the two triggers has happened.
        QTest::qWait(300);
        QVERIFY(f.hours(kA).state().isEmpty());

        f.reachable(communicator::WT_QUERY_STREAM_HOUR_DATA);
        if (connectionBack) {
            // Ending the live call with UNAVAILABLE stands for a server restart; the 1 confirms
            // that a call was open to be ended.
            QCOMPARE(f.life.gateway.endLive(grpc::Status(grpc::StatusCode::UNAVAILABLE, "restarted")), 1);
        } else {
            // What the module's shell runs each time its tab is shown.
            const ModuleRoutes& routes = f.scope().read(moduleRegistryProvider).module(AppTabId::worktime);
            // The callback is optional. If the module had registered none, nothing would load and
            // the wait below would fail the test.
            if (routes.onActivated())
                routes.onActivated()(f.scope(), kA);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!f.hours(kA).state().isEmpty(), 15000);
        // Still the one message from the start-up: the repeated load succeeds and shows nothing
        // further.
        QCOMPARE(f.shownErrors.size(), 1);
    }

    // The live timer differs from the loads above: its failure becomes the start-up's own error,
    // carrying the server's text, and no coordinator is created for the tenant.
    void liveTimerFailureFailsTheStartUp() {
        BootFixture f;
        f.fail(communicator::WT_QUERY_LIVE_TIMER, "Dienst gestört");
        ModuleBootstrapNotifier& b = f.bootstrap(kA);
        QVERIFY(b.state().hasError());
        QCOMPARE(b.state().errorMessage(), QString("Dienst gestört"));
        QVERIFY(!f.scope().existing(liveTimerLifecycleProvider, kA));
    }

    void pushes_data() {
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("operation");
        QTest::addColumn<int>("tenant");
        // 0 entry, 1 own timer, 2 another user's timer, 3 an entry as 451,
        // 4 an entry the push names as another user's, 5 as the user's own
        QTest::addColumn<int>("payload");
        QTest::addColumn<QList<int>>("idsA");
        QTest::addColumn<QList<int>>("idsB");
        QTest::addColumn<bool>("timerA");
        const int hour = communicator::WT_COMMAND_HOUR_DATA;
        const int timer = communicator::WT_COMMAND_LIVE_TIMER;
        // The expected ids assume the list pushes() starts with, entries 1 and 2 for tenant A and
        // none for B. An add appends 3, giving {1, 2, 3}; a delete of 1 leaves {2}.
        auto row = [](const char* name, int action, int op, int tenant, int payload, QList<int> a,
                      QList<int> b,
                      bool t) { QTest::newRow(name) << action << op << tenant << payload << a << b << t; };
        row("450 add", hour, communicator::CRUD_ADD, kA, 0, {1, 2, 3}, {}, false);
        row("450 copy", hour, communicator::CRUD_COPY, kA, 0, {1, 2, 3}, {}, false);
        row("450 update", hour, communicator::CRUD_UPDATE, kA, 0, {1, 2}, {}, false);
        row("450 delete", hour, communicator::CRUD_DELETE, kA, 0, {2}, {}, false);
        // Entry 3 is pushed with no operation named, and the list must stay as it was: a missing
        // operation is not taken for an add.
        row("450 unspecified", hour, communicator::CRUD_UNSPECIFIED, kA, 0, {1, 2}, {}, false);
        row("451 update sets", timer, communicator::CRUD_UPDATE, kA, 1, {1, 2}, {}, true);
        row("451 delete clears", timer, communicator::CRUD_DELETE, kA, 1, {1, 2}, {}, false);
        row("another permitted tenant", hour, communicator::CRUD_ADD, kB, 0, {1, 2}, {3}, false);
        row("another user's timer", timer, communicator::CRUD_UPDATE, kA, 2, {1, 2}, {}, false);
        // Tenant 9 is not among the user's permitted tenants, so the push may change neither list.
        row("a foreign tenant", hour, communicator::CRUD_ADD, 9, 0, {1, 2}, {}, false);
        row("another user's entry added", hour, communicator::CRUD_ADD, kA, 4, {1, 2}, {}, false);
        row("another user's entry updated", hour, communicator::CRUD_UPDATE, kA, 4, {1, 2}, {}, false);
        row("the user's own entry named", hour, communicator::CRUD_ADD, kA, 5, {1, 2, 3}, {}, false);
        row("the user's own update named", hour, communicator::CRUD_UPDATE, kA, 5, {1, 2}, {}, false);
        row("malformed", timer, communicator::CRUD_UPDATE, kA, 3, {1, 2}, {}, false);
    }
    void pushes() {
        QFETCH(int, action);
        QFETCH(int, operation);
        QFETCH(int, tenant);
        QFETCH(int, payload);
        QFETCH(QList<int>, idsA);
        QFETCH(QList<int>, idsB);
        QFETCH(bool, timerA);
        BootFixture f;
        f.openLiveStream();
        // Entry 2 starts with 3.0 hours and pushes carry 5.0, so the last check can tell an
        // applied update from an ignored one.
        f.hours(kA).set({booked(1, "2024-06-10T00:00:00Z", 2.0), booked(2, "2024-06-11T00:00:00Z", 3.0)});
        // The delete row starts from a timer; the others from none.
        if (action == communicator::WT_COMMAND_LIVE_TIMER && operation == communicator::CRUD_DELETE)
            f.liveTimer(kA).set(timerAt("2024-06-10T06:00:00", true));
        // The entry is id 3, or id 1 for a delete and id 2 for an update.
        const int id = operation == communicator::CRUD_DELETE   ? 1
                       : operation == communicator::CRUD_UPDATE ? 2
                                                                : 3;
        google::protobuf::Any data;
        std::string owner;
        LiveTimerModel t = timerAt("2024-06-10T06:00:00", true);
        switch (payload) {
        case 0:
            data = wire::pack(WorktimeMapper::hoursToProto(booked(id, "2024-06-12T00:00:00Z", 5.0)));
            break;
        case 1:
        case 2:
            // The owner of a timer is in its own record, so the foreign case changes the payload,
            // whereas payloads 4 and 5 name the owner in the push's metadata.
            t.userId = payload == 1 ? kUserId : kUserId + 1;
            data = wire::pack(WorktimeMapper::liveTimerToProto(t));
            break;
        case 4:
        case 5:
            owner = std::to_string(payload == 5 ? kUserId : kUserId + 1);
            data = wire::pack(WorktimeMapper::hoursToProto(booked(id, "2024-06-12T00:00:00Z", 5.0)));
            break;
        default:
            // An hours record under the timer's action. The Any names the type it holds, so the
            // receiver can see that it is not a timer.
            data = wire::pack(WorktimeMapper::hoursToProto(booked(id, "2024-06-12T00:00:00Z", 5.0)));
        }
        f.push(action, communicator::ProtoOperation(operation), tenant, data, owner);
        // Needed most for rows that expect no change: without the marker, the comparison could
        // pass simply because the push had not arrived yet.
        QVERIFY(f.handled());
        QCOMPARE(idsOf(f.hours(kA).state()), idsA);
        QList<int> b = idsOf(f.hours(kB).state());
        b.removeLast(); // the marker
        QCOMPARE(b, idsB);
        QCOMPARE(f.liveTimer(kA).state().has_value(), timerA);
        // In both update cases entry 2 is last. Its hours become 5.0, except when the push names
        // another user, where they stay 3.0; the ids alone would not show this.
        if (action == communicator::WT_COMMAND_HOUR_DATA && operation == communicator::CRUD_UPDATE)
            QCOMPARE(f.hours(kA).state().last().workHours, payload == 4 ? 3.0 : 5.0);
    }

    // Changes that reach the client while its hours request is under way:
    // the answer holds the server's entries as they were when it came.
    void changesDuringTheHoursLoadAreKept_data() {
        QTest::addColumn<int>("operation");
        QTest::addColumn<bool>("stored"); // an entry the answer holds, or a new one
        QTest::addColumn<int>("countChange");
        QTest::addColumn<int>("copies");   // of the pushed id afterwards
        QTest::addColumn<double>("hours"); // of that id afterwards
        // The count change is measured against the entries in the store. Adding an entry the
        // answer already holds changes it by 0 and leaves one copy, with the pushed 5.5 hours
        // rather than the stored ones.
        QTest::newRow("a new entry booked") << int(communicator::CRUD_ADD) << false << 1 << 1 << 5.5;
        QTest::newRow("an entry the answer holds") << int(communicator::CRUD_ADD) << true << 0 << 1 << 5.5;
        QTest::newRow("an entry changed") << int(communicator::CRUD_UPDATE) << true << 0 << 1 << 5.5;
        QTest::newRow("an entry deleted") << int(communicator::CRUD_DELETE) << true << -1 << 0 << 0.0;
    }
    void changesDuringTheHoursLoadAreKept() {
        QFETCH(int, operation);
        QFETCH(bool, stored);
        QFETCH(int, countChange);
        QFETCH(int, copies);
        QFETCH(double, hours);
        BootFixture f;
        f.openLiveStream();
        // Replaces the fixture's responder. The answer is made from the store at once and only its
        // delivery is held, so it shows the entries as they were before the push.
        f.life.gateway.setResponder([&f](const RecordedRequest& request) -> std::optional<Reply> {
            std::optional<Reply> reply = f.store.answer(request);
            if (reply && request.action() == communicator::WT_QUERY_STREAM_HOUR_DATA)
                reply->held();
            return reply;
        });
        const QList<qint64> storedIds = f.store.withRecords([](devserver::Records& records) {
            QList<qint64> ids;
            for (const auto& [id, record] : records.all(kA, "hour"))
                ids.append(id);
            return ids;
        });
        QVERIFY(!storedIds.isEmpty());
        // Read directly rather than through bootstrap(), which waits for the end and would run
        // into its time limit while the answer is held.
        ModuleBootstrapNotifier& boot = f.scope().read(moduleBootstrapProvider, {ModuleKeys::worktime, kA});
        QVERIFY(f.life.gateway.waitForHeld(1));

        // A new entry gets an id 1000 above the last stored one; a stored case takes the first.
        // The push goes through the gateway alone, so the store's records do not change.
        const int id = int(stored ? storedIds.first() : storedIds.last() + 1000);
        f.push(communicator::WT_COMMAND_HOUR_DATA, communicator::ProtoOperation(operation), kA,
               wire::pack(WorktimeMapper::hoursToProto(booked(id, "2024-06-12T00:00:00Z", 5.5))));
        // The push must be applied before the answer is released; otherwise the test would cover a
        // change after the load and not during it.
        QVERIFY(f.handled());
        f.life.gateway.releaseHeld();
        QTRY_VERIFY_WITH_TIMEOUT(!boot.state().isLoading(), 15000);
        QVERIFY(boot.state().hasValue());

        const QList<HourModel>& list = f.hours(kA).state();
        QCOMPARE(list.size(), storedIds.size() + countChange);
        const QList<int> ids = idsOf(list);
        // Counts the id instead of looking for it, so an entry kept from both the push and the
        // answer shows up as 2.
        QCOMPARE(int(ids.count(id)), copies);
        if (copies)
            QCOMPARE(list.at(ids.indexOf(id)).workHours, hours);
    }

    void clockOutWhosePushArrivesFirstCountsOnce() {
        BootFixture f;
        QVERIFY(f.bootstrap(kA).state().hasValue());
        f.openLiveStream();
        // No week limit in the way of the sample's hours.
        f.scope().read(worktimeConfigProvider, kA).set({15, 7, 24.0, 500});
        LiveTimerActions& actions = f.scope().read(liveTimerActionsProvider, kA);
        LiveTimerModel running = timerAt(AppTime::utcNow().addSecs(-3 * 3600).toString(Qt::ISODate), true);
        // With id 0 the timer counts as not yet stored. The wait after the call lasts until the
        // holder has the id given to it, so the clock-out finds a stored timer.
        running.id = 0;
        const RepoResult<LiveTimerModel> added =
            awaitOne<RepoResult<LiveTimerModel>>([&](Callback<RepoResult<LiveTimerModel>> done) {
                actions.addLiveTimer(running, &f.context, done);
            });
        QVERIFY(added.isSuccess());
        QTRY_VERIFY(f.liveTimer(kA).state() && f.liveTimer(kA).state()->id != 0);

        const int before = f.hours(kA).state().size();
        // Atomic because the responder reads it while the test body clears it.
        std::atomic<bool> hold{true};
        f.life.gateway.setResponder([&](const RecordedRequest& request) -> std::optional<Reply> {
            std::optional<Reply> reply = f.store.answer(request);
            if (reply && hold && request.action() == communicator::WT_COMMAND_FINALIZE_LIVE_TIMER)
                reply->held();
            return reply;
        });
        // Started without waiting for its result, since the test has to act between the request
        // and its answer; take() collects the result at the end.
        Pending<LiveTimerClockOutResult> clockOut([&](Callback<LiveTimerClockOutResult> done) {
            actions.finalizeCurrentTimer(std::nullopt, &f.context, done);
        });
        QVERIFY(f.life.gateway.waitForHeld(1));
        // The store pushed the booked entry when it answered; it arrives
        // before the held answer.
        QTRY_COMPARE(f.hours(kA).state().size(), before + 1);
        // Cleared before the release, so a further finalize request would get its answer without
        // being held.
        hold = false;
        f.life.gateway.releaseHeld();
        QVERIFY(clockOut.take().success);
        // The answer now reports the entry the push already brought. The count staying at one more
        // than before shows that it was not added a second time.
        QCOMPARE(f.hours(kA).state().size(), before + 1);
    }

    void tenantSwitchDisposesAndRestartsTheCoordinator() {
        BootFixture f;
        QVERIFY(f.bootstrap(kA).state().hasValue());
        // A set callback means a midnight is pending; cancelling it empties the callback, which
        // the checks below rely on.
        QVERIFY(f.armed[kA]->fire);
        f.hooks().stopWatcher(kA);
        QVERIFY(!f.scope().existing(liveTimerLifecycleProvider, kA));
        QVERIFY(!f.armed[kA]->fire); // cancelled: it never fires
        f.hooks().startWatcher(kB);  // not started up yet: the start-up starts it
        QVERIFY(!f.scope().existing(liveTimerLifecycleProvider, kB));
        QVERIFY(f.bootstrap(kB).state().hasValue());
        QVERIFY(f.scope().existing(liveTimerLifecycleProvider, kB));
        f.hooks().stopWatcher(kB);
        f.hooks().startWatcher(kA);
        // Tenant A's start-up has already run, so the hook alone creates its coordinator again,
        // unlike for B above.
        QVERIFY(f.scope().existing(liveTimerLifecycleProvider, kA));
        QVERIFY(f.armed[kA]->fire);
        // The record is shared by both of A's coordinators and so counts across them: one arming
        // at the start-up and one after the switch back.
        QCOMPARE(f.armed[kA]->armed, 2);
        QVERIFY(!f.armed[kB]->fire);
    }
};

ORV_TEST_GUILESS_MAIN(TestWorktimeBootstrap)

} // namespace tst_worktime_bootstrap

#include "tst_worktime_bootstrap.moc"

/*
 * Checks the key management's state holders directly, with no screen in between: what they ask of
 * the server, which state follows from the answer and what the caller hears. Apart from the plain
 * sorting test, each test builds a Fixture whose scope holds repositories over a gateway served by
 * the record store. Reading a holder from the scope starts its load; a test then calls its methods
 * and takes the results through Answer. Answers can be held back by action, so a test decides in
 * which order they arrive and has to release them before the state can settle.
 */
#include <atomic>
#include <mutex>
#include <set>

#include <QtTest>

#include "core.pb.h"
#include "core/repository/core_repository.h"
#include "core/scope/app_scope.h"
#include "core/time/app_clock.h"
#include "core/time/app_time.h"
#include "devserver/record_store.h"
#include "key_management.pb.h"
#include "modules/key_management/data/key_management_repository.h"
#include "modules/key_management/state/key_management_drawer_notifier.h"
#include "modules/key_management/state/key_receipt_template_notifier.h"
#include "modules/key_management/state/key_room_assignments_notifier.h"
#include "modules/key_management/state/key_txt_options_notifier.h"
#include "support/await_answer.h"
#include "support/log_recorder.h"
#include "support/repository_fixture.h"
#include "support/test_main.h"
#include "wire/any_codec.h"
#include "wire/ticks.h"

using namespace orv;
using namespace orv::devserver;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_key_state {
using key_management::ProtoSchluessel;
using key_management::ProtoSchluesselausgabe;

namespace {

constexpr int kTenant = 1;
// Names of the store's lists. Seeding and handlers have to use the same ones, or a load would not
// find the seeded records.
const std::string kKeys = "key";
const std::string kDistributions = "distribution";

// The key-management state holders in a scope of their own, over a real
// gateway that answers from the devserver's record store. Answers of the
// actions in `held` wait until the test releases them.
struct Fixture : RepositoryFixture<> {
    // Stands still until a test advances it, so the instant of a return can be predicted. It is
    // declared before scope and thus outlives the drawer notifier, which is given its address.
    ManualClock clock{AppTime::dateTime(2025, 3, 14, 9, 30)};
    AppScope scope;
    // The handlers stay in the base class's store, which is destroyed after these members. They
    // therefore hold shares of the set and its lock instead of pointing into the fixture.
    std::shared_ptr<std::set<int>> held = std::make_shared<std::set<int>>();
    // Guards held, which a handler may be reading while a test changes it.
    std::shared_ptr<std::mutex> heldLock = std::make_shared<std::mutex>();

    // Registers handlers for key sets and distributions only. Tests about texts or the receipt
    // template add their own, and one relies on the text handler being absent.
    Fixture() {
        store.onQueryStream(communicator::KEY_QUERY_STREAM_SCHLUESSEL_BY_TENANT,
                            holdable(RecordStore::listOf(kKeys)));
        store.onQueryStream(communicator::KEY_QUERY_STREAM_AUSGABEN_BY_TENANT,
                            holdable(RecordStore::listOf(kDistributions)));
        store.onCommand(communicator::KEY_COMMAND_SCHLUESSEL,
                        holdable(RecordStore::recordCommand(kKeys, ProtoSchluessel::default_instance(),
                                                            "schluessel_id")));
        // Changing and returning a distribution share one handler, since both simply store the
        // record they are sent. A return is an update whose record carries a return time.
        const auto distributions = RecordStore::recordCommand(
            kDistributions, ProtoSchluesselausgabe::default_instance(), "schluesselausgabe_id");
        store.onCommand(communicator::KEY_COMMAND_SCHLUESSELAUSGABE, holdable(distributions));
        store.onCommand(communicator::KEY_COMMAND_SCHLUESSEL_ZURUECKGEBEN, holdable(distributions));
        // The overrides are in place before a test reads its first holder, so the holders are
        // built on repositories that use this fixture's gateway.
        scope.overrideWith(keyManagementRepositoryProvider, [this](AppScope&) {
            return std::make_unique<KeyManagementRepository>(client.gateway);
        });
        scope.overrideWith(coreRepositoryProvider,
                           [this](AppScope&) { return std::make_unique<CoreRepository>(client.gateway); });
        // Overridden as well so that the notifier gets the manual clock.
        scope.overrideWith(keyManagementDrawerProvider, [this](AppScope& s, const int& tenantId) {
            return std::make_unique<KeyManagementDrawerNotifier>(s.read(keyManagementRepositoryProvider),
                                                                 tenantId, &clock);
        });
    }

    // Wraps a handler so that its answer can be held. Whether to hold is decided anew on each
    // call, so hold() also works on handlers registered long before.
    RecordStore::Handler holdable(RecordStore::Handler inner) {
        return [inner, held = held, lock = heldLock](Records& records, const StoreCall& call) {
            // The inner handler runs first: the store has already changed when a reply is held,
            // and only its delivery waits. The reload and overlap tests build on this.
            StoreAnswer answer = inner(records, call);
            std::lock_guard guard(*lock);
            if (held->count(call.action))
                answer.reply.held();
            return answer;
        };
    }
    // Adds to the actions already held and affects requests handled from now on; a reply sent
    // earlier is not called back.
    void hold(std::initializer_list<int> actions) {
        std::lock_guard guard(*heldLock);
        held->insert(actions);
    }
    void stopHolding() {
        std::lock_guard guard(*heldLock);
        held->clear();
    }

    // Returns the id the store assigned, which is the schluesselId of the loaded model and can be
    // passed to keyById.
    qint64 seedKey(const std::string& number, int active = 1) {
        ProtoSchluessel k;
        k.set_pfarrei_id(kTenant);
        k.set_schluessel_nummer(number);
        k.set_schluessel_activ(active);
        k.set_schluessel_anzahl(3);
        return store.withRecords([&](Records& r) { return r.insert(kTenant, kKeys, k, "schluessel_id"); });
    }
    // With returnedMillis 0 the key is still out, and a plain 0 is written; only a real instant is
    // converted to ticks.
    qint64 seedDistribution(qint64 keyId, qint64 returnedMillis = 0) {
        ProtoSchluesselausgabe d;
        d.set_pfarrei_id(kTenant);
        d.set_schluessel_id(int(keyId));
        d.set_schluesselausgabe_vorname("Anna");
        d.set_schluesselausgabe_ausgabe(wire::epochMillisToTicks(1700000000000));
        d.set_schluesselausgabe_zurueck(returnedMillis ? wire::epochMillisToTicks(returnedMillis) : 0);
        return store.withRecords(
            [&](Records& r) { return r.insert(kTenant, kDistributions, d, "schluesselausgabe_id"); });
    }

    // The first read creates the holder and starts its loads, later ones return the same holder.
    // Seeding and replacing handlers therefore come before it.
    KeyManagementDrawerNotifier& drawer() { return scope.read(keyManagementDrawerProvider, kTenant); }
    // The drawer once its first load arrived.
    KeyManagementDrawerNotifier& loadedDrawer() {
        KeyManagementDrawerNotifier& d = drawer();
        // Waits for the end of loading and only then asks for a value, so a failed load aborts at
        // once instead of running into the timeout.
        if (!TestGateway::waitFor([&] { return !d.state().isLoading(); }) || !d.state().hasValue())
            qFatal("drawer did not load");
        return d;
    }
    // Needs a state that holds a value. Changes replace the state, so call this again after each
    // one instead of keeping the reference.
    const KeyManagementDrawerState& value() { return drawer().state().value(); }

    // Commands and queries alike, in the order they were recorded, so back() is the latest.
    std::vector<RecordedRequest> requestsOf(int action) const {
        std::vector<RecordedRequest> out;
        for (const RecordedRequest& r : server.requests()) {
            if (r.action() == action)
                out.push_back(r);
        }
        return out;
    }
    // A request carries either a command or a query, and the payload is taken from whichever is
    // there. A missing request or a payload of another type ends the program, as no useful message
    // could be returned.
    template <class M> M lastPayload(int action) const {
        const auto all = requestsOf(action);
        if (all.empty())
            qFatal("no request of action %d", action);
        M message;
        const auto& r = all.back();
        if (!(r.command ? r.command->data() : r.query->data()).UnpackTo(&message))
            qFatal("payload of another type");
        return message;
    }
};

// Points into the list it is given and is good only as long as that list is. An unknown id gives
// null, which the tests do not check for ids they have seeded.
const KeyModel* keyById(const QList<KeyModel>& keys, qint64 id) {
    for (const KeyModel& k : keys) {
        if (k.schluesselId == id)
            return &k;
    }
    return nullptr;
}

// The answer of one of the holder's calls, taken when the test is ready.
template <class T> using Answer = Pending<RepoResult<T>>;
// The callback a holder's method takes. Answer runs its lambda at once and hands it such a
// callback, so flags set in the lambda can be read on the next line; take() then waits for the
// result.
template <class T> using Done = Callback<RepoResult<T>>;

} // namespace

class TestKeyState : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before all tests and skips them if it fails. The Fixture already
    // needs AppTime for the start value of its clock.
    void initTestCase() { QVERIFY(AppTime::initialize()); }

    // Both lists are asked for before either answers; the state arrives
    // with nothing selected once both did. The flag for new distributions
    // follows: false while loading, true once a key set is selected.
    void buildLoadsBothListsTogether() {
        Fixture f;
        const qint64 key = f.seedKey("A");
        f.seedDistribution(key);
        f.hold({communicator::KEY_QUERY_STREAM_SCHLUESSEL_BY_TENANT,
                communicator::KEY_QUERY_STREAM_AUSGABEN_BY_TENANT});
        // Nobody has read the drawer yet: reading the flag alone must create it and start its
        // loads.
        CanCreateDistributionNotifier& canCreate = f.scope.read(canCreateDistributionProvider, kTenant);
        // Two held answers at the same time prove that the loads run side by side. If the second
        // waited for the first, the count would stay at 1.
        QTRY_COMPARE(f.server.heldCount(), 2);
        QVERIFY(f.drawer().state().isLoading());
        QVERIFY(!canCreate.state());

        f.server.releaseHeld();
        QTRY_VERIFY(f.drawer().state().hasValue());
        QCOMPARE(f.value().keys.size(), 1);
        QCOMPARE(f.value().distributions.size(), 1);
        QVERIFY(!f.value().selectedKey && !f.value().selectedDistribution);
        QCOMPARE(f.value().activeDataViewMode, ActiveDataViewMode::activeOnly);
        // Loaded data is not enough; without a selected key set there is nothing to give out.
        QVERIFY(!canCreate.state());

        f.drawer().selectKey(f.value().keys.first());
        QVERIFY(canCreate.state());
        f.drawer().selectKey(std::nullopt);
        QVERIFY(!canCreate.state());
    }

    // A failed build carries the error of the load that failed, the keys'
    // when both did, as the screens word it for the user.
    void buildFailsWithTheFailedLoadsError_data() {
        QTest::addColumn<bool>("keysFail");
        QTest::addColumn<bool>("distributionsFail");
        QTest::addColumn<QString>("message");
        // The expected text is the server's own with "Exception: " in front. In the last row both
        // loads fail with different texts, so the row shows which one wins.
        QTest::newRow("distributions") << false << true << QStringLiteral("Exception: Ausgaben gesperrt");
        QTest::newRow("keys") << true << false << QStringLiteral("Exception: Schlüssel gesperrt");
        QTest::newRow("both") << true << true << QStringLiteral("Exception: Schlüssel gesperrt");
    }
    void buildFailsWithTheFailedLoadsError() {
        QFETCH(bool, keysFail);
        QFETCH(bool, distributionsFail);
        QFETCH(QString, message);
        Fixture f;
        f.seedKey("A");
        // Builds a handler for a given text. Only the pointer is captured, which is fine for
        // string literals, as they live as long as the program.
        const auto refuse = [](const char* text) {
            return [text](Records&, const StoreCall&) {
                return StoreAnswer::error(communicator::AUTH_FORBIDDEN, text);
            };
        };
        // Replaced before the drawer is first read below, because that read starts the loads.
        if (keysFail)
            f.store.onQueryStream(communicator::KEY_QUERY_STREAM_SCHLUESSEL_BY_TENANT,
                                  refuse("Schlüssel gesperrt"));
        if (distributionsFail)
            f.store.onQueryStream(communicator::KEY_QUERY_STREAM_AUSGABEN_BY_TENANT,
                                  refuse("Ausgaben gesperrt"));
        KeyManagementDrawerNotifier& d = f.drawer();
        QTRY_VERIFY(d.state().hasError());
        QCOMPARE(d.state().errorMessage(), message);
    }

    // Removing the selected set clears both selections; removing another
    // keeps them. The server's answer, not the request, changes the list.
    void removeKeyClearsOnlyItsOwnSelection() {
        Fixture f;
        const qint64 a = f.seedKey("A");
        const qint64 b = f.seedKey("B");
        f.seedDistribution(a);
        KeyManagementDrawerNotifier& d = f.loadedDrawer();
        d.selectKey(*keyById(f.value().keys, a));
        // This distribution belongs to set A, so both selections hang on A and neither on B.
        d.selectDistribution(f.value().distributions.first());

        Answer<Unit> removed([&](Done<Unit> done) { d.removeKey(*keyById(f.value().keys, b), this, done); });
        QCOMPARE(f.value().keys.size(), 2); // not before the answer
        QVERIFY(removed.take().isSuccess());
        QCOMPARE(f.value().keys.size(), 1);
        QVERIFY(f.value().selectedKey && f.value().selectedDistribution);

        // Now the selected set itself goes, and the same call has to clear both selections.
        Answer<Unit> removedSelected(
            [&](Done<Unit> done) { d.removeKey(*keyById(f.value().keys, a), this, done); });
        QVERIFY(removedSelected.take().isSuccess());
        QVERIFY(f.value().keys.isEmpty());
        QVERIFY(!f.value().selectedKey && !f.value().selectedDistribution);
        // The removed set's distribution stays in the list; only its selection is dropped.
        QCOMPARE(f.value().distributions.size(), 1);
    }

    // What toggling sends: an active set with an open distribution nothing
    // (and the caller hears so); any other set the opposite state, where
    // every value but 1 counts as inactive.
    void toggleKeyActive_data() {
        QTest::addColumn<int>("active");
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<int>("sentValue");
        // Nothing is sent in this row, and the test returns before it looks at sentValue.
        QTest::newRow("active with an open distribution") << 1 << true << false << 0;
        QTest::newRow("active, all returned") << 1 << false << true << 0;
        QTest::newRow("inactive") << 0 << false << true << 1;
        // Only switching off is blocked by an open distribution. The value 2 is not 1 and counts
        // as inactive, so the set is switched on and 1 goes out.
        QTest::newRow("value 2 with an open distribution") << 2 << true << true << 1;
    }
    void toggleKeyActive() {
        QFETCH(int, active);
        QFETCH(bool, open);
        QFETCH(bool, sent);
        QFETCH(int, sentValue);
        Fixture f;
        const qint64 id = f.seedKey("A", active);
        // The returned case lies 500000 ms, a little over eight minutes, after the issue time that
        // seedDistribution writes.
        f.seedDistribution(id, open ? 0 : 1700000500000);
        KeyManagementDrawerNotifier& d = f.loadedDrawer();
        // A copy, because the pointer from keyById leads into a state that the answer will
        // replace.
        const KeyModel key = *keyById(f.value().keys, id);

        bool sentNow = false;
        // Whether a request goes out is known at once from the return value; its outcome comes
        // later through done.
        Answer<KeyModel> answer([&](Done<KeyModel> done) { sentNow = d.toggleKeyActive(key, this, done); });
        QCOMPARE(sentNow, sent);
        if (!sent) {
            // Gives the event loop a turn, so that a request or an answer queued by mistake would
            // show up in the checks that follow.
            QTest::qWait(0);
            QVERIFY(f.requestsOf(communicator::KEY_COMMAND_SCHLUESSEL).empty());
            QVERIFY(!answer.answered());
            QCOMPARE(keyById(f.value().keys, id)->schluesselActiv, active);
            return;
        }
        QVERIFY(answer.take().isSuccess());
        QCOMPARE(f.lastPayload<ProtoSchluessel>(communicator::KEY_COMMAND_SCHLUESSEL).schluessel_activ(),
                 sentValue);
        QCOMPARE(keyById(f.value().keys, id)->schluesselActiv, sentValue);
    }

    // A return carries the clock's instant, selects the stored answer and
    // shows all records; a returned one is not returned again.
    void returnDistribution() {
        Fixture f;
        const qint64 key = f.seedKey("A");
        const qint64 id = f.seedDistribution(key);
        KeyManagementDrawerNotifier& d = f.loadedDrawer();
        // A draft is open when the return is made, so that the test can see the return end it.
        d.startNewDistributionDraft(KeyDistribution::newDraft(f.value().keys.first(), &f.clock));
        QVERIFY(f.value().isDraftNewDistribution);

        bool accepted = false;
        Answer<KeyDistribution> answer([&](Done<KeyDistribution> done) {
            accepted = d.returnDistribution(f.value().distributions.first(), this, done);
        });
        QVERIFY(accepted);
        QVERIFY(answer.take().isSuccess());
        // The clock has not moved since the call, so reading it here gives the very instant the
        // return must carry.
        const qint64 now = f.clock.now().toMSecsSinceEpoch();
        QCOMPARE(wire::ticksToEpochMillis(
                     f.lastPayload<ProtoSchluesselausgabe>(communicator::KEY_COMMAND_SCHLUESSEL_ZURUECKGEBEN)
                         .schluesselausgabe_zurueck()),
                 now);
        // Nothing was selected before: the selection comes from the answer, whose return time the
        // list must show as well.
        QVERIFY(f.value().selectedDistribution);
        QCOMPARE(f.value().selectedDistribution->schluesselausgabeId, id);
        QCOMPARE(f.value().selectedDistribution->schluesselausgabeZurueck, now);
        QCOMPARE(f.value().distributions.first().schluesselausgabeZurueck, now);
        QCOMPARE(f.value().activeDataViewMode, ActiveDataViewMode::allData);
        QVERIFY(!f.value().isDraftNewDistribution);

        // A day later a second return would carry another instant. The unchanged time at the end
        // shows that the first one was not overwritten.
        f.clock.advance(std::chrono::hours(24));
        Answer<KeyDistribution> again([&](Done<KeyDistribution> done) {
            accepted = d.returnDistribution(f.value().distributions.first(), this, done);
        });
        // Refused at once by the return value; done is never called, as the checks after the wait
        // confirm.
        QVERIFY(!accepted);
        QTest::qWait(0);
        QVERIFY(!again.answered());
        QCOMPARE(f.requestsOf(communicator::KEY_COMMAND_SCHLUESSEL_ZURUECKGEBEN).size(), size_t(1));
        QCOMPARE(f.value().distributions.first().schluesselausgabeZurueck, now);
    }

    // An answer that arrives while the holder reloads changes the server
    // but not the state; the caller still hears it.
    void answerDuringReloadChangesNothing() {
        Fixture f;
        const qint64 id = f.seedKey("A");
        KeyManagementDrawerNotifier& d = f.loadedDrawer();
        f.hold({communicator::KEY_COMMAND_SCHLUESSEL, communicator::KEY_QUERY_STREAM_SCHLUESSEL_BY_TENANT,
                communicator::KEY_QUERY_STREAM_AUSGABEN_BY_TENANT});
        // Only the number is changed; copyWith takes the other values from the loaded set.
        KeyModel renamed = f.value().keys.first().copyWith({.schluesselNummer = QStringLiteral("A-neu")});
        Answer<KeyModel> answer([&](Done<KeyModel> done) { d.updateKey(renamed, this, done); });
        // The command must have reached the server before the reload starts. Its handler has then
        // stored "A-neu", and just the reply is waiting.
        QTRY_COMPARE(f.server.heldCount(), 1);
        d.refresh();
        // Three replies are held: the command's and those of the two loads.
        QTRY_COMPARE(f.server.heldCount(), 3);
        // Releases the command's reply alone, so it arrives in the middle of the reload.
        f.server.releaseHeld(communicator::KEY_COMMAND_SCHLUESSEL);
        QVERIFY(answer.take().isSuccess());
        // The holder is still loading, and the value it keeps from before must show the old
        // number: the answer may not be written into a state about to be replaced.
        QVERIFY(d.state().isLoading());
        QCOMPARE(d.state().previousValue()->keys.first().schluesselNummer, QStringLiteral("A"));

        f.server.releaseHeld();
        QTRY_VERIFY(d.state().hasValue());
        // The load was handled after the command, so its reply already contains the new number.
        QCOMPARE(keyById(f.value().keys, id)->schluesselNummer, QStringLiteral("A-neu"));
    }

    // Overlapping changes apply in the order of their answers, each to the
    // state current when it arrives: the later answer's record wins, and
    // the earlier one's switch to all records stays.
    void overlappingUpdatesApplyInAnswerOrder() {
        Fixture f;
        f.seedDistribution(f.seedKey("A"));
        KeyManagementDrawerNotifier& d = f.loadedDrawer();
        const KeyDistribution original = f.value().distributions.first();
        f.hold(
            {communicator::KEY_COMMAND_SCHLUESSELAUSGABE, communicator::KEY_COMMAND_SCHLUESSEL_ZURUECKGEBEN});
        Answer<KeyDistribution> updated([&](Done<KeyDistribution> done) {
            // Both changes start from the same original record, so this one carries the remark but
            // no return time.
            d.updateDistribution(
                original.copyWith({.schluesselausgabeBemerkung = QStringLiteral("Depot bezahlt")}), this,
                done);
        });
        // Makes sure the server handles the update first. The replies are then released the other
        // way round, so the order of sending and the order of answers differ.
        QTRY_COMPARE(f.server.heldCount(), 1);
        bool accepted = false;
        Answer<KeyDistribution> returned(
            [&](Done<KeyDistribution> done) { accepted = d.returnDistribution(original, this, done); });
        QVERIFY(accepted);
        QTRY_COMPARE(f.server.heldCount(), 2);

        f.server.releaseHeld(communicator::KEY_COMMAND_SCHLUESSEL_ZURUECKGEBEN);
        QVERIFY(returned.take().isSuccess());
        // The return's answer has arrived and closed the distribution; the update's answer is
        // still held.
        QVERIFY(!f.value().distributions.first().isOpen());
        f.server.releaseHeld(communicator::KEY_COMMAND_SCHLUESSELAUSGABE);
        QVERIFY(updated.take().isSuccess());
        const KeyDistribution& now = f.value().distributions.first();
        QCOMPARE(now.schluesselausgabeBemerkung, QStringLiteral("Depot bezahlt"));
        QVERIFY(now.isOpen()); // the update's own record, answered last
        QCOMPARE(f.value().selectedDistribution->schluesselausgabeBemerkung, QStringLiteral("Depot bezahlt"));
        // The update's answer replaces the record and the selection but leaves the mode alone,
        // which the return had moved away from activeOnly.
        QCOMPARE(f.value().activeDataViewMode, ActiveDataViewMode::allData);
    }

    // A draft's add appends the stored record with the server's id.
    void addDistributionAppendsTheStoredRecord() {
        Fixture f;
        f.seedKey("A");
        KeyManagementDrawerNotifier& d = f.loadedDrawer();
        // The draft carries an id of its own until the server assigns one, so the two ids are
        // compared below.
        const KeyDistribution draft = KeyDistribution::newDraft(f.value().keys.first(), &f.clock);
        d.startNewDistributionDraft(draft);
        Answer<KeyDistribution> added(
            [&](Done<KeyDistribution> done) { d.addDistribution(draft, this, done); });
        QVERIFY(added.take().isSuccess());
        // No distribution was seeded, so the only entry is the stored record; the draft itself
        // must not remain next to it.
        QCOMPARE(f.value().distributions.size(), 1);
        QVERIFY(f.value().distributions.first().schluesselausgabeId != draft.schluesselausgabeId);
        QCOMPARE(f.value().selectedDistribution->schluesselausgabeId,
                 f.value().distributions.first().schluesselausgabeId);
        QVERIFY(!f.value().isDraftNewDistribution);
    }

    // Sort number first (without one last), then the name ignoring case,
    // then the server's order.
    void sortedOptions_data() {
        QTest::addColumn<QList<std::optional<int>>>("sorts");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<int>>("order"); // idents after sorting
        // The idents are 1, 2 and 3 by position. Sort number 1 belongs to ident 3 and 2 to ident
        // 1, and ident 2 has none, which gives 3, 1, 2.
        QTest::newRow("sort numbers, absent last") << QList<std::optional<int>>{2, std::nullopt, 1}
                                                   << QStringList{"x", "y", "z"} << QList<int>{3, 1, 2};
        // Neither has a sort number, so the name decides: "Alpha" comes before "beta", which gives
        // 2, 1.
        QTest::newRow("names ignore case") << QList<std::optional<int>>{std::nullopt, std::nullopt}
                                           << QStringList{"beta", "Alpha"} << QList<int>{2, 1};
        // Same number and, ignoring case, same name: nothing is left to decide by, so the sort has
        // to be stable and keep 1, 2, 3.
        QTest::newRow("equal options keep server order")
            << QList<std::optional<int>>{5, 5, 5} << QStringList{"Gleich", "gleich", "Gleich"}
            << QList<int>{1, 2, 3};
    }
    void sortedOptions() {
        QFETCH(QList<std::optional<int>>, sorts);
        QFETCH(QStringList, names);
        QFETCH(QList<int>, order);
        QList<TxtModel> options;
        for (int i = 0; i < sorts.size(); ++i) {
            TxtModel t;
            // The ident records the position before sorting, so the sorted idents show where each
            // option went, even when the names are equal.
            t.ident = i + 1;
            t.txtSort = sorts[i];
            t.txtName = names[i];
            options.append(t);
        }
        QList<int> idents;
        for (const TxtModel& t : KeyTxtOptionsNotifier::sortedOptions(options))
            idents.append(t.ident);
        QCOMPARE(idents, order);
    }

    // A failed text query is one warning and a failure, not an empty list
    // that would read as "no options" and stay so.
    void failedTextQueryIsAFailure() {
        Fixture f; // no text handler: the store answers with an error
        // Set up before the options are read, since that read starts the query whose warning is to
        // be caught.
        LogRecorder log;
        KeyTxtOptionsNotifier& options =
            f.scope.read(keyTxtOptionsProvider, KeyTxtOptionsKey{kTenant, KeyTxtKind::keyCategory});
        // Waits for the end of loading whatever its outcome, so that the next two lines can tell
        // failure from success.
        QTRY_VERIFY(!options.state().isLoading());
        QVERIFY(options.state().hasError());
        QVERIFY(!options.state().hasValue());
        // Exactly one: a silent failure would be as wrong as a warning for every layer it passes
        // through.
        QCOMPARE(log.count(LogLevel::warning,
                           QStringLiteral("KeyTxtOptionsProvider(schluesseltyp): queryTxt fehlgeschlagen")),
                 1);
    }

    // Options are per tenant: another tenant's list asks the server with
    // that tenant, and its changes go there too.
    void textOptionsFollowTheTenant() {
        Fixture f;
        f.store.onQueryStream(communicator::PROF_QUERY_STREAM_TXTS_BY_ART, RecordStore::listOf("txt"));
        f.store.onCommand(communicator::KEY_COMMAND_TXT,
                          RecordStore::recordCommand("txt", core::ProtoTxt::default_instance()));
        // Both tenants get an option with the same ident and kind. Only the names differ, so a
        // name tells whose list was loaded.
        for (int tenant : {3, 7}) {
            core::ProtoTxt t;
            t.set_lang_id(1);
            t.set_ident(1);
            t.set_txt_art("schluesseltyp");
            t.set_txt_name(tenant == 3 ? "Badge" : "Tresor");
            f.store.withRecords([&](Records& r) { r.insert(tenant, "txt", t); });
        }
        KeyTxtOptionsNotifier& three =
            f.scope.read(keyTxtOptionsProvider, KeyTxtOptionsKey{3, KeyTxtKind::keyCategory});
        // The first list is complete before the second is read, so the latest recorded query must
        // be that of tenant 7.
        QTRY_VERIFY(three.state().hasValue());
        KeyTxtOptionsNotifier& seven =
            f.scope.read(keyTxtOptionsProvider, KeyTxtOptionsKey{7, KeyTxtKind::keyCategory});
        QTRY_VERIFY(seven.state().hasValue());
        QCOMPARE(f.requestsOf(communicator::PROF_QUERY_STREAM_TXTS_BY_ART).back().header("tenant-id"),
                 std::optional<std::string>("7"));
        QCOMPARE(seven.state().value().first().txtName, QStringLiteral("Tresor"));
        QCOMPARE(three.state().value().first().txtName, QStringLiteral("Badge"));

        // The model names no tenant; the command gets it from the holder it is added through.
        TxtModel added;
        added.langId = 1;
        added.ident = 2;
        added.txtArt = KeyTxtKind::keyCategory;
        added.txtName = QStringLiteral("Anhänger");
        Answer<TxtModel> answer([&](Done<TxtModel> done) { seven.addOption(added, this, done); });
        QVERIFY(answer.take().isSuccess());
        QCOMPARE(f.requestsOf(communicator::KEY_COMMAND_TXT).back().header("tenant-id"),
                 std::optional<std::string>("7"));
        QCOMPARE(seven.state().value().size(), 2);
        // The new option is sorted in and not just appended: without sort numbers the name
        // decides, and "Anhänger" comes before "Tresor".
        QCOMPARE(seven.state().value().first().txtName, QStringLiteral("Anhänger"));
        // The other tenant's list must not have grown.
        QCOMPARE(three.state().value().size(), 1);
    }

    // A failed save keeps the last template and hands the error on; a
    // failed load is tried again when the template is read again.
    void templateKeepsTheLastGoodValue() {
        // Counts the loads so that only the first one fails. The handler keeps its own share of
        // the counter.
        auto loads = std::make_shared<std::atomic<int>>(0);
        Fixture f;
        f.store.onQuery(communicator::KEY_QUERY_RECEIPT_TEMPLATE, [loads](Records&, const StoreCall& call) {
            // The old value is compared: it is 0 for the first call, which is refused, and above 0
            // for later ones, which get the template.
            if ((*loads)++ == 0)
                return StoreAnswer::error(communicator::SYSTEM_UNAVAILABLE, "später");
            key_management::ProtoKeyReceiptTemplate t;
            t.set_pfarrei_id(kTenant);
            t.set_header_text("Quittung");
            communicator::ProtoQuery answer;
            // The answer repeats the action of its query and carries the template as packed data.
            answer.set_action(call.query->action());
            *answer.mutable_data() = wire::pack(t);
            return StoreAnswer{Reply::answer(answer), {}};
        });
        f.store.onCommand(communicator::KEY_COMMAND_RECEIPT_TEMPLATE, [](Records&, const StoreCall&) {
            return StoreAnswer::error(communicator::VALIDATION_FAILED, "Logo zu gross");
        });
        KeyReceiptTemplateNotifier& first = f.scope.read(keyReceiptTemplateProvider, kTenant);
        QTRY_VERIFY(first.state().hasError());
        // Read again it only looks; the failed loads' run loads it.
        KeyReceiptTemplateNotifier& again = f.scope.read(keyReceiptTemplateProvider, kTenant);
        // Still the old error: a second read neither clears it nor starts a load.
        QVERIFY(again.state().hasError());
        // Runs the failed holders' loads again. This is the second call of the handler above,
        // which now answers.
        f.scope.rebuildFailed();
        QTRY_VERIFY(again.state().hasValue());
        QCOMPARE(again.state().value().headerText, std::optional<QString>(QStringLiteral("Quittung")));

        Answer<KeyReceiptTemplateModel> saved([&](Done<KeyReceiptTemplateModel> done) {
            again.upsert(
                again.state().value().copyWith({.headerText = std::optional<QString>(QStringLiteral("Neu"))}),
                this, done);
        });
        const RepoResult<KeyReceiptTemplateModel> result = saved.take();
        // The caller gets the server's text, again with "Exception: " in front.
        QVERIFY(result.isFailure());
        QCOMPARE(result.message(), std::optional<QString>(QStringLiteral("Exception: Logo zu gross")));
        // The refused text "Neu" must not show up: the holder still has its value and the header
        // from the load.
        QVERIFY(again.state().hasValue());
        QCOMPARE(again.state().value().headerText, std::optional<QString>(QStringLiteral("Quittung")));
    }

    // A key set that was never stored has no rooms, and nobody is asked.
    void unsavedKeyHasNoRoomAssignments() {
        Fixture f;
        // The 0 is the id of a key set the server has not stored yet.
        KeyRoomAssignmentsNotifier& rooms =
            f.scope.read(keyRoomAssignmentsProvider, KeyRoomAssignmentsKey{0, kTenant});
        QTRY_VERIFY(rooms.state().hasValue());
        QVERIFY(rooms.state().value().isEmpty());
        // An empty list alone could also be the server's answer, so the recorded requests are
        // checked as well.
        QVERIFY(f.requestsOf(communicator::KEY_QUERY_STREAM_RAUMSCHLUESSEL_BY_SCHLUESSEL).empty());
    }
};

ORV_TEST_GUILESS_MAIN(TestKeyState)

} // namespace tst_key_state

#include "tst_key_state.moc"

/*
 * Checks how a scope builds, shares, replaces and destroys the objects behind its providers, and
 * what happens to timers and answers that arrive after their holder is gone. The small holders
 * made by the recipes write a name to g_destroyed in their destructors, so the tests read
 * lifetimes and destruction order from that list. Two fake services, g_backend and g_answers, live
 * outside the scopes and keep requests until a test answers them, which lets a test choose whether
 * the holder still exists by then. Deferred work, such as a reset, a dropped handle or a delivered
 * answer, needs the event loop, hence the QTRY checks.
 */
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include "core/scope/app_scope.h"
#include "core/scope/async_notifier.h"
#include "core/scope/async_value.h"
#include "core/scope/resettable_provider_scope.h"
#include "core/scope/state_holder.h"
#include "core/utils/callback.h"
#include "support/await_answer.h"
#include "support/test_main.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_scope {

namespace {

// Filled in order of destruction, so comparing the whole list checks both who was destroyed and in
// what sequence.
std::vector<QString> g_destroyed;

struct Counter : Notifier<int> {
    explicit Counter(QString n) : name(std::move(n)) {}
    ~Counter() override { g_destroyed.push_back(name); }
    void bump() { setState(state() + 1); }
    QString name;
};

// Holds a plain reference to the counter, which stays valid only because the scope destroys the
// dependent before the counter it read.
struct Dependent {
    explicit Dependent(Counter& c) : counter(c) {}
    ~Dependent() { g_destroyed.push_back(QStringLiteral("dependent")); }
    Counter& counter;
};

// Fires a timer that calls back into itself; a reset must stop it for good.
struct Ticker : QObject {
    Ticker() {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] { ++ticks; });
        m_timer.start();
    }
    ~Ticker() override { g_destroyed.push_back(QStringLiteral("ticker")); }
    // Both a member and a child of the ticker. Members are destroyed before the QObject base, so
    // the timer has left the child list by the time the base deletes its children.
    QTimer m_timer{this};
    int ticks = 0;
};

// Counts runs of counterProvider's own recipe. Counters made by counterFamily or by an override do
// not count.
int g_made = 0;

// A remote service outside the scope: it keeps each request's context and
// callback and answers when the test says so, as the network does.
struct Backend {
    // The context is stored as a QPointer, which turns null when the holder dies, while the
    // callback still carries the holder's raw pointer. Delivery therefore has to look at the
    // context before it calls.
    void request(QObject* context, Callback<int> done) { pending.push_back({context, std::move(done)}); }
    void answerAll(int v) {
        // The list is walked first and cleared afterwards, so nothing may add a request while the
        // loop runs.
        for (auto& [context, done] : pending)
            deliver<int>(context, done, v);
        pending.clear();
    }
    std::vector<std::pair<QPointer<QObject>, Callback<int>>> pending;
};
// init() does not clear this one. The single test that uses it leaves it empty by calling
// answerAll.
Backend g_backend;

// Starts work whose answers arrive later, as every repository call does;
// the answers touch the holder itself.
int g_loaderSerial = 0;
// Counts answers over all loaders. Unlike a loader's own values it outlives them, so an answer
// that reached a destroyed loader would still show here.
int g_delivered = 0;
struct Loader : QObject {
    Loader() : serial(++g_loaderSerial) {
        // Each loader starts two pieces of work: this timer brings 1 after 20 ms, and the backend
        // brings whatever value the test gives. With this as the context, Qt drops the timer call
        // once the loader is destroyed.
        QTimer::singleShot(20, this, [this] { answer(1); });
        g_backend.request(this, [this](int v) { answer(v); });
    }
    ~Loader() override { g_destroyed.push_back(QStringLiteral("loader")); }
    void answer(int v) {
        ++g_delivered;
        values.push_back(v);
    }
    // Tells a fresh loader from an old one; addresses cannot, as freed memory may be handed out
    // again.
    int serial;
    std::vector<int> values;
};

const Provider<Loader> loaderProvider{QStringLiteral("loaderProvider"),
                                      [](AppScope&) { return std::make_unique<Loader>(); }};
// The key is ignored by the recipe; different keys only give the test several loaders in one
// scope.
const Family<Loader, int> loaderFamily{QStringLiteral("loaderFamily"),
                                       [](AppScope&, const int&) { return std::make_unique<Loader>(); }};

const Provider<Counter> counterProvider{QStringLiteral("counterProvider"), [](AppScope&) {
                                            ++g_made;
                                            return std::make_unique<Counter>(QStringLiteral("counter"));
                                        }};

// Reading the counter inside the recipe finishes the counter before the dependent exists, and this
// fixes the order in which the two are destroyed.
const Provider<Dependent> dependentProvider{QStringLiteral("dependentProvider"), [](AppScope& s) {
                                                return std::make_unique<Dependent>(s.read(counterProvider));
                                            }};

// The key becomes the name, so g_destroyed shows which member went.
const Family<Counter, int> counterFamily{QStringLiteral("counterFamily"), [](AppScope&, const int& k) {
                                             return std::make_unique<Counter>(QString::number(k));
                                         }};

const Provider<Ticker> tickerProvider{QStringLiteral("tickerProvider"),
                                      [](AppScope&) { return std::make_unique<Ticker>(); }};

// Declared ahead because cycleA's recipe names it. The recipe runs only on a read, when both
// providers have been constructed.
extern const Provider<int> cycleB;
const Provider<int> cycleA{QStringLiteral("cycleA"),
                           [](AppScope& s) { return std::make_unique<int>(s.read(cycleB)); }};
const Provider<int> cycleB{QStringLiteral("cycleB"),
                           [](AppScope& s) { return std::make_unique<int>(s.read(cycleA)); }};

// A list loaded from a remote service that the test answers: each run
// asks once, and the answers come when the test gives them.
struct Answers {
    std::vector<std::pair<QPointer<QObject>, Callback<Result<int>>>> pending;
    int asked = 0;
    // The oldest request of a holder.
    void answer(QObject* holder, Result<int> r) {
        // Entries are in order of asking, so when one holder has two requests open, the first call
        // here answers the older and the second call the newer.
        auto it = std::find_if(pending.begin(), pending.end(),
                               [holder](const auto& p) { return p.first == holder; });
        QVERIFY(it != pending.end());
        // The entry is taken out and erased before it is delivered, so a callback that asks again
        // can add to the list without disturbing this one.
        auto [context, done] = std::move(*it);
        pending.erase(it);
        deliver<Result<int>>(context, done, r);
    }
};
Answers g_answers;

// Hands its base a loader function that only files the request in g_answers. The base calls it
// once for each run, so asked counts the runs of all lists together.
struct RemoteList : AsyncNotifier<int> {
    explicit RemoteList(int key)
        : AsyncNotifier([](QObject* context, Callback<Result<int>> done) {
              ++g_answers.asked;
              g_answers.pending.push_back({context, std::move(done)});
          }),
          key(key) {}
    ~RemoteList() override { g_destroyed.push_back(QStringLiteral("list ") + QString::number(key)); }
    int key;
};

const Family<RemoteList, int> remoteListFamily{
    QStringLiteral("remoteListFamily"),
    [](AppScope&, const int& key) { return std::make_unique<RemoteList>(key); }};

bool wasDestroyed(const QString& name) {
    return std::find(g_destroyed.begin(), g_destroyed.end(), name) != g_destroyed.end();
}

} // namespace

} // namespace tst_scope

// The macro specialises a Qt template and has to stand in the global namespace, which is why
// tst_scope is closed here and opened again. The type is used as a test data column below.
Q_DECLARE_METATYPE(std::optional<orv::Result<int>>)

namespace tst_scope {

class TestScope : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and before each data row, so the counts below
    // start from zero every time.
    void init() {
        g_destroyed.clear();
        g_made = 0;
        g_answers = {};
    }

    void createsLazilyOnceAndDestroysInReverseOrder() {
        {
            AppScope scope;
            QVERIFY(!scope.contains(counterProvider));
            // One read builds two objects: the dependent's recipe reads the counter, so g_made is
            // already 1 afterwards.
            Dependent& d = scope.read(dependentProvider);
            QCOMPARE(g_made, 1);
            QCOMPARE(&d.counter, &scope.read(counterProvider));
            QCOMPARE(g_made, 1);
        }
        // The dependent was made last (after the counter it read), so it goes first.
        QCOMPARE(g_destroyed, (std::vector<QString>{QStringLiteral("dependent"), QStringLiteral("counter")}));
    }

    void familiesAreKeyedByArgument() {
        AppScope scope;
        Counter& a = scope.read(counterFamily, 3);
        Counter& b = scope.read(counterFamily, 7);
        QVERIFY(&a != &b);
        QCOMPARE(&a, &scope.read(counterFamily, 3));
        QCOMPARE(a.name, QStringLiteral("3"));
        scope.invalidate(counterFamily, 3);
        // Checked without running the event loop: invalidate destroys the member at once, unlike
        // the release of a last handle.
        QCOMPARE(g_destroyed, std::vector<QString>{QStringLiteral("3")});
        QVERIFY(!scope.contains(counterFamily, 3));
        QVERIFY(scope.contains(counterFamily, 7));
    }

    void overridesReplaceTheRecipe() {
        AppScope scope;
        scope.overrideWith(counterProvider,
                           [](AppScope&) { return std::make_unique<Counter>(QStringLiteral("fake")); });
        QCOMPARE(scope.read(counterProvider).name, QStringLiteral("fake"));
        // The replaced recipe would have raised this count, so 0 shows that it did not run at all.
        QCOMPARE(g_made, 0);
    }

    void cyclicReadFails() {
        AppScope scope;
        // cycleA reads cycleB, which reads cycleA while that is still being built. The read has to
        // end in an exception and leave no half-made entry behind.
        QVERIFY_THROWS_EXCEPTION(ScopeError, scope.read(cycleA));
        QVERIFY(!scope.contains(cycleA));
    }

    void notifierEmitsOnEveryReplacement() {
        AppScope scope;
        Counter& c = scope.read(counterProvider);
        QSignalSpy spy(&c, &StateHolder::changed);
        c.bump();
        c.bump();
        // Two bumps take the state from 0 to 1 to 2 and give two signals at once; changes are not
        // gathered into one.
        QCOMPARE(spy.count(), 2);
        QCOMPARE(c.state(), 2);
    }

    void resetScopeProviderFailsOutsideAResettableScope() {
        AppScope scope;
        try {
            scope.read(resetScopeProvider);
            QFAIL("expected a failure");
        } catch (const ScopeError& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("resetScopeProvider not overridden"));
        }
    }

    void resetReplacesEveryHolderAndStopsTheirTimers() {
        ResettableProviderScope root;
        QSignalSpy replaced(&root, &ResettableProviderScope::scopeReplaced);
        Ticker& first = root.scope().read(tickerProvider);
        // The timer must be seen ticking before the reset, or its silence afterwards would prove
        // nothing.
        QTRY_VERIFY(first.ticks > 0);
        root.scope().read(counterProvider).bump();

        // Asked for from inside the scope, as sign-out does: the reset runs later.
        root.scope().read(resetScopeProvider)();
        // Still 0 directly after the call, since the scope may not be destroyed while code that
        // came out of it is running.
        QCOMPARE(root.counter(), 0);
        QTRY_COMPARE(replaced.count(), 1);
        QCOMPARE(root.counter(), 1);
        QVERIFY(std::find(g_destroyed.begin(), g_destroyed.end(), QStringLiteral("ticker")) !=
                g_destroyed.end());

        // Events of the old holders never arrive; the next read is fresh.
        QTest::qWait(30);
        // The wait covers six of the ticker's 5 ms intervals. The old counter stood at 1 after its
        // bump, so reading 0 shows a new object.
        QCOMPARE(root.scope().read(counterProvider).state(), 0);
        QVERIFY(!root.scope().contains(tickerProvider));
    }

    void resetWithAnswersOnTheirWayDeliversNone() {
        ResettableProviderScope root;
        QSignalSpy replaced(&root, &ResettableProviderScope::scopeReplaced);
        g_delivered = 0;
        const int first = root.scope().read(loaderProvider).serial;
        root.scope().read(loaderFamily, 1);
        root.scope().read(loaderFamily, 2);

        // Sign-out while three timers and three requests are pending.
        root.scope().read(resetScopeProvider)();
        QTRY_COMPARE(replaced.count(), 1);
        // One loader from the provider and two from the family, keys 1 and 2.
        QCOMPARE(std::count(g_destroyed.begin(), g_destroyed.end(), QStringLiteral("loader")), 3);
        // The requests outlive the scope because the backend stands outside it; their callbacks
        // now point at destroyed loaders.
        QCOMPARE(g_backend.pending.size(), size_t(3));

        // The next read makes a fresh holder. The old requests are answered
        // now and the old timers were due before the fresh one's: none of it
        // reaches the destroyed holders (ASan would see them touch freed memory).
        Loader& fresh = root.scope().read(loaderProvider);
        QVERIFY(fresh.serial != first);
        QVERIFY(!root.scope().contains(loaderFamily, 1));
        // Answers four requests: three whose context is gone, and the one the fresh loader has
        // just made.
        g_backend.answerAll(2);
        // The backend's 2 comes first, and the fresh timer's 1 follows after its 20 ms. By then
        // the old timers would have fired as well.
        QTRY_COMPARE(fresh.values, (std::vector<int>{2, 1}));
        // Two answers for the fresh loader and none for the three old ones; any stray delivery
        // would raise the count.
        QCOMPARE(g_delivered, 2);
    }

    void callbacksNeverReachADestroyedContext() {
        auto* context = new QObject;
        bool delivered = false;
        // Posting only queues the call, so the context can be deleted before the event loop gets
        // to it. The flag may be captured by reference because the wait ends within this function.
        postToUi(context, [&] { delivered = true; });
        delete context;
        QTest::qWait(10);
        QVERIFY(!delivered);

        // The counterpart to the check above: with a living context the same route does deliver
        // the value.
        QCOMPARE(
            test::awaitOne<int>([](QObject* alive, Callback<int> done) { deliver<int>(alive, done, 42); }),
            42);
    }

    void asyncValueStates() {
        auto v = AsyncValue<int>();
        QVERIFY(v.isLoading());
        v = AsyncValue<int>::data(5);
        QVERIFY(v.hasValue());
        QCOMPARE(v.value(), 5);
        v = AsyncValue<int>::error(QStringLiteral("x"));
        QVERIFY(v.hasError());
        QCOMPARE(v.errorMessage(), QStringLiteral("x"));
        QVERIFY(!v.valueOrNull().has_value());
    }

    // handles are taken, then released of them are dropped. kept says whether the object survives
    // the next turn of the event loop: it does while a handle is left, after a plain read, or when
    // it is watched again before that turn.
    void aWatchedObjectLivesWhileAHandleDoes_data() {
        QTest::addColumn<int>("handles");
        QTest::addColumn<int>("released");
        QTest::addColumn<bool>("readPlainly");
        QTest::addColumn<bool>("watchedAgainAtOnce");
        QTest::addColumn<bool>("kept");
        QTest::newRow("the only handle goes") << 1 << 1 << false << false << false;
        QTest::newRow("one of two handles goes") << 2 << 1 << false << false << true;
        QTest::newRow("both handles go") << 2 << 2 << false << false << false;
        QTest::newRow("read plainly as well") << 1 << 1 << true << false << true;
        QTest::newRow("watched again in the same event") << 1 << 1 << false << true << true;
        QTest::newRow("no handle goes") << 1 << 0 << false << false << true;
    }
    void aWatchedObjectLivesWhileAHandleDoes() {
        QFETCH(int, handles);
        QFETCH(int, released);
        QFETCH(bool, readPlainly);
        QFETCH(bool, watchedAgainAtOnce);
        QFETCH(bool, kept);
        AppScope scope;
        std::vector<Watch<Counter>> watches;
        for (int i = 0; i < handles; ++i)
            watches.push_back(scope.watch(counterProvider));
        // Built once, the same for every handle.
        QCOMPARE(g_made, 1);
        for (const Watch<Counter>& w : watches)
            QCOMPARE(w.get(), watches.front().get());
        // Marks the object: its state is now 1, so the end of the test can tell the kept object
        // from a fresh one, which starts at 0.
        watches.front()->bump();
        if (readPlainly)
            scope.read(counterProvider);
        // Shrinking the vector destroys the handles at its end. With 2 handles and 1 released one
        // remains; with 2 and 2 none does.
        watches.resize(handles - released);
        Watch<Counter> again;
        if (watchedAgainAtOnce)
            again = scope.watch(counterProvider);
        // Looking does not keep it.
        QCOMPARE(scope.existing(counterProvider) != nullptr, true);
        // Not inside the release: from the event loop.
        QVERIFY(!wasDestroyed("counter"));
        // The scope drops unwatched objects from the event loop, so this one turn decides between
        // kept and destroyed.
        QCoreApplication::processEvents();
        QCOMPARE(scope.contains(counterProvider), kept);
        QCOMPARE(wasDestroyed("counter"), !kept);

        // The next one is the kept object, or a fresh one.
        Watch<Counter> next = scope.watch(counterProvider);
        QCOMPARE(g_made, kept ? 1 : 2);
        QCOMPARE(next->state(), kept ? 1 : 0);
    }

    void familyMembersGoEachWithTheirLastHandle() {
        AppScope scope;
        Watch<Counter> three = scope.watch(counterFamily, 3);
        Watch<Counter> seven = scope.watch(counterFamily, 7);
        // Moving passes the hold on the object along and leaves the source empty. It is no
        // release, so member 3 must outlive the later turns of the event loop.
        Watch<Counter> moved = std::move(three);
        QVERIFY(!three);
        QCOMPARE(moved->name, QStringLiteral("3"));
        seven.reset();
        QTRY_VERIFY(!scope.contains(counterFamily, 7));
        QVERIFY(scope.contains(counterFamily, 3));
        QCOMPARE(g_destroyed, std::vector<QString>{QStringLiteral("7")});
    }

    void aHandleNeverPointsAtADestroyedObject() {
        auto scope = std::make_unique<AppScope>();
        Watch<Counter> watched = scope->watch(counterProvider);
        // Unlike a release, invalidate destroys the object even though a handle still refers to
        // it, and the handle turns empty.
        scope->invalidate(counterProvider);
        QVERIFY(!watched);
        QVERIFY(!watched.get());
        // A fresh object is not the old handle's.
        Watch<Counter> fresh = scope->watch(counterProvider);
        QVERIFY(fresh);
        QVERIFY(!watched);
        // Handles that outlive their scope go quietly (ASan watches).
        scope.reset();
        QVERIFY(!fresh);
        // Both handles are already empty and their scope is gone, so these resets must not reach
        // back into it.
        watched.reset();
        fresh.reset();
    }

    // A read or a watch of a member only looks: a failed one runs again
    // when the program runs its failed loads again, never because someone
    // read it.
    void aReadOfAFailedMemberStartsNothing_data() {
        // An empty optional means that the test gives no answer, so the list is still loading when
        // it is read again.
        QTest::addColumn<std::optional<Result<int>>>("first");
        QTest::addColumn<bool>("throughAHandle");
        // Counts the first run as well: 2 for a failed load, which is run again, and 1 for one
        // that has loaded or is still loading.
        QTest::addColumn<int>("runsOnRetry");
        QTest::newRow("failed, read again") << std::optional(Result<int>::fail("weg")) << false << 2;
        QTest::newRow("failed, watched again") << std::optional(Result<int>::fail("weg")) << true << 2;
        QTest::newRow("loaded, read again") << std::optional(Result<int>::ok(4)) << false << 1;
        QTest::newRow("still loading, read again") << std::optional<Result<int>>() << false << 1;
    }
    void aReadOfAFailedMemberStartsNothing() {
        QFETCH(std::optional<Result<int>>, first);
        QFETCH(bool, throughAHandle);
        QFETCH(int, runsOnRetry);
        AppScope scope;
        RemoteList& list = scope.read(remoteListFamily, 5);
        scope.read(remoteListFamily, 6); // a neighbour that must stay as it is
        if (first) {
            g_answers.answer(&list, *first);
            QTRY_VERIFY(!list.state().isLoading());
        }
        QCOMPARE(scope.existing(remoteListFamily, 5), &list);
        // Declared outside the expression below so that the watch lasts until the end of the test.
        Watch<RemoteList> handle;
        RemoteList& again =
            throughAHandle ? *(handle = scope.watch(remoteListFamily, 5)) : scope.read(remoteListFamily, 5);
        QCOMPARE(&again, &list);
        QCOMPARE(list.runs(), 1);
        // One request each from members 5 and 6; reading member 5 a second time has added none.
        QCOMPARE(g_answers.asked, 2);
        QCOMPARE(list.state().hasError(), first && !*first);

        // The program runs its failed loads again: the same holder, so
        // whoever kept a reference sees the new run.
        scope.rebuildFailed();
        QCOMPARE(list.runs(), runsOnRetry);
        // Member 6 accounts for the extra one. After a failure that makes 2 + 1 = 3; otherwise it
        // stays at 1 + 1 = 2.
        QCOMPARE(g_answers.asked, runsOnRetry + 1);
        QVERIFY(g_destroyed.empty());
        if (runsOnRetry == 2) {
            QVERIFY(list.state().isLoading());
            // The first run failed, so there is no earlier value to show during the retry.
            QVERIFY(!list.state().previousValue());
            g_answers.answer(&list, Result<int>::ok(9));
            QTRY_VERIFY(list.state().hasValue());
            QCOMPARE(list.state().value(), 9);
        }
    }

    void aRefreshKeepsThePreviousValueAndIgnoresALateAnswer() {
        AppScope scope;
        RemoteList& list = scope.read(remoteListFamily, 1);
        g_answers.answer(&list, Result<int>::ok(1));
        QTRY_VERIFY(list.state().hasValue());
        list.refresh();
        QVERIFY(list.state().isLoading());
        QCOMPARE(list.state().previousValue(), std::optional<int>(1));
        list.refresh(); // still the value before both
        QCOMPARE(list.state().previousValue(), std::optional<int>(1));
        // Both refreshes have a request open, and answer() picks the older. Its 2 must be dropped
        // because a newer run has started since.
        g_answers.answer(&list, Result<int>::ok(2)); // the first refresh's, now stale
        g_answers.answer(&list, Result<int>::ok(3));
        QTRY_VERIFY(list.state().hasValue());
        QCOMPARE(list.state().value(), 3);
        // Leaves time for a late 2 to overwrite the 3, should it still be on its way.
        QTest::qWait(10);
        QCOMPARE(list.state().value(), 3);
        QVERIFY(!list.state().previousValue());
    }
};

ORV_TEST_MAIN(TestScope)

} // namespace tst_scope

#include "tst_scope.moc"

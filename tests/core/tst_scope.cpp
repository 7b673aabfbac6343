/*
 * Exercises the scope that builds, shares and destroys the application's holders, and the delivery
 * of late answers to them. The providers below are recipes: a first read runs one, later reads
 * return the same object, and ending, invalidating or resetting the scope destroys it. The helper
 * types log their destruction and count their work in globals, which the tests compare with the
 * expected order and number. Timers and posted calls arrive only while the event loop runs, so
 * those tests wait with qWait or the QTRY macros.
 */
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include "core/scope/app_scope.h"
#include "core/scope/async_value.h"
#include "core/scope/resettable_provider_scope.h"
#include "core/scope/state_holder.h"
#include "core/utils/callback.h"

using namespace orv;

namespace {

// Names in order of destruction, added by the destructors of the helper types and cleared before
// each test.
std::vector<QString> g_destroyed;

struct Counter : Notifier<int> {
    explicit Counter(QString n) : name(std::move(n)) {}
    ~Counter() override { g_destroyed.push_back(name); }
    void bump() { setState(state() + 1); }
    QString name;
};

struct Dependent {
    explicit Dependent(Counter& c) : counter(c) {}
    ~Dependent() { g_destroyed.push_back(QStringLiteral("dependent")); }
    // A plain reference, so the counter must outlive this object. The scope keeps that rule by
    // destroying in reverse order of creation.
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
    // Both a member and a child of the ticker. The member is destroyed before the QObject base and
    // leaves its parent's list, so it is not deleted twice.
    QTimer m_timer{this};
    int ticks = 0;
};

// Counts runs of the counterProvider recipe only; counters made by the family or an override leave
// it alone.
int g_made = 0;

// A remote service outside the scope: it keeps each request's context and
// callback and answers when the test says so, as the network does.
struct Backend {
    void request(QObject* context, Callback<int> done) { pending.push_back({context, std::move(done)}); }
    void answerAll(int v) {
        // A context that has died reads as null here, because pending holds it in a QPointer. The
        // callbacks are posted, not run inside this loop, so none of them can add to pending while
        // it is walked.
        for (auto& [context, done] : pending)
            deliver<int>(context, done, v);
        pending.clear();
    }
    std::vector<std::pair<QPointer<QObject>, Callback<int>>> pending;
};
// Outlives every scope in the tests, and init() does not clear it. The check for three pending
// requests relies on no other test reading a loader.
Backend g_backend;

// Starts work whose answers arrive later, as every repository call does;
// the answers touch the holder itself.
int g_loaderSerial = 0;
// Counts answers over all loaders, so one that reached a destroyed loader would show up as well.
// The test using it sets it to zero itself.
int g_delivered = 0;
struct Loader : QObject {
    Loader() : serial(++g_loaderSerial) {
        // The timer answers with 1 and the backend with the number given to answerAll, so the
        // values tell the sources apart. Passing this as context cancels the timer when the loader
        // dies.
        QTimer::singleShot(20, this, [this] { answer(1); });
        // The lambda holds a bare this and checks nothing; only the context passed beside it keeps
        // a late answer away from a destroyed loader.
        g_backend.request(this, [this](int v) { answer(v); });
    }
    ~Loader() override { g_destroyed.push_back(QStringLiteral("loader")); }
    void answer(int v) {
        ++g_delivered;
        values.push_back(v);
    }
    // Tells a new loader from an old one even if it lands at the same address; the serial counter
    // is not reset between tests.
    int serial;
    std::vector<int> values;
};

const Provider<Loader> loaderProvider{QStringLiteral("loaderProvider"),
                                      [](AppScope&) { return std::make_unique<Loader>(); }};
const Family<Loader, int> loaderFamily{QStringLiteral("loaderFamily"),
                                       [](AppScope&, const int&) { return std::make_unique<Loader>(); }};

const Provider<Counter> counterProvider{QStringLiteral("counterProvider"), [](AppScope&) {
                                            ++g_made;
                                            return std::make_unique<Counter>(QStringLiteral("counter"));
                                        }};

const Provider<Dependent> dependentProvider{QStringLiteral("dependentProvider"), [](AppScope& s) {
                                                // Reading the counter inside the recipe makes it
                                                // finish first, which fixes the order of
                                                // destruction.
                                                return std::make_unique<Dependent>(s.read(counterProvider));
                                            }};

// The key becomes the name, so the destruction log shows which member of the family went.
const Family<Counter, int> counterFamily{QStringLiteral("counterFamily"), [](AppScope&, const int& k) {
                                             return std::make_unique<Counter>(QString::number(k));
                                         }};

const Provider<Ticker> tickerProvider{QStringLiteral("tickerProvider"),
                                      [](AppScope&) { return std::make_unique<Ticker>(); }};

// Declares cycleB ahead of its definition, as cycleA's recipe names it. The recipes run only on a
// read, when both providers exist.
extern const Provider<int> cycleB;
const Provider<int> cycleA{QStringLiteral("cycleA"),
                           [](AppScope& s) { return std::make_unique<int>(s.read(cycleB)); }};
const Provider<int> cycleB{QStringLiteral("cycleB"),
                           [](AppScope& s) { return std::make_unique<int>(s.read(cycleA)); }};

} // namespace

class TestScope : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function. The backend and the loader counters are not
    // touched here.
    void init() {
        g_destroyed.clear();
        g_made = 0;
    }

    void createsLazilyOnceAndDestroysInReverseOrder() {
        {
            AppScope scope;
            // Asking whether a holder exists must not create it; the count of one after the next
            // read covers both providers' needs.
            QVERIFY(!scope.contains(counterProvider));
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
        // Destroys the holder at once, so the reference a dangles from here on, while b stays
        // valid.
        scope.invalidate(counterFamily, 3);
        QCOMPARE(g_destroyed, std::vector<QString>{QStringLiteral("3")});
        QVERIFY(!scope.contains(counterFamily, 3));
        QVERIFY(scope.contains(counterFamily, 7));
    }

    void overridesReplaceTheRecipe() {
        AppScope scope;
        // Set before the first read, so the original recipe does not run at all and g_made stays
        // 0.
        scope.overrideWith(counterProvider,
                           [](AppScope&) { return std::make_unique<Counter>(QStringLiteral("fake")); });
        QCOMPARE(scope.read(counterProvider).name, QStringLiteral("fake"));
        QCOMPARE(g_made, 0);
    }

    void cyclicReadFails() {
        AppScope scope;
        // cycleA reads cycleB, which reads cycleA while it is still being made. The scope must
        // throw instead of recursing without end, and the failed read leaves no entry behind.
        QVERIFY_THROWS_EXCEPTION(ScopeError, scope.read(cycleA));
        QVERIFY(!scope.contains(cycleA));
    }

    void notifierEmitsOnEveryReplacement() {
        AppScope scope;
        Counter& c = scope.read(counterProvider);
        QSignalSpy spy(&c, &StateHolder::changed);
        c.bump();
        c.bump();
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
        // Proves that the timer was really running before the reset; otherwise its later silence
        // would mean nothing.
        QTRY_VERIFY(first.ticks > 0);
        // Moves the state to 1, so that reading 0 after the reset shows a new counter.
        root.scope().read(counterProvider).bump();

        // Asked for from inside the scope, as sign-out does: the reset runs later.
        root.scope().read(resetScopeProvider)();
        QCOMPARE(root.counter(), 0);
        // Runs the event loop until the posted reset has happened. The reference first dangles
        // afterwards and must not be used.
        QTRY_COMPARE(replaced.count(), 1);
        QCOMPARE(root.counter(), 1);
        QVERIFY(std::find(g_destroyed.begin(), g_destroyed.end(), QStringLiteral("ticker")) !=
                g_destroyed.end());

        // Events of the old holders never arrive; the next read is fresh.
        QTest::qWait(30);
        QCOMPARE(root.scope().read(counterProvider).state(), 0);
        QVERIFY(!root.scope().contains(tickerProvider));
    }

    void resetWithAnswersOnTheirWayDeliversNone() {
        ResettableProviderScope root;
        QSignalSpy replaced(&root, &ResettableProviderScope::scopeReplaced);
        g_delivered = 0;
        // Copies the number, because the loader itself is gone after the reset.
        const int first = root.scope().read(loaderProvider).serial;
        root.scope().read(loaderFamily, 1);
        root.scope().read(loaderFamily, 2);

        // Sign-out while three timers and three requests are pending.
        root.scope().read(resetScopeProvider)();
        QTRY_COMPARE(replaced.count(), 1);
        QCOMPARE(std::count(g_destroyed.begin(), g_destroyed.end(), QStringLiteral("loader")), 3);
        // The backend knows nothing of the reset and still holds all three requests, now with null
        // contexts.
        QCOMPARE(g_backend.pending.size(), size_t(3));

        // The next read makes a fresh holder. The old requests are answered
        // now and the old timers were due before the fresh one's: none of it
        // reaches the destroyed holders (ASan would see them touch freed memory).
        Loader& fresh = root.scope().read(loaderProvider);
        QVERIFY(fresh.serial != first);
        QVERIFY(!root.scope().contains(loaderFamily, 1));
        g_backend.answerAll(2);
        // The answer 2 is posted at once and overtakes the fresh loader's 20 ms timer, which adds
        // 1. The total of two deliveries then rules out any from the old loaders.
        QTRY_COMPARE(fresh.values, (std::vector<int>{2, 1}));
        QCOMPARE(g_delivered, 2);
    }

    void callbacksNeverReachADestroyedContext() {
        auto* context = new QObject;
        bool delivered = false;
        postToUi(context, [&] { delivered = true; });
        // The context dies after the call was posted but before the event loop runs; the wait
        // below gives a stray call time to show itself.
        delete context;
        QTest::qWait(10);
        QVERIFY(!delivered);

        QObject alive;
        int value = 0;
        deliver<int>(
            &alive, [&](int v) { value = v; }, 42);
        QCOMPARE(value, 0); // never inside the call
        QTRY_COMPARE(value, 42);
    }

    void asyncValueStates() {
        auto v = AsyncValue<int>();
        QVERIFY(v.isLoading());
        v = AsyncValue<int>::data(5);
        QVERIFY(v.hasValue());
        QCOMPARE(v.value(), 5);
        // An error replaces the earlier value entirely: the 5 is gone and valueOrNull is empty.
        v = AsyncValue<int>::error(QStringLiteral("x"));
        QVERIFY(v.hasError());
        QCOMPARE(v.errorMessage(), QStringLiteral("x"));
        QVERIFY(!v.valueOrNull().has_value());
    }
};

// Creates the application object that the timers, posted calls and waits in these tests depend on.
QTEST_MAIN(TestScope)
#include "tst_scope.moc"

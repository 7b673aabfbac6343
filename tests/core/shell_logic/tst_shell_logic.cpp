/*
 * Exercises the logic behind the signed-in shell: module start-ups per tenant, the place each
 * tenant returns to, tab clicks, and the prompt about a timer left running since an earlier day.
 * Each test builds its own scope or timer slot, so no state passes from one test to the next. The
 * remote ends are lambdas that count or record their calls. Some of them keep the callback, so the
 * test decides when a load or a prompt is answered. Results that may arrive through the event loop
 * are polled with QTRY macros, while plain compares directly after a call pin down what has to
 * hold at once.
 */
#include <QtTest>

#include "app/router/app_router.h"
#include "app/router/router_navigation_shell.h"
#include "core/navigation/module_registry.h"
#include "core/navigation/shell_controller.h"
#include "core/navigation/shell_navigator.h"
#include "core/navigation/tenant_nav_store.h"
#include "core/permissions/enabled_modules.h"
#include "core/permissions/module_keys.h"
#include "core/scope/app_scope.h"
#include "core/startup/module_bootstrap.h"
#include "core/startup/module_startup.h"
#include "core/time/app_clock.h"
#include "core/time/app_time.h"
#include "modules/worktime/services/forgotten_clock_out_prompt.h"
#include "support/meta_types.h"
#include "support/module_permissions.h"
#include "support/session_fixture.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_shell_logic {

namespace {

// Start-up is told of a shown tab by its branch index, not by its id, so the tests look the index
// up in the tab table instead of fixing numbers here.
int branchOf(AppTabId tab) {
    return tabById(tab).branchIndex;
}

// The members' start-up as a remote load the test answers.
struct MembersStartup {
    // Counted when a run is requested, not when it is answered, so a start-up that is still
    // running already counts as 1.
    int runs = 0;
    // Each unanswered run with the object that asked for it. The QPointer becomes null if that
    // object is destroyed before the answer.
    std::vector<std::pair<QPointer<QObject>, Callback<Status>>> pending;

    // The routine captures this struct by pointer, so the struct must stay where it is and must
    // not be gone when a start-up runs.
    void install(AppScope& scope) {
        scope.read(moduleBootstrapsProvider)
            .set(ModuleKeys::members, [this](AppScope&, int, QObject* context, Callback<Status> done) {
                ++runs;
                pending.push_back({context, std::move(done)});
            });
    }
    // Answers the newest unanswered run. At least one must be pending, since back() on an empty
    // vector is undefined. The entry is moved out and removed before delivery, so a callback that
    // requests another run finds the list consistent.
    void answer(Status outcome) {
        auto [context, done] = std::move(pending.back());
        pending.pop_back();
        deliver<Status>(context, std::move(done), outcome);
    }
};

// How the first run ends before the next step of the test; running means it is left unanswered.
enum class Outcome { failed, succeeded, running };
enum class Shown { itsTab, anotherTab, theTenantAgain };

// Signed-in navigation on the real router, with members and documents in
// tenant 3 and documents in tenant 12.
struct Navigation {
    // Members are built in the order declared, and the order matters: nav needs the router, and
    // navigator needs both the scope and nav.
    AppScope scope;
    AppRouter router{appRoutes(ModuleRegistry()), AuthAuthenticated{QStringLiteral("t")},
                     [] { return false; }};
    RouterNavigationShell nav{router};
    ShellNavigator navigator;
    // Built after navigator, although the hook that appends to it is handed over earlier. That
    // works because hooks() only captures this, and the list is touched when a tab opens.
    QList<std::pair<int, QString>> openedTabs;

    // The visible tabs are worked out on each call of the lambda, so the permissions granted in
    // the body count even though navigator already exists by then.
    Navigation()
        : navigator(
              scope, nav, [this](int t) { return visibleTabs(enabledModules(permissions(), t)); }, hooks()) {
        grantModuleBits(permissions(), {{3, moduleReadBits({ModuleKeys::members, ModuleKeys::documents})},
                                        {12, moduleReadBits({ModuleKeys::documents})}});
    }
    ActionPermissionsManager& permissions() { return scope.read(actionPermissionsManagerProvider); }
    TenantNavStore& places() { return scope.read(tenantNavStoreProvider); }
    ShellHooks hooks() {
        ShellHooks h;
        // Records the tenant and module key before reporting done, so a test can check the call
        // separately from what follows its completion.
        h.tabOpened = [this](int t, const QString& key, QObject* context, Callback<Unit> done) {
            openedTabs.append({t, key});
            deliver(context, done, Unit{});
        };
        return h;
    }
    QString location() const { return router.current()->location; }
};

} // namespace

} // namespace tst_shell_logic

// Qt needs this macro at global scope, which is why the namespace is closed and opened again
// around it. Without it the two enums could not be test data columns.
Q_DECLARE_METATYPE(tst_shell_logic::Outcome)
Q_DECLARE_METATYPE(tst_shell_logic::Shown)

namespace tst_shell_logic {

class TestShellLogic : public QObject {
    Q_OBJECT

private slots:
    // A start-up runs once per tenant: its tab shown again or the tenant
    // active again reads it and starts nothing, whatever its outcome. One
    // that failed runs again when the program runs its failed loads again.
    void aStartUpRunsOnceAndAFailedOneWithTheFailedLoads_data() {
        // The last column is the total after the retry, first run included: a failed start-up
        // gives 1 + 1 = 2, a succeeded or running one stays at 1, and one without permission stays
        // at 0.
        QTest::addColumn<Outcome>("first");
        QTest::addColumn<bool>("permitted");
        QTest::addColumn<Shown>("shown");
        QTest::addColumn<int>("runsOnRetry");
        QTest::newRow("failed, its tab shown again") << Outcome::failed << true << Shown::itsTab << 2;
        QTest::newRow("failed, the tenant active again")
            << Outcome::failed << true << Shown::theTenantAgain << 2;
        QTest::newRow("failed, another tab shown") << Outcome::failed << true << Shown::anotherTab << 2;
        QTest::newRow("succeeded, its tab shown again") << Outcome::succeeded << true << Shown::itsTab << 1;
        QTest::newRow("succeeded, the tenant active again")
            << Outcome::succeeded << true << Shown::theTenantAgain << 1;
        QTest::newRow("still running, its tab shown") << Outcome::running << true << Shown::itsTab << 1;
        // The outcome has no effect in this row: without permission there is no run to answer.
        QTest::newRow("not permitted, its tab shown") << Outcome::running << false << Shown::itsTab << 0;
    }
    void aStartUpRunsOnceAndAFailedOneWithTheFailedLoads() {
        QFETCH(Outcome, first);
        QFETCH(bool, permitted);
        QFETCH(Shown, shown);
        QFETCH(int, runsOnRetry);
        AppScope scope;
        MembersStartup members;
        members.install(scope);
        ActionPermissionsManager& permissions = scope.read(actionPermissionsManagerProvider);
        QVERIFY(grantModuleBits(
            permissions,
            {{3, moduleReadBits(permitted ? QStringList{ModuleKeys::members, ModuleKeys::documents}
                                          : QStringList{ModuleKeys::documents})}}));
        ModuleStartup startup(scope, permissions);

        startup.start(3);
        QCOMPARE(members.runs, permitted ? 1 : 0);
        // existing() looks a holder up without creating one, so null proves that a module without
        // permission got no holder at all.
        ModuleBootstrapNotifier* holder = scope.existing(moduleBootstrapProvider, {ModuleKeys::members, 3});
        QCOMPARE(holder != nullptr, permitted);
        if (permitted && first != Outcome::running) {
            members.answer(first == Outcome::failed ? Status::fail("kaputt") : Status::ok({}));
            // The first run has to be settled before the next step, or the failed and succeeded
            // rows would test the running case instead.
            QTRY_VERIFY(!holder->state().isLoading());
        }
        switch (shown) {
        case Shown::itsTab:
            startup.tabShown(branchOf(AppTabId::members), 3);
            break;
        case Shown::anotherTab:
            startup.tabShown(branchOf(AppTabId::documents), 3);
            break;
        case Shown::theTenantAgain:
            startup.start(3);
            break;
        }
        QCOMPARE(members.runs, permitted ? 1 : 0);
        // Same pointer as before: the holder is kept, not replaced, so whoever watches it goes on
        // seeing the current state.
        QCOMPARE(scope.existing(moduleBootstrapProvider, {ModuleKeys::members, 3}), holder);

        scope.rebuildFailed();
        // Compared without waiting, so the failed start-up has to be requested again within
        // rebuildFailed() itself.
        QCOMPARE(members.runs, runsOnRetry);
        if (runsOnRetry == 2) {
            // The second run's outcome is the holder's.
            members.answer(Status::ok({}));
            QTRY_VERIFY(holder->state().hasValue());
        }
    }

    // The start-ups are the ones the modules registered, in their order,
    // for the modules the tenant permits; a module without one has none.
    void registeredStartUpsRunForPermittedModules() {
        AppScope scope;
        QStringList ran;
        // Makes a routine that notes its name and tenant, such as "members@3", and succeeds. The
        // name is captured by value because the parameter is gone once the factory returns; the
        // list is shared by reference.
        auto counting = [&ran](QString name) {
            return [&ran, name](AppScope&, int tenantId, QObject* context, Callback<Status> done) {
                ran << QStringLiteral("%1@%2").arg(name).arg(tenantId);
                deliver<Status>(context, std::move(done), Status::ok({}));
            };
        };
        ModuleBootstraps& bootstraps = scope.read(moduleBootstrapsProvider);
        bootstraps.set(ModuleKeys::documents, counting(QStringLiteral("documents")));
        bootstraps.set(ModuleKeys::events, counting(QStringLiteral("events")));
        bootstraps.set(ModuleKeys::members, counting(QStringLiteral("first members")));
        // Set again: the later routine, in the first one's place.
        bootstraps.set(ModuleKeys::members, counting(QStringLiteral("members")));
        QCOMPARE(bootstraps.moduleKeys(),
                 QStringList({ModuleKeys::documents, ModuleKeys::events, ModuleKeys::members}));
        QVERIFY(!bootstraps.routine(ModuleKeys::worktime));
        ActionPermissionsManager& permissions = scope.read(actionPermissionsManagerProvider);
        // Members are listed before documents here, yet documents run first below: the order comes
        // from registration, not from the permissions. Events are registered but not permitted,
        // and worktime is permitted but has no routine, so neither may run.
        QVERIFY(grantModuleBits(permissions, {{3, moduleReadBits({ModuleKeys::members, ModuleKeys::documents,
                                                                  ModuleKeys::worktime})}}));
        ModuleStartup startup(scope, permissions);

        startup.start(3);
        QCOMPARE(ran, QStringList({"documents@3", "members@3"}));
        QTRY_VERIFY(scope.existing(moduleBootstrapProvider, {ModuleKeys::members, 3})->state().hasValue());
        QVERIFY(!scope.existing(moduleBootstrapProvider, {ModuleKeys::events, 3}));
        QVERIFY(!scope.existing(moduleBootstrapProvider, {ModuleKeys::worktime, 3}));
        // Showing the tab of a permitted module that has no routine must not create a holder
        // either.
        startup.tabShown(branchOf(AppTabId::worktime), 3);
        QVERIFY(!scope.existing(moduleBootstrapProvider, {ModuleKeys::worktime, 3}));

        // Another tenant has its own start-ups; done ones stay done.
        startup.start(12);
        startup.start(3);
        QCOMPARE(ran, QStringList({"documents@3", "members@3"}));
        QVERIFY(grantModuleBits(permissions, {{3, moduleReadBits({ModuleKeys::members})},
                                              {12, moduleReadBits({ModuleKeys::events})}}));
        // The earlier start of 12 found nothing permitted and did not use up the tenant's turn:
        // once events are granted, starting it again runs them.
        startup.start(12);
        QCOMPARE(ran, QStringList({"documents@3", "members@3", "events@12"}));
    }

    void eachTenantComesBackToItsOwnPlace() {
        Navigation n;
        n.router.go("/members?id=42");
        n.navigator.recordLater(3);
        QTRY_COMPARE(n.places().getSnap(3).tabLocations.value(AppTabId::members), QString("/members?id=42"));

        // Switched to 12: 3's place is kept, 12 opens at its own start.
        n.navigator.recordNow(3);
        // Attached before the first restore, so no signal is missed; the counts below then run 1,
        // 2, 3, one for each restore.
        QSignalSpy restored(&n.navigator, &ShellNavigator::restored);
        n.navigator.restore(12);
        // Restoring is under way as soon as the call returns and ends later, with the signal.
        QVERIFY(n.navigator.isRestoring());
        // What is on screen meanwhile is 3's and must not land in 12.
        n.navigator.recordLater(12);
        QTRY_COMPARE(restored.count(), 1);
        QVERIFY(!n.navigator.isRestoring());
        // Nothing was recorded for 12 yet, so it opens on the dashboard rather than on the members
        // page that 3 had on screen.
        QCOMPARE(n.location(), QString("/dashboard"));
        QVERIFY(!n.places().getSnap(12).tabLocations.contains(AppTabId::members));

        n.router.go("/documents?folder=7");
        n.navigator.recordNow(12);
        n.navigator.restore(3);
        QTRY_COMPARE(restored.count(), 2);
        QCOMPARE(n.location(), QString("/members?id=42"));
        // The place comes back with its query, so folder 7 is open again and not just the
        // documents tab.
        n.navigator.restore(12);
        QTRY_COMPARE(restored.count(), 3);
        QCOMPARE(n.location(), QString("/documents?folder=7"));
    }

    void aTabClickTogglesOrSwitches() {
        Navigation n;
        ShellController& dashboard = n.scope.read(shellControllerProvider, ModuleKeys::dashboard);
        ShellController& documents = n.scope.read(shellControllerProvider, ModuleKeys::documents);
        const QList<AppTabItem> visible = visibleTabs(enabledModules(n.permissions(), 3));
        // The dashboard plus the two modules granted to tenant 3. openTab() takes a position in
        // this list, so 0 is the dashboard and 2 is documents.
        QCOMPARE(visible.size(), 3);

        // The tab on screen: its drawer, no navigation.
        n.navigator.openTab(3, 0);
        QVERIFY(dashboard.state().isCollapsed);
        QCOMPARE(n.location(), QString("/dashboard"));
        QVERIFY(n.openedTabs.isEmpty());

        // Another: there, told to its neighbours, then its module activated.
        n.navigator.openTab(3, 2);
        QCOMPARE(n.location(), QString("/documents"));
        QCOMPARE(n.navigator.selectedItem(visible), std::optional<int>(2));
        QCOMPARE(n.openedTabs, (QList<std::pair<int, QString>>{{3, ModuleKeys::documents}}));
        // Still 0 straight after the click, although the hook has already been called: activation
        // comes later, and the next line waits for it.
        QCOMPARE(documents.state().activationTick, 0);
        QTRY_COMPARE(documents.state().activationTick, 1);
        QCOMPARE(n.places().getSnap(3).activeTab, AppTabId::documents);

        // Out of range: nothing.
        n.navigator.openTab(3, 7);
        QCOMPARE(n.location(), QString("/documents"));
    }

    void aBranchWithoutAVisibleTabGivesWay() {
        Navigation n;
        n.router.go("/key-management");
        const QList<AppTabItem> visible = visibleTabs(enabledModules(n.permissions(), 3));
        // The selection falls back to the first item at once, while the location changes to the
        // dashboard afterwards.
        QCOMPARE(n.navigator.selectedItem(visible), std::optional<int>(0));
        QTRY_COMPARE(n.location(), QString("/dashboard"));
        n.router.go("/fullsearch?tenantId=3");
        QCOMPARE(n.navigator.selectedItem(visible), std::optional<int>());
        // Gives a redirect time to happen; comparing at once would pass even if one were still
        // queued.
        QTest::qWait(10);
        QCOMPARE(n.location(), QString("/fullsearch?tenantId=3"));
        // The licences, pushed over a tab, belong to no branch: they stay.
        n.router.go("/members");
        QVERIFY(n.router.push("/help/licenses", &n.router, [](QVariant) {}));
        QCOMPARE(n.navigator.selectedItem(visible), std::optional<int>());
        QTest::qWait(10);
        QCOMPARE(n.location(), QString("/help/licenses"));
    }

    void thePromptsDecisions_data() {
        QTest::addColumn<QList<std::optional<ShellLiveTimer>>>("timers");
        QTest::addColumn<bool>("answerEach");
        QTest::addColumn<int>("prompts");
        // The clock stands at 2023-11-14 23:13 in Zurich.
        const AppInstant yesterday = AppTime::instantAt(2023, 11, 13, 8, 0);
        // Five minutes past midnight, so the day boundary is tried from its near side.
        const AppInstant today = AppTime::instantAt(2023, 11, 14, 0, 5);
        const ShellLiveTimer running{4, yesterday, true};
        using Timers = QList<std::optional<ShellLiveTimer>>;
        QTest::newRow("no timer") << Timers{std::nullopt} << true << 0;
        QTest::newRow("running since yesterday") << Timers{running} << true << 1;
        QTest::newRow("paused since yesterday") << Timers{ShellLiveTimer{4, yesterday, false}} << true << 0;
        QTest::newRow("running since today") << Timers{ShellLiveTimer{4, today, true}} << true << 0;
        // A timer that was already answered for does not prompt again when the same value is
        // reported once more.
        QTest::newRow("the same timer again") << Timers{running, running} << true << 1;
        // The empty value in between ends the earlier answer's effect, so the same timer prompts a
        // second time.
        QTest::newRow("gone and back") << Timers{running, std::nullopt, running} << true << 2;
        // The first prompt is left open here, and a different timer must not open a second one on
        // top of it.
        QTest::newRow("another timer while open")
            << Timers{running, ShellLiveTimer{5, yesterday, true}} << false << 1;
        // Same first field, start one minute later: the start is part of what makes a timer the
        // same one.
        QTest::newRow("another start")
            << Timers{running, ShellLiveTimer{4, yesterday + std::chrono::minutes(1), true}} << true << 2;
    }
    void thePromptsDecisions() {
        QFETCH(QList<std::optional<ShellLiveTimer>>, timers);
        QFETCH(bool, answerEach);
        QFETCH(int, prompts);
        ManualClock clock(AppTime::instantAt(2023, 11, 14, 23, 13));
        ScopedAppClock useClock(clock);
        std::function<void(std::optional<ShellLiveTimer>)> push;
        QList<int> discarded;
        LiveTimerSlot slot;
        // Keeps the prompt's listener so the test can report timers by hand. The returned object
        // is the subscription handle; a bare QObject will do, as push does not depend on it.
        slot.watch = [&push](int, std::function<void(std::optional<ShellLiveTimer>)> onValue) {
            push = onValue;
            return std::make_unique<QObject>();
        };
        slot.discardPreviousDayTimer = [&discarded](int tenantId, const ShellLiveTimer&, QObject* context,
                                                    Callback<Status> done) {
            discarded << tenantId;
            deliver(context, done, Status::ok(Unit{}));
        };
        int opened = 0;
        Callback<std::optional<ForgottenClockOutResult>> answer;
        ForgottenClockOutPrompt prompt(slot, [&](const ForgottenClockOutAsk&, QObject* context,
                                                 Callback<std::optional<ForgottenClockOutResult>> done) {
            ++opened;
            // The answer may come much later than the question, and a raw pointer would dangle if
            // the asking object had been destroyed meanwhile.
            QPointer<QObject> guard(context);
            answer = [guard, done](std::optional<ForgottenClockOutResult> r) { deliver(guard, done, r); };
        });
        prompt.watch(3);
        // watch() has to subscribe at once: calling an empty std::function would throw.
        QVERIFY(push);
        for (const std::optional<ShellLiveTimer>& timer : timers) {
            push(timer);
            // A fixed wait, because some rows expect no prompt and there is then no condition to
            // poll for.
            QTest::qWait(5);
            if (answerEach && prompt.isOpen()) {
                // The callback is taken out before it is called. If the call leads to another
                // question, the new callback is stored in answer without destroying the one being
                // run.
                std::exchange(answer, {})(ForgottenClockOutResult{ForgottenClockOutDecision::discard, {}});
                // The next timer may only follow once the prompt is closed; otherwise every row
                // would turn into the one where a timer arrives while it is open.
                QTRY_VERIFY(!prompt.isOpen());
            }
        }
        QCOMPARE(opened, prompts);
        // With the prompt left open nothing is discarded although it opened once, so the two
        // counts match only where each prompt was answered.
        if (answerEach)
            QCOMPARE(discarded.size(), prompts);
    }

    // An answer's command carries the minutes after midnight to a timer of
    // the next day, and the holder shows that timer before the answer is
    // done: once it is, the prompt asks for that timer's end too.
    void aTimerCarriedWhileTheAnswerRunsIsAskedForNext() {
        // Wednesday morning, so both the Monday timer and the one carried to Tuesday midnight
        // began on an earlier day and call for a question.
        ManualClock clock(AppTime::instantAt(2023, 11, 15, 10, 0));
        ScopedAppClock useClock(clock);
        const ShellLiveTimer monday{4, AppTime::instantAt(2023, 11, 13, 8, 0), true};
        const ShellLiveTimer carried{5, AppTime::instantAt(2023, 11, 14, 0, 0), true};
        std::function<void(std::optional<ShellLiveTimer>)> push;
        LiveTimerSlot slot;
        slot.watch = [&push](int, std::function<void(std::optional<ShellLiveTimer>)> onValue) {
            push = onValue;
            return std::make_unique<QObject>();
        };
        slot.finishForgottenClockOut = [&](int, AppInstant, QObject* context,
                                           Callback<ForgottenClockOutOutcome> done) {
            // Reported before done is delivered, which is the order under test: the new timer
            // arrives while the prompt is still busy with Monday's answer and must not be lost.
            push(carried);
            deliver(context, done, ForgottenClockOutOutcome(Status::ok(Unit{})));
        };
        QList<AppInstant> asked;
        Callback<std::optional<ForgottenClockOutResult>> answer;
        ForgottenClockOutPrompt prompt(slot, [&](const ForgottenClockOutAsk& ask, QObject* context,
                                                 Callback<std::optional<ForgottenClockOutResult>> done) {
            asked << ask.start;
            QPointer<QObject> guard(context);
            answer = [guard, done](std::optional<ForgottenClockOutResult> r) { deliver(guard, done, r); };
        });
        prompt.watch(3);
        push(monday);
        QTRY_COMPARE(asked.size(), 1);
        std::exchange(answer, {})(ForgottenClockOutResult{ForgottenClockOutDecision::clockOut,
                                                          AppTime::instantAt(2023, 11, 13, 16, 0)});
        // Monday 08:00 first, then Tuesday 00:00, each asked once although the carried timer was
        // reported only a single time.
        QTRY_COMPARE(asked, (QList<AppInstant>{monday.startTimeUtc, carried.startTimeUtc}));
        // The second question is still unanswered, so the prompt must remain open.
        QVERIFY(prompt.isOpen());
    }
};

ORV_TEST_GUILESS_MAIN(TestShellLogic)

} // namespace tst_shell_logic

#include "tst_shell_logic.moc"

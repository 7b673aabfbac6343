#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "core/auth/auth_notifier.h"
#include "core/diagnostic/debug_log_notifier.h"
#include "core/errors/error_bus.h"
#include "core/live/gateway_connection.h"
#include "core/logging/client_log_sender.h"
#include "core/messages/app_message_bus.h"
#include "core/navigation/shell_controller.h"
#include "core/navigation/tenant_nav_store.h"
#include "core/permissions/action_permissions_manager.h"
#include "core/permissions/module_keys.h"
#include "core/permissions/permission_repository.h"
#include "core/shell/app_message/app_message_overlay.h"
#include "core/shell/main_navigation.h"
#include "core/shell/statusbar/app_status_bar.h"
#include "core/shell/titlebar/desktop_title_bar.h"
#include "core/time/app_time.h"
#include "modules/worktime/services/forgotten_clock_out_prompt.h"
#include "support/app_life.h"
#include "support/meta_types.h"
#include "support/posted_events.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;
using namespace std::chrono_literals;

// Its own namespace: the tests of an area are compiled together.
namespace tst_main_shell {} // namespace tst_main_shell

namespace tst_main_shell {

namespace {

// The order matches the tabs that follow the dashboard, so the destination indices used in the
// tests are dashboard 0, members 1, events 2, documents 3, worktime 4 and key management 5. They
// hold only for a tenant that has the full list.
const QStringList kAllModules = {ModuleKeys::members, ModuleKeys::events, ModuleKeys::documents,
                                 ModuleKeys::worktime, ModuleKeys::keyManagement};

// Reads the bus anew on each call and returns the list by value, so a test can loop over it while
// the bus goes on changing.
QList<AppMessage> messages(AppLife& app) {
    return app.scope().read(appMessageBusProvider).state();
}

// Anna: tenant 3 with every module, tenant 12 with members and keys only.
void addAnna(AppLife& app, const QStringList& modulesIn3 = kAllModules) {
    // The number in front of each module list is the tenant, and the second map gives the same
    // tenants their names. The status bar test expects "St. Peter" after sign-in, so tenant 3 is
    // the one that starts out active.
    app.addUser("anna", 21, {{3, modulesIn3}, {12, {ModuleKeys::members, ModuleKeys::keyManagement}}},
                {{3, "St. Peter"}, {12, "Bern"}});
}

// Signed in as an earlier run left it: tokens in the store, and the
// program started anew on them.
void restartWithStoredTokens(AppLife& app, const QString& user = "anna") {
    // The tokens go into the store before the reset, because the state built after the reset has
    // to find them there. Seeded later, they would miss the start that is meant to read them.
    app.show();
    app.life.seedTokensFor(user);
    app.life.root.reset();
}

// Gives null when the layout did not appear. The helper returns a value and so cannot use the
// QVERIFY macros itself, which is why callers check the pointer before they use it.
MainShell* signedIn(AppLife& app, const QString& user = "anna") {
    restartWithStoredTokens(app, user);
    MainShell* shell = app.shellWithLayout();
    if (shell)
        QTest::qWait(0); // the work after the first frame
    return shell;
}

// Waits until the shell has finished restoring the tenant's place, so the caller can compare the
// location directly afterwards. A timeout marks the test as failed but returns only from this
// helper; the calling test goes on to its next line.
void switchTenant(AppLife& app, MainShell& shell, int tenantId) {
    app.scope().read(sessionManagerProvider).setActiveTenant(tenantId);
    QTRY_VERIFY(!shell.isRestoring());
}

// The working-time module's part of the prompt as the test plays it: live
// timers set by the test, the dialog answered by the test.
struct WorktimeStandIn {
    // One subscription made through the slot. The object in life belongs to whoever asked for the
    // watch, and its deletion is what ends the subscription; the entry itself stays in the vector
    // and is passed over from then on.
    struct Watch {
        int tenantId = 0;
        QPointer<QObject> life;
        std::function<void(std::optional<ShellLiveTimer>)> onValue;
    };
    // The present timer per tenant. A tenant without an entry reads as an empty optional, the same
    // as one with no timer running.
    QMap<int, std::optional<ShellLiveTimer>> timers;
    std::vector<Watch> watches;
    QList<AppInstant> dialogs; // start of every dialog opened
    // Set while a dialog waits for its answer. Opening a dialog stores the callback here and
    // answer() takes it out again.
    Callback<std::optional<ForgottenClockOutResult>> answerDialog;
    // Tenant ids in the order of the calls, so a test can check both how often and for whom the
    // watcher was started or stopped and a timer discarded.
    QList<int> started, stopped, discarded;
    QList<std::pair<int, AppInstant>> clockedOut;

    // Stores the value before telling the watchers, so a watch that begins later still gets it
    // from the map. Setting a timer for a tenant nobody watches therefore has no effect until
    // someone follows that tenant again.
    void setTimer(int tenantId, std::optional<ShellLiveTimer> timer) {
        timers[tenantId] = timer;
        for (const Watch& w : watches) {
            if (w.life && w.tenantId == tenantId)
                w.onValue(timer);
        }
    }
    // Needs an open dialog. The member is emptied before the callback runs, because the answer may
    // open the next dialog at once, and that one stores its own callback here; clearing afterwards
    // would wipe it.
    void answer(std::optional<ForgottenClockOutResult> result) { std::exchange(answerDialog, {})(result); }

    // In place of the working-time module's own prompt.
    void fill(AppScope& scope) {
        LiveTimerSlot slot;
        slot.watch = [this](int tenantId, std::function<void(std::optional<ShellLiveTimer>)> onValue) {
            auto life = std::make_unique<QObject>();
            watches.push_back({tenantId, life.get(), onValue});
            // The present value is handed over during the call, before the caller has received the
            // life object. A timer already running at sign-in thus reaches the prompt without any
            // later change.
            onValue(timers.value(tenantId));
            return life;
        };
        slot.startWatcher = [this](int tenantId) { started << tenantId; };
        slot.stopWatcher = [this](int tenantId) { stopped << tenantId; };
        slot.showDialog = [this](QWidget*, const ForgottenClockOutAsk& ask, QObject* context,
                                 Callback<std::optional<ForgottenClockOutResult>> done) {
            dialogs << ask.start;
            // The answer comes at a moment the test chooses, by which time the context may be
            // gone. It is therefore held weakly until then and not as a plain pointer.
            QPointer<QObject> guard(context);
            answerDialog = [guard, done](std::optional<ForgottenClockOutResult> r) {
                deliver(guard, done, r);
            };
        };
        // Discarding and clocking out both record the call and report success, so the prompt
        // always gets to its end here and the tests can read which of the two decisions was
        // carried out, and for which tenant.
        slot.discardPreviousDayTimer = [this](int tenantId, const ShellLiveTimer&, QObject* context,
                                              Callback<Status> done) {
            discarded << tenantId;
            deliver(context, done, Status::ok(Unit{}));
        };
        slot.finishForgottenClockOut = [this](int tenantId, AppInstant end, QObject* context,
                                              Callback<Status> done) {
            clockedOut.append({tenantId, end});
            deliver(context, done, Status::ok(Unit{}));
        };
        // Registering under the working-time key ties the prompt to tenants that have this module.
        // The factory runs when the shell asks for the prompt, and it receives the shell as the
        // widget to show over.
        scope.read(shellHooksProvider).prompts[ModuleKeys::worktime] = [slot, &scope](QWidget* shell) {
            return std::make_unique<ForgottenClockOutShellPrompt>(
                slot, shell, &scope.read(forgottenClockOutRequestsProvider));
        };
    }
};

// A module's prompt as the test plays it: what the shell told it, and a
// question it puts over the shell when the test asks it to.
struct ScriptedPrompt : ShellPrompt {
    // Refers to a list owned by the test, so the record can still be read whatever happens to the
    // prompt, and several calls end up in one sequence whose order can be compared.
    QStringList& calls;
    QWidget* shell;
    // A weak pointer, so deleting the label is enough to make isOpen() false; there is no separate
    // flag to keep in step.
    QPointer<QLabel> question;

    ScriptedPrompt(QStringList& calls, QWidget* shell) : calls(calls), shell(shell) {}
    void follow(int tenantId) override { calls << QStringLiteral("follow %1").arg(tenantId); }
    void stop() override { calls << QStringLiteral("stop"); }
    void left(int tenantId) override { calls << QStringLiteral("left %1").arg(tenantId); }
    bool isOpen() const override { return question; }
    void ask(const QString& text) {
        // The label is a child of the shell, which places it over the shell's content and also
        // makes the shell its owner if the test does not delete it first.
        question = new QLabel(text, shell);
        question->show();
    }
};

// The fixture clock stands at 2023-11-14 23:13 in Zurich.
const AppInstant kYesterdayMorning = AppTime::instantAt(2023, 11, 13, 8, 0);
// Lies 23 hours and 8 minutes before the fixture's time and yet on the same day. It separates the
// rule "started on an earlier calendar day" from a rule that would count elapsed hours.
const AppInstant kTodayEarly = AppTime::instantAt(2023, 11, 14, 0, 5);

} // namespace

// Each test function builds its own AppLife, so neither sign-in state nor remembered places carry
// over from one test to the next. The functions ending in _data supply the rows for the test of
// the same name.
class TestMainShell : public QObject {
    Q_OBJECT

private slots:
    // The log sender is one instance for the whole process, so its interval is set once before the
    // first test and not per application.
    void initTestCase() { ClientLogSender::instance()->setFlushInterval(20ms); }

    void tabsFollowThePermissionsOfTheTenant_data() {
        QTest::addColumn<QStringList>("modules");
        QTest::addColumn<QStringList>("tabs");
        QTest::newRow("no module: the dashboard alone") << QStringList() << QStringList({"Dashboard"});
        // The modules are given in the reverse of the expected order: keys first, yet "Mitglieder"
        // comes before "Schlüssel". The order of the tabs is the shell's own and does not follow
        // the permission list.
        QTest::newRow("members and keys") << QStringList({ModuleKeys::keyManagement, ModuleKeys::members})
                                          << QStringList({"Dashboard", "Mitglieder", "Schlüssel"});
        QTest::newRow("all") << kAllModules
                             << QStringList({"Dashboard", "Mitglieder", "Events", "Dokumente", "Arbeitszeit",
                                             "Schlüssel"});
    }
    void tabsFollowThePermissionsOfTheTenant() {
        QFETCH(QStringList, modules);
        QFETCH(QStringList, tabs);
        AppLife app;
        addAnna(app, modules);
        MainShell* shell = signedIn(app);
        QVERIFY(shell);
        QCOMPARE(tabLabels(*shell), tabs);
        QCOMPARE(shell->navigation()->selectedIndex(), std::optional<int>(0));
        QVERIFY(shell->titleBar()->isVisible());
        QVERIFY(shell->titleBar()->searchControl());
        // Waits, unlike the checks above it, because the tenant's name may reach the status bar
        // after the layout is already standing.
        QTRY_COMPARE(shell->statusBar()->tenantText(), QString("St. Peter"));
        // The column is 70 pixels in the shell's light background.
        const QImage shot = app.window.grab().toImage();
        // The replacement runs over the finished name, so the row "members and keys" is written as
        // main_shell_members_and_keys.png and rows do not overwrite each other's picture.
        keepScreenshot(shot, QString("main_shell_%1.png").arg(QTest::currentDataTag()).replace(' ', '_'));
        QCOMPARE(shell->navigation()->parentWidget()->width(), MainShell::kNavigationWidth);
        // A point inside the navigation column, 5 pixels from the left and 10 above the status
        // bar. It has to be clear of the tabs even in the row with six of them, since a tab's own
        // colour would hide the background.
        const QPoint belowTabs(5, shot.height() - AppStatusBar::kHeight - 10);
        QCOMPARE(shot.pixelColor(belowTabs), QColor::fromRgba(MainShell::kLightBackground));
    }

    void clickingTheTabOnScreenTogglesItsDrawer() {
        QList<std::pair<int, QString>> openedTabs;
        AppLife app([&openedTabs](AppScope& scope) {
            // Stands in for the modules' reaction to an opened tab. It notes tenant and module key
            // and then reports that it is done, as the hook's signature asks of it.
            scope.read(shellHooksProvider).tabOpened = [&openedTabs](int tenantId, const QString& key,
                                                                     QObject* context, Callback<Unit> done) {
                openedTabs.append({tenantId, key});
                deliver(context, done, Unit{});
            };
        });
        addAnna(app);
        MainShell* shell = signedIn(app);
        QVERIFY(shell);
        ShellController& dashboard = app.scope().read(shellControllerProvider, ModuleKeys::dashboard);
        ShellController& documents = app.scope().read(shellControllerProvider, ModuleKeys::documents);

        // The dashboard is already on screen, so this click folds its drawer and leaves the
        // location alone; the second click unfolds it. Neither counts as opening a tab, which is
        // why openedTabs is still empty afterwards.
        shell->navigation()->destinations().at(0)->click();
        QCOMPARE(dashboard.state().isCollapsed, true);
        QCOMPARE(app.location(), QString("/dashboard"));
        shell->navigation()->destinations().at(0)->click();
        QCOMPARE(dashboard.state().isCollapsed, false);
        QVERIFY(openedTabs.isEmpty());

        // A first click on a tab that is not on screen navigates and must not fold the drawer. The
        // hook hears tenant 3 with the documents key, and the activation tick goes from 0 to 1.
        shell->navigation()->destinations().at(3)->click();
        QCOMPARE(app.location(), QString("/documents"));
        QCOMPARE(openedTabs, (QList<std::pair<int, QString>>{{3, ModuleKeys::documents}}));
        QTRY_COMPARE(documents.state().activationTick, 1);
        QCOMPARE(documents.state().isCollapsed, false);
        QCOMPARE(shell->navigation()->selectedIndex(), std::optional<int>(3));

        shell->navigation()->destinations().at(4)->click();
        // The count shows that the click added exactly one entry to the documents one; the next
        // line then checks that it is for worktime in the same tenant.
        QTRY_COMPARE(openedTabs.size(), 2);
        QCOMPARE(openedTabs.last(), std::pair(3, ModuleKeys::worktime));
    }

    void eachTenantComesBackToItsOwnPlace() {
        AppLife app;
        addAnna(app);
        MainShell* shell = signedIn(app);
        QVERIFY(shell);
        // Goes to one particular person, not just to the tab. Only with such a detail in the
        // location can the test tell a restored place from a tab opened at its start.
        app.router().go("/members?id=42&tenantId=3");
        QTRY_COMPARE(shell->navigation()->selectedIndex(), std::optional<int>(1));

        // Tenant 12 opens members at its own start, never at 3's person.
        switchTenant(app, *shell, 12);
        QCOMPARE(app.location(), QString("/dashboard"));
        shell->navigation()->destinations().at(1)->click();
        QCOMPARE(app.location(), QString("/members"));
        app.router().go("/members?id=7&tenantId=12");
        // The place is remembered after the navigation, not during it. Moving on before the store
        // holds id 7 could leave nothing to come back to when tenant 12 returns further down.
        QTRY_COMPARE(
            app.scope().read(tenantNavStoreProvider).getSnap(12).tabLocations.value(AppTabId::members),
            QString("/members?id=7&tenantId=12"));

        // The full search selects no tab and is not remembered as a place.
        app.router().go("/fullsearch?tenantId=12");
        QTRY_COMPARE(shell->navigation()->selectedIndex(), std::optional<int>());
        // Lets queued work run first. Without it, the next check could pass merely because a late
        // write to the store had not happened yet.
        QTest::qWait(0);
        QCOMPARE(app.scope().read(tenantNavStoreProvider).getSnap(12).activeTab, AppTabId::members);

        // Tenant 3 was left at person 42, and that place returns although tenant 12 used the same
        // tab for person 7 in between. The places are kept per tenant and per tab.
        switchTenant(app, *shell, 3);
        QCOMPARE(app.location(), QString("/members?id=42&tenantId=3"));
        QCOMPARE(shell->navigation()->selectedIndex(), std::optional<int>(1));
        // Back in 3, the dashboard opens at its start again.
        shell->navigation()->destinations().at(0)->click();
        QCOMPARE(app.location(), QString("/dashboard"));

        switchTenant(app, *shell, 12);
        // Person 7 and not the full search, although the search was the last thing shown in tenant
        // 12: what was never remembered cannot be restored.
        QCOMPARE(app.location(), QString("/members?id=7&tenantId=12"));
        const TenantNavSnapshot three = app.scope().read(tenantNavStoreProvider).getSnap(3);
        // Opening the dashboard changes the active tab and leaves the stored members location in
        // place, so both facts are read from the same snapshot.
        QCOMPARE(three.activeTab, AppTabId::dashboard);
        QCOMPARE(three.tabLocations.value(AppTabId::members), QString("/members?id=42&tenantId=3"));
    }

    void aTabThatLostItsPermissionGivesWayToTheFirst() {
        AppLife app;
        addAnna(app);
        MainShell* shell = signedIn(app);
        QVERIFY(shell);
        app.router().go("/key-management");
        // With the full module list key management is the last tab, at index 5. The test stands on
        // it so that its removal hits the tab on screen.
        QTRY_COMPARE(shell->navigation()->selectedIndex(), std::optional<int>(5));
        ActionPermissionsManager& permissions = app.scope().read(actionPermissionsManagerProvider);
        // Replaces tenant 3's rights by reading members alone. The loop below turns the list of
        // bits into the text form of the claim, since loadTenantPermissions takes one such mask
        // per tenant.
        const QMap<int, QList<int>> bits{{3, moduleReadBits({ModuleKeys::members})}};
        QMap<int, QString> masks;
        for (auto it = bits.begin(); it != bits.end(); ++it)
            masks.insert(it.key(), maskClaim(it.value()));
        QVERIFY(permissions.loadTenantPermissions(masks).isOk());
        // Nothing is clicked here: the loaded permissions alone move the shell off the missing
        // tab. The dashboard is the first tab and needs no module, so it can take over whatever
        // the rights are.
        QTRY_COMPARE(app.location(), QString("/dashboard"));
        QCOMPARE(tabLabels(*shell), QStringList({"Dashboard", "Mitglieder"}));
        QCOMPARE(shell->navigation()->selectedIndex(), std::optional<int>(0));
    }

    void errorBusTextsShowAsCardsAndGoToTheLog() {
        AppLife app;
        addAnna(app);
        MainShell* shell = signedIn(app);
        QVERIFY(shell);
        ErrorBus& bus = app.scope().read(errorBusProvider);
        // The same text twice on purpose. Equal errors are not merged: two cards appear, and the
        // log keeps two entries that differ by id.
        bus.show("Stunden konnten nicht geladen werden.");
        bus.show("Stunden konnten nicht geladen werden.");
        QTRY_COMPARE(messages(app).size(), 2);
        for (const AppMessage& m : messages(app)) {
            QCOMPARE(m.text, QString("Stunden konnten nicht geladen werden."));
            QCOMPARE(m.type, AppMessageType::error);
            QCOMPARE(m.duration, 5000ms);
            QVERIFY(!m.persistent);
            // An error from the bus has no title and shows for 5 seconds. The connection failure
            // in the next test carries a title and shows for 6, so the two kinds can be told
            // apart.
            QVERIFY(!m.title);
        }
        const QList<ErrorEvent> log = app.scope().read(errorLogProvider).state();
        QCOMPARE(log.size(), 2);
        QVERIFY(log[0].id != log[1].id);
        // The bus is empty again once the shell has passed its error on. The texts live on in the
        // message list and in the log.
        QVERIFY(!bus.state());
        QCOMPARE(shell->messageOverlay()->isVisible(), true);
    }

    void aFailedConnectionIsReportedOncePerFailure() {
        AppLife app;
        addAnna(app);
        // Set before sign-in, so that the first connection attempt already meets the failure.
        app.life.gateway.replyLive(Reply::failure(grpc::StatusCode::UNAVAILABLE, "gateway down"));
        MainShell* shell = signedIn(app);
        QVERIFY(shell);
        // Counts by the start of the text, so other messages do not disturb the number and the
        // reason at the end of the text may vary.
        auto failures = [&app] {
            int n = 0;
            for (const AppMessage& m : messages(app))
                n += m.text.startsWith("Connection failed: ") ? 1 : 0;
            return n;
        };
        QTRY_COMPARE(failures(), 1);
        const AppMessage m = messages(app).first();
        QCOMPARE(m.title, std::optional<QString>("Verbindung"));
        QCOMPARE(m.type, AppMessageType::error);
        QVERIFY(!m.persistent);
        QCOMPARE(m.duration, 6000ms);
        QTRY_COMPARE(shell->statusBar()->connectionText(), QString("Offline"));
        keepScreenshot(app.window.grab().toImage(), "main_shell_connection_failed.png");

        // The layout builds again and again; the failure is still one.
        app.router().go("/members");
        app.router().go("/dashboard");
        // A second report would arrive through the event loop, so the test gives it 20
        // milliseconds before it checks that the count is still one.
        QTest::qWait(20);
        QCOMPARE(failures(), 1);
        // A new attempt that fails is a new failure.
        app.scope().read(gatewayConnectionProvider).open();
        // The reply set at the start still applies, so this attempt fails too. The count goes from
        // 1 to 2 because reports are counted per attempt and not per connection state.
        QTRY_COMPARE(failures(), 2);
    }

    void theSessionStatesHaveTheirOwnScreens() {
        AppLife app;
        addAnna(app);
        const QString path = QLatin1String(PermissionRepository::actionPermissionsPath);
        // Holding the permissions answer keeps the session in its loading state for as long as the
        // test needs. It is set before the restart, because the request goes out as part of the
        // start.
        app.life.auth.server.holdNext(path);
        restartWithStoredTokens(app);
        // The shell may not exist yet in the first rounds of the wait, so the pointer is tested
        // before its content. Once this passes, the shell can be used without another check.
        QTRY_VERIFY(app.shell() && app.shell()->content() == MainShell::Content::loading);
        MainShell* shell = app.shell();
        QVERIFY(shell->findChild<QWidget*>("sessionProgress")->isVisible());
        QVERIFY(!shell->titleBar()->isVisible());
        keepScreenshot(app.window.grab().toImage(), "main_shell_loading.png");

        // Shows that the request has reached the server and is waiting there. Releasing before
        // that point would find nothing to release.
        QTRY_COMPARE(app.life.auth.server.http().heldCount(), 1);
        QCOMPARE(shell->content(), MainShell::Content::loading);
        app.life.auth.server.releaseHeld();
        QTRY_COMPARE(shell->content(), MainShell::Content::layout);

        // Every attempt of a new build refused: the no-connection screen,
        // nothing else.
        for (int i = 0; i < app.life.timings.maxAttempts; ++i)
            app.life.auth.server.failNext(path, 500, "{}");
        // One refusal was queued for each permitted attempt. With maxAttempts at 3, three answers
        // of 500 are needed; with two, the third attempt would succeed and the failed screen would
        // not appear.
        app.scope().read(sessionManagerProvider).build();
        QTRY_COMPARE(shell->content(), MainShell::Content::failed);
        QVERIFY(shell->noConnectionScreen()->isVisible());
        QVERIFY(!shell->titleBar()->isVisible());
        QVERIFY(!shell->statusBar()->isVisible());
        keepScreenshot(app.window.grab().toImage(), "main_shell_no_connection.png");

        // The restart builds the session again.
        shell->noConnectionScreen()->restartButton()->click();
        // The queued refusals were used up by the build before, so the build started by the
        // restart button gets normal answers and reaches the layout.
        QTRY_COMPARE(shell->content(), MainShell::Content::layout);
        QVERIFY(shell->titleBar()->isVisible());
        QTRY_COMPARE(shell->statusBar()->tenantText(), QString("St. Peter"));
    }

    void shortcutsFocusTheSearchAndToggleTheConsole() {
        AppLife app;
        addAnna(app);
        MainShell* shell = signedIn(app);
        QVERIFY(shell);
        // The shell's own focus node has to hold the focus first. This also makes the later check
        // meaningful, since the search field then gains focus through the shortcut and not by
        // default.
        QTRY_VERIFY(shell->keyboardFocusNode()->hasFocus());
        // The control hands its focus on to its input field.
        QWidget* field = shell->titleBar()->searchControl();
        // Follows the chain of focus proxies to the widget that really receives the keys. Asking
        // the outer control for hasFocus() would not show which field is being typed into.
        while (field && field->focusProxy())
            field = field->focusProxy();
        auto* search = qobject_cast<QLineEdit*>(field);
        QVERIFY(search);
        QVERIFY(!search->hasFocus());
        QTest::keyClick(&app.window, Qt::Key_E, Qt::ControlModifier);
        QTRY_VERIFY(search->hasFocus());

        DebugConsoleVisibleNotifier& console = app.scope().read(debugConsoleVisibleProvider);
        QCOMPARE(console.state(), false);
        // Control and Meta with D act on the same switch: the first opens the console, the second
        // closes it again. The state is compared without waiting, so the toggle has to happen
        // while the key is handled.
        QTest::keyClick(&app.window, Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(console.state(), true);
        QTest::keyClick(&app.window, Qt::Key_D, Qt::MetaModifier);
        QCOMPARE(console.state(), false);
    }

    void thePromptComesForARunningTimerOfAnEarlierDay_data() {
        QTest::addColumn<std::optional<ShellLiveTimer>>("timer");
        QTest::addColumn<bool>("prompt");
        // Two conditions must hold together for a prompt: the timer is running, and it began on an
        // earlier day. The paused row breaks the first condition, the row after midnight the
        // second, and the first row has no timer at all.
        QTest::newRow("none") << std::optional<ShellLiveTimer>() << false;
        QTest::newRow("running since yesterday")
            << std::optional<ShellLiveTimer>(ShellLiveTimer{4, kYesterdayMorning, true}) << true;
        QTest::newRow("paused since yesterday")
            << std::optional<ShellLiveTimer>(ShellLiveTimer{4, kYesterdayMorning, false}) << false;
        QTest::newRow("running since just after midnight")
            << std::optional<ShellLiveTimer>(ShellLiveTimer{4, kTodayEarly, true}) << false;
    }
    void thePromptComesForARunningTimerOfAnEarlierDay() {
        QFETCH(std::optional<ShellLiveTimer>, timer);
        QFETCH(bool, prompt);
        WorktimeStandIn worktime;
        // Set before the application exists, so the timer is already there when the prompt begins
        // to watch and reaches it as the first value.
        worktime.timers[3] = timer;
        AppLife app([&worktime](AppScope& scope) { worktime.fill(scope); });
        addAnna(app);
        MainShell* shell = signedIn(app);
        QVERIFY(shell);
        if (prompt) {
            QTRY_COMPARE(worktime.dialogs.size(), 1);
        } else {
            QTest::qWait(10); // long enough for a prompt that should not come
            QCOMPARE(worktime.dialogs.size(), 0);
        }
        QCOMPARE(shell->isPromptOpen(), prompt);
        // The module's watcher starts for the tenant in each row, whether or not a dialog comes;
        // following a tenant does not depend on its timer.
        QCOMPARE(worktime.started, QList<int>({3}));
    }

    void thePromptComesOncePerTimerAndTenant() {
        WorktimeStandIn worktime;
        const ShellLiveTimer yesterday{4, kYesterdayMorning, true};
        worktime.timers[3] = yesterday;
        AppLife app([&worktime](AppScope& scope) { worktime.fill(scope); });
        addAnna(app);
        MainShell* shell = signedIn(app);
        QVERIFY(shell);
        QTRY_COMPARE(worktime.dialogs, QList<AppInstant>({kYesterdayMorning}));

        // While it is open, changes are let go; once it is answered, the
        // timer shown then comes next if only the user can close it (the
        // answer carried the time after midnight to it).
        const ShellLiveTimer carried{5, kYesterdayMorning, true};
        // Neither the known timer nor the new one opens anything over the open dialog. The second
        // call leaves the carried timer as the latest value, and that is the one looked at after
        // the answer.
        worktime.setTimer(3, yesterday);
        worktime.setTimer(3, carried);
        QTest::qWait(10);
        QCOMPARE(worktime.dialogs.size(), 1);
        worktime.answer(ForgottenClockOutResult{ForgottenClockOutDecision::discard, {}});
        QTRY_COMPARE(worktime.dialogs.size(), 2);
        worktime.answer(ForgottenClockOutResult{ForgottenClockOutDecision::discard, {}});
        QTRY_VERIFY(!shell->isPromptOpen());
        QCOMPARE(worktime.discarded, QList<int>({3, 3}));

        // The same timer again: no second prompt; gone and back: again.
        worktime.setTimer(3, carried);
        QTest::qWait(10);
        QCOMPARE(worktime.dialogs.size(), 2);
        // An empty value makes the prompt forget what it has asked. The timer of the first dialog
        // can therefore ask a second time, giving dialog number three.
        worktime.setTimer(3, std::nullopt);
        worktime.setTimer(3, yesterday);
        QTRY_COMPARE(worktime.dialogs.size(), 3);
        // Eight hours after 08:00, so 16:00 on the same earlier day. The exact instant has to
        // arrive in finishForgottenClockOut together with tenant 3.
        const AppInstant end = kYesterdayMorning + std::chrono::hours(8);
        worktime.answer(ForgottenClockOutResult{ForgottenClockOutDecision::clockOut, end});
        QTRY_VERIFY(!shell->isPromptOpen());
        QCOMPARE(worktime.clockedOut, (QList<std::pair<int, AppInstant>>{{3, end}}));

        // A tenant without working time watches nothing; the watcher of the
        // tenant left stops, and starts again on return.
        switchTenant(app, *shell, 12);
        QCOMPARE(worktime.stopped, QList<int>({3}));
        // Stored for tenant 3 while tenant 12 is active. No live watch receives it, so the count
        // stays at three; the return to tenant 3 subscribes anew, gets this value as the first one
        // and opens the fourth dialog.
        worktime.setTimer(3, ShellLiveTimer{6, kYesterdayMorning, true});
        QTest::qWait(10);
        QCOMPARE(worktime.dialogs.size(), 3);
        switchTenant(app, *shell, 3);
        QCOMPARE(worktime.started, QList<int>({3, 3}));
        QTRY_COMPARE(worktime.dialogs.size(), 4);
        // An answer without a decision is valid too and must close the prompt like the others.
        worktime.answer(std::nullopt);
        QTRY_VERIFY(!shell->isPromptOpen());
    }

    // A prompt registered under a module's key follows the active tenant
    // while the tenant permits that module, and what it shows is over the
    // shell.
    void aRegisteredPromptFollowsTheTenantsOfItsModule() {
        QStringList calls;
        QList<QWidget*> madeOver;
        // A plain pointer for looking in from the test. Ownership goes to the shell with the
        // returned unique_ptr, so the pointer is good only while the shell keeps the prompt.
        ScriptedPrompt* prompt = nullptr;
        AppLife app([&](AppScope& scope) {
            scope.read(shellHooksProvider).prompts[ModuleKeys::events] = [&](QWidget* shell) {
                madeOver << shell;
                auto made = std::make_unique<ScriptedPrompt>(calls, shell);
                prompt = made.get();
                return made;
            };
        });
        addAnna(app);
        MainShell* shell = signedIn(app);
        QVERIFY(shell);
        // The factory gets the shell itself as the widget to show over, and it has run once by the
        // time sign-in is complete.
        QCOMPARE(madeOver, QList<QWidget*>({shell}));
        QCOMPARE(calls, QStringList({"follow 3"}));
        QVERIFY(!shell->isPromptOpen());

        prompt->ask(QStringLiteral("Raum noch belegt?"));
        QVERIFY(shell->isPromptOpen());
        const QLabel* shown = prompt->question;
        QVERIFY(shown && shell->isAncestorOf(shown));
        QVERIFY(shown->isVisible());
        QCOMPARE(shown->text(), QStringLiteral("Raum noch belegt?"));
        // Deletes the label as an answered question would go away. The prompt's weak pointer turns
        // null, and the shell reports no open prompt without being told.
        delete prompt->question;
        QVERIFY(!shell->isPromptOpen());

        // Tenant 12 has no events: the prompt stops, then hears that 3 was left.
        switchTenant(app, *shell, 12);
        QCOMPARE(calls, QStringList({"follow 3", "stop", "left 3"}));
        switchTenant(app, *shell, 3);
        // The return gives "follow 3" before "left 12", the new tenant before the old one. There
        // is no "follow 12", since that tenant lacks the module, yet the prompt still hears that
        // 12 was left.
        QCOMPARE(calls, QStringList({"follow 3", "stop", "left 3", "follow 3", "left 12"}));
        // The prompt made at sign-in is kept through both switches. State it holds about tenants
        // therefore lasts, and a prompt must not count on being rebuilt.
        QCOMPARE(madeOver.size(), 1);
    }

    // A start-up that failed without the server's answer runs again when
    // its tab is shown again; one the server refused stays until the user
    // asks, however often its tab is shown.
    void aFailedStartUpRunsAgainWhenItsTabIsShownAgain_data() {
        QTest::addColumn<int>("cause");
        QTest::addColumn<int>("runsWhenShown");
        QTest::newRow("no answer in time") << int(FailureCause::deadline) << 2;
        // The same failure with the cause none counts as the server's own answer. Showing the tab
        // again then leaves the count at the one run from sign-in, where the row above reaches
        // two.
        QTest::newRow("refused") << int(FailureCause::none) << 1;
    }
    void aFailedStartUpRunsAgainWhenItsTabIsShownAgain() {
        QFETCH(int, cause);
        QFETCH(int, runsWhenShown);
        // The members' start-up fails the first time and works after.
        int runs = 0;
        AppLife app([&runs, cause](AppScope& scope) {
            // Replaces the members' start-up by one that counts its runs. The cause travels as an
            // int through the test table and is turned back into the enum for the failure of the
            // first run.
            scope.read(moduleBootstrapsProvider)
                .set(ModuleKeys::members,
                     [&runs, cause](AppScope&, int, QObject* context, Callback<Status> done) {
                         ++runs;
                         deliver<Status>(context, std::move(done),
                                         runs == 1 ? Status::fail(Failure{QStringLiteral("Gruppen fehlen"), 0,
                                                                          FailureCause(cause)})
                                                   : Status::ok({}));
                     });
        });
        addAnna(app);
        MainShell* shell = signedIn(app);
        QVERIFY(shell);
        // The dashboard is on screen and the members tab has not been opened, but its start-up has
        // already run once as part of signing in.
        QCOMPARE(runs, 1);
        // Asks for the notifier of members in tenant 3 that the shell already uses. It can be
        // missing, so the pointer is checked before its state is read.
        ModuleBootstrapNotifier* members =
            app.scope().existing(moduleBootstrapProvider, {ModuleKeys::members, 3});
        QVERIFY(members);
        QTRY_VERIFY(members->state().hasError());

        // Another tab shown: nothing; the members' tab shown: it runs again
        // when no answer came.
        shell->navigation()->destinations().at(2)->click();
        // Two rounds, so that work which is itself posted by a posted event also gets its turn
        // before the count is compared.
        QVERIFY(postedEventsRan());
        QVERIFY(postedEventsRan());
        QCOMPARE(runs, 1);
        shell->navigation()->destinations().at(1)->click();
        QCOMPARE(app.location(), QString("/members"));
        QVERIFY(postedEventsRan());
        QVERIFY(postedEventsRan());
        QCOMPARE(runs, runsWhenShown);
        // After a timeout the second run succeeds and the notifier holds a value. After a refusal
        // the expected side is false, so the notifier must still be without one.
        QTRY_VERIFY(members->state().hasValue() == (runsWhenShown == 2));

        // Shown again after that: it stays as it is.
        shell->navigation()->destinations().at(0)->click();
        shell->navigation()->destinations().at(1)->click();
        QVERIFY(postedEventsRan());
        QVERIFY(postedEventsRan());
        // Neither a success nor a refusal is started again by leaving the tab and coming back, so
        // the count is the same as after the first return.
        QCOMPARE(runs, runsWhenShown);
    }
};

ORV_TEST_MAIN(TestMainShell)

} // namespace tst_main_shell

#include "tst_main_shell.moc"

/*
 * Runs the program with and without the test module's registration function and compares what the
 * documents tab then offers. AppLife takes two functions, one for the module under test and one
 * for the rest of the program. signedInAsAnna brings up the shell, openDocuments clicks the tab,
 * and shownIn picks the page and its workspace out of the view. What the module received is read
 * from its TestModuleState in the scope, while pushes are sent from the test gateway's side.
 */
#include <QLabel>
#include <QtTest>

#include "app/account/widgets/account_registration.h"
#include "app/help/widgets/help_registration.h"
#include "features/dashboard/dashboard_registration.h"
#include "features/search/search_registration.h"
#include "modules/event/event_registration.h"
#include "modules/key_management/key_management_registration.h"
#include "modules/member/member_registration.h"
#include "modules/worktime/worktime_registration.h"

#include "core/diagnostic/debug_log_notifier.h"
#include "core/logging/client_log_sender.h"
#include "core/permissions/module_keys.h"
#include "core/shell/debug_console/debug_console_panel.h"
#include "core/shell/statusbar/app_status_bar.h"
#include "core/shell/views/shell_views.h"
#include "shared/layout/widgets/base_feature_shell_layout.h"
#include "shared/layout/widgets/feature_shell_guard.h"
#include "shared/layout/widgets/module_page_frame.h"
#include "support/app_life.h"
#include "support/posted_events.h"
#include "support/test_main.h"
#include "support/user_input.h"
#include "test_module/test_module_registration.h"

using namespace orv;
using namespace orv::test;
using namespace std::chrono_literals;

// Its own namespace: the tests of an area are compiled together.
namespace tst_module_registration {

namespace {

// The program without its documents module: the test module takes its tab.
void everyModuleButDocuments(AppScope& scope) {
    registerAccountFeature(scope);
    registerHelpFeature(scope);
    registerDashboardFeature(scope);
    registerSearchFeature(scope);
    registerMembersModule(scope);
    registerEventsModule(scope);
    registerWorktimeModule(scope);
    registerKeyManagementModule(scope);
}

// Anna has the documents in tenants 3 and 12, the members in 3 only.
MainShell* signedInAsAnna(AppLife& app) {
    app.addUser("anna", 21,
                {{3, {ModuleKeys::members, ModuleKeys::documents}}, {12, {ModuleKeys::documents}}},
                {{3, "St. Peter"}, {12, "Bern"}});
    app.show();
    app.life.seedTokensFor("anna");
    // The reset starts the scope afresh with Anna's tokens in place. References into the scope
    // taken before it would be stale, so tests read their providers only after this function has
    // returned.
    app.life.root.reset();
    return app.shellWithLayout();
}

// Clicks the documents tab, the last of Anna's tabs in tenant 3.
void openDocuments(AppLife& app, MainShell& shell) {
    QTest::mouseClick(shell.navigation()->destinations().last(), Qt::LeftButton);
    QTRY_COMPARE(app.location(), QString("/documents"));
}

// The module's page on screen and the workspace around it.
struct Shown {
    // Each pointer may be null: frame when the current page is no module page, workspace when the
    // frame has no guard or the guard holds something else, page when it is not a label. Nothing
    // is owned, and the values describe the moment of the call, so ask again after navigating.
    ModulePageFrame* frame = nullptr;
    BaseFeatureShellLayout* workspace = nullptr;
    QLabel* page = nullptr;
};

Shown shownIn(AppLife& app) {
    Shown s;
    s.frame = qobject_cast<ModulePageFrame*>(app.view().currentPage());
    if (!s.frame)
        return s;
    s.page = qobject_cast<QLabel*>(s.frame->page());
    if (s.frame->guard())
        s.workspace = qobject_cast<BaseFeatureShellLayout*>(s.frame->guard()->frame());
    return s;
}

communicator::ProtoCommand folderPushed(int tenantId) {
    // Action and tenant are the two things the test module records. A folder push for tenant 3
    // shows up there as {151, 3}.
    communicator::ProtoCommand command;
    command.set_action(communicator::DOC_COMMAND_DOCUMENT_FOLDER);
    command.mutable_meta()->set_tenant_id(tenantId);
    return command;
}

} // namespace

class TestModuleRegistration : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests. The sender is a single shared instance, so the interval holds
    // for all of them.
    void initTestCase() { ClientLogSender::instance()->setFlushInterval(20ms); }

    void aModulePlugsInThroughItsRegistrationFunction() {
        AppLife app(registerTestModule, everyModuleButDocuments);
        MainShell* shell = signedInAsAnna(app);
        QVERIFY(shell);
        // Reading the provider makes the state if the start-up has not done so yet; either way it
        // is the one instance the module writes to.
        TestModuleState& module = app.scope().read(testModuleStateProvider);

        // Its start-up ran for the active tenant.
        QTRY_COMPARE(module.startups, QList<int>({3}));

        // Its tab shows its page in its workspace, its drawer view in it.
        openDocuments(app, *shell);
        Shown shown = shownIn(app);
        QVERIFY(shown.workspace);
        QCOMPARE(shown.page->text(), QString("Ablage"));
        QTRY_VERIFY(shown.page->isVisible());
        auto* drawer = shown.workspace->findChild<QLabel*>("testDrawer");
        QVERIFY(drawer);
        QVERIFY(drawer->isVisible());
        QVERIFY(shown.workspace->drawerPane()->isAncestorOf(drawer));
        QTRY_COMPARE(shell->statusBar()->tenantText(), QString("St. Peter"));
        keepScreenshot(app.window.grab().toImage(), "test_module_documents.png");

        // Its named route with parameters opens, the extra value arrives.
        QVERIFY(
            app.router().goNamed("test_document", {{"id", "9"}, {"ext", "pdf"}}, {}, QString("Vorschau")));
        QCOMPARE(app.location(), QString("/documents/9/pdf"));
        shown = shownIn(app);
        QVERIFY(shown.workspace);
        QCOMPARE(shown.page->text(), QString("Dokument 9.pdf Vorschau"));
        // The tab stays selected although the page is the module's second route. Index 2, counted
        // from 0, is the last of Anna's three tabs.
        QCOMPARE(shell->navigation()->selectedIndex(), std::optional<int>(2));

        // Its pushes reach it through the live stream.
        QVERIFY(app.life.gateway.waitForLiveCalls(1));
        QCOMPARE(app.life.gateway.pushLive(folderPushed(3)), 1);
        QTRY_COMPARE(module.pushes, (QList<std::pair<int, int>>{{151, 3}}));

        // Its start-up runs once per tenant.
        app.scope().read(sessionManagerProvider).setActiveTenant(12);
        QTRY_COMPARE(module.startups, QList<int>({3, 12}));
        // The switch has to be finished before the next one starts, so that the return to tenant 3
        // begins from a settled shell.
        QTRY_VERIFY(!shell->isRestoring());
        app.scope().read(sessionManagerProvider).setActiveTenant(3);
        QTRY_VERIFY(!shell->isRestoring());
        // Tenant 3 gets back the location it was left at, not the start of the tab.
        QCOMPARE(app.location(), QString("/documents/9/pdf"));
        // A second start-up for tenant 3 could still be waiting among the posted events. They are
        // run first, so that an unchanged list means it was not started, and not merely that it
        // was late.
        QVERIFY(postedEventsRan());
        QCOMPARE(module.startups, QList<int>({3, 12}));
    }

    void ctrlDShowsAndHidesTheConsoleInTheModulesFrame() {
        AppLife app(registerTestModule, everyModuleButDocuments);
        MainShell* shell = signedInAsAnna(app);
        QVERIFY(shell);
        openDocuments(app, *shell);
        const Shown shown = shownIn(app);
        QVERIFY(shown.workspace);
        // The console's pane may not exist before it is first opened, so a null pointer counts as
        // not visible.
        QVERIFY(!shown.workspace->consolePane() || !shown.workspace->consolePane()->isVisible());
        // Kept to show that the console takes its room from the main pane and gives all of it back
        // when closed.
        const int mainHeight = shown.workspace->mainPane()->height();

        // Where the window put the keyboard when it opened.
        QTRY_VERIFY(QApplication::focusWidget());
        QVERIFY(pressKey(Qt::Key_D, Qt::ControlModifier));
        QTRY_VERIFY(shown.workspace->consolePanel() && shown.workspace->consolePanel()->isVisible());
        QVERIFY(shown.workspace->mainPane()->height() < mainHeight);
        // Below the page, in the same window the user sees.
        const QRect console(shown.workspace->consolePane()->mapTo(&app.window, QPoint(0, 0)),
                            shown.workspace->consolePane()->size());
        const QRect page(shown.page->mapTo(&app.window, QPoint(0, 0)), shown.page->size());
        // QRect::bottom() is the last row inside the rectangle: a page at 100 with a height of 200
        // ends at 299. A console that starts at 300, right beneath it, therefore passes.
        QVERIFY(console.top() > page.bottom());
        QVERIFY(app.window.rect().contains(console));
        keepScreenshot(app.window.grab().toImage(), "test_module_console.png");

        QVERIFY(pressKey(Qt::Key_D, Qt::ControlModifier));
        QTRY_VERIFY(!shown.workspace->consolePane()->isVisible());
        QCOMPARE(shown.workspace->mainPane()->height(), mainHeight);
        // The key changes the shared state, not just the pane, so the two must agree at the end.
        QCOMPARE(app.scope().read(debugConsoleVisibleProvider).state(), false);
    }

    void withoutTheFunctionItsTabKeepsItsPlaceholders() {
        // The empty first function leaves the documents tab without a module, while the rest of
        // the program is the same as in the other tests.
        AppLife app({}, everyModuleButDocuments);
        MainShell* shell = signedInAsAnna(app);
        QVERIFY(shell);
        openDocuments(app, *shell);

        // The branch's placeholder page, no workspace, nothing of the module.
        QVERIFY(!qobject_cast<ModulePageFrame*>(app.view().currentPage()));
        auto* placeholder = qobject_cast<QLabel*>(app.view().currentPage());
        QVERIFY(placeholder);
        QCOMPARE(placeholder->objectName(), QString("viewPlaceholder"));
        // The placeholder's text is the same general notice whatever is missing; this property
        // tells which view it stands in for.
        QCOMPARE(placeholder->property(kViewPlaceholderName).toString(), QString("/documents"));
        QCOMPARE(placeholder->text(), QString("Noch nicht verfügbar"));
        QVERIFY(!app.window.findChild<QLabel*>("testDrawer"));

        // No name of it is left anywhere.
        QVERIFY(!app.router().goNamed("test_document", {{"id", "9"}, {"ext", "pdf"}}));
        for (const RouteDef& route : app.router().table().routes())
            QVERIFY2(!route.name.startsWith("test_"), qPrintable(route.name));
        // No route matches the document's path now, and the user ends at the tab's own path.
        app.router().go("/documents/9/pdf");
        QCOMPARE(app.location(), QString("/documents"));
        // contains only looks. Reading the provider would make the state and spoil the check.
        QVERIFY(!app.scope().contains(testModuleStateProvider));

        // Its pushes are dropped; the start-up was nobody's.
        QVERIFY(app.life.gateway.waitForLiveCalls(1));
        app.life.gateway.pushLive(folderPushed(3));
        // That nothing happens cannot be waited for, so a fixed pause gives the push time to
        // arrive before the state is looked for again.
        QTest::qWait(50);
        QVERIFY(!app.scope().contains(testModuleStateProvider));
        QCOMPARE(app.startupCount(ModuleKeys::documents, 3), 1);
    }
};

ORV_TEST_MAIN(TestModuleRegistration)

} // namespace tst_module_registration

#include "tst_module_registration.moc"

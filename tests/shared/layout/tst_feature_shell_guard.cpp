/*
 * Checks when a module's workspace is shown, what is shown in its place, and what runs when its
 * tab is activated. Most tests sign Carol in through SignedIn, put a FeatureShellGuard around a
 * plain label and then change tenant, language, device or width to see how the guard reacts. The
 * label is held by QPointer, which tells a main view that was hidden from one that was destroyed.
 * The scope belongs to SignedIn, so it is built first and outlives the guards that read from it.
 * Tests of activation work let the event loop run before they look, since that work comes after
 * the call that causes it.
 */
#include <memory>

#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include "core/diagnostic/debug_log_model.h"
#include "core/diagnostic/debug_log_notifier.h"
#include "core/grpc/grpc_gateway_service.h"
#include "core/grpc/grpc_providers.h"
#include "core/l10n/app_locale.h"
#include "core/live/failed_load_retry.h"
#include "core/logging/app_logger.h"
#include "core/navigation/shell_controller.h"
#include "core/permissions/enabled_modules.h"
#include "core/permissions/permission_mask.h"
#include "core/scope/async_notifier.h"
#include "core/shell/debug_console/debug_console_panel.h"
#include "core/shell/views/shell_views.h"
#include "core/theme/device_type.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/theme/ui/ui_context.h"
#include "layout_fixture.h"
#include "shared/layout/feature_shell_metrics.h"
#include "shared/layout/widgets/base_feature_shell_layout.h"
#include "shared/layout/widgets/empty_selection_placeholder.h"
#include "shared/layout/widgets/feature_shell_guard.h"
#include "shared/layout/widgets/module_page_frame.h"
#include "shared/layout/widgets/narrow_fallback_page.h"
#include "shared/layout/widgets/perfect_splitter.h"
#include "support/posted_events.h"
#include "support/session_fixture.h"
#include "support/test_gateway.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;

// The data tables below store these enums as QVariant columns. The macro specialises a template,
// so it has to stand outside the namespaces that follow.
Q_DECLARE_METATYPE(FeatureShellGuard::Showing)
Q_DECLARE_METATYPE(orv::DeviceType)
Q_DECLARE_METATYPE(orv::ModuleShellRule)

// Its own namespace: the tests of an area are compiled together.
namespace tst_feature_shell_guard {

namespace {

const QString& kMembers = ModuleKeys::members;
const QString& kEvents = ModuleKeys::events;
// Granted by the catalogue, but no tab has it.
const QString kReports = QStringLiteral("berichte");

// A mask with just this bit set, as base64 of its raw bytes, the form the catalogue entries carry.
QString catalogueMask(int bit) {
    return QString::fromLatin1(PermissionMask::fromBits({bit}).bytes().toBase64());
}

// Each module reads with bit 2m and writes with bit 2m + 1; "berichte"
// reads with bit 12.
QJsonArray catalogue() {
    // The bit numbers follow from the position in ModuleKeys::all: members at index 1 reads with
    // bit 2, events at index 2 with bit 4, and reports, appended after six keys, with bit 12. A
    // key added or moved there shifts these numbers, and the claims in SignedIn have to follow.
    QJsonArray entries;
    QStringList keys = ModuleKeys::all;
    keys << kReports;
    for (int m = 0; m < keys.size(); ++m)
        entries.append(QJsonObject{{"profileactionSys", keys.at(m)},
                                   {"profileactionPermissionMaskRead", catalogueMask(2 * m)},
                                   {"profileactionPermissionMaskWrite", catalogueMask(2 * m + 1)}});
    return entries;
}

// Carol is signed in with members and reports in tenant 3 (the active
// one) and events alone in tenant 7; the widgets follow her scope.
struct SignedIn {
    // Declared before ui, which is built from its root and so has to be destroyed first.
    SessionLife life;
    UiContext ui{life.root, UiContext::Options{true, Brightness::light}};

    // The catalogue is set in both cases. Without a sign-in there is thus a known module but no
    // active tenant, which is the case the first test's last row needs.
    explicit SignedIn(bool signedIn = true) {
        life.auth.server.setActionPermissions(catalogue());
        if (signedIn) {
            life.addUser("carol", 11, maskClaims({{3, {2, 12}}, {7, {4}}}));
            life.seedTokensFor("carol");
        }
    }

    AppScope& scope() { return life.scope(); }
    // One controller per module key. A test that changes it changes the same drawer state and
    // activation the guard for that key works with.
    ShellController& shell(const QString& key) { return scope().read(shellControllerProvider, key); }
};

// A guard whose frame is the members' workspace around a label, counting
// the activation work it runs.
struct Guarded {
    // A QPointer because the label is handed on to the guard: it turns null if the guard or a
    // frame takes the label down with it.
    QPointer<QLabel> mainView = new QLabel(QStringLiteral("Hauptansicht"));
    // The tenant id of each run, in order. It stands before guard, so the list still exists while
    // the guard is being destroyed.
    QList<int> activations;
    std::unique_ptr<FeatureShellGuard> guard;

    // The callbacks hold this and a reference to the scope: a Guarded has to stay where it was
    // built and has to go before the SignedIn it was given.
    Guarded(AppScope& scope, const QString& key) {
        guard = std::make_unique<FeatureShellGuard>(
            scope, FeatureShellGuard::Args{
                       .permissionKey = key,
                       .child = mainView,
                       .desktopBuilder =
                           [&scope](QWidget* parent, const AppTabItem& tab, QWidget* child) {
                               return BaseFeatureShellLayout::forTab(scope, tab, child, parent);
                           },
                       .onActivated = [this](AppScope&, int tenantId) { activations << tenantId; }});
        guard->resize(1200, 800);
        guard->show();
    }
};

// Two loads of the module through the gateway: one the server does not
// answer in time, one it refuses. Each answer is held until the test
// publishes it, so that a failure can come after a tab was shown and
// before that showing's work runs.
const Provider<AsyncNotifier<int>> kLateLoad{QStringLiteral("lateLoad"), nullptr};
// Both providers are declared with a null second argument. What they build comes from the
// overrides in HeldLoads, which must therefore be constructed before either of them is read.
const Provider<AsyncNotifier<int>> kRefusedLoad{QStringLiteral("refusedLoad"), nullptr};

struct HeldLoads {
    static constexpr int kLateAction = communicator::WT_QUERY_OVTIME_CFG;
    static constexpr int kRefusedAction = communicator::MEM_QUERY_FAMILY_BY_KEY;
    // Answers that have arrived from the gateway but have not reached their notifier. Its size
    // tells a test how many loads are waiting.
    QList<std::function<void()>> held;

    // The loaders and their answers hold this, so the object must not move and has to exist
    // whenever a load starts or is answered.
    HeldLoads(SignedIn& s) {
        s.life.gateway.reply(kLateAction,
                             Reply::failure(grpc::StatusCode::DEADLINE_EXCEEDED, "Deadline Exceeded"));
        s.life.gateway.reply(kRefusedAction, Reply::errorEnvelope(communicator::DATA_NOT_FOUND, "nothing"));
        for (const auto& load :
             {std::pair{&kLateLoad, kLateAction}, std::pair{&kRefusedLoad, kRefusedAction}})
            s.scope().overrideWith(*load.first, [this, action = load.second](AppScope& scope) {
                // Runs when the provider is built. The action was copied into the lambda, because
                // the loop variable is gone by then.
                GrpcGatewayService& gateway = scope.read(grpcGatewayProvider);
                return std::make_unique<AsyncNotifier<int>>(
                    [this, action, &gateway](QObject* context, Callback<Result<int>> done) {
                        communicator::ProtoQuery q;
                        q.set_action(communicator::ProtoAction(action));
                        gateway.query(q, 3, context,
                                      [this, done](GatewayOutcome<communicator::ProtoQuery> o) {
                                          // The outcome is wrapped, not passed on: the notifier
                                          // goes on loading until publish() calls done.
                                          held.append([done, o] {
                                              // The two kinds of error stay apart here. A missed
                                              // deadline is passed on as the failure object, a
                                              // refusal only as the server's message, and the
                                              // retry tells the loads apart by what they ended
                                              // with.
                                              done(o.isOk()        ? Result<int>::ok(1)
                                                   : o.isFailure() ? Result<int>::fail(o.failure())
                                                                   : Result<int>::fail(o.errorMessage()));
                                          });
                                      });
                    });
            });
    }
    void publish() {
        // The list is emptied before the first answer runs. An answer is therefore delivered once,
        // and a load started by one of them can append to held without disturbing this loop.
        for (const auto& answer : std::exchange(held, {}))
            answer();
    }
};

} // namespace

class TestFeatureShellGuard : public QObject {
    Q_OBJECT

private slots:
    // Runs before the other tests; if the fonts do not load, Qt Test skips them all, since text
    // sizes and screenshots would depend on the machine.
    void initTestCase() { QVERIFY(loadAppFonts()); }

    // Carol's active tenant 3 grants bits 2 and 12. Members needs 2 and gets its frame; events
    // needs 4, which she has in tenant 7 only, and shows nothing; reports needs 12 and passes, but
    // finds no tab.
    void showsAModuleOnlyWhereItIsAllowed_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("key");
        QTest::addColumn<FeatureShellGuard::Showing>("showing");
        QTest::newRow("allowed in the active tenant")
            << true << kMembers << FeatureShellGuard::Showing::frame;
        QTest::newRow("allowed only in another tenant")
            << true << kEvents << FeatureShellGuard::Showing::nothing;
        QTest::newRow("not in the catalogue")
            << true << QStringLiteral("unbekannt") << FeatureShellGuard::Showing::nothing;
        QTest::newRow("allowed, but no tab has the key")
            << true << kReports << FeatureShellGuard::Showing::noTab;
        QTest::newRow("no active tenant") << false << kMembers << FeatureShellGuard::Showing::nothing;
    }
    void showsAModuleOnlyWhereItIsAllowed() {
        QFETCH(bool, signedIn);
        QFETCH(QString, key);
        QFETCH(FeatureShellGuard::Showing, showing);
        SignedIn s(signedIn);
        Guarded g(s.scope(), key);
        QVERIFY(QTest::qWaitForWindowExposed(g.guard.get()));
        QVERIFY(s.life.settled());
        // Confirms the starting point, so that an empty guard in the last row comes from the
        // missing session and not from a sign-in that went wrong elsewhere.
        QCOMPARE(s.life.session().state().hasValue(), signedIn);

        QCOMPARE(g.guard->showing(), showing);
        QCOMPARE(g.mainView->isVisible(), showing == FeatureShellGuard::Showing::frame);
        // The label exists only in the noTab case; in the others it is not merely hidden.
        QCOMPARE(g.guard->noTabLabel() != nullptr, showing == FeatureShellGuard::Showing::noTab);
        if (showing == FeatureShellGuard::Showing::noTab) {
            QVERIFY(g.guard->noTabLabel()->isVisible());
            QCOMPARE(g.guard->noTabLabel()->text(), QStringLiteral("Kein Tab gefunden"));
            // The language changes while the label is on screen. The comparison that follows does
            // not wait, so the text has to change within this call.
            s.scope().read(appLocaleProvider).set(AppLanguage::en);
            QCOMPARE(g.guard->noTabLabel()->text(), QStringLiteral("No tab found"));
        }
        if (showing == FeatureShellGuard::Showing::nothing) {
            // Nothing of the module can be seen: the grab is one colour.
            const QImage image = g.guard->grab().toImage();
            // Two points stand for the whole: one near the corner, where a drawer's command bar
            // would be, and one in the middle, where a pane would be.
            QCOMPARE(image.pixelColor(10, 10), image.pixelColor(600, 400));
            // findChildren searches all levels, so a count of 1 means that neither a frame nor a
            // leftover part of one hangs below the guard.
            QVERIFY(g.guard->findChildren<QWidget*>().size() == 1); // the waiting main view
        }
    }

    void theMainViewOutlastsATenantWithoutTheModule() {
        SignedIn s;
        Guarded g(s.scope(), kMembers);
        QVERIFY(s.life.settled());
        QTRY_COMPARE(g.guard->showing(), FeatureShellGuard::Showing::frame);
        // The drawer's width is the module's: a frame built anew keeps it.
        s.shell(kMembers).setDrawerWidth(300);

        // Tenant 7 grants events alone, so this takes the module away while its frame is showing.
        s.life.session().setActiveTenant(7);
        QCOMPARE(g.guard->showing(), FeatureShellGuard::Showing::nothing);
        // Carries out pending deleteLater calls now. Otherwise the main view could look alive only
        // because the deletion of an old frame, and of its children, was still waiting.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(g.mainView);
        QVERIFY(!g.mainView->isVisible());

        // The change of tenant takes effect within the call, which is why the following checks do
        // not wait.
        s.life.session().setActiveTenant(3);
        QCOMPARE(g.guard->showing(), FeatureShellGuard::Showing::frame);
        QVERIFY(g.mainView);
        // The label that waited under the guard has been moved into the frame and not replaced by
        // another one.
        QVERIFY(g.guard->frame()->isAncestorOf(g.mainView));
        QVERIFY(g.mainView->isVisible());
        auto* layout = qobject_cast<BaseFeatureShellLayout*>(g.guard->frame());
        QVERIFY(layout);
        // The width comes back from the module's shell controller, where it was set before the
        // tenant changed.
        QCOMPARE(layout->drawerPane()->width(), 300);
    }

    // The frame decides whether the main view shows: one that keeps it
    // hidden behind a placeholder (the members' area while a search finds
    // nobody) still has it hidden once the guard shows the frame.
    void theFrameDecidesWhetherTheMainViewShows() {
        SignedIn s;
        QPointer<QLabel> mainView = new QLabel(QStringLiteral("Hauptansicht"));
        // Declared before the guard because the builder writes to it through a reference.
        QPointer<QLabel> placeholder;
        FeatureShellGuard guard(
            s.scope(), {.permissionKey = kMembers,
                        .child = mainView,
                        .desktopBuilder = [&placeholder](QWidget* parent, const AppTabItem&, QWidget* child) {
                            // The builder's contract as used here: it makes the frame a child of
                            // parent, takes child into it and returns it.
                            auto* own = new QWidget(parent);
                            auto* column = new QVBoxLayout(own);
                            column->addWidget(child);
                            // An explicit hide stays in force when the parent is shown, unless
                            // somebody calls show on the child itself. A guard that did so would
                            // fail this test.
                            child->hide();
                            placeholder = new QLabel(QStringLiteral("Niemand gefunden"), own);
                            column->addWidget(placeholder);
                            return own;
                        }});
        guard.resize(1200, 800);
        guard.show();
        QVERIFY(s.life.settled());
        QCOMPARE(guard.showing(), FeatureShellGuard::Showing::frame);
        QVERIFY(guard.frame()->isAncestorOf(mainView));
        // Waits for the placeholder first. Until the frame is on screen the main view is invisible
        // in any case, and the check after this one would prove nothing.
        QTRY_VERIFY(placeholder && placeholder->isVisible());
        QVERIFY(!mainView->isVisible());
    }

    void eachActivationRunsTheModulesWorkOnce() {
        SignedIn s;
        Guarded g(s.scope(), kMembers);
        QVERIFY(s.life.settled());
        ShellController& shell = s.shell(kMembers);

        shell.markActivated();
        // Not inside the switch: after it.
        QVERIFY(g.activations.isEmpty());
        // The list holds tenant ids, not a count: 3 is Carol's active tenant.
        QTRY_COMPARE(g.activations, QList<int>{3});

        // Other changes of the drawer state run nothing.
        shell.setDrawerWidth(320);
        shell.toggleDrawer();
        // Gives wrongly started work the chance to run. That nothing happens cannot be waited for,
        // only looked at after the events are through.
        QCoreApplication::processEvents();
        QCOMPARE(g.activations, QList<int>{3});

        // Two switches, two runs.
        shell.markActivated();
        // Both calls fall into the same event, yet they must not merge into one run: the list
        // grows from {3} to {3, 3, 3}.
        shell.markActivated();
        QTRY_COMPARE(g.activations, (QList<int>{3, 3, 3}));

        // In a tenant without the module the work does not run.
        s.life.session().setActiveTenant(7);
        // Still marked as activated, but tenant 7 has no members module, so the size stays at 3.
        shell.markActivated();
        QCoreApplication::processEvents();
        QCOMPARE(g.activations.size(), 3);
    }

    void theTenantIsReadWhenTheWorkRuns() {
        SignedIn s;
        Guarded g(s.scope(), kMembers);
        QVERIFY(s.life.settled());
        // Switched away in the same event as the activation: by the time the
        // work would run the module is not allowed any more.
        s.shell(kMembers).markActivated();
        // The order matters: the activation is marked while tenant 3 still allows the module, and
        // the tenant changes before the event loop gets to the work. A guard that checked or noted
        // the tenant at the time of marking would record a 3 here.
        s.life.session().setActiveTenant(7);
        QCoreApplication::processEvents();
        QVERIFY(g.activations.isEmpty());
    }

    // Showing the tab is the moment to run again what failed before it
    // without the server's answer. The showing's work runs after the
    // switch: a load that fails in between came after the showing, and
    // its cause need not be gone. A refusal is the server's answer and
    // stays until the user asks.
    void aShowingRunsAgainOnlyWhatFailedUnansweredBeforeIt() {
        // Counts the runs of two failed loads over three steps. Late goes 1, 2, 3 and refused 1,
        // 1, 2: a failure after the showing is left alone, the next showing repeats only the
        // unanswered load, and the user's own request repeats both.
        SignedIn s;
        Guarded g(s.scope(), kMembers);
        QVERIFY(s.life.settled());
        HeldLoads loads(s);
        // The result is dropped; the read is there so that the retry exists before the loads start
        // and fail.
        s.scope().read(failedLoadRetryProvider);
        AsyncNotifier<int>& late = s.scope().read(kLateLoad);
        AsyncNotifier<int>& refused = s.scope().read(kRefusedLoad);
        // Both first runs have been answered by the gateway and wait in held; neither notifier
        // knows of it yet.
        QTRY_COMPARE(loads.held.size(), 2);

        // The tab is shown; both loads fail before its work runs.
        s.shell(kMembers).markActivated();
        loads.publish();
        // publish() hands the answers over directly, so both errors are in place before the
        // showing's posted work has had a turn.
        QVERIFY(late.state().hasError() && refused.state().hasError());
        QTRY_COMPARE(g.activations.size(), 1);
        // A repeated load might be posted by the work just seen. Letting those events pass first
        // makes the unchanged counts below mean something.
        QVERIFY(postedEventsRan());
        QCOMPARE(late.runs(), 1);
        QCOMPARE(refused.runs(), 1);

        // Shown again: the late load runs again, the refused one does not.
        s.shell(kMembers).markActivated();
        // The failures now lie before this showing, which is the difference from the first round.
        QTRY_COMPARE(g.activations.size(), 2);
        QVERIFY(postedEventsRan());
        QCOMPARE(late.runs(), 2);
        QCOMPARE(refused.runs(), 1);
        // One answer, from the late load's second run. The refused load sent no new query.
        QTRY_COMPARE(loads.held.size(), 1);

        // The user asks: whatever failed runs again.
        loads.publish();
        // The canned reply is still a missed deadline, so the late load has just failed for the
        // second time. Both loads are in error when the user asks, and both run again.
        s.scope().read(failedLoadRetryProvider).retryNow();
        QTRY_COMPARE(refused.runs(), 2);
        QCOMPARE(late.runs(), 3);
    }

    // Builds the members' workspace at 1400 x 900 with the console open and compares positions and
    // colours with fixed numbers. The measures hang together: a drawer of 260 px, a splitter of
    // 10, a command bar of 58 and a margin of 8. A change to one of them moves several of the
    // rectangles below.
    void workspaceAsTheUserSeesIt() {
        SignedIn s;
        // Read before the warning is logged further down, so that the log behind the console is
        // there to take it in.
        s.scope().read(debugLogProvider);
        auto* placeholder =
            new EmptySelectionPlaceholder({.icon = MaterialIcons::person,
                                           .title = QStringLiteral("Keine Person ausgewählt"),
                                           .message = QStringLiteral("Wählen Sie links eine "
                                                                     "Person oder Gruppe aus.")});
        FeatureShellGuard guard(
            s.scope(), {.permissionKey = kMembers,
                        .child = placeholder,
                        .desktopBuilder = [&s](QWidget* parent, const AppTabItem& tab, QWidget* child) {
                            return BaseFeatureShellLayout::forTab(s.scope(), tab, child, parent);
                        }});
        QVERIFY(s.life.settled());
        AppLogger::log(LogLevel::warning, QStringLiteral("Mitglieder konnten nicht geladen werden"),
                       {.source = QStringLiteral("MembersRepository/load")});
        guard.resize(1400, 900);
        guard.show();
        // The console's visibility belongs to the scope, not to the guard; switched here, it is
        // already open when the layout is first checked.
        s.scope().read(debugConsoleVisibleProvider).toggle();
        QVERIFY(QTest::qWaitForWindowExposed(&guard));
        auto* layout = qobject_cast<BaseFeatureShellLayout*>(guard.frame());
        QVERIFY(layout);

        const QImage image = guard.grab().toImage();
        keepScreenshot(image, QStringLiteral("feature_shell_members.png"));
        const QColor rail = toQColor(featureShellRailColor(Brightness::light));
        const QColor content = toQColor(featureShellContentColor(Brightness::light));

        // The members' drawer with its command bar, the result list and the
        // main pane, each where a user finds it.
        auto viewAt = [&](const QString& name) -> QRect {
            // Looks through the visible labels for the one carrying this view name and gives its
            // place in the guard's coordinates. If there is none it returns a null rectangle,
            // which QRect::contains rejects, so a missing view fails the check that asked for it.
            for (QLabel* label : guard.findChildren<QLabel*>()) {
                if (label->property(kViewPlaceholderName).toString() == name && label->isVisible())
                    return QRect(label->mapTo(&guard, QPoint(0, 0)), label->size());
            }
            return {};
        };
        // The drawer takes the 842 px below the command bar: 58 + 842 = 900.
        QVERIFY(QRect(0, 58, 260, 842).contains(viewAt(QStringLiteral("MembersDrawer"))));
        QVERIFY(QRect(0, 0, 260, 58).contains(viewAt(QStringLiteral("MembersDrawerCommandBar"))));
        // Begins behind drawer and splitter, 260 + 10 = 270, and reaches the right edge: 270 +
        // 1130 = 1400.
        QVERIFY(QRect(270, 0, 1130, 58).contains(viewAt(QStringLiteral("MembersMainCommandBar"))));
        const QRect result = layout->resultPane()->geometry();
        // Left is 260 + 10 + 8 = 278 and top is 58 + 8 = 66. The 210 are the console's 200 px and
        // the splitter above it, so the pane is 624 high, ends at 690 and leaves 10 px up to the
        // console at 700.
        QCOMPARE(result, QRect(278, 66, 320, 900 - 58 - 210 - 8));
        QVERIFY(result.contains(viewAt(QStringLiteral("MembersResultView"))));

        // Drawer and bars in the rail colour, panes in the content colour
        // with rounded top corners.
        QCOMPARE(image.pixelColor(130, 400), rail);
        // x = 265 lies in the splitter between drawer and panes, at a height away from its grip.
        QCOMPARE(image.pixelColor(265, 200), rail);
        QCOMPARE(image.pixelColor(result.center().x(), result.bottom() - 5), content);
        // The corner pixel itself shows the rail behind it because the corner is rounded; 12 px
        // further in, the pane's own colour has to begin.
        QCOMPARE(image.pixelColor(result.topLeft()), rail);
        QCOMPARE(image.pixelColor(result.topLeft() + QPoint(12, 12)), content);
        const QRect main = layout->mainPane()->geometry();
        QCOMPARE(image.pixelColor(main.topRight()), rail);
        QCOMPARE(image.pixelColor(main.right() - 4, main.bottom() - 4), content);

        // Every splitter shows its grip, centred.
        const QRect drawerBar = layout->drawerSplitter()->geometry();
        QVERIFY(image.pixelColor(drawerBar.center()) != rail);
        // 40 px above the centre the bar is plain again, so the grip is a short mark and not a
        // line along the whole splitter.
        QCOMPARE(image.pixelColor(drawerBar.center().x(), drawerBar.center().y() - 40), rail);

        // The placeholder's title in the middle of the main pane.
        EmptySelectionPlaceholder* shown = placeholder;
        QVERIFY(shown->titleLabel()->isVisible());
        const QRect title(shown->titleLabel()->mapTo(&guard, QPoint(0, 0)), shown->titleLabel()->size());
        QVERIFY(main.contains(title));
        // One pixel of play, since QRect::center() rounds to whole pixels.
        QVERIFY(qAbs(title.center().x() - main.center().x()) <= 1);

        // The console below, with the warning logged.
        const QRect console = layout->consolePane()->geometry();
        // From 278 to 1392, which leaves the margin of 8 on the right as well: 278 + 1114 + 8 =
        // 1400.
        QCOMPARE(console, QRect(278, 700, 1114, 200));
        QVERIFY(layout->consolePanel()->isVisible());
        QVERIFY(layout->consolePanel()->model()->rowCount() > 0);
        const QColor consoleColor = toQColor(BuildContextX::colors(layout).surfaceContainerHigh);
        // rgb() leaves the alpha value out of the comparison; only the visible colour counts.
        QCOMPARE(image.pixelColor(console.left() + 2, console.bottom() - 2).rgb(), consoleColor.rgb());
    }

    // The expected frame is given as a class name. With a builder of its own a phone gets the
    // plain QWidget made there; without one, phone and tablet both fall back to the narrow page.
    void theDeviceChoosesTheArrangement_data() {
        QTest::addColumn<DeviceType>("device");
        QTest::addColumn<bool>("narrowBuilder");
        QTest::addColumn<FeatureShellGuard::Showing>("showing");
        QTest::addColumn<QString>("frame");
        QTest::newRow("desktop") << DeviceType::desktop << true << FeatureShellGuard::Showing::frame
                                 << "orv::BaseFeatureShellLayout";
        QTest::newRow("mobile with its own arrangement")
            << DeviceType::mobile << true << FeatureShellGuard::Showing::frame << "QWidget";
        QTest::newRow("mobile without") << DeviceType::mobile << false << FeatureShellGuard::Showing::fallback
                                        << "orv::NarrowFallbackPage";
        QTest::newRow("tablet without") << DeviceType::tablet << false << FeatureShellGuard::Showing::fallback
                                        << "orv::NarrowFallbackPage";
    }
    void theDeviceChoosesTheArrangement() {
        QFETCH(DeviceType, device);
        QFETCH(bool, narrowBuilder);
        QFETCH(FeatureShellGuard::Showing, showing);
        QFETCH(QString, frame);
        SignedIn s;
        // Overridden before the guard is built, so that its first frame already follows this
        // device.
        s.scope().overrideWith(deviceTypeProvider,
                               [device](AppScope&) { return std::make_unique<DeviceType>(device); });
        QPointer<QLabel> mainView = new QLabel(QStringLiteral("Hauptansicht"));
        FeatureShellGuard guard(
            s.scope(),
            {.permissionKey = kMembers,
             .child = mainView,
             .title = QStringLiteral("Mitglieder"),
             .desktopBuilder =
                 [&s](QWidget* parent, const AppTabItem& tab, QWidget* child) {
                     return BaseFeatureShellLayout::forTab(s.scope(), tab, child, parent);
                 },
             .mobileBuilder = narrowBuilder ? FeatureShellGuard::FrameBuilder(
                                                  [](QWidget* parent, const AppTabItem&, QWidget* child) {
                                                      // A bare widget on purpose: its class name tells it
                                                      // apart from both the desktop layout and the
                                                      // fallback page.
                                                      auto* own = new QWidget(parent);
                                                      (new QVBoxLayout(own))->addWidget(child);
                                                      return own;
                                                  })
                                            : FeatureShellGuard::FrameBuilder()});
        guard.resize(device == DeviceType::desktop ? 1200 : 420, 800);
        guard.show();
        QVERIFY(s.life.settled());
        QCOMPARE(guard.showing(), showing);
        // className() gives the exact class, with its namespace, so a subclass would not pass as
        // its base.
        QCOMPARE(QString(guard.frame()->metaObject()->className()), frame);
        // Holds for each row: whichever arrangement is chosen, it takes the same main view in.
        QVERIFY(guard.frame()->isAncestorOf(mainView));
        QTRY_VERIFY(mainView->isVisible());
    }

    // Neither a desktop nor a mobile builder does any work here, so what is seen comes from the
    // fallback page itself: title, bar with buttons, main view and a drawer that slides in.
    void theNarrowFallbackPageCarriesTitleButtonsAndDrawer() {
        SignedIn s;
        s.scope().overrideWith(deviceTypeProvider,
                               [](AppScope&) { return std::make_unique<DeviceType>(DeviceType::mobile); });
        QPointer<QLabel> mainView = new QLabel(QStringLiteral("Hauptansicht"));
        FeatureShellGuard guard(s.scope(), {.permissionKey = kMembers,
                                            .child = mainView,
                                            .title = QStringLiteral("Mitglieder"),
                                            .desktopBuilder = {}});
        guard.resize(420, 800);
        guard.show();
        QVERIFY(QTest::qWaitForWindowExposed(&guard));
        QVERIFY(s.life.settled());
        auto* page = qobject_cast<NarrowFallbackPage*>(guard.frame());
        QVERIFY(page);
        QCOMPARE(page->titleLabel()->text(), QStringLiteral("Mitglieder"));
        QVERIFY(page->titleLabel()->isVisible());
        QStringList placeholders;
        // Finds hidden children too, which is why the drawer's view is in the list although the
        // drawer is still closed.
        for (QLabel* label : page->findChildren<QLabel*>("viewPlaceholder"))
            placeholders << label->property(kViewPlaceholderName).toString();
        // Sorted because the order in which the children are found says nothing about the page.
        placeholders.sort();
        QCOMPARE(placeholders, QStringList({"MembersDrawer", "MobileAccountButton", "MobileSearchButton"}));
        // The main view below the bar; the drawer out of sight until asked for.
        QVERIFY(mainView->isVisible());
        QVERIFY(mainView->mapTo(&guard, QPoint(0, 0)).y() >= NarrowFallbackPage::kTopBarHeight);
        QVERIFY(!page->drawerPanel()->isVisible());
        keepScreenshot(guard.grab().toImage(), QStringLiteral("narrow_fallback_closed.png"));

        QTest::mouseClick(page->drawerButton(), Qt::LeftButton);
        QVERIFY(page->isDrawerOpen());
        // The drawer counts as open at once, but its panel needs time to slide in; it has arrived
        // when its left edge is at 0.
        QTRY_COMPARE(page->drawerPanel()->geometry().left(), 0);
        QVERIFY(page->drawerPanel()->isVisible());
        keepScreenshot(guard.grab().toImage(), QStringLiteral("narrow_fallback_open.png"));

        // A click beside the drawer closes it.
        QTest::mouseClick(page->findChild<QWidget*>("drawerScrim"), Qt::LeftButton, {}, QPoint(400, 400));
        // The click at x = 400 is near the right edge of the 420 px page. As on opening, the state
        // changes at once, while the panel is hidden only after a while, hence the wait below.
        QVERIFY(!page->isDrawerOpen());
        QTRY_VERIFY(!page->drawerPanel()->isVisible());
    }

    // A module's other pages are full pages at any width.
    void theOwnPathRuleFramesOnlyTheModulesOwnPage() {
        // Widths on both sides of 900, where the wideOrOwnPath rule changes its answer. The
        // ownPath rule must give the same answer at each of them.
        for (int width : {600, 899, 900, 1600}) {
            QVERIFY(showsModuleShell(ModuleShellRule::ownPath, width, u"/events"_qs, u"/events"_qs));
            QVERIFY(!showsModuleShell(ModuleShellRule::ownPath, width, u"/events/appointment/0"_qs,
                                      u"/events"_qs));
        }
    }

    // The threshold is 900: at that width /members/4 has its shell, at 899 it loses it. The
    // module's own path and the rule always keep the shell even at 600.
    void aModulePageShowsItsShellWhereItsRouteWantsIt_data() {
        QTest::addColumn<ModuleShellRule>("rule");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("shell");
        QTest::newRow("wide") << ModuleShellRule::wideOrOwnPath << "/members/4" << 900 << true;
        QTest::newRow("narrow") << ModuleShellRule::wideOrOwnPath << "/members/4" << 899 << false;
        QTest::newRow("narrow, on the module's own path")
            << ModuleShellRule::wideOrOwnPath << "/members" << 600 << true;
        QTest::newRow("narrow, always in the shell")
            << ModuleShellRule::always << "/members/4" << 600 << true;
    }
    // Starts each row at 1200, where all the rules show the shell, goes to the row's width and
    // returns. The page must come through both moves as the same widget, since a rebuilt one would
    // lose what the user had entered.
    void aModulePageShowsItsShellWhereItsRouteWantsIt() {
        QFETCH(ModuleShellRule, rule);
        QFETCH(QString, path);
        QFETCH(int, width);
        QFETCH(bool, shell);
        SignedIn s;
        QWidget window;
        window.resize(1200, 800);
        QPointer<QLabel> page = new QLabel(QStringLiteral("Person"));
        auto* frame = new ModulePageFrame(
            s.scope(), {.tab = tabById(AppTabId::members), .rule = rule, .path = path, .page = page},
            &window);
        (new QVBoxLayout(&window))->addWidget(frame);
        window.show();
        QVERIFY(s.life.settled());
        // guard() is set while the page sits in the shell and null while it fills the frame alone;
        // the checks below use it as the sign of which one is showing.
        QVERIFY(frame->guard());
        QVERIFY(frame->guard()->frame()->isAncestorOf(page));

        // Across the threshold and back, the same page throughout.
        window.resize(width, 800);
        QTRY_COMPARE(frame->guard() != nullptr, shell);
        QCOMPARE(frame->page(), page.data());
        if (shell) {
            QVERIFY(frame->guard()->frame()->isAncestorOf(page));
        } else {
            // Without the shell the page hangs directly below the frame. It has to be moved there
            // before the guard goes, or it would be destroyed along with it.
            QCOMPARE(page->parentWidget(), frame);
            QVERIFY(page->isVisible());
        }
        window.resize(1200, 800);
        // Back above the threshold the shell is set up again around the page that was just on its
        // own.
        QTRY_VERIFY(frame->guard());
        QVERIFY(frame->guard()->frame()->isAncestorOf(page));
        QVERIFY(page->isVisible());
    }
};

ORV_TEST_MAIN(TestFeatureShellGuard)

} // namespace tst_feature_shell_guard

#include "tst_feature_shell_guard.moc"

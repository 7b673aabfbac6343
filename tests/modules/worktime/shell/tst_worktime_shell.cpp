/*
 * Runs the whole program against the devserver's sample records and checks what the working-time
 * module puts on screen while its start-up is pending, once it has succeeded and after it has
 * failed. The fixture replaces the module's start-up with one that parks its callback in a list. A
 * test navigates, waits until that list is filled, and then releases the entries to run for real
 * or to fail. Results are read from visible widgets and from the controllers behind the command
 * bars, mostly with retrying checks, because routes, bars and pages follow in later events. The
 * permission test needs no window and reads the bar controllers from a bare session.
 */
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "core/components/widgets/mobile_floating_action_button.h"
#include "core/components/widgets/text_fields.h"
#include "core/l10n/app_locale.h"
#include "core/permissions/module_keys.h"
#include "core/permissions/permission_mask.h"
#include "core/session/session_manager.h"
#include "core/startup/module_bootstrap.h"
#include "core/theme/device_type.h"
#include "core/time/app_time.h"
#include "core/widgets/elided_label.h"
#include "devserver/file_transfers.h"
#include "devserver/record_store.h"
#include "devserver/sample/sample.h"
#include "devserver/sample_data.h"
#include "modules/worktime/presentation/shell/work_time_drawer.h"
#include "modules/worktime/presentation/shell/worktime_command_bar_views.h"
#include "modules/worktime/presentation/shell/worktime_shell.h"
#include "modules/worktime/presentation/tabs/worktime_absence_tab.h"
#include "modules/worktime/presentation/tabs/worktime_entries_tab.h"
#include "modules/worktime/presentation/tabs/worktime_holiday_tab.h"
#include "modules/worktime/presentation/tabs/worktime_work_tab.h"
#include "modules/worktime/presentation/work_input/time_off_form.h"
#include "modules/worktime/presentation/work_input/worktime_input_page.h"
#include "modules/worktime/state/navigation/selected_worktime_entry_date.h"
#include "modules/worktime/state/shell/worktime_command_bars.h"
#include "modules/worktime/state/shell/worktime_tree_ui.h"
#include "modules/worktime/worktime_app.h"
#include "shared/controls/command_bar/widgets/super_commandbar.h"
#include "shared/controls/command_bar/widgets/super_commandbar_item.h"
#include "shared/dialogs/widgets/app_dialog.h"
#include "shared/layout/widgets/base_feature_shell_layout.h"
#include "shared/layout/widgets/feature_shell_guard.h"
#include "support/app_life.h"
#include "support/failed_loads.h"
#include "support/open_dialogs.h"
#include "support/posted_events.h"
#include "support/session_fixture.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;

// Lets QTest::addColumn and QFETCH carry the optional device in a QVariant. The macro specialises
// a template of Qt's own, so it stands in the global namespace, before the test's namespace opens.
Q_DECLARE_METATYPE(std::optional<orv::DeviceType>)

// Its own namespace: the tests of an area are compiled together.
namespace tst_worktime_shell {

namespace {

// The program with the devserver's sample records, the sample user signed
// in with the tokens of an earlier run. The working-time start-up waits
// until the test lets it run (or fail); the other modules start at once.
// The layout switch stays unset (the desktop) unless a device is given.
struct ShellLife {
    // The order of the members matters. The file transfers take a reference to the store and the
    // path of the directory, so both come first. The program comes last and is therefore destroyed
    // first, while the store, the held list and the device that its lambdas reach through this are
    // still alive.
    QTemporaryDir dir;
    devserver::RecordStore store;
    devserver::FileTransfers files{store, dir.path()};
    // One start-up that was asked for and not yet answered. The scope is a plain pointer, so an
    // entry may be released only while that scope lives. The context is a QPointer and turns null
    // when the object that asked is destroyed.
    struct Held {
        AppScope* scope;
        int tenantId;
        QPointer<QObject> context;
        Callback<Status> done;
    };
    std::vector<Held> held;
    std::optional<DeviceType> device;
    // Sets up the scope before the program uses it. The lambdas capture this, so the fixture has
    // to stay at one address: it is built in place in each test and never copied or moved.
    AppLife app{[this](AppScope& scope) {
        scope.read(moduleBootstrapsProvider)
            .set(ModuleKeys::worktime,
                 [this](AppScope& s, int tenantId, QObject* context, Callback<Status> done) {
                     // The callback is stored and not called, which keeps the module in its
                     // loading state until release() takes the entry out. Two tenants can have an
                     // entry here at the same time.
                     held.push_back({&s, tenantId, context, std::move(done)});
                 });
        // The type is copied into the factory, so it doesn't depend on the optional later. Without
        // a device nothing is overridden and the desktop layout applies.
        if (device)
            scope.overrideWith(deviceTypeProvider,
                               [type = *device](AppScope&) { return std::make_unique<DeviceType>(type); });
    }};

    // Brings the program up to a shell with a layout. The clock is set before anything is shown,
    // because the expected texts follow from it: the day label, the week from 14 to 20 December
    // and the year 2026.
    explicit ShellLife(std::optional<DeviceType> layout = std::nullopt) : device(layout) {
        // Wednesday 16 December 2026.
        app.life.auth.clock.setNow(AppTime::dateTime(2026, 12, 16, 10, 17));
        // Records, permission catalogue, account and tenants are all in place before the window
        // shows, so whatever the program asks for first is answered from the samples.
        devserver::installSamples(store, files, {});
        app.life.auth.server.setActionPermissions(devserver::SampleData::actionCatalogue());
        app.life.auth.server.addAccount(devserver::SampleData::user());
        {
            // The lock lasts for this block alone and is given up before the program is shown, so
            // nothing further down runs while holding it.
            std::lock_guard lock(app.tenantsMutex);
            std::vector<AppLife::Tenant>& tenants = app.tenantsByUser[devserver::SampleData::userName];
            for (const devserver::SampleTenant& t : devserver::SampleData::tenants())
                tenants.push_back({t.id, t.name.toStdString()});
        }
        app.setAnswers([this](const RecordedRequest& r) { return store.answer(r); });
        app.show();
        // The tokens are stored first and the root is reset after that, so the session that comes
        // up next finds them as if left by an earlier run. The other way round it would start with
        // nobody signed in.
        app.life.seedTokensFor(devserver::SampleData::userName);
        app.life.root.reset();
        // A QVERIFY in a constructor would merely return from it and let the test go on with a
        // half-built program. qFatal ends the run instead.
        if (!app.shellWithLayout())
            qFatal("no shell");
    }

    // The held start-ups run for real, or fail with the message.
    void release(const std::optional<QString>& failure = std::nullopt) {
        // The list is emptied before anything is called. Finishing a start-up can lead to a new
        // request, which would then be pushed into the vector being walked. This way the new
        // request stays held for the next release(), and a test can wait for a non-empty list to
        // learn of it.
        std::vector<Held> now;
        now.swap(held);
        for (Held& h : now) {
            // The object that asked is gone, so there is nobody to report to. The entry is dropped
            // without calling its callback.
            if (!h.context)
                continue;
            // A failure goes straight to the callback, and the real start-up isn't run at all.
            // Otherwise the callback is handed on to the real start-up, which reports through it
            // when it ends.
            if (failure)
                h.done(Status::fail(*failure));
            else
                WorktimeApp::bootstrap(*h.scope, h.tenantId, h.context, std::move(h.done));
        }
    }

    // Finds the first W in the window that is really shown. isVisible() is false as well when a
    // parent is hidden, and the height check passes over widgets squeezed to nothing. The result
    // is null when none fits, and it may be destroyed by the next wait, so callers look it up
    // again.
    template <class W> W* onScreen() {
        for (W* w : app.window.findChildren<W*>())
            if (w->isVisible() && w->height() > 0)
                return w;
        return nullptr;
    }
    // The labels of the visible actions of a bar; "(off)" after a disabled one.
    static QStringList labels(WorktimeCommandBarView* view) {
        // A null view or a view without a bar gives an empty list, so a retrying comparison can go
        // on while the bar is being replaced. The labels come from the controller's actions;
        // whether they are drawn on the bar is a separate question.
        QStringList out;
        if (!view || !view->bar())
            return out;
        for (const SuperCommandbarAction& a : view->bar()->controller()->actions())
            if (a.isVisible)
                out << a.label + (a.isEnabled ? "" : " (off)");
        return out;
    }
    // Lists the icons of the visible actions that show no text. Unlike labels() it doesn't check
    // for null, so call it after a check that has found the bar.
    static QStringList iconOnly(WorktimeCommandBarView* view) {
        QStringList out;
        for (const SuperCommandbarAction& a : view->bar()->controller()->actions())
            if (a.isVisible && !a.showTextOnCommandbar)
                out << a.icon;
        return out;
    }
    // Reads the top-level rows of the drawer's tree, in order. Without a drawer on screen, or
    // before it has its tree, the list is empty.
    QStringList sections() {
        QStringList out;
        WorkTimeDrawer* drawer = onScreen<WorkTimeDrawer>();
        if (!drawer || !drawer->tree())
            return out;
        SuperTreeModel* model = drawer->tree()->treeModel();
        for (int r = 0; r < model->rowCount(); ++r)
            out << model->data(model->index(r, 0), Qt::DisplayRole).toString();
        return out;
    }
    // What the frame on screen shows. The router builds a new frame when
    // the drawer's first selection moves "/worktime" on to a section, so a
    // test never keeps a frame across a wait.
    WorktimeShellFrame::Showing showing() {
        // Looks the frame up anew at each call, which makes it fit for a retrying comparison
        // across a change of frame. Having no frame counts as showing nothing.
        WorktimeShellFrame* frame = onScreen<WorktimeShellFrame>();
        return frame ? frame->showing() : WorktimeShellFrame::Showing::nothing;
    }
    // The sentence under the busy indicator, when one shows.
    static QString busyText(WorktimeShellFrame* frame) {
        // Finds the label by its object name. A hidden label and no label both give an empty
        // string, so this alone can't tell the phone's bare indicator from a frame that has
        // finished loading.
        auto* label = frame->findChild<QLabel*>(QStringLiteral("worktimeShellLoading"));
        return label && label->isVisible() ? label->text() : QString();
    }
    WorktimeMainCommandBar* mainBar() { return onScreen<WorktimeMainCommandBar>(); }
    WorktimeDrawerCommandBar* drawerBar() { return onScreen<WorktimeDrawerCommandBar>(); }
    AppDialog* dialog() { return openDialog(&app.window); }
};

// The enabled state of the add actions of both bars for a user of tenant
// 4 whose working-time permission has the given bits (read 0, write 1).
QStringList addActionsFor(const QList<int>& bits) {
    // Gives three texts in a fixed order: hour entry, holiday, absence. With bits {0, 1} the first
    // is "Stundeneintrag hinzufügen on"; with {0} the write bit isn't there and it ends in "off".
    // No window is built, just a session and the two controllers.
    SessionLife life;
    const QString mask0 = QString::fromLatin1(PermissionMask::fromBits({0}).bytes().toBase64());
    const QString mask1 = QString::fromLatin1(PermissionMask::fromBits({1}).bytes().toBase64());
    life.auth.server.setActionPermissions(
        QJsonArray{QJsonObject{{"profileactionSys", QStringLiteral("ovtime")},
                               {"profileactionPermissionMaskRead", mask0},
                               {"profileactionPermissionMaskWrite", mask1}}});
    // The user has rights in tenant 4 alone, so that is the tenant expected to become active. The
    // check below stops the run if it doesn't, since the providers are then read for tenant 4 by
    // number.
    life.addUser("dora", 21, maskClaims({{4, bits}}));
    life.seedTokensFor("dora");
    if (!life.settled() || life.scope().read(activeTenantIdProvider).state() != 4)
        qFatal("no session in tenant 4");
    AppScope& scope = life.scope();
    // The watches are locals and keep the holders in use until the function returns. The main bar
    // follows the node selected in the tree, so the tree has to be watched together with it.
    Watch<WorktimeDrawerCommandBarHolder> drawer = scope.watch(worktimeDrawerCommandBarControllerProvider, 4);
    Watch<WorktimeMainCommandBarHolder> main = scope.watch(worktimeMainCommandBarControllerProvider, 4);
    Watch<WorktimeTreeUi> tree = scope.watch(worktimeTreeUiProvider, 4);
    QStringList out;
    // Notes the primary actions, which are the add actions; navigation and view actions are passed
    // over. The controller is used during the call and not kept, as the next section brings other
    // actions.
    const auto note = [&out](SuperCommandBarControllerBase* controller) {
        for (const SuperCommandbarAction& a : controller->actions())
            if (a.isPrimary)
                out << a.label + (a.isEnabled ? " on" : " off");
    };
    note(drawer->controller());
    const std::pair<WorktimeTreeNodeType, WorktimeMainCommandKey> sections[] = {
        {WorktimeTreeNodeType::holiday, WorktimeMainCommandKey::addHoliday},
        {WorktimeTreeNodeType::absence, WorktimeMainCommandKey::addAbsence}};
    for (const auto& [section, add] : sections) {
        // The main bar changes some time after the selection. The wait ends when its first action
        // is the add action of this section; noting the actions earlier would record those of the
        // section before. The controller is fetched again on each try.
        tree->setSelectedNode(section);
        const CommandBarKey first(add);
        if (!QTest::qWaitFor([&main, first] {
                const QList<SuperCommandbarAction>& actions = main->controller()->actions();
                return !actions.isEmpty() && actions.first().key == first;
            }))
            qFatal("the main bar did not follow the section");
        note(main->controller());
    }
    return out;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// test of the same name. Each test builds its own program or session, so no sign-in, date or
// language carries over from one to the next.
class TestWorktimeShell : public QObject {
    Q_OBJECT

private slots:
    // Has to come before the tests, since the fixture's constructor already makes a time with
    // AppTime. If it fails, Qt Test runs none of the others.
    void initTestCase() { QVERIFY(AppTime::initialize()); }

    // Follows one desktop session through loading, day view, week view, holiday section and a
    // change of language. The steps build on one another: the later labels hold only for the view
    // and section chosen before them.
    void loadingThenWorkspace() {
        ShellLife f;
        f.app.router().go("/worktime");
        WorktimeShellFrame* frame = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((frame = f.onScreen<WorktimeShellFrame>()) != nullptr, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!f.held.empty(), 10000);
        // The start-up is still held here, so the loading state can't pass by unseen. These checks
        // need no retry for that reason.
        QCOMPARE(frame->showing(), WorktimeShellFrame::Showing::loading);
        QCOMPARE(f.busyText(frame), QStringLiteral("Arbeitszeit wird geladen..."));
        QVERIFY(!f.onScreen<WorkTimeDrawer>());
        QVERIFY(!f.mainBar());
        QVERIFY(!f.drawerBar());

        // From here on the frame found above is no longer used, because the router may put another
        // in its place. showing() and onScreen() find the current one.
        f.release();
        QTRY_COMPARE_WITH_TIMEOUT(f.showing(), WorktimeShellFrame::Showing::workspace, 15000);
        QTRY_COMPARE(f.sections(), (QStringList{"Erfassen", "Arbeit", "Ferien", "Absenzen"}));
        QTRY_VERIFY(f.onScreen<WorktimeEntriesTab>());
        // The desktop arrangement: the header and the grid, no phone parts.
        QTRY_VERIFY(f.onScreen<WorktimeEntriesTab>()->dayGrid());
        QVERIFY(!f.onScreen<WorktimeEntriesTab>()->viewToggle());
        QVERIFY(!f.onScreen<WorktimeEntriesTab>()->addHourButton());
        QTRY_COMPARE(f.labels(f.drawerBar()), QStringList{"Stundeneintrag hinzufügen"});
        QTRY_COMPARE(f.labels(f.mainBar()),
                     (QStringList{"Heute", "Zurück", "Vor", "Mittwoch, 16. Dezember 2026", "Ansicht"}));
        // The two arrows have labels, as the list above shows, but draw just their icons. The
        // other three visible actions show their text.
        QCOMPARE(f.iconOnly(f.mainBar()), (QStringList{"chevron_left", "chevron_right"}));
        keepScreenshot(f.app.window.grab().toImage(), QStringLiteral("worktime-shell-capture.png"));

        // "/worktime/actions" shows the same page.
        f.app.router().go("/worktime/actions");
        QTRY_COMPARE(f.app.location(), QStringLiteral("/worktime/actions"));
        QTRY_VERIFY(f.onScreen<WorktimeEntriesTab>());

        // The week view.
        WorktimeMainCommandBar* bar = f.mainBar();
        // Index 1 of the view dropdown is the week. The fixture's day, Wednesday 16 December 2026,
        // lies in the week from Monday 14 to Sunday 20, which gives the label expected below.
        for (const SuperCommandbarAction& a : bar->bar()->controller()->actions())
            if (a.key == CommandBarKey(WorktimeMainCommandKey::toggleDayWeek))
                a.onDropdownChanged(1);
        QTRY_COMPARE(f.labels(f.mainBar()),
                     (QStringList{"Aktuelle Woche", "Zurück", "Vor", "14.12.2026 - 20.12.2026", "Ansicht"}));
        // On the bar itself, not only in the list.
        for (WorktimeMainCommandKey key :
             {WorktimeMainCommandKey::previousWeek, WorktimeMainCommandKey::weekLabel,
              WorktimeMainCommandKey::toggleDayWeek}) {
            // item() may give null while the bar is being filled, so it is tested before
            // isVisible() is asked, and the whole check is retried.
            QTRY_VERIFY(f.mainBar()->bar()->item(CommandBarKey(key)) &&
                        f.mainBar()->bar()->item(CommandBarKey(key))->isVisible());
        }

        // The holiday section: its page, its add action and year.
        WorkTimeDrawer* drawer = f.onScreen<WorkTimeDrawer>();
        // Selecting the node in the tree stands for a click in the drawer. The route, the page and
        // the tools of the main bar then follow from the selection.
        drawer->tree()->controller()->selectNode({3, WorktimeTreeNodeType::holiday});
        QTRY_COMPARE(f.app.location(), QStringLiteral("/worktime/holiday"));
        QTRY_VERIFY(f.onScreen<WorktimeHolidayTab>());
        QTRY_COMPARE(f.labels(f.mainBar()),
                     (QStringList{"Ferieneintrag hinzufügen", "Zurück", "Vor", "Jahr 2026"}));
        for (const SuperCommandbarAction& a : f.mainBar()->bar()->controller()->actions())
            if (a.key == CommandBarKey(WorktimeMainCommandKey::addHoliday))
                a.onPressed();
        AppDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = f.dialog()) != nullptr);
        QCOMPARE(dialog->titleLabel()->text(), QStringLiteral("Ferieneintrag hinzufügen"));
        dialog->reject();
        keepScreenshot(f.app.window.grab().toImage(), QStringLiteral("worktime-shell-holiday.png"));

        // A new language renames the sections and stays on the holiday
        // section, whose tools the bar shows in it.
        f.app.scope().read(appLocaleProvider).set(AppLanguage::en);
        QTRY_COMPARE(f.sections(), (QStringList{"Capture", "Work", "Holidays", "Absences"}));
        QTRY_COMPARE(f.labels(f.drawerBar()), QStringList{"Add hour entry"});
        QTRY_COMPARE(f.labels(f.mainBar()),
                     (QStringList{"Add holiday entry", "Back", "Forward", "Year 2026"}));
        // Lets events that are already posted run first. A jump to another section caused by the
        // new language would otherwise come after the check of the location and go unnoticed.
        QVERIFY(postedEventsRan());
        QCOMPARE(f.app.location(), QStringLiteral("/worktime/holiday"));
        QVERIFY(f.onScreen<WorktimeHolidayTab>());
    }

    // The capture section shown while a start-up runs keeps its page when
    // the start-up ends: the entries show, also when the tenant changed
    // meanwhile (whichever start-up ends last) and after leaving the tab.
    void theCaptureSectionVisitedDuringTheStartUpShowsItsEntries_data() {
        // The second column matters only together with a switch: with one tenant there is a single
        // start-up and no order to choose.
        QTest::addColumn<bool>("switchTenant");
        QTest::addColumn<bool>("firstEndsLast");
        QTest::newRow("first visit, no switch") << false << false;
        QTest::newRow("switch, the new tenant's start-up ends last") << true << false;
        QTest::newRow("switch, the first tenant's start-up ends last") << true << true;
    }
    void theCaptureSectionVisitedDuringTheStartUpShowsItsEntries() {
        QFETCH(bool, switchTenant);
        QFETCH(bool, firstEndsLast);
        ShellLife f;
        f.app.router().go("/worktime/actions");
        QTRY_VERIFY_WITH_TIMEOUT(f.onScreen<WorktimeShellFrame>(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!f.held.empty(), 10000);
        // Which tenant the session opens with isn't assumed. The other one is taken from 1 and 2:
        // from 1 it goes to 2, from anything else to 1.
        const int first = f.held.front().tenantId;
        int shown = first;
        if (switchTenant) {
            shown = first == 1 ? 2 : 1;
            f.app.scope().read(sessionManagerProvider).setActiveTenant(shown);
            // Waits until the new tenant's start-up is held too. The first tenant's has not been
            // released, so both are now pending and the test can choose the order in which they
            // end.
            QTRY_VERIFY_WITH_TIMEOUT(
                std::any_of(f.held.begin(), f.held.end(),
                            [shown](const ShellLife::Held& h) { return h.tenantId == shown; }),
                10000);
            // The new tenant opens on its own place; the user goes back to
            // the capture section, whose page the branch kept.
            QTRY_VERIFY_WITH_TIMEOUT(!f.app.shell()->isRestoring(), 10000);
            f.app.router().go("/worktime/actions");
            QTRY_COMPARE(f.onScreen<WorktimeShellFrame>()->showing(), WorktimeShellFrame::Showing::loading);
        }
        // The start-ups end in the order of the row.
        const int endsFirst = switchTenant && firstEndsLast ? shown : first;
        // Sets aside the start-ups that are to end later. Say the first tenant is 1 and the new
        // one 2: in the second row tenant 1 ends first and the entry of 2 waits here, in the third
        // row it is the reverse. erase() returns the next position, so the iterator moves on by
        // itself only past entries that stay.
        std::vector<ShellLife::Held> later;
        for (auto it = f.held.begin(); it != f.held.end();) {
            if (it->tenantId != endsFirst) {
                later.push_back(std::move(*it));
                it = f.held.erase(it);
            } else {
                ++it;
            }
        }
        f.release();
        // The real start-up takes time after release(). Waiting for its value before the others
        // are handed back is what fixes the order; without it both would run side by side.
        // existing() can give null, so it is tested first.
        QTRY_VERIFY_WITH_TIMEOUT(
            f.app.scope().existing(moduleBootstrapProvider, {ModuleKeys::worktime, endsFirst}) &&
                f.app.scope()
                    .existing(moduleBootstrapProvider, {ModuleKeys::worktime, endsFirst})
                    ->state()
                    .hasValue(),
            15000);
        // Without a switch nothing was set aside, and this second release has nothing to do.
        f.held = std::move(later);
        f.release();
        // A start-up that ends late must not bring its own tenant back: the active one is still
        // the one chosen above.
        QCOMPARE(f.app.scope().read(activeTenantIdProvider).state(), std::optional<int>(shown));
        QTRY_VERIFY_WITH_TIMEOUT(f.onScreen<WorktimeShellFrame>() &&
                                     f.onScreen<WorktimeShellFrame>()->showing() ==
                                         WorktimeShellFrame::Showing::workspace,
                                 15000);
        QCOMPARE(f.app.location(), QStringLiteral("/worktime/actions"));
        QTRY_VERIFY_WITH_TIMEOUT(
            f.onScreen<WorktimeEntriesTab>() && f.onScreen<WorktimeEntriesTab>()->dayGrid(), 15000);
        // A grid alone could stand there while its entries are still being fetched, so the loading
        // state is checked as well.
        QVERIFY(!f.onScreen<WorktimeEntriesTab>()->isLoading());

        // Away and back.
        f.app.router().go("/dashboard");
        QTRY_COMPARE(f.app.location(), QStringLiteral("/dashboard"));
        f.app.router().go("/worktime/actions");
        QTRY_VERIFY_WITH_TIMEOUT(
            f.onScreen<WorktimeEntriesTab>() && f.onScreen<WorktimeEntriesTab>()->dayGrid(), 15000);
    }

    // The capture section's day and view outlive a visit to another
    // section: the holiday entry books on that day, and the capture comes
    // back as it was left.
    void captureDayAndViewLastAcrossSections() {
        ShellLife f;
        f.app.router().go("/worktime");
        QTRY_VERIFY_WITH_TIMEOUT(!f.held.empty(), 10000);
        f.release();
        QTRY_COMPARE_WITH_TIMEOUT(
            f.labels(f.mainBar()),
            (QStringList{"Heute", "Zurück", "Vor", "Mittwoch, 16. Dezember 2026", "Ansicht"}), 15000);
        // False while the section's bar is still being built.
        const auto press = [&f](WorktimeMainCommandKey key) {
            auto* main = f.mainBar();
            if (!main)
                return false;
            // A dropdown action gets index 1, which for the view switch means the week; other
            // actions are pressed. The function returns right after the call, because the call may
            // bring a new controller and the list walked here would then be out of date.
            for (const SuperCommandbarAction& a : main->bar()->controller()->actions()) {
                if (a.key != CommandBarKey(key))
                    continue;
                if (a.onDropdownChanged)
                    a.onDropdownChanged(1);
                else
                    a.onPressed();
                return true;
            }
            return false;
        };
        // Two days back, the week view, one week back: 7 to 13 December.
        QVERIFY(press(WorktimeMainCommandKey::dayPrevious));
        // value(3) is the fourth visible label, the day or the week shown, and an empty string
        // while the list is shorter. Each step waits for its label before the next press, so that
        // the press reaches the bar made for the new day.
        QTRY_COMPARE(f.labels(f.mainBar()).value(3), QStringLiteral("Dienstag, 15. Dezember 2026"));
        QVERIFY(press(WorktimeMainCommandKey::dayPrevious));
        QTRY_COMPARE(f.labels(f.mainBar()).value(3), QStringLiteral("Montag, 14. Dezember 2026"));
        QVERIFY(press(WorktimeMainCommandKey::toggleDayWeek));
        QTRY_COMPARE(f.labels(f.mainBar()).value(3), QStringLiteral("14.12.2026 - 20.12.2026"));
        QVERIFY(press(WorktimeMainCommandKey::previousWeek));
        const QStringList week{"Aktuelle Woche", "Zurück", "Vor", "7.12.2026 - 13.12.2026", "Ansicht"};
        QTRY_COMPARE(f.labels(f.mainBar()), week);

        // The holiday section; the capture page is gone.
        QPointer<WorktimeEntriesTab> capture = f.onScreen<WorktimeEntriesTab>();
        QVERIFY(capture);
        f.onScreen<WorkTimeDrawer>()->tree()->controller()->selectNode({3, WorktimeTreeNodeType::holiday});
        QTRY_COMPARE(f.app.location(), QStringLiteral("/worktime/holiday"));
        // The QPointer turns null when the page is destroyed. That rules out the page itself as
        // the keeper of day and view: what comes back later has to have been stored outside it.
        QTRY_VERIFY(!capture);
        QTRY_COMPARE(f.labels(f.mainBar()).value(0), QStringLiteral("Ferieneintrag hinzufügen"));
        // Whatever was to go when nobody watched it has gone by now.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QTRY_VERIFY(press(WorktimeMainCommandKey::addHoliday));
        AppDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = f.dialog()) != nullptr);
        TimeOffForm* form = nullptr;
        QTRY_VERIFY((form = dialog->findChild<TimeOffForm*>()) != nullptr);
        // The selected day was Monday 14 December when the week was moved back, and seven days
        // earlier is Monday 7. The form opens on that day and not on the clock's 16 December.
        QTRY_COMPARE(form->fromField()->value(), QStringLiteral("Montag, 07.12.2026"));
        dialog->reject();

        // Back to the capture: the same week in the week view.
        f.onScreen<WorkTimeDrawer>()->tree()->controller()->selectNode({1, WorktimeTreeNodeType::input});
        QTRY_COMPARE(f.app.location(), QStringLiteral("/worktime/actions"));
        QTRY_VERIFY(f.onScreen<WorktimeEntriesTab>());
        QTRY_COMPARE(f.labels(f.mainBar()), week);
    }

    // Each new controller of the main bar (another language, another day)
    // is on screen in the same event that took the old one away: no frame
    // shows the bar empty, not even for a moment.
    void theBarIsNeverBlankWhileItIsMadeAnew_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("another language") << "language";
        QTest::newRow("another day") << "day";
    }
    void theBarIsNeverBlankWhileItIsMadeAnew() {
        QFETCH(QString, change);
        ShellLife f;
        f.app.router().go("/worktime/actions");
        QTRY_VERIFY_WITH_TIMEOUT(!f.held.empty(), 10000);
        f.release();
        QTRY_COMPARE_WITH_TIMEOUT(f.labels(f.mainBar()).value(0), QStringLiteral("Heute"), 15000);
        const int tenant = *f.app.scope().read(activeTenantIdProvider).state();
        // Fetches the holder already in use by the bar on screen and doesn't make one. Its change
        // signal is the moment this test is about.
        WorktimeMainCommandBarHolder* holder =
            f.app.scope().existing(worktimeMainCommandBarControllerProvider, tenant);
        QVERIFY(holder);

        // Right after each new controller was announced: what each bar on
        // screen (they connected to it first) shows at that moment.
        QList<QPointer<WorktimeMainCommandBar>> views;
        // Kept as QPointers, since a view may be destroyed before the signal comes. It then reads
        // as null and is passed over.
        for (WorktimeMainCommandBar* view : f.app.window.findChildren<WorktimeMainCommandBar*>())
            if (view->isVisible())
                views << view;
        QVERIFY(!views.isEmpty());
        QStringList seen;
        QObject listening; // goes before what the lambda reads
        // Qt calls the slots of a signal in the order they were connected, so the views have
        // already dealt with the new controller when this runs. The connection ends with the
        // listening object, which as the last local declared is destroyed before the lists the
        // lambda uses and before the program.
        connect(holder, &StateHolder::changed, &listening, [&] {
            for (WorktimeMainCommandBar* view : views) {
                if (!view || !view->isVisible())
                    continue;
                SuperCommandbar* bar = view->bar();
                QStringList shown;
                // An item counts as shown if it is visible, has a size and starts inside the bar.
                // Items created but not yet laid out, or placed beyond the edge, don't count. A
                // view without a bar has no items and is noted as blank.
                for (SuperCommandbarItem* item : bar ? bar->items() : QList<SuperCommandbarItem*>())
                    if (item->isVisible() && !item->geometry().isEmpty() &&
                        bar->rect().contains(item->geometry().topLeft()))
                        shown << item->action().label;
                seen << (shown.isEmpty() ? QStringLiteral("(blank)") : shown.join(QLatin1Char(',')));
            }
        });
        if (change == "language")
            f.app.scope().read(appLocaleProvider).set(AppLanguage::fr);
        else
            f.app.scope().read(selectedWorktimeEntryDateProvider, tenant).nextDay();
        const QString first = change == "language" ? QStringLiteral("Aujourd'hui") : QStringLiteral("Heute");
        // At least one change must have been noted. With an empty list the check for blanks below
        // would pass without having looked at anything.
        QTRY_VERIFY_WITH_TIMEOUT(!seen.isEmpty(), 10000);
        QVERIFY2(!seen.join('\n').contains(QStringLiteral("(blank)")), qPrintable(seen.join('\n')));
        QTRY_COMPARE(f.labels(f.mainBar()).value(0), first);
        // The old bar is gone from the screen by then.
        WorktimeMainCommandBar* view = f.mainBar();
        QVERIFY(view);
        // Counts the bars inside the view that are still visible. The replaced one may exist for a
        // while, but exactly one may show, or old and new would stand side by side.
        const QList<SuperCommandbar*> bars = view->findChildren<SuperCommandbar*>();
        QCOMPARE(std::count_if(bars.cbegin(), bars.cend(), [](SuperCommandbar* b) { return b->isVisible(); }),
                 1);
    }

    // Adding is offered to users who may write working time; readers see
    // the actions disabled.
    void addActionsFollowTheWritePermission_data() {
        QTest::addColumn<QList<int>>("bits");
        QTest::addColumn<QString>("state");
        QTest::newRow("write") << QList<int>{0, 1} << "on";
        QTest::newRow("read") << QList<int>{0} << "off";
    }
    void addActionsFollowTheWritePermission() {
        QFETCH(QList<int>, bits);
        QFETCH(QString, state);
        // The rows differ in bit 1 alone, the write bit of the catalogue set up in
        // addActionsFor(). The three actions have to change state together.
        QCOMPARE(addActionsFor(bits),
                 (QStringList{"Stundeneintrag hinzufügen " + state, "Ferieneintrag hinzufügen " + state,
                              "Absenzeneintrag hinzufügen " + state}));
    }

    // An empty optional stands for the desktop. The rows serve two tests, this one and the one
    // where a repeated start-up fails, so a row added here runs in both.
    void failedStartUpShowsTheError_data() {
        QTest::addColumn<std::optional<DeviceType>>("device");
        QTest::newRow("desktop") << std::optional<DeviceType>();
        QTest::newRow("mobile") << std::optional<DeviceType>(DeviceType::mobile);
    }
    void failedStartUpShowsTheError() {
        QFETCH(std::optional<DeviceType>, device);
        ShellLife f(device);
        f.app.router().go("/worktime/work");
        WorktimeShellFrame* frame = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((frame = f.onScreen<WorktimeShellFrame>()) != nullptr, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!f.held.empty(), 10000);
        f.release(QStringLiteral("Dienst nicht erreichbar"));
        // The frame found before the failure can still be used here: the route names a section
        // already and no drawer has come up that could move it.
        QTRY_COMPARE(frame->showing(), WorktimeShellFrame::Showing::error);
        // The module's sentence and the server's why, on a line of its own.
        FailedLoadView* failure = shownFailure(frame);
        QVERIFY(failure);
        QCOMPARE(failure->text(),
                 QStringLiteral("Die Arbeitszeit konnte nicht geladen werden.\nDienst nicht erreichbar"));
        QCOMPARE(failure->retryButton()->text(), QStringLiteral("Erneut versuchen"));
        QCOMPARE(f.busyText(frame), QString());
        QVERIFY(!f.onScreen<WorkTimeDrawer>());
        QVERIFY(!f.mainBar());
        QVERIFY(!frame->tabs());

        // The button runs the start-up again; it comes up this time.
        clickRetry(failure);
        // release() emptied the list, so an entry in it now can only come from a start-up asked
        // for anew, the one the button triggered.
        QTRY_VERIFY_WITH_TIMEOUT(!f.held.empty(), 10000);
        f.release();
        QTRY_COMPARE_WITH_TIMEOUT(f.showing(), WorktimeShellFrame::Showing::workspace, 15000);
        QVERIFY(!shownFailure(f.onScreen<WorktimeShellFrame>()));
    }

    // A start-up run again that fails leaves the workspace where it is and
    // says the failure above it; its button runs the start-up once more.
    void aFailedStartUpAgainKeepsTheWorkspace_data() { failedStartUpShowsTheError_data(); }
    void aFailedStartUpAgainKeepsTheWorkspace() {
        QFETCH(std::optional<DeviceType>, device);
        ShellLife f(device);
        f.app.router().go("/worktime/work");
        QTRY_VERIFY_WITH_TIMEOUT(!f.held.empty(), 10000);
        // The tenant is read before release(), which empties the list. It is needed below to
        // address the right start-up.
        const int tenant = f.held.front().tenantId;
        f.release();
        QTRY_COMPARE_WITH_TIMEOUT(f.showing(), WorktimeShellFrame::Showing::workspace, 15000);
        // The shell may still be restoring the user's place, which could replace the frame. Frame
        // and workspace are kept as pointers from here on, so that has to be over first.
        QTRY_VERIFY_WITH_TIMEOUT(!f.app.shell()->isRestoring(), 10000);
        WorktimeShellFrame* frame = f.onScreen<WorktimeShellFrame>();
        // With a device given the sections are in the tab widget, otherwise in the desktop
        // workspace. The casts give both branches of the conditional the same type.
        QWidget* workspace =
            device ? static_cast<QWidget*>(frame->tabs()) : static_cast<QWidget*>(frame->workspace());
        QVERIFY(workspace && workspace->isVisible());

        // Asks for the start-up again while the earlier result is on screen. The workspace has to
        // stay visible during the run as well as after its failure.
        f.app.scope().read(moduleBootstrapProvider, {ModuleKeys::worktime, tenant}).refresh();
        QTRY_VERIFY_WITH_TIMEOUT(!f.held.empty(), 10000);
        QVERIFY(workspace->isVisible());
        f.release(QStringLiteral("Dienst nicht erreichbar"));
        QTRY_VERIFY(shownFailure(frame));
        // The same frame and not an equal new one: a rebuilt frame would lose what the user had
        // open in it.
        QCOMPARE(f.onScreen<WorktimeShellFrame>(), frame);
        QCOMPARE(frame->showing(), WorktimeShellFrame::Showing::workspace);
        QVERIFY(workspace->isVisible());
        FailedLoadView* failure = shownFailure(frame);
        // Above a workspace the two sentences stand on one line, with a space between them; the
        // view that fills the frame after a first failure puts a line break there.
        QCOMPARE(failure->text(),
                 QStringLiteral("Die Arbeitszeit konnte nicht geladen werden. Dienst nicht erreichbar"));
        // Above the workspace.
        QVERIFY(failure->mapTo(frame, QPoint(0, failure->height())).y() <=
                workspace->mapTo(frame, QPoint(0, 0)).y());

        // The retry succeeds, and the message has to go without the frame or the workspace being
        // replaced: both pointers from before the failure are still used in the checks.
        clickRetry(failure);
        QTRY_VERIFY_WITH_TIMEOUT(!f.held.empty(), 10000);
        f.release();
        QTRY_VERIFY(!shownFailure(frame));
        QTRY_COMPARE(frame->showing(), WorktimeShellFrame::Showing::workspace);
        QVERIFY(workspace->isVisible());
    }

    // On a phone: a bare progress indicator, then the four sections as tabs
    // starting on the entries whatever the route, without bars or drawer.
    void mobileShowsTheSectionsAsTabs() {
        ShellLife f(DeviceType::mobile);
        f.app.router().go("/worktime/work");
        WorktimeShellFrame* frame = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((frame = f.onScreen<WorktimeShellFrame>()) != nullptr, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!f.held.empty(), 10000);
        QCOMPARE(frame->showing(), WorktimeShellFrame::Showing::loading);
        QCOMPARE(f.busyText(frame), QString());
        // Not just the sentence of the desktop but any visible label with text would break the
        // rule of the bare indicator, so all labels of the frame are looked at. A failure prints
        // the text found.
        for (QLabel* label : frame->findChildren<QLabel*>())
            QVERIFY2(!label->isVisible() || label->text().isEmpty(), qPrintable(label->text()));

        f.release();
        QTRY_COMPARE_WITH_TIMEOUT(f.showing(), WorktimeShellFrame::Showing::workspace, 15000);
        QTabWidget* tabs = f.onScreen<WorktimeShellFrame>()->tabs();
        QVERIFY(tabs && tabs->isVisible());
        QStringList titles;
        for (int i = 0; i < tabs->count(); ++i)
            titles << tabs->tabText(i);
        QCOMPARE(titles, (QStringList{"Erfassen", "Arbeit", "Ferien", "Absenzen"}));
        // The route asked for the work section, which is the second tab, yet the first one is
        // current. On a phone the route doesn't choose the tab.
        QCOMPARE(tabs->currentIndex(), 0);
        QVERIFY(qobject_cast<WorktimeEntriesTab*>(tabs->currentWidget()));
        QTRY_VERIFY(tabs->currentWidget()->isVisible());
        QVERIFY(qobject_cast<WorktimeAbsenceTab*>(tabs->widget(3)));
        QVERIFY(!f.onScreen<WorkTimeDrawer>());
        QVERIFY(!f.mainBar());
        QVERIFY(!f.drawerBar());
        // The route's own page is not shown beside the tabs.
        QCOMPARE(f.app.window.findChildren<WorkTimeWorkTab*>().size(), 2);
        // Two work pages exist, one in the second tab and one belonging to the route. Neither may
        // show: the first lies behind the current tab, the second beside the tabs. isVisibleTo()
        // asks whether the page would show if the window did, so it doesn't depend on the window
        // itself.
        int visibleWorkTabs = 0;
        for (WorkTimeWorkTab* w : f.app.window.findChildren<WorkTimeWorkTab*>())
            visibleWorkTabs += w->isVisibleTo(&f.app.window) ? 1 : 0;
        QCOMPARE(visibleWorkTabs, 0);
        keepScreenshot(f.app.window.grab().toImage(), QStringLiteral("worktime-mobile-tabs.png"));

        // A new entry opens as a page of its own over the module, and back
        // leads to the tabs again.
        auto* entries = static_cast<WorktimeEntriesTab*>(tabs->currentWidget());
        // The phone's own button for a new entry, which the desktop test expects not to exist. It
        // is clicked with a real mouse event, so it has to be visible first.
        QTRY_VERIFY(entries->addHourButton() && entries->addHourButton()->isVisible());
        QTest::mouseClick(entries->addHourButton(), Qt::LeftButton);
        WorktimeInputPage* page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((page = f.onScreen<WorktimeInputPage>()) != nullptr, 10000);
        QCOMPARE(page->title(), QStringLiteral("Heute, 16.12.2026"));
        // The id 0 marks an entry that doesn't exist yet; the page was opened to add one and not
        // to change one.
        QCOMPARE(page->hourDataId(), 0);
        // Walks from the page up through its parents to the top. A guard among them would mean
        // that the page opened within the module and not over it.
        for (QObject* o = page; o; o = o->parent())
            QVERIFY2(!qobject_cast<FeatureShellGuard*>(o), "the page sits in the module's shell");
        QTRY_VERIFY(!tabs->isVisible());
        keepScreenshot(f.app.window.grab().toImage(), QStringLiteral("worktime-mobile-input-page.png"));
        QTest::mouseClick(page->backButton(), Qt::LeftButton);
        // The tab widget is the same object as before and only becomes visible again, so the
        // sections under it were kept. The location is still the route the test began with.
        QTRY_VERIFY(!f.onScreen<WorktimeInputPage>());
        QTRY_VERIFY(tabs->isVisible());
        QCOMPARE(f.app.location(), QStringLiteral("/worktime/work"));

        f.app.scope().read(appLocaleProvider).set(AppLanguage::en);
        // The tabs take their new titles in place, without a new tab widget: the pointer from
        // before the change of language reads the English title.
        QTRY_COMPARE(tabs->tabText(3), QStringLiteral("Absences"));
    }
};

ORV_TEST_MAIN(TestWorktimeShell)

} // namespace tst_worktime_shell

#include "tst_worktime_shell.moc"

/*
 * Checks the navigation model without any widgets: the table of tabs and its lookups, the tabs a
 * tenant may see, the drawer state of each module, the place remembered for each tenant and the
 * paths a module may register. The tab table is the common ground, as the other parts refer to its
 * ids, paths, permission keys and branch numbers. Each test builds the controller, store or
 * registry it needs, so no state passes from one to the next. Controllers and stores announce
 * changes through changed(), which some tests count to pin down when a call publishes and when it
 * stays silent.
 */
#include <QSignalSpy>
#include <QtTest>

#include "core/l10n/app_localizations.h"
#include "core/navigation/app_tab.h"
#include "core/navigation/module_registry.h"
#include "core/navigation/shell_controller.h"
#include "core/navigation/tenant_nav_store.h"
#include "core/permissions/action_permissions_manager.h"
#include "core/permissions/enabled_modules.h"
#include "core/permissions/module_keys.h"
#include "core/scope/app_scope.h"
#include "core/utils/argument_error.h"
#include "support/meta_types.h"
#include "support/module_permissions.h"
#include "support/test_main.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_navigation {

namespace {

using Tabs = std::set<AppTabId>;
using Locations = QMap<AppTabId, QString>;
using MaybeTab = std::optional<AppTabId>;

// Keeps the order, so comparing the result checks how the tabs are arranged as well as which ones
// there are.
QList<AppTabId> ids(const QList<AppTabItem>& tabs) {
    QList<AppTabId> out;
    for (const AppTabItem& t : tabs)
        out << t.id;
    return out;
}

} // namespace

} // namespace tst_navigation

// The data columns need these types known to Qt's meta-type system, and the macro has to stand
// outside any namespace, so the test's own one is closed above and opened again below. The aliases
// also keep commas out of the macro argument, which the preprocessor would take for a second one.
Q_DECLARE_METATYPE(orv::AppTabId)
Q_DECLARE_METATYPE(tst_navigation::Tabs)
Q_DECLARE_METATYPE(tst_navigation::Locations)
Q_DECLARE_METATYPE(tst_navigation::MaybeTab)

namespace tst_navigation {

class TestNavigation : public QObject {
    Q_OBJECT

private slots:
    // Paths and branch numbers are written out here instead of being read from the table, so that
    // moving a row or renaming a path is noticed.
    void tableLookups_data() {
        QTest::addColumn<AppTabId>("id");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("branch");
        QTest::newRow("dashboard") << AppTabId::dashboard << "/dashboard" << ModuleKeys::dashboard << 0;
        QTest::newRow("members") << AppTabId::members << "/members" << ModuleKeys::members << 1;
        QTest::newRow("events") << AppTabId::events << "/events" << ModuleKeys::events << 2;
        QTest::newRow("documents") << AppTabId::documents << "/documents" << ModuleKeys::documents << 3;
        QTest::newRow("worktime") << AppTabId::worktime << "/worktime" << ModuleKeys::worktime << 4;
        QTest::newRow("keys") << AppTabId::keyManagement << "/key-management" << ModuleKeys::keyManagement
                              << 5;
    }
    // Reaches the same tab by its id, its branch and its permission key, and expects all three to
    // agree. An icon value of 0 counts as no icon.
    void tableLookups() {
        QFETCH(AppTabId, id);
        QFETCH(QString, path);
        QFETCH(QString, key);
        QFETCH(int, branch);
        const AppTabItem& tab = tabById(id);
        QCOMPARE(tab.id, id);
        QCOMPARE(tab.path, path);
        QCOMPARE(tab.permissionKey, key);
        QCOMPARE(tab.branchIndex, branch);
        QCOMPARE(tabByBranchIndex(branch)->id, id);
        QCOMPARE(getTabForAction(key)->id, id);
        QVERIFY(tab.icon != 0 && tab.selectedIcon != 0);
    }

    void lookupsWithoutATab() {
        // With six tabs the search branch is number 6, so this and -1 are the first values beyond
        // either end of the table.
        QVERIFY(!tabByBranchIndex(kSearchBranchIndex));
        QVERIFY(!tabByBranchIndex(-1));
        QVERIFY(!getTabForAction(QStringLiteral("fullsearch")));
        QVERIFY(!getTabForAction(QStringLiteral("Personendaten"))); // keys are exact
        QCOMPARE(appTabs().size(), qsizetype(6));
    }

    // Each tab's branch is its place in the table; the search branch comes
    // right after the last, so a new tab moves it without anyone writing
    // its number.
    void branchesFollowTheTable() {
        QCOMPARE(appTabs().size(), qsizetype(kSearchBranchIndex));
        for (int branch = 0; branch < kSearchBranchIndex; ++branch) {
            // This lookup returns a copy, or nothing for an unknown branch, so the tab is compared
            // by its id.
            const std::optional<AppTabItem> tab = tabByBranchIndex(branch);
            QVERIFY(tab);
            QCOMPARE(tab->id, appTabs().at(branch).id);
            // Compares addresses: tabById() has to return the row in the table itself and not a
            // copy, so a reference taken from it stays good as long as the table does.
            QCOMPARE(&tabById(tab->id), &appTabs().at(branch));
        }
        // The constant has to go on naming the last row when a tab is added at the end.
        QCOMPARE(appTabs().last().id, kLastTab);
    }

    // A tab has four places for views, and each may be unset. The storage keys and names are
    // compared as literals, so that renaming one does not go unnoticed; the loop at the end then
    // checks the rule that holds for all tabs.
    void workspaceViews() {
        const AppTabItem& members = tabById(AppTabId::members);
        QCOMPARE(members.drawer->tab, AppTabId::members);
        QCOMPARE(members.drawer->role, ModuleViewRole::drawer);
        QCOMPARE(members.drawer->storageKey, QStringLiteral("member_drawer_view"));
        QCOMPARE(members.resultView->tab, AppTabId::members);
        QCOMPARE(members.resultView->role, ModuleViewRole::resultView);
        QVERIFY(!tabById(AppTabId::events).resultView);
        QCOMPARE(tabById(AppTabId::documents).drawer->storageKey, QStringLiteral("document_drawer_view"));
        const AppTabItem& keys = tabById(AppTabId::keyManagement);
        QCOMPARE(keys.drawer->storageKey, QStringLiteral("key_management_drawer"));
        QVERIFY(!keys.resultView->navigateOnSelect);
        QCOMPARE(keys.resultView->name, QStringLiteral("KeyManagementResultView"));
        const AppTabItem& worktime = tabById(AppTabId::worktime);
        QVERIFY(worktime.drawer && !worktime.drawerCommandBar && !worktime.mainCommandBar &&
                !worktime.resultView);
        const AppTabItem& dashboard = tabById(AppTabId::dashboard);
        QVERIFY(!dashboard.drawer && !dashboard.drawerCommandBar && !dashboard.mainCommandBar &&
                !dashboard.resultView);
        // Each view is keyed by its own tab and the place it fills, so a
        // module's factory lands in its own workspace only.
        for (const AppTabItem& tab : appTabs()) {
            // Pairs each place with the role its view must carry. The first half of a pair is a
            // reference, so no view is copied; it points into the table row, which outlives the
            // loop body.
            const std::pair<const std::optional<ModuleView>&, ModuleViewRole> places[] = {
                {tab.drawer, ModuleViewRole::drawer},
                {tab.drawerCommandBar, ModuleViewRole::drawerCommandBar},
                {tab.mainCommandBar, ModuleViewRole::mainCommandBar},
                {tab.resultView, ModuleViewRole::resultView}};
            for (const auto& [view, role] : places) {
                // Leaving a place empty is allowed, so there is nothing to check for it.
                if (!view)
                    continue;
                QCOMPARE(view->tab, tab.id);
                QCOMPARE(view->role, role);
                QVERIFY(!view->name.isEmpty());
            }
        }
    }

    // The labels stand in table order, so a new tab needs its label at the same position in each
    // of the four languages.
    void labelsFollowTheLanguage_data() {
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("de") << AppLanguage::de << QStringList{"Dashboard", "Mitglieder",  "Events",
                                                              "Dokumente", "Arbeitszeit", "Schlüssel"};
        QTest::newRow("en") << AppLanguage::en
                            << QStringList{"Dashboard", "Members", "Events", "Documents", "Worktime", "Keys"};
        QTest::newRow("fr") << AppLanguage::fr
                            << QStringList{"Tableau de bord", "Membres",          "Événements",
                                           "Documents",       "Temps de travail", "Clés"};
        QTest::newRow("it") << AppLanguage::it << QStringList{"Dashboard", "Membri",           "Eventi",
                                                              "Documenti", "Orario di lavoro", "Chiavi"};
    }
    void labelsFollowTheLanguage() {
        QFETCH(AppLanguage, language);
        QFETCH(QStringList, labels);
        // Collected into one list first, so a failure is reported with the index of the label that
        // differs.
        QStringList actual;
        for (const AppTabItem& t : appTabs())
            actual << localizedTabLabel(AppLocalizations::of(language), t.id);
        QCOMPARE(actual, labels);
    }

    void visibleTabsFollowPermissions() {
        ActionPermissionsManager permissions;
        // Tenant 3: members (bit 2) read, key management (bit 11) write;
        // tenant 7: nothing; dashboard bit 0 never granted.
        QVERIFY(orv::test::grantModuleBits(permissions, {{3, {2, 11}}, {7, {}}}));
        // The dashboard shows although its bit is not granted, and so it does in the three cases
        // below: a tenant without rights, a tenant the permissions do not know and an empty set of
        // modules. The other tabs follow in table order.
        QCOMPARE(ids(visibleTabs(enabledModules(permissions, 3))),
                 (QList<AppTabId>{AppTabId::dashboard, AppTabId::members, AppTabId::keyManagement}));
        QCOMPARE(ids(visibleTabs(enabledModules(permissions, 7))), QList<AppTabId>{AppTabId::dashboard});
        QCOMPARE(ids(visibleTabs(enabledModules(permissions, 99))), QList<AppTabId>{AppTabId::dashboard});
        QCOMPARE(ids(visibleTabs({})), QList<AppTabId>{AppTabId::dashboard});
    }

    // The width has to stay between 180 and 600, both included. The rows try each side of the
    // range, its two edges and the special values of a double.
    void drawerWidthIsClamped_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("expected");
        QTest::newRow("too narrow") << 100.0 << 180.0;
        QTest::newRow("too wide") << 900.0 << 600.0;
        QTest::newRow("inside") << 300.0 << 300.0;
        QTest::newRow("lower edge") << 180.0 << 180.0;
        QTest::newRow("upper edge") << 600.0 << 600.0;
        QTest::newRow("infinite") << qInf() << 600.0;
        // A comparison with NaN is false whichever way it is made, so clamping by comparison alone
        // does not catch it reliably. The controller has to keep the width it has, here the
        // initial 260.
        QTest::newRow("not a number keeps the width") << qQNaN() << 260.0;
    }
    void drawerWidthIsClamped() {
        QFETCH(double, width);
        QFETCH(double, expected);
        ShellController c(ModuleKeys::members);
        c.setDrawerWidth(width);
        QCOMPARE(c.state().drawerWidth, expected);
        // Setting a width leaves the collapse flag alone, even when the width had to be corrected.
        QCOMPARE(c.state().isCollapsed, false);
    }

    // Width and collapse state are kept apart, so a drawer that opens again gets back the width it
    // had, here 420.
    void drawerCollapseKeepsWidthAndActivationCounts() {
        ShellController c(ModuleKeys::events);
        QCOMPARE(c.state(), ShellState{});
        QCOMPARE(c.state().drawerWidth, 260.0);
        QSignalSpy spy(&c, &StateHolder::changed);
        c.setDrawerWidth(420);
        c.toggleDrawer();
        QVERIFY(c.state().isCollapsed);
        QCOMPARE(c.state().drawerWidth, 420.0);
        c.toggleDrawer();
        QVERIFY(!c.state().isCollapsed);
        c.collapseDrawer();
        // The second call in a row must leave the drawer collapsed, unlike toggleDrawer(), which
        // would open it again. It is still counted as a publish below.
        c.collapseDrawer();
        QVERIFY(c.state().isCollapsed);
        c.expandDrawer();
        QVERIFY(!c.state().isCollapsed);
        c.markActivated();
        c.markActivated();
        // The tick counts up with each activation, so the state differs after the second one
        // although nothing else in it has changed.
        QCOMPARE(c.state().activationTick, 2);
        QCOMPARE(c.state().drawerWidth, 420.0);
        // One width, two toggles, two collapses, one expand and two activations make eight. This
        // holder publishes even when a call changes nothing, unlike TenantNavStore, which stays
        // silent on an equal value.
        QCOMPARE(spy.count(), 8); // every operation publishes
    }

    // The scope keeps one controller for each permission key and hands out the same object on
    // later reads. A width set through one reference is therefore seen through the other, while
    // another module's controller keeps its default.
    void controllersAreSharedByKey() {
        AppScope scope;
        ShellController& a = scope.read(shellControllerProvider, ModuleKeys::members);
        ShellController& b = scope.read(shellControllerProvider, ModuleKeys::members);
        ShellController& events = scope.read(shellControllerProvider, ModuleKeys::events);
        QCOMPARE(&a, &b);
        QVERIFY(&a != &events);
        a.setDrawerWidth(500);
        QCOMPARE(b.state().drawerWidth, 500.0);
        QCOMPARE(events.state().drawerWidth, 260.0);
        QCOMPARE(a.permissionKey(), ModuleKeys::members);
    }

    // A row gives what is stored for the tenant and what it may see, then the tab and locations
    // expected back. When the stored tab is hidden, a visible one takes its place. The rows settle
    // part of that order: dashboard before documents and members, documents before members,
    // members before events, worktime before events.
    void resolveForTenant_data() {
        QTest::addColumn<MaybeTab>("storedTab");
        QTest::addColumn<Locations>("stored");
        QTest::addColumn<Tabs>("visible");
        QTest::addColumn<AppTabId>("tab");
        QTest::addColumn<Locations>("locations");

        const Locations none;
        const Locations membersAt{{AppTabId::members, "/members/5?tenantId=3"}};
        QTest::newRow("hidden key tab falls to members with its place")
            << std::optional(AppTabId::keyManagement) << membersAt
            << Tabs{AppTabId::members, AppTabId::events} << AppTabId::members << membersAt;
        QTest::newRow("hidden key tab falls to members at its path")
            << std::optional(AppTabId::keyManagement) << none << Tabs{AppTabId::members, AppTabId::events}
            << AppTabId::members << Locations{{AppTabId::members, "/members"}};
        QTest::newRow("no visible tab: dashboard, nothing added")
            << std::optional(AppTabId::documents) << membersAt << Tabs{} << AppTabId::dashboard << membersAt;
        // A stored tab that is still visible wins, even over the dashboard, which comes before
        // members and documents when a substitute is needed.
        QTest::newRow("stored tab visible")
            << std::optional(AppTabId::events) << Locations{{AppTabId::events, "/events"}}
            << Tabs{AppTabId::dashboard, AppTabId::members, AppTabId::events} << AppTabId::events
            << Locations{{AppTabId::events, "/events"}};
        QTest::newRow("new tenant opens at the dashboard")
            << MaybeTab() << none << Tabs{AppTabId::dashboard, AppTabId::members, AppTabId::documents}
            << AppTabId::dashboard << Locations{{AppTabId::dashboard, "/dashboard"}};
        QTest::newRow("documents before members")
            << MaybeTab() << none << Tabs{AppTabId::members, AppTabId::documents} << AppTabId::documents
            << Locations{{AppTabId::documents, "/documents"}};
        QTest::newRow("worktime before events")
            << std::optional(AppTabId::keyManagement) << none << Tabs{AppTabId::events, AppTabId::worktime}
            << AppTabId::worktime << Locations{{AppTabId::worktime, "/worktime"}};
        QTest::newRow("only key management")
            << std::optional(AppTabId::members) << none << Tabs{AppTabId::keyManagement}
            << AppTabId::keyManagement << Locations{{AppTabId::keyManagement, "/key-management"}};
        // An empty location counts as none, so the tab's own path takes its place, just as for a
        // tab that has no entry.
        QTest::newRow("empty stored location gives the path")
            << std::optional(AppTabId::documents) << Locations{{AppTabId::documents, ""}}
            << Tabs{AppTabId::dashboard, AppTabId::documents} << AppTabId::documents
            << Locations{{AppTabId::documents, "/documents"}};
    }
    void resolveForTenant() {
        QFETCH(MaybeTab, storedTab);
        QFETCH(Locations, stored);
        QFETCH(Tabs, visible);
        QFETCH(AppTabId, tab);
        QFETCH(Locations, locations);

        TenantNavStore store;
        for (auto it = stored.begin(); it != stored.end(); ++it)
            store.setLocation(3, it.key(), it.value());
        // Without a stored tab the call is left out, so the tenant keeps the store's default, the
        // dashboard. That is how the rows for a new tenant come about.
        if (storedTab)
            store.setActiveTab(3, *storedTab);
        store.setActiveTab(4, AppTabId::events); // another tenant stays out of it
        const QHash<int, TenantNavSnapshot> before = store.state();
        // Attached only after the setup, so that the setters above are not counted.
        QSignalSpy spy(&store, &StateHolder::changed);

        const TenantNavSnapshot resolved = store.resolveForTenant(visible, 3);
        QCOMPARE(resolved.activeTab, tab);
        QCOMPARE(resolved.tabLocations, locations);
        // Restoring stores nothing; the caller stores what it restores.
        QCOMPARE(spy.count(), 0);
        QVERIFY(store.state() == before);
    }

    // Unlike ShellController, the store publishes only when a value really changes. The counts go
    // up by one for each new location, active tab or entry, and not for a repeat.
    void storingTheSameValueTwicePublishesOnce() {
        TenantNavStore store;
        QSignalSpy spy(&store, &StateHolder::changed);
        // A tenant without any entry reads as a default snapshot. Asking for it must not publish
        // either, which the first count below covers.
        QCOMPARE(store.getSnap(5), TenantNavSnapshot{});
        store.setActiveTab(5, AppTabId::dashboard); // the default already
        QCOMPARE(spy.count(), 0);

        store.setLocation(5, AppTabId::documents, QStringLiteral("/documents/7/pdf"));
        store.setLocation(5, AppTabId::documents, QStringLiteral("/documents/7/pdf"));
        QCOMPARE(spy.count(), 1);
        store.setActiveTab(5, AppTabId::documents);
        store.setActiveTab(5, AppTabId::documents);
        QCOMPARE(spy.count(), 2);
        // Reading a missing entry with value() gives an empty string as well, so comparing values
        // alone would take this for no change. The store has to look at whether the entry exists.
        store.setLocation(5, AppTabId::members, QString()); // a new entry, even when empty
        QCOMPARE(spy.count(), 3);

        const TenantNavSnapshot snap = store.getSnap(5);
        QCOMPARE(snap.activeTab, AppTabId::documents);
        QCOMPARE(snap.tabLocations.value(AppTabId::documents), QStringLiteral("/documents/7/pdf"));
        // Tenants are kept apart.
        QCOMPARE(store.getSnap(6), TenantNavSnapshot{});
    }

    // A module's route lies at its tab's path or below it; any other path
    // would show the page in another tab's branch and is refused, as a
    // shell page and as a full page alike.
    void routesStayUnderTheirTab_data() {
        QTest::addColumn<AppTabId>("tab");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("own path") << AppTabId::members << "/members" << true;
        QTest::newRow("a parameter below") << AppTabId::members << "/members/:id" << true;
        QTest::newRow("deeper") << AppTabId::documents << "/documents/folders/:id/shares" << true;
        QTest::newRow("dashboard") << AppTabId::dashboard << "/dashboard" << true;
        QTest::newRow("another tab's path") << AppTabId::members << "/events" << false;
        QTest::newRow("below another tab") << AppTabId::keyManagement << "/members/:id" << false;
        // Begins with the tab's path but is a different name, so comparing the beginning is not
        // enough: after the path there has to be a slash or the end.
        QTest::newRow("a longer name") << AppTabId::members << "/membersx" << false;
        QTest::newRow("the search page") << AppTabId::events << "/fullsearch" << false;
        // The root lies above the tab's path, not below it, so even the dashboard may not claim
        // it.
        QTest::newRow("the root") << AppTabId::dashboard << "/" << false;
        QTest::newRow("no leading slash") << AppTabId::worktime << "worktime/live" << false;
        QTest::newRow("empty") << AppTabId::worktime << "" << false;
    }
    void routesStayUnderTheirTab() {
        QFETCH(AppTabId, tab);
        QFETCH(QString, path);
        QFETCH(bool, accepted);
        // Each way of adding gets a registry of its own, so the counts below see a single route at
        // most.
        for (const bool fullPage : {false, true}) {
            ModuleRegistry registry;
            // A reference into the registry: what is added through it also appears in
            // registry.routes().
            ModuleRoutes& routes = registry.module(tab);
            try {
                if (fullPage)
                    routes.addFullPage(path, QStringLiteral("page"), {});
                else
                    routes.add(path, QStringLiteral("page"), {});
                // Reached when nothing was thrown, so a path that should have been refused fails
                // the test here.
                QVERIFY2(accepted, qPrintable(path));
                QCOMPARE(routes.routes().size(), 1);
                QCOMPARE(routes.routes().first().path, path);
                QCOMPARE(routes.routes().first().fullPage, fullPage);
                // The registry's list also carries the branch, which has to be the one the table
                // gives for the tab.
                QCOMPARE(registry.routes().first().branch, tabById(tab).branchIndex);
            } catch (const ArgumentError& e) {
                // An exception is right only for a refused path. For an accepted one the test
                // fails here and shows the message of the exception.
                QVERIFY2(!accepted, e.what());
                QCOMPARE(e.name(), QStringLiteral("path"));
                const QString text = QString::fromUtf8(e.what());
                // The message has to contain the path the tab allows and to end with the one it
                // refused, so that whoever registers the route sees both. For the empty path it
                // just ends with the colon and the space.
                QVERIFY2(text.contains(tabById(tab).path) && text.endsWith(QStringLiteral(": ") + path),
                         e.what());
                // A refused route must leave no trace, neither in the module's list nor in the
                // registry's, so the check has to come before anything is stored.
                QVERIFY(routes.routes().isEmpty());
                QVERIFY(registry.routes().isEmpty());
            }
        }
    }
};

ORV_TEST_GUILESS_MAIN(TestNavigation)

} // namespace tst_navigation

#include "tst_navigation.moc"

/*
 * Checks the column of tabs, the factories that build the views behind them, and the container
 * that shows one branch at a time. For the column, granted module bits become enabled modules,
 * these become the visible tabs, and the column turns them into destinations whose labels, clicks
 * and pixels are read back. The views come from a table of tabs and roles, where a factory set for
 * one entry replaces its placeholder. Each test creates a ShellWorld before its widgets, so that
 * language, colours and factories exist while the widgets live.
 */
#include <QLabel>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include "core/l10n/app_locale.h"
#include "core/navigation/app_tab.h"
#include "core/permissions/action_permissions_manager.h"
#include "core/permissions/enabled_modules.h"
#include "core/shell/branch_navigator_container.h"
#include "core/shell/main_navigation.h"
#include "core/shell/views/shell_views.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "shell_fixture.h"
#include "support/module_permissions.h"
#include "support/test_main.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_main_navigation {

namespace {

// Keeps the order of the destinations, so comparing the list checks the sequence of the tabs as
// well as their names.
QStringList labels(const MainNavigation& nav) {
    QStringList out;
    for (const NavigationDestination* d : nav.destinations())
        out << d->text();
    return out;
}

// The navigation column as the main shell shows it for a tenant: visible
// tabs from the tenant's permissions, in the 70-pixel column.
struct Column {
    // Owns the column through Qt's parent relation; nav is a plain pointer that is valid as long
    // as this widget.
    QWidget page;
    MainNavigation* nav = nullptr;

    // selected is a position among the tabs visible for this tenant, not among all tabs; no value
    // means that no tab is marked.
    Column(const ActionPermissionsManager& permissions, int tenantId, std::optional<int> selected) {
        page.setAutoFillBackground(true);
        auto* box = new QVBoxLayout(&page);
        box->setContentsMargins(0, 0, 0, 0);
        nav = new MainNavigation(&page);
        nav->setTabs(visibleTabs(enabledModules(permissions, tenantId)), selected);
        box->addWidget(nav);
        page.resize(70, 460);
        page.show();
    }
};

} // namespace

class TestMainNavigation : public QObject {
    Q_OBJECT

private slots:
    void tenantWithoutPermissionsSeesOnlyTheDashboard() {
        ShellWorld world;
        ActionPermissionsManager permissions;
        // Tenant 3: members, documents and key management; tenant 7: nothing.
        QVERIFY(orv::test::grantModuleBits(permissions, {{3, {2, 7, 10}}, {7, {}}}));
        // Tenant 7 was granted an empty set, so the one tab left shows that the dashboard needs no
        // module.
        Column none(permissions, 7, 0);
        QCOMPARE(labels(*none.nav), QStringList{"Dashboard"});

        Column some(permissions, 3, 0);
        QCOMPARE(labels(*some.nav), (QStringList{"Dashboard", "Mitglieder", "Dokumente", "Schlüssel"}));
        // Switching the tenant shows the other tenant's tabs.
        some.nav->setTabs(visibleTabs(enabledModules(permissions, 7)), 0);
        QCOMPARE(labels(*some.nav), QStringList{"Dashboard"});
    }

    // Sets the tabs once and then changes the language twice. The labels are compared right after
    // each change, so the column has to rename its destinations itself and without waiting for the
    // event loop.
    void labelsFollowTheLanguage() {
        ShellWorld world;
        MainNavigation nav;
        nav.setTabs(appTabs(), 0);
        QCOMPARE(labels(nav),
                 (QStringList{"Dashboard", "Mitglieder", "Events", "Dokumente", "Arbeitszeit", "Schlüssel"}));
        world.scope().read(appLocaleProvider).set(AppLanguage::fr);
        QCOMPARE(labels(nav), (QStringList{"Tableau de bord", "Membres", "Événements", "Documents",
                                           "Temps de travail", "Clés"}));
        world.scope().read(appLocaleProvider).set(AppLanguage::en);
        QCOMPARE(labels(nav),
                 (QStringList{"Dashboard", "Members", "Events", "Documents", "Worktime", "Keys"}));
    }

    // Separates the two directions of the column: a click goes out as a signal, while the marked
    // tab changes through setSelectedIndex.
    void clicksReportTheIndexAndSelectionIsShown() {
        ShellWorld world;
        ActionPermissionsManager permissions;
        QVERIFY(orv::test::grantModuleBits(permissions, {{3, {2, 4, 8}}}));
        Column column(permissions, 3, 1);
        QVERIFY(QTest::qWaitForWindowExposed(&column.page));
        MainNavigation& nav = *column.nav;
        QSignalSpy clicked(&nav, &MainNavigation::tabClicked);
        // Documents isn't granted here, so the visible tabs are dashboard, members, events and
        // worktime. Worktime is at position 3, though it is at 4 in the full list.
        QTest::mouseClick(nav.destinations().at(3), Qt::LeftButton); // worktime
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.first().first().toInt(), 3);
        // The column only reports: the shell decides the selection.
        QCOMPARE(nav.selectedIndex(), std::optional<int>(1));

        const ColorScheme& s = BuildContextX::colors(&nav);
        // Picks a pixel inside the pill but beside the icon, so the glyph can't cover the colour.
        // In the 70-pixel column that is x = 35 - 20 = 15 and y = 24 - 10 = 14, while the icon's
        // box starts at x 23.
        const auto pillCentre = [&](int i) {
            const NavigationDestination* d = nav.destinations().at(i);
            return d->mapTo(&column.page, QPoint(d->width() / 2 - 20, 8 + 16 - 10));
        };
        QImage image = column.page.grab().toImage();
        keepScreenshot(image, QStringLiteral("navigation-column.png"));
        QCOMPARE(image.pixelColor(pillCentre(1)), toQColor(s.secondaryContainer));
        QVERIFY(image.pixelColor(pillCentre(2)) != toQColor(s.secondaryContainer));
        // Icons are drawn: the selected one in its on-container colour.
        const NavigationDestination* members = nav.destinations().at(1);
        QVERIFY(hasColorIn(image, QRect(members->mapTo(&column.page, QPoint(23, 10)), QSize(24, 24)),
                           toQColor(s.onSecondaryContainer), 8));
        // Labels sit under the icons.
        QVERIFY(hasColorIn(image, QRect(members->mapTo(&column.page, QPoint(0, 42)), QSize(70, 18)),
                           toQColor(s.onSurface), 40));

        // No selection (the full search page): no pill anywhere.
        nav.setSelectedIndex(std::nullopt);
        // An image is a snapshot, so the column is grabbed again after the selection has changed.
        image = column.page.grab().toImage();
        for (int i = 0; i < nav.destinations().size(); ++i)
            QVERIFY(image.pixelColor(pillCentre(i)) != toQColor(s.secondaryContainer));
        // An index beyond the last tab counts as no selection; it is not clamped to the nearest
        // tab.
        nav.setSelectedIndex(99);
        QCOMPARE(nav.selectedIndex(), std::nullopt);
    }

    // A module sets the factory of one role of its own tab; every other
    // view of the table, the same role of another tab included, stays a
    // placeholder with its own name.
    void moduleViewsComeFromTheFactoryOfTheirTabAndRole() {
        ShellWorld world;
        ShellViews& views = world.scope().read(shellViewsProvider);
        // The factory below writes into this list by reference, so the list has to be there for as
        // long as views are created in this test.
        QList<ModuleView> asked;
        views.setModuleView(AppTabId::documents, ModuleViewRole::drawer,
                            [&asked](const ModuleView& view, QWidget* parent) {
                                asked << view;
                                auto* made = new QLabel(QStringLiteral("Ablage"), parent);
                                made->setObjectName(QStringLiteral("made"));
                                return made;
                            });
        QWidget host;
        int made = 0;
        for (const AppTabItem& tab : appTabs()) {
            // A tab need not have a view for each of the four roles; the empty ones are skipped.
            for (const std::optional<ModuleView>& view :
                 {tab.drawer, tab.drawerCommandBar, tab.mainCommandBar, tab.resultView}) {
                if (!view)
                    continue;
                QWidget* widget = views.createModuleView(*view, &host);
                QVERIFY(widget);
                // The host passed in becomes the parent, which makes it the owner for factory-made
                // views and placeholders alike.
                QCOMPARE(widget->parent(), &host);
                if (tab.id == AppTabId::documents && view->role == ModuleViewRole::drawer) {
                    ++made;
                    QCOMPARE(widget->objectName(), QStringLiteral("made"));
                } else {
                    QCOMPARE(widget->property(kViewPlaceholderName).toString(), view->name);
                }
            }
        }
        // Shows that the loop did meet the documents drawer. Otherwise the checks for placeholders
        // alone could pass without the factory being used.
        QCOMPARE(made, 1);
        // The factory gets the table's view, with where it keeps its state.
        QCOMPARE(asked, QList<ModuleView>({*tabById(AppTabId::documents).drawer}));
        QCOMPARE(asked.first().storageKey, QStringLiteral("document_drawer_view"));
    }

    // Lets one branch be laid out, hides it, resizes the window and shows it again. A hidden
    // branch is left alone during the resize and catches up when it is shown.
    void hiddenBranchesKeepTheirSizeUntilShown() {
        ShellWorld world;
        QList<QWidget*> branches;
        const ShellViews& views = world.scope().read(shellViewsProvider);
        for (int i = 0; i < kBranchCount; ++i) {
            // The container needs a widget for each index, so a branch that has no tab, or a tab
            // without a drawer, gets a plain label.
            if (const std::optional<AppTabItem> tab = tabByBranchIndex(i); tab && tab->drawer)
                branches << views.createModuleView(*tab->drawer, nullptr);
            else
                branches << new QLabel(QStringLiteral("branch %1").arg(i));
        }
        QWidget window;
        auto* box = new QVBoxLayout(&window);
        box->setContentsMargins(0, 0, 0, 0);
        // Starts on branch 1, the members tab.
        auto* container = new BranchNavigatorContainer(branches, 1, &window);
        box->addWidget(container);
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWidget* members = container->branch(1);
        QWidget* events = container->branch(2);
        // A view not built yet stands in, saying so in words, not by its name.
        QCOMPARE(members->property(kViewPlaceholderName).toString(), QStringLiteral("MembersDrawer"));
        QCOMPARE(qobject_cast<QLabel*>(members)->text(), QStringLiteral("Noch nicht verfügbar"));
        // Shows branch 2 once and goes back, so that it has the container's current size before
        // the window is resized.
        container->setCurrentIndex(2);
        container->setCurrentIndex(1);
        const QSize before = events->size();
        QCOMPARE(before, container->size());

        window.resize(1000, 700);
        // Waits until the visible branch has its new size. After that the resize has reached the
        // container, and the unchanged size of the hidden branch checked next isn't just a resize
        // still on its way.
        QTRY_COMPARE(members->size(), container->size());
        QCOMPARE(events->size(), before);
        QVERIFY(!events->isVisible());
        // childAt passes over hidden widgets, so this proves which branch is really in front at
        // that point.
        QCOMPARE(window.childAt(QPoint(500, 300)), members);

        container->setCurrentIndex(2);
        // Becoming visible is what brings the branch from the old size up to the size of the
        // container.
        QTRY_COMPARE(events->size(), container->size());
        QVERIFY(events->isVisible() && !members->isVisible());
        // The hidden branch kept its widgets.
        QCOMPARE(container->branch(1), members);
        container->setCurrentIndex(kBranchCount); // out of range: stays
        QCOMPARE(container->currentIndex(), 2);
    }
};

ORV_TEST_MAIN(TestMainNavigation)

} // namespace tst_main_navigation

#include "tst_main_navigation.moc"

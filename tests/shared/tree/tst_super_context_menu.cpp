/*
 * Checks the logic behind a context menu without opening one: which entries are offered, how wide
 * the menu gets, what a choice reports and where the menu is anchored. `planContextMenu` asks a
 * data source for its actions and filters them for the clicked item or empty space;
 * `chooseContextMenuAction` then hands an entry of that plan back to the source. `FolderMenu`
 * plays the source and records each choice. Text widths come from a plain function, so the tests
 * run without a GUI.
 */
#include <QtTest>

#include "shared/controls/context_menu/super_context_menu.h"
#include "support/test_main.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_super_context_menu {

namespace {

enum class FolderAction { open, newFolder, refresh, hidden, remove };

using Action = SuperContextMenuAction<FolderAction>;

// A folder menu as a module would write it; records what it was told.
class FolderMenu : public SuperContextMenuDataSource<FolderAction, QString> {
public:
    QList<Action> actions;
    // Pairs of item and action in the order they were reported; it stays empty as long as nothing
    // was accepted.
    QList<std::pair<std::optional<QString>, FolderAction>> chosen;

    // Returns the full list whatever the item is, so the filtering seen in the tests is the
    // planner's work.
    QList<Action> actionsForContext(const std::optional<QString>&) const override { return actions; }
    void onActionSelected(const std::optional<QString>& item, const FolderAction& value) override {
        chosen.append({item, value});
    }
};

FolderMenu fullMenu() {
    FolderMenu m;
    // Covers each kind of target, plus one entry that is invisible and one that is visible but
    // disabled.
    m.actions = {
        {.value = FolderAction::open,
         .target = ContextMenuTarget::itemOnly,
         .label = QStringLiteral("Öffnen")},
        {.value = FolderAction::newFolder,
         .target = ContextMenuTarget::noItemOnly,
         .label = QStringLiteral("Neuer Ordner")},
        {.value = FolderAction::refresh,
         .target = ContextMenuTarget::always,
         .label = QStringLiteral("Aktualisieren")},
        {.value = FolderAction::hidden, .label = QStringLiteral("Versteckt"), .isVisible = false},
        {.value = FolderAction::remove,
         .target = ContextMenuTarget::itemOnly,
         .label = QStringLiteral("Löschen"),
         .isEnabled = false},
    };
    return m;
}

QStringList labels(const SuperContextMenuPlan<FolderAction>& plan) {
    QStringList out;
    for (const Action& a : plan.entries)
        out.append(a.label);
    return out;
}

// Ten pixels per character stands in for the font.
qreal measure(const QString& s) {
    // Keeps widths exact and the same on every machine: "Öffnen" measures 60.
    return 10.0 * s.size();
}

} // namespace

class TestSuperContextMenu : public QObject {
    Q_OBJECT

private slots:
    void entriesFitTheContext_data();
    void entriesFitTheContext();
    void nothingToOfferShowsNoMenu();
    void width_data();
    void width();
    void choosingReportsEnabledEntriesOnly();
    void pointer();
};

void TestSuperContextMenu::entriesFitTheContext_data() {
    QTest::addColumn<bool>("onItem");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("on an item") << true
                                << QStringList{QStringLiteral("Öffnen"), QStringLiteral("Aktualisieren"),
                                               QStringLiteral("Löschen")};
    QTest::newRow("on empty space") << false
                                    << QStringList{QStringLiteral("Neuer Ordner"),
                                                   QStringLiteral("Aktualisieren")};
}

void TestSuperContextMenu::entriesFitTheContext() {
    QFETCH(bool, onItem);
    QFETCH(QStringList, expected);
    const FolderMenu menu = fullMenu();
    const auto item = onItem ? std::optional(QStringLiteral("Akten")) : std::nullopt;
    const auto plan = planContextMenu(menu, item, measure);
    QCOMPARE(labels(plan), expected);
    // The widest label is offered in both contexts, so one width fits both rows.
    QCOMPARE(plan.width, 174.0); // "Aktualisieren": 13 × 10 + 44
}

void TestSuperContextMenu::nothingToOfferShowsNoMenu() {
    FolderMenu menu;
    menu.actions = {{.value = FolderAction::open,
                     .target = ContextMenuTarget::itemOnly,
                     .label = QStringLiteral("Öffnen")}};
    // Without an item the only action drops out. The plan is then empty with width 0, not the
    // minimum of 140, so a caller can tell that there is no menu to show.
    const auto plan = planContextMenu(menu, std::optional<QString>(), measure);
    QVERIFY(plan.entries.isEmpty());
    QCOMPARE(plan.width, 0.0);
    QVERIFY(menu.chosen.isEmpty());
}

void TestSuperContextMenu::width_data() {
    QTest::addColumn<QList<qreal>>("labelWidths");
    QTest::addColumn<qreal>("fixed"); // negative: none
    QTest::addColumn<qreal>("expected");
    // Labels get 44 added, and the result is held between 140 and 320. Here 80 + 44 = 124 is
    // raised to 140.
    QTest::newRow("short labels") << QList<qreal>{30, 80} << -1.0 << 140.0;
    QTest::newRow("widest label decides") << QList<qreal>{30, 200, 120} << -1.0 << 244.0;
    // 276 + 44 = 320 meets the upper limit exactly; 900 + 44 in the next row is cut back to it.
    QTest::newRow("276 just fits") << QList<qreal>{276} << -1.0 << 320.0;
    QTest::newRow("wider label is cut") << QList<qreal>{900} << -1.0 << 320.0;
    // A fixed width obeys the same limits: 100 is raised to 140, and 400 is lowered to 320.
    QTest::newRow("fixed 100") << QList<qreal>{30} << 100.0 << 140.0;
    QTest::newRow("fixed 400") << QList<qreal>{30} << 400.0 << 320.0;
    // The labels alone would need 250 + 44 = 294, but the fixed width is used as it is, with no 44
    // added.
    QTest::newRow("fixed replaces measured") << QList<qreal>{250} << 220.0 << 220.0;
}

void TestSuperContextMenu::width() {
    QFETCH(QList<qreal>, labelWidths);
    QFETCH(qreal, fixed);
    QFETCH(qreal, expected);
    // The data column holds plain numbers, so a negative value is turned into "no fixed width"
    // here.
    QCOMPARE(contextMenuWidth(labelWidths, fixed < 0 ? std::nullopt : std::optional(fixed)), expected);
}

void TestSuperContextMenu::choosingReportsEnabledEntriesOnly() {
    FolderMenu menu = fullMenu();
    const std::optional<QString> item = QStringLiteral("Akten");
    const auto plan = planContextMenu(menu, item, measure, 220.0);
    QCOMPARE(plan.width, 220.0);
    // On an item the plan is "Öffnen", "Aktualisieren", "Löschen". A disabled entry keeps its
    // place in the menu, but choosing it returns false and the source is not told.
    QVERIFY(!chooseContextMenuAction(menu, item, plan.entries.at(2))); // "Löschen" is disabled
    QVERIFY(menu.chosen.isEmpty());
    QVERIFY(chooseContextMenuAction(menu, item, plan.entries.at(0)));
    QCOMPARE(menu.chosen.size(), 1);
    QCOMPARE(menu.chosen.first().first, item);
    QVERIFY(menu.chosen.first().second == FolderAction::open);
}

void TestSuperContextMenu::pointer() {
    QVERIFY(opensContextMenu(Qt::RightButton));
    // The right button has to be pressed alone; together with the left one it opens nothing.
    QVERIFY(!opensContextMenu(Qt::RightButton | Qt::LeftButton));
    QVERIFY(!opensContextMenu(Qt::LeftButton));
    // The menu starts 4 pixels beside the pointer, to the right or, with `true`, to the left. The
    // height is unchanged.
    QCOMPARE(contextMenuAnchor(QPointF(100, 50), false), QPointF(104, 50));
    QCOMPARE(contextMenuAnchor(QPointF(100, 50), true), QPointF(96, 50));
}

ORV_TEST_GUILESS_MAIN(TestSuperContextMenu)

} // namespace tst_super_context_menu

#include "tst_super_context_menu.moc"

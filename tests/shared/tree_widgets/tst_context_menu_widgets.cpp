/*
 * Drives context menus through real mouse and key events and checks their entries, width, place
 * and reported choice. Each test shows a window, waits until it is exposed, and opens a menu over
 * a text item or over empty space, either straight from a controller or by right-clicking a
 * region. A menu source shared with that controller or region supplies the entries and records
 * what was chosen, so a test can follow one click from the popup back to the source. Popups are
 * closed or clicked away before the next one opens, because they would otherwise still take the
 * input.
 */
#include <QGuiApplication>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include "core/widgets/window_translucency.h"
#include "shared/controls/context_menu/widgets/super_context_menu_region.h"
#include "support/test_main.h"
#include "tree_widgets_fixture.h"

using namespace orv;
using namespace tree_widgets;

// Its own namespace: the tests of an area are compiled together.
namespace tst_context_menu_widgets {

namespace {

// Hours-list-like menu over a text item: the entries are given per test.
class ListMenu : public SuperContextMenuDataSource<int, QString> {
public:
    explicit ListMenu(QList<SuperContextMenuAction<int>> entries) : m_entries(std::move(entries)) {}

    // Hands out the full list whatever the context is. Choosing by target therefore happens on the
    // side of the controller and popup, which is what the tests on item and empty space check.
    QList<SuperContextMenuAction<int>> actionsForContext(const std::optional<QString>&) const override {
        return m_entries;
    }
    // Records the context and the value together, so a test sees both what was chosen and for
    // which item: value 2 on "Stunde 7" gives "Stunde 7:2", and value 2 on empty space gives
    // "-:2".
    void onActionSelected(const std::optional<QString>& item, const int& value) override {
        chosen << QStringLiteral("%1:%2").arg(item.value_or(QStringLiteral("-"))).arg(value);
    }

    // Grows by one string per choice, in the order of the clicks. Comparing the whole list
    // therefore also shows that a click was reported just once.
    QStringList chosen;

private:
    QList<SuperContextMenuAction<int>> m_entries;
};

// The target defaults to always, so a test names one only where an entry depends on whether there
// is an item.
SuperContextMenuAction<int> entry(int value, const QString& label,
                                  ContextMenuTarget target = ContextMenuTarget::always) {
    return {.value = value, .target = target, .label = label, .icon = 0xe3c9};
}

// Reads the labels from the popup's entry widgets, not from the source, so entries that were
// filtered out are missing here.
QStringList labelsOf(const SuperContextMenuPopup* popup) {
    QStringList labels;
    for (const SuperContextMenuEntry* e : popup->entries())
        labels << e->shownLabel();
    return labels;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data fills the table for
// the test of the same name. Renaming one of such a pair means renaming the other.
class TestContextMenuWidgets : public QObject {
    Q_OBJECT

private slots:
    void widthFollowsTheLabels_data();
    void widthFollowsTheLabels();
    void entriesFitWhereTheMenuOpens();
    void menuStaysInsideTheWindow();
    void menuStaysOnTheScreen_data();
    void menuStaysOnTheScreen();
    void regionOpensOnItsWholeArea();

private:
    // A member rather than a local of one test, so the context exists before the first widget is
    // built and outlives the windows and popups of every test.
    LightUi m_ui;
};

// A menu is as wide as its longest entry needs, whole, on a translucent
// popup and on the square outlined one of a desktop without compositing;
// short labels keep the least width, a fixed width is the least one.
void TestContextMenuWidgets::widthFollowsTheLabels_data() {
    // The values streamed into a row must have exactly the type of their column, and QFETCH must
    // name that type again. This is why the widths are written as -1.0 and 100.0, not as integers.
    QTest::addColumn<QString>("label");
    QTest::addColumn<qreal>("fixedWidth"); // below 0: measured
    QTest::addColumn<int>("width");        // 0: as the label needs, beyond 320
    QTest::addColumn<bool>("translucent");

    const QString longLabel =
        QStringLiteral("Alle Stunden dieses Monats als erledigt markieren und dem Team melden");
    const QString template_ = QStringLiteral("Dokument aus Vorlage erstellen");
    // Six rows for each look, twelve in all; the look is part of the row name so that the names
    // stay distinct.
    for (const bool translucent : {true, false}) {
        const char* look = translucent ? "translucent" : "square";
        QTest::addRow("short labels, %s", look) << QStringLiteral("Kopieren") << -1.0 << 140 << translucent;
        QTest::addRow("long label, %s", look) << longLabel << -1.0 << 0 << translucent;
        // 100 is below the least width, so 140 is expected.
        QTest::addRow("fixed 100, %s", look) << QStringLiteral("Kopieren") << 100.0 << 140 << translucent;
        QTest::addRow("fixed 220, long label, %s", look) << longLabel << 220.0 << 0 << translucent;
        // A fixed width is capped at 320, while a label that needs more room may push the panel
        // beyond that, as in the row above.
        QTest::addRow("fixed 400, %s", look) << QStringLiteral("Kopieren") << 400.0 << 320 << translucent;
        // With -1 neither width check of the test applies; the row still compares the entries'
        // width with the panel and the label with its full text.
        QTest::addRow("from a template, %s", look) << template_ << -1.0 << -1 << translucent;
    }
}

void TestContextMenuWidgets::widthFollowsTheLabels() {
    QFETCH(QString, label);
    QFETCH(qreal, fixedWidth);
    QFETCH(int, width);
    QFETCH(bool, translucent);
    overrideTopLevelTranslucency(translucent);
    // The override is global, and a failing check returns from the function early. The guard
    // resets it on that path too, so the next row or test does not inherit this look.
    const auto restore = qScopeGuard([] { overrideTopLevelTranslucency(std::nullopt); });
    QWidget window;
    window.resize(800, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The tested label comes second, after a short one, so the width has to come from the longest
    // entry and not from the first.
    auto source = std::make_shared<ListMenu>(QList{entry(1, QStringLiteral("Löschen")), entry(2, label)});
    const SuperContextMenuController<int, QString> controller{
        source, fixedWidth < 0 ? std::nullopt : std::optional(fixedWidth), false};
    SuperContextMenuPopup* popup =
        controller.open(&window, QStringLiteral("Stunde 7"), window.mapToGlobal(QPoint(20, 20)));
    QVERIFY(popup);
    const int panel = popup->panelGeometry().width();
    if (width > 0)
        QCOMPARE(panel, width);
    else if (width == 0)
        QVERIFY(panel > 320);
    QCOMPARE(popup->entries().size(), 2);
    // The square panel draws its outline inside its own width, on the left and on the right, so
    // each entry is narrower by twice that; a translucent panel of 140 has entries of 140.
    const int outline = translucent ? 0 : kSquarePanelOutline;
    for (const SuperContextMenuEntry* e : popup->entries())
        QCOMPARE(e->width(), panel - 2 * outline);
    QCOMPARE(popup->entries()[1]->shownLabel(), label);

    QTest::mouseClick(popup->entries()[1], Qt::LeftButton);
    QCOMPARE(source->chosen, QStringList{"Stunde 7:2"});
}

void TestContextMenuWidgets::entriesFitWhereTheMenuOpens() {
    QWidget window;
    window.resize(600, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QPoint pointer = window.mapToGlobal(QPoint(100, 100));

    // One entry for each kind of target: on an item the first and third remain, on empty space the
    // second and third.
    auto source = std::make_shared<ListMenu>(QList{
        entry(1, QStringLiteral("Bearbeiten"), ContextMenuTarget::itemOnly),
        entry(2, QStringLiteral("Neue Stunde"), ContextMenuTarget::noItemOnly),
        entry(3, QStringLiteral("Aktualisieren")),
    });
    const SuperContextMenuController<int, QString> controller{source, 220.0, false};
    SuperContextMenuPopup* onItem = controller.open(&window, QStringLiteral("Stunde 7"), pointer);
    QVERIFY(onItem);
    QCOMPARE(labelsOf(onItem), (QStringList{"Bearbeiten", "Aktualisieren"}));
    // Escape dismisses it and reports nothing.
    QSignalSpy closed(onItem, &CommandBarPopup::closed);
    QTest::keyClick(onItem, Qt::Key_Escape);
    QCOMPARE(closed.size(), 1);
    QVERIFY(source->chosen.isEmpty());

    SuperContextMenuPopup* onSpace = controller.open(&window, std::nullopt, pointer);
    QVERIFY(onSpace);
    QCOMPARE(labelsOf(onSpace), (QStringList{"Neue Stunde", "Aktualisieren"}));
    // The index counts the entries shown, not those of the source: entry 0 here is "Neue Stunde"
    // with value 2.
    QTest::mouseClick(onSpace->entries()[0], Qt::LeftButton);
    QCOMPARE(source->chosen, QStringList{"-:2"});

    // Entries only for items, opened on empty space: nothing shows.
    auto itemsOnly = std::make_shared<ListMenu>(
        QList{entry(1, QStringLiteral("Bearbeiten"), ContextMenuTarget::itemOnly)});
    const SuperContextMenuController<int, QString> itemMenu{itemsOnly, std::nullopt, false};
    QVERIFY(!itemMenu.open(&window, std::nullopt, pointer));
    // Polls while events are processed, since the popup clicked just before may still be on its
    // way out.
    QTRY_VERIFY(!QApplication::activePopupWidget());
}

void TestContextMenuWidgets::menuStaysInsideTheWindow() {
    QWidget window;
    window.resize(500, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto source =
        std::make_shared<ListMenu>(QList{entry(1, QStringLiteral("Eins")), entry(2, QStringLiteral("Zwei"))});
    // In global coordinates, like the panel's geometry. Its bottomRight() is the last pixel
    // inside, 499,299 from the window's corner.
    const QRect inside(window.mapToGlobal(QPoint(0, 0)), window.size());

    // 4 right of the pointer, or 4 left of it for a menu anchored left.
    SuperContextMenuController<int, QString> controller{source, 220.0, false};
    SuperContextMenuPopup* popup =
        controller.open(&window, QStringLiteral("x"), window.mapToGlobal(QPoint(50, 60)));
    QCOMPARE(popup->panelGeometry().topLeft(), window.mapToGlobal(QPoint(54, 60)));
    popup->close();
    controller.anchorLeft = true;
    popup = controller.open(&window, QStringLiteral("x"), window.mapToGlobal(QPoint(50, 60)));
    QCOMPARE(popup->panelGeometry().topLeft(), window.mapToGlobal(QPoint(46, 60)));
    popup->close();

    // Near the lower right corner it is pushed back inside the window.
    controller.anchorLeft = false;
    // Only 9 pixels remain to the right of and below the pointer, so the panel has to move until
    // its last pixel is the window's; 220 wide, it then starts at x 280.
    popup = controller.open(&window, QStringLiteral("x"), window.mapToGlobal(QPoint(490, 290)));
    QVERIFY(inside.contains(popup->panelGeometry()));
    QCOMPARE(popup->panelGeometry().bottomRight(), inside.bottomRight());
    popup->close();
}

// A window that reaches past the screen's edge (larger than the screen, or
// moved partly off it): a menu opened near that edge stays on the screen.
void TestContextMenuWidgets::menuStaysOnTheScreen_data() {
    QTest::addColumn<QPoint>("corner"); // of the pointer, relative to the screen's
    QTest::newRow("right edge") << QPoint(1, 0);
    QTest::newRow("bottom edge") << QPoint(0, 1);
    QTest::newRow("lower right corner") << QPoint(1, 1);
}

void TestContextMenuWidgets::menuStaysOnTheScreen() {
    QFETCH(QPoint, corner);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    // Larger than the screen by 400 by 300, so a menu kept only inside the window could still lie
    // off the screen.
    window.setGeometry(QRect(screen.topLeft(), screen.size() + QSize(400, 300)));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto source = std::make_shared<ListMenu>(
        QList{entry(1, QStringLiteral("Öffnen")), entry(2, QStringLiteral("Vorlagenfreigabe verwalten"))});
    SuperContextMenuController<int, QString> controller{source, std::nullopt, false};
    // For each axis, 1 puts the pointer 10 before the far edge and 0 puts it 40 from the near one.
    // "right edge" is thus 10 from the right and 40 from the top.
    const QPoint pointer(corner.x() ? screen.right() - 10 : screen.left() + 40,
                         corner.y() ? screen.bottom() - 10 : screen.top() + 40);
    SuperContextMenuPopup* popup = controller.open(&window, QStringLiteral("x"), pointer);
    QVERIFY(popup);
    QVERIFY2(screen.contains(popup->panelGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                     .arg(popup->panelGeometry().x())
                                                                     .arg(popup->panelGeometry().y())
                                                                     .arg(popup->panelGeometry().width())
                                                                     .arg(popup->panelGeometry().height())));
    QCOMPARE(labelsOf(popup).last(), QStringLiteral("Vorlagenfreigabe verwalten"));
    popup->close();
}

void TestContextMenuWidgets::regionOpensOnItsWholeArea() {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* child = new QWidget;
    auto* button = new QPushButton(QStringLiteral("Schlüssel 12"), child);
    // The button covers only the upper left 120 by 30 of a child at least 300 by 120, which leaves
    // bare area for the second right click at 250,100.
    button->setGeometry(0, 0, 120, 30);
    child->setMinimumSize(300, 120);
    // The region carries the item "K12", so the entry for empty space must stay away wherever on
    // the region the menu opens.
    auto source = std::make_shared<ListMenu>(
        QList{entry(1, QStringLiteral("Ausgeben")),
              entry(2, QStringLiteral("Zurücknehmen"), ContextMenuTarget::noItemOnly)});
    auto* region = new SuperContextMenuRegion<int, QString>(source, QStringLiteral("K12"), child);
    layout->addWidget(region);
    window.resize(500, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Set up before the first right click, so the count at the end also shows that the right
    // clicks did not trigger the button.
    QSignalSpy clicked(button, &QPushButton::clicked);

    // On a widget of the child, which takes presses itself.
    QTest::mouseClick(button, Qt::RightButton, {}, QPoint(10, 10));
    QVERIFY(region->openMenu());
    QCOMPARE(labelsOf(region->openMenu()), QStringList{"Ausgeben"});
    QCOMPARE(region->openMenu()->panelGeometry().width(), 140);
    QTest::mouseClick(region->openMenu()->entries()[0], Qt::LeftButton);
    QCOMPARE(source->chosen, QStringList{"K12:1"});
    // The region gives up its pointer only once the popup is gone, which may take a turn of the
    // event loop. Waiting here makes sure that the next menu found is a new one.
    QTRY_VERIFY(!region->openMenu());

    // Where the child draws nothing.
    QTest::mouseClick(child, Qt::RightButton, {}, QPoint(250, 100));
    QVERIFY(region->openMenu());
    // 4 right of the pointer, as when opened from a controller: 250 becomes 254.
    QCOMPARE(region->openMenu()->panelGeometry().topLeft(), child->mapToGlobal(QPoint(254, 100)));
    region->openMenu()->close();
    QTRY_VERIFY(!region->openMenu());

    // Both buttons at once open nothing; a plain click still reaches the button.
    const QPoint at(10, 10);
    // Built by hand to state both things at once: the right button is the one going down, while
    // the left is already held.
    QMouseEvent both(QEvent::MouseButtonPress, at, button->mapToGlobal(at), Qt::RightButton,
                     Qt::LeftButton | Qt::RightButton, {});
    QApplication::sendEvent(button, &both);
    QVERIFY(!region->openMenu());
    QTest::mouseClick(button, Qt::LeftButton, {}, at);
    QCOMPARE(clicked.size(), 1);
    QVERIFY(!region->openMenu());
}

ORV_TEST_MAIN(TestContextMenuWidgets)

} // namespace tst_context_menu_widgets

#include "tst_context_menu_widgets.moc"

#include <QDrag>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolTip>
#include <QtTest>

#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "shared/controls/context_menu/widgets/super_context_menu_popup.h"
#include "support/test_main.h"
#include "tree_widgets_fixture.h"

using namespace orv;
using namespace tree_widgets;

// Its own namespace: the tests of an area are compiled together.
namespace tst_super_tree_view {
using Part = SuperTreeViewBase::RowPart;

namespace {

// The documents module's folder menu: what it offers, and what was chosen
// on which node.
class FolderMenu : public SuperContextMenuDataSource<FolderAction, DocNode> {
public:
    QList<SuperContextMenuAction<FolderAction>>
    actionsForContext(const std::optional<DocNode>&) const override {
        return {
            {.value = FolderAction::newFolder,
             .target = ContextMenuTarget::itemOnly,
             .label = QStringLiteral("Neuer Ordner"),
             .icon = 0xe2cc},
            {.value = FolderAction::rename,
             .target = ContextMenuTarget::itemOnly,
             .label = QStringLiteral("Umbenennen"),
             .icon = 0xe3c9,
             .isEnabled = false},
            {.value = FolderAction::remove,
             .target = ContextMenuTarget::itemOnly,
             .label = QStringLiteral("Löschen"),
             .icon = 0xe872,
             .isVisible = false},
            {.value = FolderAction::paste,
             .target = ContextMenuTarget::noItemOnly,
             .label = QStringLiteral("Einfügen"),
             .icon = 0xe14f},
            {.value = FolderAction::refresh,
             .target = ContextMenuTarget::always,
             .label = QStringLiteral("Aktualisieren"),
             .icon = 0xe5d5,
             .color = 0xff2e7d32},
        };
    }
    void onActionSelected(const std::optional<DocNode>& item, const FolderAction& value) override {
        chosen.append({item ? item->id() : -1, value});
    }

    QList<QPair<qint64, FolderAction>> chosen;
};

QColor blend(const QColor& under, const QColor& over, double opacity) {
    return QColor::fromRgbF(float(under.redF() * (1 - opacity) + over.redF() * opacity),
                            float(under.greenF() * (1 - opacity) + over.greenF() * opacity),
                            float(under.blueF() * (1 - opacity) + over.blueF() * opacity));
}

bool near(const QColor& a, const QColor& b, int tolerance = 3) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// How many pixels of a rectangle of the image have exactly the colour.
int countColor(const QImage& image, const QRect& rect, const QColor& color, int tolerance = 0) {
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (near(image.pixelColor(x, y), color, tolerance))
                ++n;
        }
    }
    return n;
}

QImage grabViewport(const SuperTreeViewBase* view) {
    QImage image = view->viewport()->grab().toImage();
    image.setDevicePixelRatio(1); // pixel coordinates are viewport coordinates
    return image;
}

// A drop of data at pos of the viewport: enter, move, then drop when the
// move was accepted. Returns whether the move was accepted.
struct DropResult {
    bool accepted = false;
    bool highlighted = false;
};
DropResult dropAt(SuperTreeViewBase* view, const QMimeData* data, QPoint pos, Qt::DropActions actions) {
    QWidget* vp = view->viewport();
    QDragEnterEvent enter(pos, actions, data, Qt::LeftButton, {});
    QApplication::sendEvent(vp, &enter);
    QDragMoveEvent move(pos, actions, data, Qt::LeftButton, {});
    QApplication::sendEvent(vp, &move);
    DropResult result{move.isAccepted(), view->isDropTarget(view->indexAt(pos))};
    QDropEvent drop(pos, actions, data, Qt::LeftButton, {});
    QApplication::sendEvent(vp, &drop);
    return result;
}

} // namespace

class TestSuperTreeView : public QObject {
    Q_OBJECT

private slots:
    void tapSelectsThenReportsTheTap();
    void expanderFollowsTheNodes();
    void checkBoxesCheckSubtreesAndReportTheirType_data();
    void checkBoxesCheckSubtreesAndReportTheirType();
    void draggedRowsMoveOnlyWhereAllowed_data();
    void draggedRowsMoveOnlyWhereAllowed();
    void otherDropsReachTheModule();
    void rightClickOpensTheRowMenu();
    void selectionReachesTheViewWhileItLives();
    void drawnTreeAsTheUserSeesIt();
    void hundredThousandNodesStayPainted();

private:
    LightUi m_ui;
};

void TestSuperTreeView::tapSelectsThenReportsTheTap() {
    DocController c;
    QList<DocNode> nodes = smallDocumentTree();
    // The second tenant cannot be selected, as the members module's root folders.
    nodes[6] =
        DocNode({.id = 2, .title = QStringLiteral("Schule"), .type = DocType::tenant, .isSelectable = false});
    c.initializeNodes(nodes);
    QStringList log;
    Drawer<DocView> d(
        {.controller = &c,
         .onNodeSelected = [&](const DocNode& n) { log << QStringLiteral("selected %1").arg(n.id()); },
         .onNodeTap =
             [&](const DocNode& n) {
                 log << QStringLiteral("tap %1 %2").arg(n.id()).arg(n.isSelected() ? "sel" : "-");
             }});
    QVERIFY(d.exposed());
    QWidget* vp = d.view->viewport();

    QTest::mouseClick(vp, Qt::LeftButton, {}, pointOf(d.view, folder(12).raw(), Part::row));
    QCOMPARE(log, (QStringList{"selected 12", "tap 12 -"})); // the tap gets the row as it was drawn
    QCOMPARE(c.selectedNode()->id(), 12);

    log.clear();
    QTest::mouseClick(vp, Qt::LeftButton, {}, pointOf(d.view, folder(12).raw(), Part::row));
    QCOMPARE(log, (QStringList{"tap 12 sel"}));

    // An unselectable root ignores taps but its expander works.
    log.clear();
    QTest::mouseClick(vp, Qt::LeftButton, {}, pointOf(d.view, tenant(2).raw(), Part::row));
    QVERIFY(log.isEmpty());
    QCOMPARE(c.selectedNode()->id(), 12);
    QTest::mouseClick(vp, Qt::LeftButton, {}, pointOf(d.view, tenant(2).raw(), Part::expander));
    QVERIFY(c.getNode(tenant(2))->isExpanded());
    QVERIFY(log.isEmpty());

    // A press on one row released on another is no tap.
    QTest::mousePress(vp, Qt::LeftButton, {}, pointOf(d.view, folder(20).raw(), Part::row));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, pointOf(d.view, folder(30).raw(), Part::row));
    QVERIFY(log.isEmpty());
}

void TestSuperTreeView::expanderFollowsTheNodes() {
    DocController c;
    QList<DocNode> nodes = smallDocumentTree();
    nodes.append(folderNode(21, folder(20), QStringLiteral("Vorstand")));
    nodes[4] = folderNode(12, folder(10), QStringLiteral("Versicherungen"), true); // expanded, no children
    c.initializeNodes(nodes);
    Drawer<DocView> d({.controller = &c});
    QVERIFY(d.exposed());
    SuperTreeViewBase* v = d.view;
    QWidget* vp = v->viewport();
    const QStringList start{"v Verwaltung",       "  v Verträge",   "    > Miete",
                            "    Versicherungen", "  > Protokolle", "> Schule"};
    QCOMPARE(visibleRows(v), start);

    // The fixed tooltips, also through the help event a resting pointer sends.
    QCOMPARE(v->toolTipAt(pointOf(v, folder(10).raw(), Part::expander)), QStringLiteral("Zuklappen"));
    QCOMPARE(v->toolTipAt(pointOf(v, folder(11).raw(), Part::expander)), QStringLiteral("Aufklappen"));
    QVERIFY(v->toolTipAt(pointOf(v, folder(12).raw(), Part::expander)).isEmpty());
    const QPoint at = pointOf(v, folder(11).raw(), Part::expander);
    QHelpEvent help(QEvent::ToolTip, at, vp->mapToGlobal(at));
    QApplication::sendEvent(vp, &help);
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("Aufklappen"));
    QToolTip::hideText();

    QTest::mouseClick(vp, Qt::LeftButton, {}, pointOf(v, folder(11).raw(), Part::expander));
    QTest::mouseClick(vp, Qt::LeftButton, {}, pointOf(v, folder(20).raw(), Part::expander));
    QCOMPARE(visibleRows(v),
             (QStringList{"v Verwaltung", "  v Verträge", "    v Miete", "      2024", "    Versicherungen",
                          "  v Protokolle", "    Vorstand", "> Schule"}));
    QVERIFY(c.getNode(folder(11))->isExpanded());

    // Collapsing keeps what lies below as it was; nothing got selected.
    QTest::mouseClick(vp, Qt::LeftButton, {}, pointOf(v, tenant(1).raw(), Part::expander));
    QCOMPARE(visibleRows(v), (QStringList{"> Verwaltung", "> Schule"}));
    QTest::mouseClick(vp, Qt::LeftButton, {}, pointOf(v, tenant(1).raw(), Part::expander));
    QCOMPARE(visibleRows(v)[3], QStringLiteral("      2024"));
    QVERIFY(!c.selectedNode());

    // A node changed by its module while hidden shows as changed once in view.
    c.toggleExpanded(tenant(1));
    c.toggleExpanded(folder(11));
    c.toggleExpanded(tenant(1));
    QCOMPARE(visibleRows(v)[2], QStringLiteral("    > Miete"));

    // A tree given anew, and a folder added under an expanded one.
    c.initializeNodes(smallDocumentTree());
    QCOMPARE(visibleRows(v), (QStringList{"v Verwaltung", "  v Verträge", "    > Miete", "    Versicherungen",
                                          "  Protokolle", "> Schule"}));
    c.addNode(folderNode(13, folder(10), QStringLiteral("Neu"), true));
    c.addNode(folderNode(131, folder(13), QStringLiteral("Darunter")));
    QCOMPARE(visibleRows(v).mid(4, 3), (QStringList{"    v Neu", "      Darunter", "  Protokolle"}));

    // The slot of a row without children belongs to the row: it selects.
    QTest::mouseClick(vp, Qt::LeftButton, {}, pointOf(v, folder(12).raw(), Part::expander));
    QCOMPARE(c.selectedNode()->id(), 12);
}

void TestSuperTreeView::checkBoxesCheckSubtreesAndReportTheirType_data() {
    QTest::addColumn<bool>("onlyRooms");
    QTest::addColumn<QList<qint64>>("reportedAfterAddress");
    QTest::addColumn<QList<qint64>>("reportedAfterRoom");
    QTest::newRow("rooms only") << true << QList<qint64>{11, 12} << QList<qint64>{12};
    QTest::newRow("every type") << false << QList<qint64>{1, 11, 12} << QList<qint64>{1, 12};
}

void TestSuperTreeView::checkBoxesCheckSubtreesAndReportTheirType() {
    QFETCH(bool, onlyRooms);
    QFETCH(QList<qint64>, reportedAfterAddress);
    QFETCH(QList<qint64>, reportedAfterRoom);
    EventController c;
    const auto room = [](qint64 id, qint64 address, const char* title) {
        return EventNode({.id = id,
                          .parentId = address,
                          .parentType = EventType::address,
                          .title = QString::fromUtf8(title),
                          .type = EventType::room});
    };
    c.initializeNodes({
        EventNode({.id = 1,
                   .title = QStringLiteral("Hauptstrasse 4"),
                   .type = EventType::address,
                   .isExpanded = true}),
        room(11, 1, "Saal"),
        room(12, 1, "Foyer"),
        EventNode({.id = 2, .title = QStringLiteral("Seeweg 1"), .type = EventType::address}),
        room(21, 2, "Atelier"),
    });
    QList<QList<qint64>> reports;
    Drawer<EventView> d({.controller = &c,
                         .showCheckboxes = true,
                         .onCheckedChanged =
                             [&](const QList<EventNode>& nodes) {
                                 QList<qint64> ids;
                                 for (const EventNode& n : nodes)
                                     ids << n.id();
                                 reports << ids;
                             },
                         .checkedNodeType = onlyRooms ? std::optional(EventType::room) : std::nullopt});
    QVERIFY(d.exposed());
    QWidget* vp = d.view->viewport();

    QTest::mouseClick(vp, Qt::LeftButton, {},
                      pointOf(d.view, TreeKey{1, int(EventType::address)}, Part::checkbox));
    QCOMPARE(reports, QList<QList<qint64>>{reportedAfterAddress});
    QCOMPARE(visibleRows(d.view),
             (QStringList{"v [x] Hauptstrasse 4", "  [x] Saal", "  [x] Foyer", "> [ ] Seeweg 1"}));
    QVERIFY(!c.selectedNode()); // a check box is no tap on the row
    // Checked boxes are filled in the accent colour, an empty one is not.
    const QImage image = grabViewport(d.view);
    saveScreenshot(d.window->grab().toImage(), QStringLiteral("tree-view-checkboxes"));
    const QColor primary = toQColor(BuildContextX::colors(d.view).primary);
    const auto boxOf = [&](qint64 id, EventType type) {
        return d.view->tileOf(d.view->treeModel()->indexOf(TreeKey{id, int(type)})).checkbox;
    };
    QVERIFY(countColor(image, boxOf(12, EventType::room), primary, 8) > 40);
    QCOMPARE(countColor(image, boxOf(2, EventType::address), primary, 8), 0);

    QTest::mouseClick(vp, Qt::LeftButton, {},
                      pointOf(d.view, TreeKey{11, int(EventType::room)}, Part::checkbox));
    QCOMPARE(reports.last(), reportedAfterRoom);
    QCOMPARE(visibleRows(d.view)[1], QStringLiteral("  [ ] Saal"));
}

void TestSuperTreeView::draggedRowsMoveOnlyWhereAllowed_data() {
    QTest::addColumn<bool>("withOnMove");
    QTest::addColumn<qint64>("dragged");
    QTest::addColumn<qint64>("target");
    QTest::addColumn<QString>("refusal"); // empty: the move goes through

    QTest::newRow("into another folder") << true << qint64(11) << qint64(20) << QString();
    QTest::newRow("into its own subfolder")
        << true << qint64(10) << qint64(111)
        << QStringLiteral("Ein Ordner kann nicht in einen eigenen Unterordner verschoben werden.");
    QTest::newRow("onto itself") << true << qint64(10) << qint64(10)
                                 << QStringLiteral("Ein Ordner kann nicht in sich selbst verschoben werden.");
    QTest::newRow("without onMove") << false << qint64(11) << qint64(20) << QString();
}

void TestSuperTreeView::draggedRowsMoveOnlyWhereAllowed() {
    QFETCH(bool, withOnMove);
    QFETCH(qint64, dragged);
    QFETCH(qint64, target);
    QFETCH(QString, refusal);
    DocController c;
    QList<DocNode> nodes = smallDocumentTree();
    nodes[2] = folderNode(11, folder(10), QStringLiteral("Miete"), true);
    nodes[5] = folderNode(20, tenant(1), QStringLiteral("Protokolle"), true); // open, still empty
    c.initializeNodes(nodes);
    QList<QPair<qint64, qint64>> moves;
    int external = 0;
    DocView::Config config{.controller = &c,
                           .onExternalDrop = [&](const QMimeData&, const DocNode&) { ++external; }};
    if (withOnMove) {
        // The module agrees and moves the folder.
        config.onMove = [&](const DocKey& moved, const DocKey& onto) {
            moves.append({moved.id, onto.id});
            c.moveNode(onto, moved);
        };
    }
    Drawer<DocView> d(std::move(config));
    QVERIFY(d.exposed());
    SuperTreeViewBase* v = d.view;
    QWidget* vp = v->viewport();

    // The row is picked up with the pointer, as a user drags it.
    const QPoint from = pointOf(v, folder(dragged).raw(), Part::row);
    QTest::mousePress(vp, Qt::LeftButton, {}, from);
    QTest::mouseMove(vp, from + QPoint(QApplication::startDragDistance() + 4, 0));
    const QList<QDrag*> drags = v->findChildren<QDrag*>();
    QTest::mouseRelease(vp, Qt::LeftButton, {}, from + QPoint(QApplication::startDragDistance() + 4, 0));
    QVERIFY(!c.selectedNode()); // a drag is no tap
    if (!withOnMove) {
        QVERIFY(drags.isEmpty());
        // A key of this tree dropped all the same is refused.
        std::unique_ptr<QMimeData> data(v->nodeKeyMimeData(folder(dragged).raw()));
        const DropResult r =
            dropAt(v, data.get(), pointOf(v, folder(target).raw(), Part::row), Qt::MoveAction);
        QVERIFY(!r.accepted);
        QVERIFY(!r.highlighted);
        QVERIFY(moves.isEmpty());
        QCOMPARE(external, 0);
        return;
    }
    QCOMPARE(drags.size(), 1);
    QCOMPARE(drags.first()->pixmap().width(), 304); // the row within the 320-wide drawer
    QCOMPARE(v->nodeKeyOf(drags.first()->mimeData()), std::optional(folder(dragged).raw()));

    const QPoint onto = pointOf(v, folder(target).raw(), Part::row);
    const DropResult r = dropAt(v, drags.first()->mimeData(), onto, Qt::MoveAction);
    QCOMPARE(external, 0);
    if (!refusal.isEmpty()) {
        QVERIFY(!r.accepted);
        QVERIFY(!r.highlighted);
        QVERIFY(moves.isEmpty());
        QCOMPARE(v->moveRefusal(), refusal);
        QTRY_COMPARE(QToolTip::text(), refusal);
        QToolTip::hideText();
        return;
    }
    QVERIFY(r.accepted);
    QVERIFY(r.highlighted);
    QCOMPARE(moves, (QList<QPair<qint64, qint64>>{{dragged, target}}));
    QVERIFY(v->moveRefusal().isEmpty());
    QVERIFY(!v->isDropTarget(v->treeModel()->indexOf(folder(target).raw())));
    // The moved folder shows under its new parent, still expanded.
    QCOMPARE(visibleRows(v), (QStringList{"v Verwaltung", "  v Verträge", "    Versicherungen",
                                          "  v Protokolle", "    v Miete", "      2024", "> Schule"}));
}

void TestSuperTreeView::otherDropsReachTheModule() {
    DocController c;
    c.initializeNodes(smallDocumentTree());
    QList<QPair<QList<QUrl>, qint64>> drops;
    Drawer<DocView> d({.controller = &c,
                       .onMove = [](const DocKey&, const DocKey&) { QFAIL("no move expected"); },
                       .onExternalDrop =
                           [&](const QMimeData& data, const DocNode& node) {
                               drops.append({data.urls(), node.id()});
                           }});
    QVERIFY(d.exposed());
    SuperTreeViewBase* v = d.view;

    QMimeData files;
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/tmp/Vertrag 2024.pdf"));
    files.setUrls({file});
    DropResult r = dropAt(v, &files, pointOf(v, folder(12).raw(), Part::row), Qt::CopyAction);
    QVERIFY(r.accepted);
    QVERIFY(r.highlighted);
    QCOMPARE(drops.size(), 1);
    QCOMPARE(drops.first().first, QList<QUrl>{file});
    QCOMPARE(drops.first().second, 12);

    // Below the last row there is nothing to drop onto.
    r = dropAt(v, &files, QPoint(60, v->viewport()->height() - 5), Qt::CopyAction);
    QVERIFY(!r.accepted);
    QCOMPARE(drops.size(), 1);

    // A row of another tree is an object from elsewhere, not a move.
    DocController otherTree;
    otherTree.initializeNodes(smallDocumentTree());
    DocView other({.controller = &otherTree});
    std::unique_ptr<QMimeData> foreign(other.nodeKeyMimeData(folder(11).raw()));
    QVERIFY(!v->nodeKeyOf(foreign.get()));
    r = dropAt(v, foreign.get(), pointOf(v, folder(20).raw(), Part::row), Qt::MoveAction);
    QVERIFY(r.accepted);
    QCOMPARE(drops.size(), 2);
    QCOMPARE(drops.last().second, 20);
    // Nor do damaged key bytes read as a key.
    QMimeData broken;
    broken.setData(QStringLiteral("application/x-orv-tree-node-key"), QByteArray("\x01\x02", 2));
    QVERIFY(!v->nodeKeyOf(&broken));
}

void TestSuperTreeView::rightClickOpensTheRowMenu() {
    DocController c;
    c.initializeNodes(smallDocumentTree());
    auto menu = std::make_shared<FolderMenu>();
    Drawer<DocView> d({.controller = &c, .contextMenuDataSource = menu});
    QVERIFY(d.exposed());
    SuperTreeViewBase* v = d.view;
    QWidget* vp = v->viewport();

    // The secondary button together with the primary one opens nothing.
    const QPoint row = pointOf(v, folder(20).raw(), Part::expander); // a leaf: its empty slot
    QMouseEvent both(QEvent::MouseButtonPress, row, vp->mapToGlobal(row), Qt::RightButton,
                     Qt::LeftButton | Qt::RightButton, {});
    QApplication::sendEvent(vp, &both);
    QVERIFY(!v->contextMenu());
    QMouseEvent bothUp(QEvent::MouseButtonRelease, row, vp->mapToGlobal(row), Qt::RightButton, Qt::NoButton,
                       {});
    QApplication::sendEvent(vp, &bothUp);

    QTest::mouseClick(vp, Qt::RightButton, {}, row);
    auto* popup = qobject_cast<SuperContextMenuPopup*>(v->contextMenu());
    QVERIFY(popup);
    QVERIFY(popup->isVisible());
    QStringList labels;
    for (const SuperContextMenuEntry* e : popup->entries())
        labels << e->shownLabel() + (e->isEnabled() ? QString() : QStringLiteral(" (aus)"));
    QCOMPARE(labels, (QStringList{"Neuer Ordner", "Umbenennen (aus)", "Aktualisieren"}));
    QCOMPARE(popup->panelGeometry().width(), 220);
    QCOMPARE(popup->panelGeometry().height(), 2 * 8 + 3 * 32);
    QCOMPARE(popup->panelGeometry().topLeft(), vp->mapToGlobal(row) + QPoint(4, 0));
    QVERIFY(!c.selectedNode()); // the menu's press is no tap
    saveScreenshot(popup->grab().toImage(), QStringLiteral("tree-view-menu"));

    // A disabled entry cannot be chosen; an enabled one closes the menu and reports.
    QTest::mouseClick(popup->entries()[1], Qt::LeftButton);
    QVERIFY(popup->isVisible());
    QVERIFY(menu->chosen.isEmpty());
    QTest::mouseClick(popup->entries()[2], Qt::LeftButton);
    QVERIFY(!popup->isVisible());
    QCOMPARE(menu->chosen, (QList<QPair<qint64, FolderAction>>{{20, FolderAction::refresh}}));
    QTRY_VERIFY(!v->contextMenu());

    // Held down for the long-press time, a press opens the menu too, and is no tap.
    const QPoint held = pointOf(v, folder(12).raw(), Part::expander);
    QTest::mousePress(vp, Qt::LeftButton, {}, held);
    QTRY_VERIFY(v->contextMenu());
    QCOMPARE(qobject_cast<SuperContextMenuPopup*>(v->contextMenu())->panelGeometry().topLeft(),
             vp->mapToGlobal(held) + QPoint(4, 0));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, held);
    QVERIFY(!c.selectedNode());
    v->contextMenu()->close();

    // A tree without a menu opens none.
    Drawer<DocView> plain({.controller = &c});
    QVERIFY(plain.exposed());
    QTest::mouseClick(plain.view->viewport(), Qt::RightButton, {},
                      pointOf(plain.view, folder(20).raw(), Part::row));
    QVERIFY(!plain.view->contextMenu());
    QVERIFY(!QApplication::activePopupWidget());
}

void TestSuperTreeView::selectionReachesTheViewWhileItLives() {
    DocController c;
    c.initializeNodes(smallDocumentTree());
    c.selectNode(folder(20)); // before any view is up
    QList<qint64> first;
    QList<qint64> second;
    auto a = std::make_unique<DocView>(
        DocView::Config{.controller = &c, .onNodeSelected = [&](const DocNode& n) { first << n.id(); }});
    QVERIFY(first.isEmpty()); // only after the first frame
    QTRY_COMPARE(first, QList<qint64>{20});
    c.selectNode(folder(12));
    QCOMPARE(first, (QList<qint64>{20, 12}));

    // A second view of the same tree takes the reports over; when the first
    // one goes, the second keeps them.
    DocView b({.controller = &c, .onNodeSelected = [&](const DocNode& n) { second << n.id(); }});
    QTRY_COMPARE(second, QList<qint64>{12});
    a.reset();
    c.selectNode(folder(10));
    QCOMPARE(second, (QList<qint64>{12, 10}));
    QCOMPARE(first, (QList<qint64>{20, 12}));

    // Given another tree, the view reports that tree's selection, and the
    // old one's no more.
    DocController other;
    other.initializeNodes(smallDocumentTree());
    other.selectNode(folder(30));
    b.setController(&other);
    QTRY_COMPARE(second, (QList<qint64>{12, 10, 30}));
    c.selectNode(folder(11));
    QCOMPARE(second.size(), 3);
    other.selectNode(folder(11));
    QCOMPARE(second.last(), 11);
    QCOMPARE(b.model()->rowCount(), 2);
}

void TestSuperTreeView::drawnTreeAsTheUserSeesIt() {
    // Four tenants of 3 to 6 folders, each with up to 12 subfolders and a
    // few of those with their own: 300 and some nodes on four levels.
    DocController c;
    QList<DocNode> nodes;
    const QStringList tenants{"Verwaltung", "Schule Nord", "Musikverein", "Archiv"};
    int count = 0;
    for (int t = 1; t <= 4; ++t) {
        nodes << tenantNode(t, tenants[t - 1], t <= 2);
        for (int f = 1; f <= 2 + t; ++f) {
            const qint64 fid = 100 * t + f;
            nodes << folderNode(fid, tenant(t), QStringLiteral("Ordner %1.%2").arg(t).arg(f), fid == 101);
            for (int s = 1; s <= 12; ++s) {
                const qint64 sid = 10000 * t + 100 * f + s;
                nodes << folderNode(sid, folder(fid),
                                    QStringLiteral("Unterordner %1.%2.%3").arg(t).arg(f).arg(s),
                                    sid == 10101);
                for (int g = 1; g <= (s % 4 == 1 ? 3 : 0); ++g)
                    nodes << folderNode(
                        sid * 10 + g, folder(sid),
                        QStringLiteral("Jahrgang %1 mit einem sehr langen Namen").arg(2020 + g));
            }
        }
        count = int(nodes.size());
    }
    QVERIFY(count > 300);
    c.initializeNodes(nodes);
    c.selectNode(folder(10102));
    Drawer<DocView> d({.controller = &c, .contextMenuDataSource = std::make_shared<FolderMenu>()},
                      QSize(300, 420));
    QVERIFY(d.exposed());
    SuperTreeViewBase* v = d.view;

    // What the drawer shows, top to bottom, down to its lower edge.
    const QStringList rows = visibleRows(v);
    QCOMPARE(rows.mid(0, 8), (QStringList{"v Verwaltung", "  v Ordner 1.1", "    v Unterordner 1.1.1",
                                          "      Jahrgang 2021 mit einem sehr langen Namen",
                                          "      Jahrgang 2022 mit einem sehr langen Namen",
                                          "      Jahrgang 2023 mit einem sehr langen Namen",
                                          "    Unterordner 1.1.2 *", "    Unterordner 1.1.3"}));
    QCOMPARE(rows.size(), 11); // 420 high: a 34-pixel row and its gap each

    const QImage image = grabViewport(v);
    saveScreenshot(v->window()->grab().toImage(), QStringLiteral("tree-view"));
    const ColorScheme& s = BuildContextX::colors(v);
    const QColor surface = toQColor(s.surface);

    // Rows: the first root 8 below the top, its first child 6 below it,
    // children 4 apart; 16 more indentation per level, 8 from the left.
    const SuperNodeKey<DocType> path[] = {tenant(1), folder(101), folder(10101), folder(101011)};
    int expectedTop = 8 + 2;
    for (int depth = 0; depth < 4; ++depth) {
        const SuperTreeNodeTile t = v->tileOf(v->treeModel()->indexOf(path[depth].raw()));
        QCOMPARE(t.row.top(), expectedTop);
        QCOMPARE(t.row.left(), 8 + 16 * depth);
        QCOMPARE(t.row.height(), 30);
        expectedTop += 30 + 2 + 6 + 2;
    }
    // Siblings: 4 apart.
    const SuperTreeNodeTile second = v->tileOf(v->treeModel()->indexOf(folder(101012).raw()));
    QCOMPARE(second.row.top(), expectedTop - 40 + 34 + 4);

    // The selected row is tinted in the accent colour, the others are not.
    const SuperTreeNodeTile selected = v->tileOf(v->treeModel()->indexOf(folder(10102).raw()));
    const QColor tint = blend(surface, toQColor(s.primaryContainer), 0.6);
    QVERIFY(near(image.pixelColor(selected.row.right() - 6, selected.row.center().y()), tint));
    const SuperTreeNodeTile plain = v->tileOf(v->treeModel()->indexOf(folder(10103).raw()));
    QCOMPARE(image.pixelColor(plain.row.right() - 6, plain.row.center().y()), surface);

    // Icons in the nodes' colours; an arrow where a row has children, none where not.
    const SuperTreeNodeTile root = v->tileOf(v->treeModel()->indexOf(tenant(1).raw()));
    QVERIFY(countColor(image, root.icon, QColor::fromRgba(kTenantColor), 40) > 10);
    QVERIFY(countColor(image, plain.icon, QColor::fromRgba(kFolderColor), 40) > 10);
    const QColor arrow = toQColor(s.onSurfaceVariant);
    QVERIFY(countColor(image, root.expander, arrow, 40) > 10);
    QCOMPARE(countColor(image, plain.expander, surface), plain.expander.width() * plain.expander.height());

    // Titles are written in the on-surface colour; a long one is cut before
    // the row's end, so the strip right of its box stays empty.
    const QColor ink = toQColor(s.onSurface);
    QVERIFY(countColor(image, root.title, ink, 60) > 20);
    const SuperTreeNodeTile longTitle = v->tileOf(v->treeModel()->indexOf(folder(101011).raw()));
    QVERIFY(countColor(image, longTitle.title, ink, 60) > 20);
    const QRect afterTitle(longTitle.title.right() + 1, longTitle.row.top(), 4, longTitle.row.height());
    QCOMPARE(countColor(image, afterTitle, surface), afterTitle.width() * afterTitle.height());
    QVERIFY(v->viewport()->findChildren<QWidget*>().isEmpty());
}

void TestSuperTreeView::hundredThousandNodesStayPainted() {
    // 10 tenants × 100 folders × 100 subfolders, all expanded.
    DocController c;
    QList<DocNode> nodes;
    nodes.reserve(101010);
    for (int t = 1; t <= 10; ++t) {
        nodes << tenantNode(t, QStringLiteral("Mandant %1").arg(t), true);
        for (int f = 0; f < 100; ++f) {
            const qint64 fid = 1000 * t + f;
            nodes << folderNode(fid, tenant(t), QStringLiteral("Ordner %1").arg(fid), true);
            for (int s = 0; s < 100; ++s)
                nodes << folderNode(100 * fid + s, folder(fid),
                                    QStringLiteral("Unterordner %1").arg(100 * fid + s));
        }
    }
    c.initializeNodes(nodes);
    Drawer<DocView> d({.controller = &c, .showCheckboxes = true});
    QVERIFY(d.exposed());
    SuperTreeViewBase* v = d.view;
    QCOMPARE(visibleRows(v).first(), QStringLiteral("v [ ] Mandant 1"));

    // The scroll range holds every row: 34 high each, with 8 above each
    // root, 6 above a first child and 4 between siblings.
    const int children = 6 + 99 * 4 + 100 * 34;
    const int content = 10 * (8 + 34) + 10 * children + 1000 * children;
    QScrollBar* bar = v->verticalScrollBar();
    QCOMPARE(bar->maximum(), content - v->viewport()->height());
    bar->setValue(bar->maximum());
    QCOMPARE(visibleRows(v).last(), QStringLiteral("    [ ] Unterordner 1009999"));
    // Nothing but painting: no widget stands for a row.
    QVERIFY(v->viewport()->findChildren<QWidget*>().isEmpty());

    // Every node changed at once, then one node's expansion.
    c.toggleCheckedAll(true);
    QCOMPARE(visibleRows(v).last(), QStringLiteral("    [x] Unterordner 1009999"));
    c.toggleExpanded(folder(10099));
    QCOMPARE(visibleRows(v).last(), QStringLiteral("  > [x] Ordner 10099"));
}

ORV_TEST_MAIN(TestSuperTreeView)

} // namespace tst_super_tree_view

#include "tst_super_tree_view.moc"

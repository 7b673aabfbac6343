#include <QtTest>

#include <QListView>
#include <QMouseEvent>
#include <QStringListModel>

#include "modules/key_management/presentation/common/tile_list_mouse.h"
#include "support/test_main.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_tile_list_mouse {

namespace {

enum class Gesture { tap, moreButton, secondaryClick, longPress, dragThenRelease };

// Three tiles of a real list view whose viewport events go through the
// helper; the more button is the tile's right 24 pixels.
struct Fixture : QObject {
    QStringListModel model{{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}};
    QListView list;
    QList<int> taps;
    QList<int> menus;
    QList<QPointF> menuAt;
    TileListMouse* mouse = nullptr;

    Fixture() {
        list.setModel(&model);
        list.resize(300, 200);
        mouse = new TileListMouse(
            &list,
            {.moreButtonRect = [](const QRect& r) { return r.adjusted(r.width() - 24, 0, 0, 0); },
             .openMenu =
                 [this](int row, QPointF global) {
                     menus.append(row);
                     menuAt.append(global);
                 },
             .tap = [this](int row) { taps.append(row); }},
            this);
        list.viewport()->installEventFilter(this);
        list.show();
    }

    bool eventFilter(QObject*, QEvent* event) override { return mouse->filter(event); }

    QPoint body(int row) const { return list.visualRect(model.index(row)).topLeft() + QPoint(10, 5); }
    QPoint more(int row) const {
        const QRect r = list.visualRect(model.index(row));
        return QPoint(r.right() - 10, r.center().y());
    }
};

} // namespace

} // namespace tst_tile_list_mouse

Q_DECLARE_METATYPE(tst_tile_list_mouse::Gesture)

namespace tst_tile_list_mouse {

class TestTileListMouse : public QObject {
    Q_OBJECT

private slots:
    void gestures_data() {
        QTest::addColumn<Gesture>("gesture");
        QTest::addColumn<int>("row");
        QTest::addColumn<QList<int>>("taps");
        QTest::addColumn<QList<int>>("menus");
        QTest::newRow("tap") << Gesture::tap << 1 << QList<int>{1} << QList<int>{};
        // The press opens the menu; its release is no tap.
        QTest::newRow("more button") << Gesture::moreButton << 2 << QList<int>{} << QList<int>{2};
        QTest::newRow("secondary click") << Gesture::secondaryClick << 0 << QList<int>{} << QList<int>{0};
        QTest::newRow("long press") << Gesture::longPress << 1 << QList<int>{} << QList<int>{1};
        // Moving away is no long press; the release taps where it ends.
        QTest::newRow("drag, then release") << Gesture::dragThenRelease << 0 << QList<int>{1} << QList<int>{};
    }

    void gestures() {
        QFETCH(Gesture, gesture);
        QFETCH(int, row);
        QFETCH(QList<int>, taps);
        QFETCH(QList<int>, menus);
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.list));
        QWidget* viewport = f.list.viewport();
        switch (gesture) {
        case Gesture::tap:
            QTest::mouseClick(viewport, Qt::LeftButton, {}, f.body(row));
            break;
        case Gesture::moreButton:
            QTest::mouseClick(viewport, Qt::LeftButton, {}, f.more(row));
            break;
        case Gesture::secondaryClick:
            QTest::mouseClick(viewport, Qt::RightButton, {}, f.body(row));
            break;
        case Gesture::longPress:
            QTest::mousePress(viewport, Qt::LeftButton, {}, f.body(row));
            QTRY_COMPARE(f.menus.size(), 1);
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, f.body(row));
            break;
        case Gesture::dragThenRelease: {
            QTest::mousePress(viewport, Qt::LeftButton, {}, f.body(row));
            QTest::mouseMove(viewport, f.body(row + 1));
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, f.body(row + 1));
            break;
        }
        }
        QCOMPARE(f.taps, taps);
        QCOMPARE(f.menus, menus);
        // A menu opens where the pointer was pressed.
        const QPoint pressed = gesture == Gesture::moreButton ? f.more(row) : f.body(row);
        for (const QPointF& at : f.menuAt)
            QCOMPARE(at.toPoint(), viewport->mapToGlobal(pressed));
    }

    // A double click (a press, then the double click) goes no further: the
    // list neither selects nor moves its current row, and nothing is tapped.
    void theListSeesNoPress() {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.list));
        QTest::mouseDClick(f.list.viewport(), Qt::LeftButton, {}, f.body(2));
        QVERIFY(!f.list.selectionModel()->hasSelection());
        QVERIFY(f.list.currentIndex().row() != 2);
        QVERIFY(f.taps.isEmpty());
    }
};

ORV_TEST_MAIN(TestTileListMouse)

} // namespace tst_tile_list_mouse

#include "tst_tile_list_mouse.moc"

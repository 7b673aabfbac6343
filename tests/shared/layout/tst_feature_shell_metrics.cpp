/*
 * Checks the arithmetic behind the feature shell without building a widget: size limits, the
 * outcome of a drawer drag, the rectangles of a whole frame and the travel a splitter reports. The
 * functions under test take stored sizes and return new values, so nearly every test is a table of
 * inputs and expected results. SplitterDrag is the exception: it keeps state between calls and
 * must go through press, move and release in that order.
 */
#include <QtTest>

#include "shared/layout/feature_shell_metrics.h"
#include "shared/layout/splitter_drag.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::FeatureShellMetrics;

// Lets these types serve as columns for addColumn and QFETCH. The macro has to stand at global
// scope, outside the namespaces below.
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(ShellState)
Q_DECLARE_METATYPE(DrawerDragStep)
Q_DECLARE_METATYPE(FeatureShellParts)
Q_DECLARE_METATYPE(FeatureShellPaneSizes)
Q_DECLARE_METATYPE(SplitterAxis)

// Its own namespace: the tests of an area are compiled together.
namespace tst_feature_shell_metrics {

namespace {

// Starts from a default state and changes only the two drawer values, so the tables depend on
// nothing else in ShellState being set.
ShellState drawerAt(double width, bool collapsed = false) {
    return ShellState{}.withDrawerWidth(width).withCollapsed(collapsed);
}

} // namespace

class TestFeatureShellMetrics : public QObject {
    Q_OBJECT

private slots:
    // The expected value is the row less 315, held between 320 and 600. 400 - 315 = 85 is raised
    // to 320, 800 gives 485, and 2000 is cut to 600.
    void greatestResultWidthLeavesRoomForTheMainPane_data() {
        QTest::addColumn<double>("rowWidth");
        QTest::addColumn<double>("greatest");
        QTest::newRow("narrow row keeps the minimum") << 400.0 << 320.0;
        QTest::newRow("635: exactly the minimum") << 635.0 << 320.0;
        QTest::newRow("800: row less 315") << 800.0 << 485.0;
        QTest::newRow("915: reaches the maximum") << 915.0 << 600.0;
        QTest::newRow("wide row keeps the maximum") << 2000.0 << 600.0;
    }
    void greatestResultWidthLeavesRoomForTheMainPane() {
        QFETCH(double, rowWidth);
        QFETCH(double, greatest);
        QCOMPARE(greatestResultWidth(rowWidth), greatest);
    }

    // The stored width is held between 320 and the row's limit: 600 in a row that allows 400 shows
    // 400, and 100 shows 320.
    void shownResultWidthStaysWithinTheRow_data() {
        QTest::addColumn<double>("stored");
        QTest::addColumn<double>("greatest");
        QTest::addColumn<double>("shown");
        QTest::newRow("stored wider than the row allows") << 600.0 << 400.0 << 400.0;
        QTest::newRow("stored below the minimum") << 100.0 << 600.0 << 320.0;
        QTest::newRow("in range") << 450.0 << 600.0 << 450.0;
    }
    void shownResultWidthStaysWithinTheRow() {
        QFETCH(double, stored);
        QFETCH(double, greatest);
        QFETCH(double, shown);
        QCOMPARE(shownResultWidth(stored, greatest), shown);
    }

    // The greatest height is the area less 430, but never under 80, so 500 gives 80 instead of 70.
    // A drag subtracts its delta, since moving up is negative: 200 + 50 = 250, 200 + 400 is cut to
    // 470, and 200 - 500 is raised to 80.
    void consoleHeightIsCappedByTheModuleArea_data() {
        QTest::addColumn<double>("areaHeight");
        QTest::addColumn<double>("stored");
        QTest::addColumn<double>("delta");
        QTest::addColumn<double>("greatest");
        QTest::addColumn<double>("height");
        QTest::newRow("500 high: 80, and it cannot grow") << 500.0 << 80.0 << -50.0 << 80.0 << 80.0;
        QTest::newRow("dragging up enlarges") << 900.0 << 200.0 << -50.0 << 470.0 << 250.0;
        QTest::newRow("up to the cap") << 900.0 << 200.0 << -400.0 << 470.0 << 470.0;
        QTest::newRow("dragging down shrinks to 80") << 900.0 << 200.0 << 500.0 << 470.0 << 80.0;
    }
    void consoleHeightIsCappedByTheModuleArea() {
        QFETCH(double, areaHeight);
        QFETCH(double, stored);
        QFETCH(double, delta);
        QFETCH(double, greatest);
        QFETCH(double, height);
        QCOMPARE(greatestConsoleHeight(areaHeight), greatest);
        QCOMPARE(consoleHeightAfterDrag(stored, delta, greatest), height);
    }

    // A step names only what has to change; fields left at their defaults ask for nothing.
    // Overshoot is how far the proposed width lies below the minimum of 180, as a negative number:
    // 121 gives -59. At 60 past it the step asks for a collapse and the overshoot is 0 again.
    void drawerFollowsTheDragAndCollapsesPastItsMinimum_data() {
        QTest::addColumn<ShellState>("state");
        QTest::addColumn<double>("proposed");
        QTest::addColumn<DrawerDragStep>("step");
        QTest::newRow("narrower, still open") << drawerAt(260) << 200.0 << DrawerDragStep{.width = 200.0};
        QTest::newRow("wider than 360 is stored") << drawerAt(260) << 500.0 << DrawerDragStep{.width = 500.0};
        QTest::newRow("capped at 600") << drawerAt(580) << 700.0 << DrawerDragStep{.width = 600.0};
        // 650 is cut to 600, which is already the stored width, so no width is reported.
        QTest::newRow("unchanged width asks nothing") << drawerAt(600) << 650.0 << DrawerDragStep{};
        QTest::newRow("just below the minimum") << drawerAt(180) << 179.0 << DrawerDragStep{.overshoot = -1};
        QTest::newRow("59 past the minimum") << drawerAt(180) << 121.0 << DrawerDragStep{.overshoot = -59};
        QTest::newRow("60 past the minimum collapses")
            << drawerAt(180) << 120.0 << DrawerDragStep{.collapse = true, .overshoot = 0};
        // The stored 260 has not reached the minimum yet, so this step carries both: the width 180
        // and the 150 - 180 = -30 beyond it.
        QTest::newRow("a flick past the minimum ends at it")
            << drawerAt(260) << 150.0 << DrawerDragStep{.width = 180.0, .overshoot = -30};
        // 100 is 80 past the minimum. The width 180 is reported along with the collapse, so the
        // drawer has a usable width when it reopens.
        QTest::newRow("a flick far past it collapses at the minimum width")
            << drawerAt(260) << 100.0 << DrawerDragStep{.width = 180.0, .collapse = true};
        // A collapsed drawer has to be expanded as well as resized, so both are asked for in one
        // step.
        QTest::newRow("a collapsed drawer dragged open")
            << drawerAt(260, true) << 300.0 << DrawerDragStep{.expand = true, .width = 300.0};
    }
    void drawerFollowsTheDragAndCollapsesPastItsMinimum() {
        QFETCH(ShellState, state);
        QFETCH(double, proposed);
        QFETCH(DrawerDragStep, step);
        const DrawerDragStep got = drawerDragStep(proposed, state);
        // Compared field by field, so a failure points at the part of the step that differs.
        QCOMPARE(got.expand, step.expand);
        QCOMPARE(got.width, step.width);
        QCOMPARE(got.collapse, step.collapse);
        QCOMPARE(got.overshoot, step.overshoot);
    }

    void layoutPlacesEveryPart() {
        // Drawer 260, result view, command bar and console in 1400 x 900.
        const FeatureShellGeometry g = layoutFeatureShell(
            QSize(1400, 900), {.drawer = true, .mainCommandBar = true, .resultView = true, .console = true},
            drawerAt(260), 260, FeatureShellPaneSizes{});
        QCOMPARE(g.drawerPane, QRect(0, 0, 260, 900));
        QCOMPARE(g.drawerSplitter, QRect(260, 0, 10, 900));
        // The drawer and its splitter take 260 + 10, which leaves 1400 - 270 = 1130 for the module
        // area.
        QCOMPARE(g.moduleArea, QRect(270, 0, 1130, 900));
        QCOMPARE(g.mainCommandBar, QRect(270, 0, 1130, 58));
        // Row: 900 - 58 - (10 + 200) = 632 high.
        QCOMPARE(g.resultPane, QRect(278, 66, 320, 624));
        // The splitter fills the full 632 of the row, from 58 down, while the panes beside it
        // start 8 lower and are 624 high.
        QCOMPARE(g.resultSplitter, QRect(598, 58, 10, 632));
        QCOMPARE(g.mainPane, QRect(608, 66, 1400 - 8 - 608, 624));
        // The console and its splitter are padded 8 on both sides, 1130 - 16 = 1114, and the
        // splitter starts where the row ends, 58 + 632 = 690.
        QCOMPARE(g.consoleSplitter, QRect(278, 690, 1114, 10));
        QCOMPARE(g.consolePane, QRect(278, 700, 1114, 200));
        QCOMPARE(g.consolePane.bottom(), 899);
        // 1130 - 315 = 815 is above the maximum, so the limit is 600.
        QCOMPARE(g.greatestResultWidth, 600.0);
    }

    void layoutOfPartialFrames_data() {
        QTest::addColumn<FeatureShellParts>("parts");
        QTest::addColumn<ShellState>("drawer");
        QTest::addColumn<FeatureShellPaneSizes>("sizes");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("mainPane");
        QTest::addColumn<QRect>("resultPane");
        QTest::addColumn<double>("consoleHeight");
        // Dashboard and search: no drawer, no result view.
        QTest::newRow("no result view: main pane padded 8 on the left")
            << FeatureShellParts{.mainCommandBar = true} << drawerAt(260) << FeatureShellPaneSizes{}
            << QSize(1000, 700) << QRect(8, 66, 984, 634) << QRect() << 200.0;
        // The row starts at 0 despite the drawer part. The main pane follows at 8 + 320 + 10 = 338
        // and is 1000 - 8 - 338 = 654 wide.
        QTest::newRow("collapsed drawer takes no room")
            << FeatureShellParts{.drawer = true, .resultView = true} << drawerAt(260, true)
            << FeatureShellPaneSizes{} << QSize(1000, 700) << QRect(338, 8, 654, 692) << QRect(8, 8, 320, 692)
            << 200.0;
        // 715 - 315 = 400 is shown for the stored 600, which leaves the main pane 715 - 8 - 418 =
        // 289.
        QTest::newRow("stored result wider than the row allows")
            << FeatureShellParts{.resultView = true} << drawerAt(260)
            << FeatureShellPaneSizes{.resultWidth = 600} << QSize(715, 700) << QRect(418, 8, 289, 692)
            << QRect(8, 8, 400, 692) << 200.0;
        // The default 200 does not fit: 500 - 430 = 70 is raised to 80. Console and splitter then
        // take 90 from the main pane's height.
        QTest::newRow("console in a 500 high area is lowered to 80")
            << FeatureShellParts{.console = true} << drawerAt(260) << FeatureShellPaneSizes{}
            << QSize(1000, 500) << QRect(8, 8, 984, 500 - 90 - 8) << QRect() << 80.0;
        // The limit applies only while the console is shown, so a stored 900 comes back unchanged
        // from a 500 high area.
        QTest::newRow("console off keeps its stored height")
            << FeatureShellParts{} << drawerAt(260) << FeatureShellPaneSizes{.consoleHeight = 900}
            << QSize(1000, 500) << QRect(8, 8, 984, 492) << QRect() << 900.0;
    }
    void layoutOfPartialFrames() {
        QFETCH(FeatureShellParts, parts);
        QFETCH(ShellState, drawer);
        QFETCH(FeatureShellPaneSizes, sizes);
        QFETCH(QSize, size);
        QFETCH(QRect, mainPane);
        QFETCH(QRect, resultPane);
        QFETCH(double, consoleHeight);
        const FeatureShellGeometry g = layoutFeatureShell(size, parts, drawer, drawer.drawerWidth, sizes);
        QCOMPARE(g.mainPane, mainPane);
        // An absent pane must equal a default QRect, not merely be empty: one with no size but a
        // position would fail here.
        QCOMPARE(g.resultPane, resultPane);
        QCOMPARE(g.consoleHeight, consoleHeight);
        // Holds for each row of the table, since the drawer is either not among the parts or
        // collapsed.
        QVERIFY(g.drawerPane.isEmpty());
        QVERIFY(g.drawerSplitter.isEmpty());
        QCOMPARE(g.resultSplitter.isEmpty(), resultPane.isEmpty());
        QCOMPARE(g.consolePane.isEmpty(), !parts.console);
    }

    // Along is the travel since the previous move, size the initial size plus the travel since the
    // press. The upright bar moves from x 100 to 90 to 70, giving -10 and -20, and 260 - 30 = 230.
    // Movement across the axis is ignored.
    void splitterReportsTravelAlongItsAxis_data() {
        QTest::addColumn<SplitterAxis>("axis");
        QTest::addColumn<std::optional<double>>("initial");
        QTest::addColumn<QList<QPointF>>("pointer"); // press, then moves
        QTest::addColumn<QList<double>>("along");
        QTest::addColumn<std::optional<double>>("size");
        QTest::newRow("upright bar: sideways travel")
            << SplitterAxis::vertical << std::optional<double>(260)
            << QList<QPointF>{{100, 100}, {90, 140}, {70, 0}} << QList<double>{-10, -20}
            << std::optional<double>(230);
        // Without an initial size there is nothing to add the travel to, so the size stays empty
        // while the travel is still reported.
        QTest::newRow("lying bar: vertical travel") << SplitterAxis::horizontal << std::optional<double>()
                                                    << QList<QPointF>{{5, 50}, {300, 40}, {0, 45}}
                                                    << QList<double>{-10, 5} << std::optional<double>();
    }
    void splitterReportsTravelAlongItsAxis() {
        QFETCH(SplitterAxis, axis);
        QFETCH(std::optional<double>, initial);
        QFETCH(QList<QPointF>, pointer);
        QFETCH(QList<double>, along);
        QFETCH(std::optional<double>, size);
        SplitterDrag drag(axis, initial);
        // Before a press, as after a release, a move yields nothing.
        QVERIFY(!drag.move(pointer.first()).has_value());
        drag.press(pointer.first());
        std::optional<SplitterDrag::Move> last;
        for (int i = 1; i < pointer.size(); ++i) {
            last = drag.move(pointer.at(i));
            QVERIFY(last.has_value());
            // The first point is the press and has no expected travel, so move i belongs to entry
            // i - 1.
            QCOMPARE(last->along, along.at(i - 1));
        }
        QCOMPARE(last->size, size);
        drag.release();
        QVERIFY(!drag.move(QPointF(0, 0)).has_value());
    }

    void eachPressStartsFromTheInitialSize() {
        SplitterDrag drag(SplitterAxis::vertical, 260.0);
        drag.press({0, 0});
        QCOMPARE(drag.move({-50, 0})->size, std::optional<double>(210));
        drag.release();
        // The owner stored what the drag reported; the next drag starts there.
        drag.setInitialSize(210.0);
        drag.press({-50, 0});
        // The press at -50 is the new zero point: 10 to the right of it gives 210 + 10 = 220.
        QCOMPARE(drag.move({-40, 0})->size, std::optional<double>(220));
    }
};

ORV_TEST_APPLESS_MAIN(TestFeatureShellMetrics)

} // namespace tst_feature_shell_metrics

#include "tst_feature_shell_metrics.moc"

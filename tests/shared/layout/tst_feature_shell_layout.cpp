/*
 * Drags the splitters of a real shell layout window and checks where its drawer, result, main and
 * console panes end up. A layout test builds a Workspace, waits until the window is exposed, then
 * drags, resizes or changes provider state and compares pane geometry with the stored sizes. The
 * drawer's width and collapsed flag live in the ShellController of the members' key, while result
 * width and console height are read from the layout's paneSizes(). The last test measures an empty
 * selection placeholder in a plain window.
 */
#include <memory>

#include <QLabel>
#include <QPointer>
#include <QtTest>

#include "core/diagnostic/debug_log_notifier.h"
#include "core/navigation/shell_controller.h"
#include "core/permissions/module_keys.h"
#include "core/scope/app_scope.h"
#include "core/shell/debug_console/debug_console_panel.h"
#include "core/theme/ui/app_fonts.h"
#include "layout_fixture.h"
#include "shared/layout/widgets/base_feature_shell_layout.h"
#include "shared/layout/widgets/empty_selection_placeholder.h"
#include "shared/layout/widgets/perfect_splitter.h"
#include "support/test_main.h"
#include "support/ui_test_context.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_feature_shell_layout {

namespace {

// The layout is built with this key and shell() reads the controller under the same one, so the
// tests see the state that a drawer drag changes.
const QString& kKey = ModuleKeys::members;

// A false passes a null view to the layout. Without the drawer the row is as wide as the window,
// which keeps the sums of the result tests simple.
struct WorkspaceParts {
    bool drawer = true;
    bool result = true;
};

// A workspace of the members' key in a window of its own, with labels for
// its views.
struct Workspace {
    // Declared before the layout and so destroyed after it: the layout is built on a scope of this
    // context and must not outlive it.
    UiTestContext ctx;
    std::unique_ptr<BaseFeatureShellLayout> layout;

    explicit Workspace(QSize size, WorkspaceParts parts = {}) {
        auto label = [](const char* text) { return new QLabel(QString::fromLatin1(text)); };
        layout = std::make_unique<BaseFeatureShellLayout>(
            scope(), BaseFeatureShellLayout::Args{.permissionKey = kKey,
                                                  .mainView = label("Hauptansicht"),
                                                  .drawer = parts.drawer ? label("Baum") : nullptr,
                                                  .resultView = parts.result ? label("Liste") : nullptr});
        layout->resize(size);
        layout->show();
    }

    AppScope& scope() { return ctx.scopes.scope(); }
    ShellController& shell() { return scope().read(shellControllerProvider, kKey); }
    // Call this before dragging or reading geometry, which can be relied on only once the window
    // is exposed. It returns false on a timeout, so callers wrap it in QVERIFY.
    bool ready() { return QTest::qWaitForWindowExposed(layout.get()); }
    // Flips the flag instead of setting it: the first call in a test shows the console, a second
    // one hides it again.
    void showConsole() { scope().read(debugConsoleVisibleProvider).toggle(); }
};

} // namespace

// A Q_OBJECT class defined in a .cpp needs its moc output included after the definition, hence the
// include at the end of the file.
class TestFeatureShellLayout : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(loadAppFonts()); }

    // Offsets count from the press point, not from the previous move: 400 then 300 ends at 260 +
    // 300 = 560. The drawer opens at 260, so -80 reaches the minimum of 180, and -140 asks for
    // 120, which is 60 past it and collapses the drawer. The stored width is still 180 then.
    void drawerFollowsItsSplitterAndCollapsesPastItsMinimum_data() {
        QTest::addColumn<QList<int>>("offsets");
        QTest::addColumn<double>("stored");
        QTest::addColumn<bool>("collapsed");
        QTest::newRow("follows down to the minimum") << QList<int>{-40, -80} << 180.0 << false;
        QTest::newRow("holds at the minimum 59 past it")
            << QList<int>{-40, -80, -100, -139} << 180.0 << false;
        QTest::newRow("collapses 60 past it") << QList<int>{-40, -80, -100, -139, -140} << 180.0 << true;
        // A single jump skips the minimum: 260 - 120 = 140 is raised to 180, and being only 40
        // past, the drawer stays open.
        QTest::newRow("a flick past the minimum stops at it") << QList<int>{-120} << 180.0 << false;
        QTest::newRow("a flick 60 past it collapses") << QList<int>{-140} << 180.0 << true;
        QTest::newRow("beyond 360 the pane grows with it") << QList<int>{200} << 460.0 << false;
        QTest::newRow("up to 600") << QList<int>{200, 400} << 600.0 << false;
        QTest::newRow("and back with the pointer") << QList<int>{400, 300} << 560.0 << false;
    }
    void drawerFollowsItsSplitterAndCollapsesPastItsMinimum() {
        QFETCH(QList<int>, offsets);
        QFETCH(double, stored);
        QFETCH(bool, collapsed);
        Workspace w(QSize(1600, 800));
        QVERIFY(w.ready());
        PerfectSplitter* splitter = w.layout->drawerSplitter();
        QCOMPARE(splitter->cursor().shape(), Qt::SizeHorCursor);
        QCOMPARE(w.layout->drawerPane()->width(), 260);

        dragGrip(splitter->handle(), sideways(offsets));

        QCOMPARE(w.shell().state().drawerWidth, stored);
        QCOMPARE(w.shell().state().isCollapsed, collapsed);
        QCOMPARE(w.layout->drawerPane()->isVisible(), !collapsed);
        QCOMPARE(splitter->isVisible(), !collapsed);
        QVERIFY(!splitter->isDragging());
        // The shown width is the stored one, at any width up to 600.
        const int drawerRoom = collapsed ? 0 : int(stored) + 10;
        if (!collapsed)
            QCOMPARE(w.layout->drawerPane()->width(), int(stored));
        // The row starts after the drawer and its 10 wide splitter, and the result pane is padded
        // 8: a stored 460 puts it at 478, a collapsed drawer at 8.
        QCOMPARE(w.layout->resultPane()->x(), drawerRoom + 8);
    }

    void aReopenedDrawerOpensAtItsWidth() {
        Workspace w(QSize(1200, 700));
        QVERIFY(w.ready());
        // 260 - 150 = 110 is 70 past the minimum, so the drawer collapses with 180 stored.
        dragGrip(w.layout->drawerSplitter()->handle(), sideways({-80, -150}));
        QVERIFY(w.shell().state().isCollapsed);

        w.shell().expandDrawer();
        QVERIFY(w.layout->drawerPane()->isVisible());
        QCOMPARE(w.layout->drawerPane()->width(), 180);
        // Its splitter starts from there: 30 to the right gives 210.
        dragGrip(w.layout->drawerSplitter()->handle(), sideways({30}));
        QCOMPARE(w.shell().state().drawerWidth, 210.0);
        QCOMPARE(w.layout->drawerPane()->width(), 210);
    }

    void aWidthSetElsewhereGlidesToItsPlace() {
        Workspace w(QSize(1200, 700));
        QVERIFY(w.ready());
        w.shell().setDrawerWidth(400);
        // Right after the change the old width is still shown. QTRY_COMPARE then keeps processing
        // events until the pane reaches 400 or the wait times out.
        QCOMPARE(w.layout->shownDrawerWidth(), 260.0);
        QTRY_COMPARE(w.layout->drawerPane()->width(), 400);
        QCOMPARE(w.layout->resultPane()->x(), 418);
    }

    // The limit is the row less 315, held between 320 and 600: 800 gives 485. The 315 are 8 of
    // padding, the 10 wide splitter, 289 for the main pane and 8 on the right.
    void resultPaneIsLimitedByItsRow_data() {
        QTest::addColumn<int>("rowWidth");
        QTest::addColumn<int>("greatest");
        QTest::newRow("635") << 635 << 320;
        QTest::newRow("800") << 800 << 485;
        QTest::newRow("915") << 915 << 600;
        QTest::newRow("1400") << 1400 << 600;
    }
    void resultPaneIsLimitedByItsRow() {
        QFETCH(int, rowWidth);
        QFETCH(int, greatest);
        Workspace w(QSize(rowWidth, 700), {.drawer = false});
        QVERIFY(w.ready());
        QCOMPARE(w.layout->resultPane()->width(), 320);

        dragGrip(w.layout->resultSplitter()->handle(), sideways({400, 1000}));

        QCOMPARE(w.layout->resultPane()->width(), greatest);
        QCOMPARE(w.layout->paneSizes().resultWidth, double(greatest));
        // The main pane keeps the rest, padded 8 on the right.
        QCOMPARE(w.layout->mainPane()->geometry().right(), rowWidth - 9);
        QCOMPARE(w.layout->mainPane()->x(), 8 + greatest + 10);
    }

    void aResultWidthWiderThanTheRowShowsTheRowsGreatest() {
        Workspace w(QSize(1200, 700), {.drawer = false});
        QVERIFY(w.ready());
        dragGrip(w.layout->resultSplitter()->handle(), sideways({400}));
        QCOMPARE(w.layout->paneSizes().resultWidth, 600.0);

        // At 715 the row allows 715 - 315 = 400. Only the shown width gives way, the stored 600 is
        // kept.
        w.layout->resize(715, 700);
        QCOMPARE(w.layout->resultPane()->width(), 400);
        QCOMPARE(w.layout->paneSizes().resultWidth, 600.0);

        // The edge follows the pointer from where it is shown.
        dragGrip(w.layout->resultSplitter()->handle(), sideways({-10}));
        QCOMPARE(w.layout->resultPane()->width(), 390);
        QCOMPARE(w.layout->paneSizes().resultWidth, 390.0);
        // The last drag began at the shown 400 and its 390 replaced the stored 600, so a wider
        // window no longer brings the 600 back.
        w.layout->resize(1200, 700);
        QCOMPARE(w.layout->resultPane()->width(), 390);
    }

    // The cap is the area's height less 430, but at least 80: 900 gives 470, while 500 would give
    // 70 and is raised to 80. In the 900 high window the console opens at 200, and a negative
    // offset enlarges it: 200 + 50 = 250.
    void consoleHeightIsLimitedByTheModuleArea_data() {
        QTest::addColumn<int>("height");
        QTest::addColumn<QList<int>>("offsets");
        QTest::addColumn<int>("consoleHeight");
        QTest::newRow("500 high: 80 and no larger") << 500 << QList<int>{-50} << 80;
        QTest::newRow("dragging up enlarges") << 900 << QList<int>{-50} << 250;
        QTest::newRow("up to the module area less 430") << 900 << QList<int>{-100, -600} << 470;
        QTest::newRow("dragging down shrinks to 80") << 900 << QList<int>{300} << 80;
    }
    void consoleHeightIsLimitedByTheModuleArea() {
        QFETCH(int, height);
        QFETCH(QList<int>, offsets);
        QFETCH(int, consoleHeight);
        Workspace w(QSize(1200, height));
        QVERIFY(w.ready());
        // The pane is null until the console is first shown. Switching the flag off later only
        // hides it, so the pointer stays usable.
        QVERIFY(!w.layout->consolePane());
        w.showConsole();
        QVERIFY(w.layout->consolePane()->isVisible());
        QVERIFY(w.layout->consolePanel());
        QCOMPARE(w.layout->consoleSplitter()->cursor().shape(), Qt::SizeVerCursor);

        dragGrip(w.layout->consoleSplitter()->handle(), upAndDown(offsets));

        QCOMPARE(w.layout->consolePane()->height(), consoleHeight);
        // QRect::bottom() is y + height - 1, so a pane touching the window's lower edge ends at
        // height - 1.
        QCOMPARE(w.layout->consolePane()->geometry().bottom(), height - 1);
        // Beside the drawer, padded 8 on both sides.
        QCOMPARE(w.layout->consolePane()->x(), 260 + 10 + 8);
        QCOMPARE(w.layout->consolePane()->geometry().right(), 1200 - 9);
        QCOMPARE(w.layout->mainPane()->geometry().bottom(), height - 1 - consoleHeight - 10);
    }

    void theConsoleShrinksWithItsWindowAndGoesWithItsFlag() {
        Workspace w(QSize(1200, 900));
        QVERIFY(w.ready());
        w.showConsole();
        dragGrip(w.layout->consoleSplitter()->handle(), upAndDown({-400}));
        QCOMPARE(w.layout->consolePane()->height(), 470);

        w.layout->resize(1200, 600);
        QCOMPARE(w.layout->consolePane()->height(), 170);
        // Unlike the result width, the stored height itself is lowered, to 600 - 430 = 170, so the
        // console does not grow back with the window.
        QCOMPARE(w.layout->paneSizes().consoleHeight, 170.0);
        w.layout->resize(1200, 900);
        QCOMPARE(w.layout->consolePane()->height(), 170);

        w.showConsole(); // off
        QVERIFY(!w.layout->consolePane()->isVisible());
        QVERIFY(!w.layout->consoleSplitter()->isVisible());
        QCOMPARE(w.layout->mainPane()->geometry().bottom(), 899);
    }

    void placeholderIsCentredAndDimmedSmaller_data() {
        QTest::addColumn<bool>("dimmed");
        QTest::addColumn<int>("iconSize");
        QTest::newRow("plain") << false << 84;
        QTest::newRow("dimmed") << true << 70;
    }
    void placeholderIsCentredAndDimmedSmaller() {
        QFETCH(bool, dimmed);
        QFETCH(int, iconSize);
        UiTestContext ctx;
        const QString message =
            QStringLiteral("Wählen Sie links eine Person aus, um ihre Angaben zu sehen. ").repeated(4);
        QWidget window;
        // Declared after its parent window and so destroyed first. In the reverse order the window
        // would delete a child that lives on the stack.
        EmptySelectionPlaceholder placeholder({.icon = MaterialIcons::person,
                                               .title = QStringLiteral("Keine Person"),
                                               .message = message,
                                               .dimmed = dimmed},
                                              &window);
        placeholder.setGeometry(0, 0, 1200, 700);
        window.resize(1200, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QLabel* icon = placeholder.iconLabel();
        QCOMPARE(icon->size(), QSize(iconSize, iconSize));
        const QWidget* box = icon->parentWidget();
        // At most 520 wide and centred both ways; the long message wraps.
        QCOMPARE(box->width(), 520);
        QCOMPARE(box->x(), (1200 - 520) / 2);
        // QRect::center() rounds to whole pixels, hence the tolerance of 1 around 700 / 2.
        QVERIFY(qAbs(box->geometry().center().y() - 350) <= 1);
        // bottom() already lies one pixel inside the icon, so the further - 1 leaves the true gap
        // between the labels.
        QCOMPARE(placeholder.titleLabel()->y() - icon->geometry().bottom() - 1, 20);
        QCOMPARE(placeholder.messageLabel()->y() - placeholder.titleLabel()->geometry().bottom() - 1, 6);
        QVERIFY(placeholder.messageLabel()->height() >
                2 * placeholder.messageLabel()->fontMetrics().height());
        // Dimmed, icon and title fade.
        QCOMPARE(placeholder.iconColor().alphaF() < 0.5, dimmed);
        // Comparing with the flag checks both rows: dimmed must be under half opacity, plain must
        // not be.
        QCOMPARE(placeholder.titleColor().alphaF() < 0.5, dimmed);
    }
};

ORV_TEST_MAIN(TestFeatureShellLayout)

} // namespace tst_feature_shell_layout

#include "tst_feature_shell_layout.moc"

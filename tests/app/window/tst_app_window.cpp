/*
 * Checks the state the window helpers leave on a plain QWidget, how its unpainted area renders
 * with and without translucency, and that it is visible at once and gets focus later. The
 * translucency override outlives a window, so the test that sets it also takes it back.
 */
#include <QApplication>
#include <QScreen>
#include <QtTest>

#include "app/widgets/app_window.h"
#include "core/widgets/window_translucency.h"
#include "support/test_main.h"

using namespace orv;
using namespace std::chrono_literals;

// Its own namespace: the tests of an area are compiled together.
namespace tst_app_window {

class TestAppWindow : public QObject {
    Q_OBJECT

private slots:
    void optionsAtStart() {
        QWidget window;
        window.setWindowState(Qt::WindowMaximized); // left maximised by a previous run
        applyAppWindowOptions(window);

        QCOMPARE(window.windowTitle(), QStringLiteral("Orvanta Plus"));
        QCOMPARE(window.windowState(), Qt::WindowNoState);
        QCOMPARE(window.size(), QSize(1280, 820));
        QCOMPARE(window.minimumSize(), QSize(1050, 600));
        QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(!(window.windowFlags() & Qt::WindowStaysOnTopHint));
        QCOMPARE(window.windowType(), Qt::Window); // a tool window would miss the task bar
        QVERIFY(window.testAttribute(Qt::WA_TranslucentBackground));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // Measured against the available geometry, which leaves out task bars and docks, so the
        // centre can differ from that of the full screen.
        QVERIFY(qAbs(window.geometry().center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(window.geometry().center().y() - screen.center().y()) <= 1);
    }

    void seeThroughOnlyWhereTranslucencyWorks_data() {
        QTest::addColumn<bool>("compositing");
        QTest::newRow("compositing") << true;
        QTest::newRow("no compositing") << false;
    }
    // What the pages leave unpainted shows through, or, without
    // compositing, takes the window colour rather than black.
    void seeThroughOnlyWhereTranslucencyWorks() {
        QFETCH(bool, compositing);
        // Set before the options are applied, as the attribute checked below is expected to follow
        // it.
        overrideTopLevelTranslucency(compositing);
        // A failed QCOMPARE returns from the function at once; the guard still clears the override
        // then, so the next row or test does not inherit it.
        const auto restore = qScopeGuard([] { overrideTopLevelTranslucency(std::nullopt); });
        QWidget window;
        applyAppWindowOptions(window);
        QCOMPARE(window.testAttribute(Qt::WA_TranslucentBackground), compositing);
        // grab() renders the widget without showing it, and with no children nothing covers pixel
        // (10, 10).
        const QColor unpainted = window.grab().toImage().pixelColor(10, 10);
        QCOMPARE(unpainted.alpha(), compositing ? 0 : 255);
        // Black is opaque too and would pass the alpha check with 255, so the colour itself is
        // compared.
        if (!compositing)
            QCOMPARE(unpainted, window.palette().color(QPalette::Window));
    }

    void shownAtOnceAndFocusedLater() {
        QWidget window;
        applyAppWindowOptions(window);
        showAndFocusAppWindow(window, 10ms);
        // Checked before the event loop runs again, so showing must not wait for the delay;
        // activation and focus arrive through events and are polled.
        QVERIFY(window.isVisible());
        QTRY_COMPARE(QApplication::activeWindow(), &window);
        QTRY_VERIFY(window.hasFocus());
    }
};

ORV_TEST_MAIN(TestAppWindow)

} // namespace tst_app_window

#include "tst_app_window.moc"

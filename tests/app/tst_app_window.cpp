/*
 * Checks on a plain QWidget what the window helpers set up: title, size, flags and place on the
 * screen, then showing and focus. Each test applies the options to its own new window first.
 */
#include <QApplication>
#include <QScreen>
#include <QtTest>

#include "app/widgets/app_window.h"

using namespace orv;
using namespace std::chrono_literals;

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
        // Qt::Tool contains the Qt::Window bit, so masking the flags would let a tool window pass;
        // the whole type is compared.
        QCOMPARE(window.windowType(), Qt::Window); // a tool window would miss the task bar
        QVERIFY(window.testAttribute(Qt::WA_TranslucentBackground));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // QRect::center() rounds down, so a centred window may be one pixel off: 1280 wide at x
        // 320 gives 959, a 1921 wide screen 960.
        QVERIFY(qAbs(window.geometry().center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(window.geometry().center().y() - screen.center().y()) <= 1);
    }

    void shownAtOnceAndFocusedLater() {
        QWidget window;
        applyAppWindowOptions(window);
        showAndFocusAppWindow(window, 10ms);
        QVERIFY(window.isVisible());
        QTRY_COMPARE(QApplication::activeWindow(), &window);
        QTRY_VERIFY(window.hasFocus());
    }
};

QTEST_MAIN(TestAppWindow)
#include "tst_app_window.moc"

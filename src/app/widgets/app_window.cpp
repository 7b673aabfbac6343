#include "app/widgets/app_window.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "core/widgets/window_translucency.h"

namespace orv {

namespace {

QScreen* screenUnderPointer() {
    if (QScreen* screen = QGuiApplication::screenAt(QCursor::pos()))
        return screen;
    return QGuiApplication::primaryScreen();
}

} // namespace

void applyAppWindowOptions(QWidget& window) {
    window.setWindowState(Qt::WindowNoState);
    window.setWindowTitle(QStringLiteral("Orvanta Plus"));
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // See-through only where that works: without compositing whatever the
    // pages leave unpainted would draw black rather than the window colour.
    useTranslucentBackground(&window);
    window.setMinimumSize(1050, 600);
    window.resize(1280, 820);
    if (QScreen* screen = screenUnderPointer()) {
        QRect frame(QPoint(), window.size());
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
}

void showAndFocusAppWindow(QWidget& window, std::chrono::milliseconds focusDelay) {
    window.show();
    // The window is the timer's context: closed before the delay, nothing runs.
    QTimer::singleShot(focusDelay, &window, [w = &window] {
        w->raise();
        w->activateWindow();
        w->setFocus(Qt::ActiveWindowFocusReason);
    });
}

} // namespace orv

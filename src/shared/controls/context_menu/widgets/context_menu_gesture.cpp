/*
 * Turns presses, moves and releases into calls of one callback. A secondary press calls it
 * directly, while a primary press starts a timer that a move, a release or another press can stop.
 * m_opened carries the timer's outcome to release().
 */
#include "shared/controls/context_menu/widgets/context_menu_gesture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyleHints>

#include "shared/controls/context_menu/super_context_menu.h"

namespace orv {

ContextMenuGesture::ContextMenuGesture(std::function<void(QPointF)> open, QObject* parent)
    : QObject(parent), m_open(std::move(open)) {
    m_longPress.setSingleShot(true);
    connect(&m_longPress, &QTimer::timeout, this, [this] {
        // Set before the callback, so a release handled while the callback runs already counts as
        // the end of a long press.
        m_opened = true;
        m_open(m_pressGlobal);
    });
}

bool ContextMenuGesture::press(const QMouseEvent& event) {
    // Also clears an opened flag left by a press whose release never arrived.
    cancel();
    if (opensContextMenu(event.buttons())) {
        m_open(event.globalPosition());
        return true;
    }
    if (event.buttons() == Qt::LeftButton) {
        m_pressGlobal = event.globalPosition();
        m_longPress.start(QGuiApplication::styleHints()->mousePressAndHoldInterval());
    }
    return false;
}

void ContextMenuGesture::move(const QMouseEvent& event) {
    // Once stopped, the timer stays stopped: moving back to the press position does not revive the
    // long press.
    if (m_longPress.isActive() &&
        (event.globalPosition() - m_pressGlobal).manhattanLength() >= QApplication::startDragDistance())
        m_longPress.stop();
}

bool ContextMenuGesture::release() {
    // Read first, because cancel() clears the flag.
    const bool opened = m_opened;
    cancel();
    return opened;
}

void ContextMenuGesture::cancel() {
    m_longPress.stop();
    m_opened = false;
}

} // namespace orv

/*
 * Lays a widget over its anchor's window and refits it on each window resize through an event
 * filter installed in open() and removed in close(). Closing is final: a closed cover cannot be
 * opened again.
 */
#include "shared/layout/widgets/window_cover.h"

#include <QEvent>

namespace orv {

WindowCover::WindowCover(QWidget* anchor)
    : QWidget(anchor ? anchor->window() : nullptr), m_window(anchor ? anchor->window() : nullptr) {
    hide();
}

bool WindowCover::open() {
    if (!m_window || m_closed)
        return false;
    m_window->installEventFilter(this);
    m_open = true;
    place();
    show();
    raise();
    return true;
}

void WindowCover::close() {
    if (m_closed)
        return;
    // Set before the signal, so a slot that calls close() again returns at once.
    m_closed = true;
    m_open = false;
    if (m_window)
        m_window->removeEventFilter(this);
    hide();
    emit closed();
    deleteLater();
}

void WindowCover::place() {
    if (!m_window)
        return;
    setGeometry(m_window->rect());
    coverPlaced();
}

bool WindowCover::eventFilter(QObject* watched, QEvent* event) {
    if (m_open && watched == m_window && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

} // namespace orv

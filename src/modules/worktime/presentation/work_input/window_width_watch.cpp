/*
 * Filters the events of a widget and its window and runs a callback when the width lies on another
 * side of the threshold than atLeast() last recorded. check() does not update m_last, so the
 * callback has to call atLeast(), or it runs again at the next resize.
 */
#include "modules/worktime/presentation/work_input/window_width_watch.h"

#include <QEvent>
#include <QWidget>

namespace orv {

WindowWidthWatch::WindowWidthWatch(QWidget* widget, int threshold, std::function<void()> onCross)
    : QObject(widget), m_widget(widget), m_threshold(threshold), m_onCross(std::move(onCross)) {
    widget->installEventFilter(this);
}

bool WindowWidthWatch::atLeast() {
    m_last = m_widget->window()->width() >= m_threshold;
    return m_last;
}

void WindowWidthWatch::check() {
    if ((m_widget->window()->width() >= m_threshold) != m_last && m_onCross)
        m_onCross();
}

bool WindowWidthWatch::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_widget && event->type() == QEvent::Show) {
        // The window may be another one than at the last show.
        if (m_window != m_widget->window()) {
            if (m_window)
                m_window->removeEventFilter(this);
            m_window = m_widget->window();
            // If the widget is itself the window, the constructor's filter already covers it.
            if (m_window != m_widget)
                m_window->installEventFilter(this);
        }
        check();
    } else if (watched == m_window && event->type() == QEvent::Resize) {
        check();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace orv

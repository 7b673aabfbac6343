/*
 * Gives a widget's tooltip its own timing through an event filter: Enter starts a single-shot
 * timer, whose timeout calls show(), and leaving, hiding or pressing stops it.
 */
#include "core/shell/titlebar/delayed_tool_tip.h"

#include <QCursor>
#include <QEvent>
#include <QToolTip>
#include <QWidget>

namespace orv {

DelayedToolTip::DelayedToolTip(QWidget* widget, std::chrono::milliseconds wait,
                               std::chrono::milliseconds duration, Placement placement)
    : QObject(widget), m_widget(widget), m_duration(duration), m_placement(placement) {
    m_wait.setSingleShot(true);
    m_wait.setInterval(wait);
    connect(&m_wait, &QTimer::timeout, this, &DelayedToolTip::show);
    widget->installEventFilter(this);
}

bool DelayedToolTip::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_widget)
        return false;
    switch (event->type()) {
    case QEvent::Enter:
        // The wait counts from the pointer's arrival; Qt's own tooltip
        // event comes only after a wait of its own.
        m_wait.start();
        break;
    case QEvent::ToolTip:
        // The platform's own tooltip is replaced by ours.
        return true;
    case QEvent::Leave:
    case QEvent::Hide:
    case QEvent::MouseButtonPress:
        m_wait.stop();
        // QToolTip shows one tooltip for the whole application, so this hides whichever is
        // visible.
        if (QToolTip::isVisible())
            QToolTip::hideText();
        break;
    default:
        break;
    }
    return false;
}

void DelayedToolTip::show() {
    // Checked after the wait, since the widget may have been hidden meanwhile. The text is also
    // read only now, so one set during the wait counts, and an empty one shows nothing.
    if (!m_widget || !m_widget->isVisible() || m_widget->toolTip().isEmpty())
        return;
    const QPoint at = m_placement == Placement::below
                          ? m_widget->mapToGlobal(QPoint(0, m_widget->height() + 4))
                          : QCursor::pos();
    QToolTip::showText(at, m_widget->toolTip(), m_widget, QRect(), int(m_duration.count()));
}

} // namespace orv

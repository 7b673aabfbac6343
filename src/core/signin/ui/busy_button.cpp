/*
 * Replaces a push button's label with a turning arc while it is busy. setBusy() runs a timer that
 * advances the angle and asks for a repaint, and paintEvent() picks the look. Being busy does not
 * disable the button; that is left to the caller.
 */
#include "core/signin/ui/busy_button.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace orv {

BusyButton::BusyButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    m_spin.setInterval(40);
    connect(&m_spin, &QTimer::timeout, this, [this] {
        // 24 degrees every 40 ms makes 15 steps, so one turn takes about 600 ms.
        m_angle = (m_angle + 24) % 360;
        update();
    });
}

void BusyButton::setBusy(bool busy) {
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        m_spin.start();
    else
        m_spin.stop();
    update();
}

void BusyButton::paintEvent(QPaintEvent* event) {
    if (!m_busy) {
        QPushButton::paintEvent(event);
        return;
    }
    // The button's box as the style draws it, without the label.
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    p.drawControl(QStyle::CE_PushButton, option);

    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    pen.setWidthF(2);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // Half the stroke lies outside the path: 14 plus 2 gives 16 pixels overall.
    QRectF circle(0, 0, circleSize - 2, circleSize - 2);
    circle.moveCenter(QRectF(rect()).center());
    // Qt counts arcs in sixteenths of a degree, counter-clockwise, so the negated start turns
    // clockwise. The arc spans three quarters of the circle.
    p.drawArc(circle, -m_angle * 16, 270 * 16);
}

} // namespace orv

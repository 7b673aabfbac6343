/*
 * Draws a splitter bar with a grip and turns mouse drags on it into callbacks. Press, move and
 * release feed a SplitterDrag, which holds the drag state and works out the travel; the bar only
 * passes on what a move yields. It never moves itself or its neighbours, so the owner must act on
 * the callback.
 */
#include "shared/layout/widgets/perfect_splitter.h"

#include <QMouseEvent>
#include <QPainter>

#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"

namespace orv {

SplitHandle::SplitHandle(SplitterAxis axis, QWidget* parent) : QWidget(parent), m_axis(axis) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(sizeHint());
    bindUi(this, [this] { update(); });
}

QColor SplitHandle::color() const {
    const ColorScheme& scheme = BuildContextX::colors(this);
    // A scheme value of 0 counts as not set and falls back to onSurface.
    QColor c = toQColor(scheme.outlineVariant != 0 ? scheme.outlineVariant : scheme.onSurface);
    c.setAlphaF(0.95f);
    return c;
}

QSize SplitHandle::sizeHint() const {
    return m_axis == SplitterAxis::vertical ? QSize(kWidth, kLength) : QSize(kLength, kWidth);
}

void SplitHandle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color());
    // Half the shorter side makes the ends round: a 2 x 32 grip gets a radius of 1.
    const qreal radius = std::min(width(), height()) / 2.0;
    p.drawRoundedRect(QRectF(rect()), radius, radius);
}

PerfectSplitter::PerfectSplitter(Args args, QWidget* parent)
    : QWidget(parent), m_drag(args.axis, args.initialSize), m_thickness(args.thickness),
      m_handle(args.handle), m_color(args.color), m_onDelta(std::move(args.onDelta)),
      m_onSizeChanged(std::move(args.onSizeChanged)) {
    if (!m_handle)
        m_handle = new SplitHandle(args.axis, this);
    else
        m_handle->setParent(this);
    // Applies to a caller's grip as well; otherwise it would take the presses that should start a
    // drag.
    m_handle->setAttribute(Qt::WA_TransparentForMouseEvents);
    setCursor(args.axis == SplitterAxis::vertical ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    // Only the side across the bar is fixed; its length is left to the layout.
    if (args.axis == SplitterAxis::vertical)
        setFixedWidth(m_thickness);
    else
        setFixedHeight(m_thickness);
    placeHandle();
}

void PerfectSplitter::setColor(const QColor& color) {
    if (color == m_color)
        return;
    m_color = color;
    update();
}

QSize PerfectSplitter::sizeHint() const {
    return axis() == SplitterAxis::vertical ? QSize(m_thickness, SplitHandle::kLength)
                                            : QSize(SplitHandle::kLength, m_thickness);
}

void PerfectSplitter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), m_color);
}

void PerfectSplitter::resizeEvent(QResizeEvent*) {
    placeHandle();
}

void PerfectSplitter::placeHandle() {
    // The grip shrinks when the bar is too small for it. An upright bar of 10 x 400 gets a 2 x 32
    // grip at (4, 184); at 10 x 20 the grip is 2 x 20 at (4, 0).
    const QSize s = m_handle->sizeHint().boundedTo(size());
    m_handle->setGeometry(QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s));
}

void PerfectSplitter::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Global positions are needed because the bar itself shifts as its owner resizes the panes,
    // which would distort travel measured in the bar's own coordinates.
    m_drag.press(event->globalPosition());
    event->accept();
}

void PerfectSplitter::mouseMoveEvent(QMouseEvent* event) {
    const std::optional<SplitterDrag::Move> move = m_drag.move(event->globalPosition());
    if (!move)
        return;
    event->accept();
    if (m_onDelta)
        m_onDelta(move->along);
    else if (m_onSizeChanged && move->size)
        m_onSizeChanged(*move->size);
}

void PerfectSplitter::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_drag.release();
}

void PerfectSplitter::hideEvent(QHideEvent*) {
    m_drag.release();
}

} // namespace orv

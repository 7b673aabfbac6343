/*
 * Paints a horizontal bar whose length follows an animated number. The target, which setValue()
 * changes at once, is kept apart from the drawn value, which the animation moves and paintEvent()
 * reads. Until the first showEvent() a new target is just stored; after it, each changed target
 * starts a slide.
 */
#include "shared/controls/gauge/widgets/super_linear_gauge.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace orv {

SuperLinearGauge::SuperLinearGauge(Params params, QWidget* parent)
    : QWidget(parent), m_value(clampValue(params.value)), m_bar(params.barColor), m_track(params.trackColor),
      m_animation(new QVariantAnimation(this)) {
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_animation->setDuration(kAnimationMs);
    m_animation->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_shown = v.toDouble();
        update();
    });
}

double SuperLinearGauge::clampValue(double value) {
    // NaN is not greater than 0 and gives 0, as minus infinity does; plus infinity gives 100.
    // std::clamp alone would let NaN through.
    if (!std::isfinite(value))
        return value > 0 ? 100 : 0;
    return std::clamp(value, 0.0, 100.0);
}

void SuperLinearGauge::setValue(double value) {
    const double clamped = clampValue(value);
    if (clamped == m_value)
        return;
    m_value = clamped;
    // Before the first show the value waits; showing starts it from 0.
    if (m_shownOnce)
        animateTo(clamped);
}

void SuperLinearGauge::animateTo(double value) {
    // Starting from the value drawn now avoids a jump: a gauge at 40 on its way to 80 turns back
    // from 40.
    m_animation->stop();
    m_animation->setStartValue(m_shown);
    m_animation->setEndValue(value);
    m_animation->start();
}

void SuperLinearGauge::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    m_shown = 0;
    animateTo(m_value);
}

QSize SuperLinearGauge::sizeHint() const {
    return QSize(200, kHeight);
}

void SuperLinearGauge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const qreal radius = kThickness / 2.0;
    const QRectF track(0, (height() - kThickness) / 2.0, width(), kThickness);
    p.setBrush(m_track);
    p.drawRoundedRect(track, radius, radius);
    const qreal length = track.width() * m_shown / 100.0;
    if (length <= 0)
        return;
    // A bar shorter than its round ends keeps the track's round start.
    QPainterPath shape;
    shape.addRoundedRect(track, radius, radius);
    p.setClipPath(shape);
    p.setBrush(m_bar);
    // Half the length limits the corner radius, so a 6 px bar gets 3 instead of 7.
    const qreal end = std::min(radius, length / 2);
    p.drawRoundedRect(QRectF(track.left(), track.top(), length, kThickness), end, end);
}

} // namespace orv

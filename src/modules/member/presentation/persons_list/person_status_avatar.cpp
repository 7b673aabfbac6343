/*
 * Paints a circle, an icon and a ringed status dot in a fixed 44-unit space that is scaled to the
 * widget's shorter side. setLook stores the glyph name and colours and asks for a repaint;
 * paintEvent then draws from that stored look, background first and dot last, so the dot covers
 * the icon where they overlap.
 */
#include "modules/member/presentation/persons_list/person_status_avatar.h"

#include <algorithm>

#include <QPainter>

#include "core/theme/ui/app_fonts.h"

namespace orv {

namespace {

constexpr double kDiameter = 2 * PersonStatusAvatar::avatarSize;

} // namespace

PersonStatusAvatar::PersonStatusAvatar(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PersonStatusAvatar::setLook(const Look& look) {
    if (look == m_look)
        return;
    m_look = look;
    update();
}

double PersonStatusAvatar::scale() const {
    return std::min(width(), height()) / kDiameter;
}

QPointF PersonStatusAvatar::dotCentre() const {
    // 44 - 1 - 6 gives 37 units; in a 22-px square the scale is 0.5 and the centre lies at 18.5,
    // 18.5.
    const double c = kDiameter - dotInset - dotDiameter / 2;
    return QPointF(c, c) * scale();
}

void PersonStatusAvatar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.scale(scale(), scale());

    p.setPen(Qt::NoPen);
    p.setBrush(m_look.background);
    p.drawEllipse(QRectF(0, 0, kDiameter, kDiameter));

    if (!m_look.icon.isEmpty()) {
        // Drawn at the device size it will cover, so it stays sharp.
        const double iconSize = 1.2 * avatarSize;
        // In a 35-px square this is 26.4 * 35 / 44 = 21 pixels. The lower bound of 1 covers a
        // widget that has no size yet.
        const int pixels = std::max(1, int(iconSize * scale() + 0.5));
        const QPixmap glyph = materialIconPixmap(m_look.icon, pixels, m_look.iconColor, devicePixelRatioF());
        const double at = (kDiameter - iconSize) / 2;
        p.drawPixmap(QRectF(at, at, iconSize, iconSize), glyph, QRectF(glyph.rect()));
    }

    // The ring is drawn inside the dot's 12 px.
    const QPointF centre(kDiameter - dotInset - dotDiameter / 2, kDiameter - dotInset - dotDiameter / 2);
    p.setBrush(m_look.ringColor);
    p.drawEllipse(centre, dotDiameter / 2, dotDiameter / 2);
    // Radius 4 over the ring's radius 6 leaves 2 units of ring showing.
    p.setBrush(m_look.statusColor);
    p.drawEllipse(centre, dotDiameter / 2 - ringWidth, dotDiameter / 2 - ringWidth);
}

} // namespace orv

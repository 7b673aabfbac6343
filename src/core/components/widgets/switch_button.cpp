/*
 * Paints a switch by hand and reports clicks without changing its own state. A click emits
 * toggleRequested with the opposite value, and the picture changes once the owner answers with
 * setValue(). Painting starts from trackRect(), from which the outline, thumb, hover layer and
 * focus ring are placed, so the scale enters the geometry there and in the sizes multiplied by
 * m_scale.
 */
#include "core/components/widgets/switch_button.h"

#include <QPainter>
#include <QPainterPath>

#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"

namespace orv {

namespace {

constexpr double kTrackWidth = 52;
constexpr double kTrackHeight = 32;
constexpr double kOnThumb = 24;
constexpr double kOffThumb = 16;
constexpr double kOutline = 2;

} // namespace

SwitchButton::SwitchButton(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover); // repaint for the hover layer
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // m_value stays as it is here: if the owner refuses the change, the switch keeps showing the
    // old value and the next click asks for the same one again.
    connect(this, &QAbstractButton::clicked, this, [this] { emit toggleRequested(!m_value); });
}

void SwitchButton::setValue(bool value) {
    if (value == m_value)
        return;
    m_value = value;
    update();
}

void SwitchButton::setColors(const SwitchColors& colors) {
    m_colors = colors;
    update();
}

void SwitchButton::setScale(double scale) {
    // Zero, negative and NaN scales fall back to 1.0, so the track never collapses or flips over.
    m_scale = scale > 0 ? scale : 1.0;
    update();
}

QSize SwitchButton::sizeHint() const {
    // The scale is left out on purpose of layout: a switch at 0.5 still asks for 52 x 32 and draws
    // smaller inside it.
    return QSize(int(kTrackWidth), int(kTrackHeight));
}

QRectF SwitchButton::trackRect() const {
    // Right-centre of the widget is the fixed point of the scaling.
    const QPointF anchor(width(), height() / 2.0);
    const double w = kTrackWidth * m_scale;
    const double h = kTrackHeight * m_scale;
    // In a 52 x 32 widget at scale 0.5 the anchor is (52, 16) and the track 26 x 16, so it starts
    // at (26, 8) and still ends at the right edge.
    return QRectF(anchor.x() - w, anchor.y() - h / 2.0, w, h);
}

Argb SwitchButton::trackColor() const {
    const ColorScheme& s = BuildContextX::colors(this);
    return m_value ? m_colors.activeTrack.value_or(s.primary)
                   : m_colors.inactiveTrack.value_or(s.surfaceContainerHighest);
}

Argb SwitchButton::thumbColor() const {
    const ColorScheme& s = BuildContextX::colors(this);
    return m_value ? m_colors.activeThumb.value_or(s.onPrimary) : m_colors.inactiveThumb.value_or(s.outline);
}

void SwitchButton::paintEvent(QPaintEvent*) {
    const ColorScheme& s = BuildContextX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(0.38);
    const QRectF track = trackRect();
    const double radius = track.height() / 2.0;
    QPainterPath path;
    path.addRoundedRect(track, radius, radius);
    p.fillPath(path, toQColor(trackColor()));
    // An inactive track colour set by the owner also drops the outline; only the theme's own off
    // look has one.
    if (!m_value && !m_colors.inactiveTrack) {
        // The pen is centred on its path, so moving in by half its width keeps the stroke inside
        // the track: 1 px for the 2 px outline at scale 1.
        const double inset = kOutline * m_scale / 2.0;
        p.setPen(QPen(toQColor(s.outline), kOutline * m_scale));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(track.adjusted(inset, inset, -inset, -inset), radius - inset, radius - inset);
    }
    const double d = (m_value ? kOnThumb : kOffThumb) * m_scale;
    // The thumb's centre sits one radius from the track's end, which makes it concentric with the
    // rounded cap: x is 36 when on and 16 when off, for a 52 x 32 track at 0.
    const double cx = m_value ? track.right() - radius : track.left() + radius;
    const QPointF centre(cx, track.center().y());
    if ((underMouse() || isDown()) && isEnabled()) {
        const double halo = 40 * m_scale;
        p.setPen(Qt::NoPen);
        p.setBrush(toQColor(argbWithOpacity(m_value ? s.primary : s.onSurface, isDown() ? 0.12 : 0.08)));
        p.drawEllipse(centre, halo / 2.0, halo / 2.0);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(toQColor(thumbColor()));
    p.drawEllipse(centre, d / 2.0, d / 2.0);
    if (hasFocus()) {
        p.setPen(QPen(toQColor(s.secondary), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(track.adjusted(-2, -2, 2, 2), radius + 2, radius + 2);
    }
}

bool SwitchButton::hitButton(const QPoint& pos) const {
    // The whole widget takes the click, including the space that a scaled-down track leaves free.
    return rect().contains(pos);
}

} // namespace orv

/*
 * Draws a floating button by hand and leaves press, release and keyboard handling to
 * QAbstractButton, whose clicked signal runs the callback. Painting reads the enabled, hover and
 * down states afresh each time, so nothing but the icon name is stored here. Its position is not
 * managed by a layout but set by placeInCorner().
 */
#include "core/components/widgets/mobile_floating_action_button.h"

#include <QPainter>
#include <QPainterPath>

#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"

namespace orv {

MobileFloatingActionButton::MobileFloatingActionButton(std::function<void()> onPressed,
                                                       std::optional<QString> tooltip, const QString& heroTag,
                                                       QWidget* parent)
    : QAbstractButton(parent) {
    setObjectName(heroTag);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover); // repaint for the hover layer
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (tooltip)
        setToolTip(*tooltip);
    connect(this, &QAbstractButton::clicked, this, [onPressed = std::move(onPressed)] {
        // An empty callback is allowed; the button then still reacts visually but does nothing.
        if (onPressed)
            onPressed();
    });
}

void MobileFloatingActionButton::setIconName(const QString& name) {
    m_iconName = name;
    update();
}

void MobileFloatingActionButton::placeInCorner() {
    const QWidget* host = parentWidget();
    if (!host)
        return;
    const QSize size = sizeHint();
    // Coordinates are relative to the parent: in one of 400 by 600, the 56 pixel button lands at
    // 328, 528. Without a parent nothing moves.
    setGeometry(host->width() - size.width() - kMargin, host->height() - size.height() - kMargin,
                size.width(), size.height());
}

void MobileFloatingActionButton::paintEvent(QPaintEvent*) {
    const ColorScheme& s = BuildContextX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Set before any drawing, so the background and the icon fade alike.
    if (!isEnabled())
        p.setOpacity(0.38);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 12, 12);
    p.fillPath(path, toQColor(s.primaryContainer));
    if (isEnabled() && (underMouse() || isDown()))
        p.fillPath(path, toQColor(argbWithOpacity(s.onPrimaryContainer, isDown() ? 0.12 : 0.08)));
    const int icon = 24;
    const QColor color = toQColor(s.onPrimaryContainer);
    const QPixmap glyph = m_iconName.isEmpty()
                              ? materialIconPixmap(MaterialIcons::add, icon, color, devicePixelRatioF())
                              : materialIconPixmap(m_iconName, icon, color, devicePixelRatioF());
    // Centres the icon in logical pixels: (56 - 24) / 2 leaves 16 on each side.
    p.drawPixmap((width() - icon) / 2, (height() - icon) / 2, glyph);
}

} // namespace orv

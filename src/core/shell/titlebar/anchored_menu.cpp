#include "core/shell/titlebar/anchored_menu.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/widgets/window_translucency.h"

namespace orv {

namespace {

// Room around the panel for its shadow (blur 18, 4 down).
constexpr int kShadowMargin = 18;
constexpr int kShadowOffset = 4;

} // namespace

AnchoredMenu::AnchoredMenu(QWidget* anchor, const std::function<QWidget*(AnchoredMenu* menu)>& content)
    : QWidget(anchor ? anchor->window() : nullptr, Qt::Popup | Qt::FramelessWindowHint), m_anchor(anchor),
      // Without compositing the shadow and the rounded corners would draw
      // black: the panel then fills the whole window, square and outlined.
      m_translucent(useTranslucentBackground(this)) {
    setObjectName(QStringLiteral("anchoredMenu"));
    setAttribute(Qt::WA_DeleteOnClose);
    // A click outside only closes the menu; the chip that toggles it would
    // otherwise open it again at once.
    setAttribute(Qt::WA_NoMouseReplay);
    auto* column = new QVBoxLayout(this);
    const int outline = m_translucent ? 0 : kSquarePanelOutline;
    column->setContentsMargins(shadowMargins() + QMargins(outline, outline, outline, outline));
    column->setSpacing(0);
    QWidget* inner = content(this);
    inner->setParent(this);
    inner->setFixedWidth(kPanelWidth - 2 * outline);
    column->addWidget(inner);
    bindUi(this, [this] { update(); });
}

bool AnchoredMenu::open() {
    if (!m_anchor || !m_anchor->isVisible())
        return false;
    adjustSize();
    const QPoint target = m_anchor->mapToGlobal(QPoint(m_anchor->width(), m_anchor->height()));
    const QMargins m = contentsMargins() + shadowMargins();
    // Top-right of the panel at the target, moved by the offset.
    const QPoint panelTopLeft = target + kOffset - QPoint(kPanelWidth, 0);
    move(panelTopLeft - QPoint(m.left(), m.top()));
    show();
    return true;
}

QMargins AnchoredMenu::shadowMargins() const {
    if (!m_translucent)
        return {};
    return {kShadowMargin, kShadowMargin - kShadowOffset, kShadowMargin, kShadowMargin + kShadowOffset};
}

QRect AnchoredMenu::panelGeometry() const {
    const QMargins m = shadowMargins();
    return QRect(mapToGlobal(QPoint(m.left(), m.top())), QSize(kPanelWidth, height() - m.top() - m.bottom()));
}

void AnchoredMenu::paintEvent(QPaintEvent*) {
    const AppThemeData& theme = BuildContextX::theme(this);
    const ColorScheme& s = theme.colorScheme;
    const QColor fill = toQColor(s.surfaceContainer ? s.surfaceContainer : s.surface);
    if (!m_translucent) {
        paintSquarePanel(this, fill, toQColor(s.outlineVariant));
        return;
    }
    const QRectF panel = QRectF(rect()).marginsRemoved(QMarginsF(shadowMargins()));

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The shadow colour at half strength, 4 down, blurred over 18 pixels:
    // widening rounded rectangles of fading alpha.
    QColor shadow = toQColor(s.shadow);
    for (int i = kShadowMargin; i > 0; i -= 3) {
        QColor layer = shadow;
        layer.setAlphaF(0.5 * 0.06);
        QPainterPath path;
        path.addRoundedRect(panel.translated(0, kShadowOffset).adjusted(-i / 2.0, -i / 2.0, i / 2.0, i / 2.0),
                            kRadius + i / 2.0, kRadius + i / 2.0);
        p.fillPath(path, layer);
    }
    QPainterPath body;
    body.addRoundedRect(panel, kRadius, kRadius);
    p.fillPath(body, fill);
}

void AnchoredMenu::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!m_closedSent) {
        m_closedSent = true;
        emit closed();
    }
}

} // namespace orv

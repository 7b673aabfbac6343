/*
 * Sizes and paints the command bar's buttons and the count pill on their icons. The constructor
 * turns the parameters into tooltip, badge child and click handling, and the callback given to
 * bindUi() sets the font that measuring relies on. metrics() picks the box measures and
 * contentWidth() adds up icon, gap and label; sizeHint(), iconRect() and paintEvent() build on
 * them, so a changed gap or padding has to reach measuring and painting alike. The badge is placed
 * from iconRect() when the button is resized.
 */
#include "shared/controls/command_bar/widgets/command_bar_button.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>

#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "shared/controls/command_bar/command_bar_item_rules.h"

namespace orv {

namespace {

// The pill's height and its least width, so a short count gives a circle: a digit 5 wide needs 5 +
// 2 * 4 = 13 and gets 15, while a text 14 wide gets 22.
constexpr int kBadgeMinSize = 15;
constexpr int kBadgeInset = 4;
// The badge overflows the icon's box by this much at the top and right.
constexpr int kBadgeRise = 5;
constexpr int kBadgeReach = 4;
constexpr int kIconLabelGap = 8;
constexpr int kIconMinimumPadding = 4;

TextStyle badgeStyle(const QWidget* w) {
    return BuildContextX::theme(w).textTheme.labelSmall.withSize(9, 1.0).withWeight(700);
}

} // namespace

CommandBarBadge::CommandBarBadge(QWidget* parent) : QWidget(parent) {
    // The badge lies on top of its button; with this attribute mouse events go to the button as if
    // the badge were not there.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    bindUi(this, [this] {
        setFont(toQFont(badgeStyle(this)));
        updateGeometry();
        update();
    });
    hide();
}

void CommandBarBadge::setCount(std::optional<int> count) {
    m_text = commandBarBadgeText(count);
    setVisible(!m_text.isEmpty());
    // No layout manages the badge, so it takes its size from the new text here. The button's
    // resizeEvent() uses that width to find the badge's left edge.
    resize(sizeHint());
    update();
}

QSize CommandBarBadge::sizeHint() const {
    const int text = fontMetrics().horizontalAdvance(m_text);
    return QSize(std::max(kBadgeMinSize, text + 2 * kBadgeInset), kBadgeMinSize);
}

void CommandBarBadge::paintEvent(QPaintEvent*) {
    const ColorScheme& s = BuildContextX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF pill = QRectF(rect());
    const double radius = pill.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(toQColor(s.error));
    p.drawRoundedRect(pill, radius, radius);
    p.setPen(toQColor(s.onError));
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, m_text);
}

CommandBarButton::CommandBarButton(Params params, QWidget* parent)
    : QAbstractButton(parent), m_params(std::move(params)) {
    // A click leaves the focus where the user works; Tab still reaches it.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    // Repaints the button when the pointer enters or leaves, which the hover tint in paintEvent()
    // depends on.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(m_params.label);
    if (labelShown())
        setText(m_params.label);
    else
        setToolTip(m_params.label);
    if (hasIconPart() && m_params.badgeCount) {
        m_badge = new CommandBarBadge(this);
        m_badge->setCount(m_params.badgeCount);
    }
    setEnabled(static_cast<bool>(m_params.onPressed));
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Copied: the command may replace this button's parameters.
        const std::function<void()> onPressed = m_params.onPressed;
        if (onPressed)
            onPressed();
    });
    bindUi(this, [this] {
        const ButtonStyle style = m_params.kind == CommandBarButtonKind::filled
                                      ? BuildContextX::filledButtonStyle(this, UIRegion::toolbar)
                                      : BuildContextX::textButtonStyle(this, UIRegion::toolbar);
        // The font comes first, because sizeHint() measures the label with it once
        // updateGeometry() makes a layout ask again.
        setFont(toQFont(style.labelStyle));
        updateGeometry();
        update();
    });
}

bool CommandBarButton::hasIconPart() const {
    // An icon button counts as having an icon even when the name is empty, so its square stays
    // reserved for the placeholder.
    return m_params.kind == CommandBarButtonKind::icon || !m_params.icon.isEmpty();
}

bool CommandBarButton::labelShown() const {
    return m_params.kind != CommandBarButtonKind::icon && m_params.labelShown;
}

CommandBarButtonMetrics CommandBarButton::metrics() const {
    // Given metrics replace the theme's measures as a whole: a field left at 0 means 0, not the
    // theme's value.
    if (m_params.metrics)
        return *m_params.metrics;
    if (m_params.kind == CommandBarButtonKind::icon) {
        // With the defaults the side is 24 + 2 * 8 = 40 and the radius 20, which makes the shape a
        // circle.
        const int side = m_params.iconBox + 2 * m_params.iconPadding;
        return {m_params.iconPadding, side, side, side / 2};
    }
    const ButtonSettings& b = BuildContextX::theme(this).button(
        m_params.kind == CommandBarButtonKind::filled ? ButtonKind::filled : ButtonKind::text);
    return {b.paddingHorizontal, b.minimumWidth, b.minimumHeight, b.cornerRadius};
}

int CommandBarButton::contentWidth() const {
    if (m_params.kind == CommandBarButtonKind::icon)
        return m_params.iconBox;
    const bool hasIcon = hasIconPart();
    int width = hasIcon ? m_params.iconBox : 0;
    if (labelShown()) {
        const int text = fontMetrics().horizontalAdvance(m_params.label);
        // The gap counts only between an icon and a label with some width: a 24 box and a label 50
        // wide give 24 + 8 + 50 = 82.
        width += text + (hasIcon && text > 0 ? kIconLabelGap : 0);
    }
    return width;
}

QSize CommandBarButton::sizeHint() const {
    if (m_params.kind == CommandBarButtonKind::icon) {
        const int side = m_params.iconBox + 2 * m_params.iconPadding;
        return QSize(side, side);
    }
    const CommandBarButtonMetrics m = metrics();
    const int paddingVertical =
        BuildContextX::theme(this)
            .button(m_params.kind == CommandBarButtonKind::filled ? ButtonKind::filled : ButtonKind::text)
            .paddingVertical;
    // The padding is measured from the label; an icon only needs a little
    // room around it.
    const int line = labelShown() ? fontMetrics().height() : 0;
    const int iconHeight = hasIconPart() ? m_params.iconBox + 2 * kIconMinimumPadding : 0;
    // The largest demand wins in each direction. With a padding of 12, a content of 82 and a
    // minimum width of 64, the button becomes 2 * 12 + 82 = 106 wide.
    return QSize(std::max(m.minimumWidth, 2 * m.paddingHorizontal + contentWidth()),
                 std::max({m.minimumHeight, 2 * paddingVertical + line, iconHeight}));
}

QSize CommandBarButton::minimumSizeHint() const {
    return sizeHint();
}

QRect CommandBarButton::iconRect() const {
    if (!hasIconPart())
        return {};
    // Centres the content but keeps the left padding. At 90 wide, a content of 82 would start at 4
    // and is held at 12, so a button that is too narrow loses the end of its label and not its
    // icon.
    const int left = std::max(metrics().paddingHorizontal, (width() - contentWidth()) / 2);
    return QRect(left, (height() - m_params.iconBox) / 2, m_params.iconBox, m_params.iconBox);
}

void CommandBarButton::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    if (m_badge) {
        const QRect icon = iconRect();
        // QRect::right() is the last pixel inside, hence the + 1. For an icon box at 8, 8 with
        // side 24 and a badge 15 wide, x is 32 + 4 - 15 = 21 and y is 8 - 5 = 3.
        m_badge->move(icon.right() + 1 + kBadgeReach - m_badge->width(), icon.top() - kBadgeRise);
    }
}

void CommandBarButton::paintEvent(QPaintEvent*) {
    const AppThemeData& theme = BuildContextX::theme(this);
    const ColorScheme& s = theme.colorScheme;
    const bool enabled = isEnabled();
    const bool filled = m_params.kind == CommandBarButtonKind::filled;
    Argb fg = 0;
    Argb bg = 0;
    if (m_params.kind == CommandBarButtonKind::icon) {
        fg = s.onSurfaceVariant;
    } else {
        const ButtonSettings& b = theme.button(filled ? ButtonKind::filled : ButtonKind::text);
        fg = b.foreground;
        bg = b.background;
    }
    if (!enabled) {
        // Disabled colours replace the ones chosen above; a bg of 0 skips the fill, so only a
        // filled button keeps a visible box.
        fg = argbWithOpacity(s.onSurface, 0.38);
        bg = filled ? argbWithOpacity(s.onSurface, 0.12) : 0;
    }

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const CommandBarButtonMetrics m = metrics();
    QPainterPath shape;
    const QRectF box = QRectF(rect());
    const double radius = std::min<double>(m.cornerRadius, box.height() / 2);
    shape.addRoundedRect(box, radius, radius);
    if (bg)
        p.fillPath(shape, toQColor(bg));
    if (enabled && (isDown() || underMouse()))
        p.fillPath(shape, toQColor(argbWithOpacity(fg, isDown() ? 0.12 : 0.08)));
    // Like Qt's styles: a ring only once the keyboard moved the focus.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        // The pen is 2 wide and centred on its path, so an inset of 1 keeps the whole ring inside
        // the widget.
        p.setPen(QPen(toQColor(s.primary), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), std::max(0.0, radius - 1), std::max(0.0, radius - 1));
    }

    const QColor color = toQColor(fg);
    const QRect icon = iconRect();
    int x = std::max(m.paddingHorizontal, (width() - contentWidth()) / 2);
    if (!icon.isEmpty()) {
        const int size = std::min(m_params.iconSize, m_params.iconBox);
        QRect glyph(0, 0, size, size);
        glyph.moveCenter(icon.center());
        // An icon button without icon shows the placeholder circle.
        p.drawPixmap(glyph.topLeft(), materialIconPixmap(m_params.icon, size, color, devicePixelRatioF()));
        x = icon.right() + 1 + kIconLabelGap;
    }
    if (labelShown() && !m_params.label.isEmpty()) {
        // The room between the label's start and the right padding: at 106 wide, with padding 12
        // and the label starting at 12 + 24 + 8 = 44, it is 50.
        const int available = std::max(0, width() - m.paddingHorizontal - x);
        p.setPen(color);
        p.setFont(font());
        // Cut only when the button is narrower than it asked for: text
        // widths are fractional and may round past the room by a hair.
        const QString text = width() >= sizeHint().width()
                                 ? m_params.label
                                 : fontMetrics().elidedText(m_params.label, Qt::ElideRight, available);
        p.drawText(QRect(x, 0, std::max(available, fontMetrics().horizontalAdvance(text)), height()),
                   Qt::AlignLeft | Qt::AlignVCenter, text);
    }
}

} // namespace orv

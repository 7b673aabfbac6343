/*
 * Lays out an icon with an optional title and message in a centred box, built once in the
 * constructor and afterwards only restyled and resized. applyStyle, which the constructor hands to
 * bindUi, sets pixmap, fonts and colours and ends in fitBox, because a new font changes the text
 * widths; resizeEvent calls fitBox as well. A label exists only when its text is not empty, so
 * both functions check the two text labels for null.
 */
#include "shared/layout/widgets/empty_selection_placeholder.h"

#include <algorithm>

#include <QLabel>
#include <QVBoxLayout>

#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"

namespace orv {

namespace {

constexpr int kSidePadding = 24;
constexpr int kTitleGap = 20;
constexpr int kMessageGap = 6;

// Replaces the colour's own alpha instead of multiplying it: a half-transparent colour with
// opacity 1.0 comes out opaque.
QColor withOpacity(Argb color, double opacity) {
    QColor c = toQColor(color);
    c.setAlphaF(float(opacity));
    return c;
}

QLabel* centredText(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    return label;
}

} // namespace

EmptySelectionPlaceholder::EmptySelectionPlaceholder(Args args, QWidget* parent)
    : QWidget(parent), m_args(std::move(args)) {
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(kSidePadding, 0, kSidePadding, 0);
    m_box = new QWidget(this);
    outer->addWidget(m_box, 0, Qt::AlignCenter);

    auto* column = new QVBoxLayout(m_box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_icon = new QLabel(m_box);
    m_icon->setAlignment(Qt::AlignCenter);
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    if (!m_args.title.isEmpty()) {
        column->addSpacing(kTitleGap);
        m_title = centredText(m_args.title, m_box);
        column->addWidget(m_title);
    }
    if (!m_args.message.isEmpty()) {
        column->addSpacing(kMessageGap);
        m_message = centredText(m_args.message, m_box);
        column->addWidget(m_message);
    }
    // Bound last, since applyStyle uses m_icon and m_box without a check.
    bindUi(this, [this] { applyStyle(); });
}

QColor EmptySelectionPlaceholder::iconColor() const {
    return withOpacity(BuildContextX::colors(this).onSurface, m_args.dimmed ? 0.25 : 0.70);
}

QColor EmptySelectionPlaceholder::titleColor() const {
    const ColorScheme& scheme = BuildContextX::colors(this);
    // A value of 0 counts as not set, and onSurface stands in for it.
    const Argb base = scheme.onSurfaceVariant != 0 ? scheme.onSurfaceVariant : scheme.onSurface;
    return withOpacity(base, m_args.dimmed ? 0.30 : 1.0);
}

QColor EmptySelectionPlaceholder::messageColor() const {
    QColor c = titleColor();
    c.setAlphaF(0.80f);
    return c;
}

void EmptySelectionPlaceholder::applyStyle() {
    const int size = m_args.dimmed ? kDimmedIconSize : kIconSize;
    m_icon->setPixmap(materialIconPixmap(m_args.icon, size, iconColor(), devicePixelRatioF()));
    // Must come before fitBox, which takes the icon's width as the least width the box asks for.
    m_icon->setFixedSize(size, size);
    const AppTextTheme& text = BuildContextX::theme(this).textTheme;
    if (m_title) {
        applyTextStyle(m_title, text.titleMedium.withWeight(600).withColor(titleColor().rgba()));
    }
    if (m_message) {
        applyTextStyle(m_message, text.bodySmall.withColor(messageColor().rgba()));
    }
    fitBox();
}

void EmptySelectionPlaceholder::fitBox() {
    // As wide as its longest line, within maxWidth and the room there is;
    // longer texts wrap.
    int natural = m_icon->width();
    for (const QLabel* label : {m_title, m_message}) {
        if (label)
            natural = std::max(natural, label->fontMetrics().horizontalAdvance(label->text()) + 1);
    }
    // Both side margins come off the width; a widget narrower than 48 pixels would otherwise give
    // a negative room.
    const int room = std::max(0, width() - 2 * kSidePadding);
    // In a widget 400 wide the room is 352, so a text of 600 wraps at 352; at 1000 wide the room
    // is 952 and a maxWidth of 520 decides.
    m_box->setFixedWidth(std::min({natural, m_args.maxWidth, room}));
}

void EmptySelectionPlaceholder::resizeEvent(QResizeEvent* event) {
    fitBox();
    QWidget::resizeEvent(event);
}

} // namespace orv

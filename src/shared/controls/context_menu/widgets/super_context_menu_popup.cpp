/*
 * Draws a context menu as a popup panel with one button per entry. The popup's constructor does
 * the whole job: it builds the entries, lets them widen the panel through their size hints, places
 * the panel inside the context's window and shows it. A click on an entry closes the popup and
 * passes on the entry's index, so the module's action values stay outside this code.
 */
#include "shared/controls/context_menu/widgets/super_context_menu_popup.h"

#include <algorithm>
#include <cmath>

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"

namespace orv {

namespace {

constexpr double kDisabledOpacity = 0.38;
constexpr double kHoverOpacity = 0.08;

CommandBarPopup::Look menuLook(const QWidget* context) {
    const ColorScheme& s = BuildContextX::colors(context);
    return {.cornerRadius = 4, .elevation = 8, .background = s.surfaceContainer, .border = 0, .inset = 0};
}

} // namespace

SuperContextMenuEntry::SuperContextMenuEntry(ContextMenuEntryLook look, QWidget* parent)
    : QAbstractButton(parent), m_look(std::move(look)) {
    setText(m_look.label);
    setEnabled(m_look.isEnabled);
    // The entry is reached with the Tab key, while a click does not move the focus to it.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    // The menu sets the width, made for its longest label.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFixedHeight(entryHeight);
    bindUi(this, [this] {
        setFont(SuperContextMenuPopup::entryFont(this));
        update();
    });
}

QRect SuperContextMenuEntry::labelRect() const {
    // The label starts at 10 + 16 + 8 = 34 even without an icon, so the labels of all entries line
    // up. An entry 140 wide leaves 140 - 34 - 10 = 96 for it.
    const int left = sideMargin + iconSize + iconGap;
    return QRect(left, 0, std::max(0, width() - left - sideMargin), height());
}

QString SuperContextMenuEntry::shownLabel() const {
    return fontMetrics().elidedText(m_look.label, Qt::ElideRight, labelRect().width());
}

QSize SuperContextMenuEntry::sizeHint() const {
    // Rounded up: a label given its rounded-down width would be cut.
    const int label = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_look.label)));
    // The same sum that labelRect() takes apart: a label measuring 100.2 counts as 101 and asks
    // for 145, which leaves it exactly 101 when drawn.
    return QSize(2 * sideMargin + iconSize + iconGap + label, entryHeight);
}

void SuperContextMenuEntry::paintEvent(QPaintEvent*) {
    const ColorScheme& s = BuildContextX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isEnabled() && (underMouse() || isDown() || hasFocus()))
        p.fillRect(rect(), toQColor(argbWithOpacity(s.onSurface, kHoverOpacity)));
    // Fades icon and label alike; the highlight above is not drawn for a disabled entry.
    if (!isEnabled())
        p.setOpacity(kDisabledOpacity);
    if (m_look.icon) {
        p.setFont(materialIconFont(iconSize));
        // The entry's own colour tints just the icon; the label keeps the theme's colour.
        p.setPen(toQColor(m_look.color.value_or(s.onSurface)));
        p.drawText(QRect(sideMargin, (height() - iconSize) / 2, iconSize, iconSize), Qt::AlignCenter,
                   QString::fromUcs4(&m_look.icon, 1));
    }
    p.setFont(font());
    p.setPen(toQColor(s.onSurface));
    p.drawText(labelRect(), Qt::AlignLeft | Qt::AlignVCenter, shownLabel());
}

SuperContextMenuPopup::SuperContextMenuPopup(const QList<ContextMenuEntryLook>& entries, int width,
                                             QPointF anchor, std::function<void(int)> onChosen,
                                             QWidget* context)
    : CommandBarPopup(menuLook(context), context) {
    // Adds the padding to the margins the layout already has instead of replacing them.
    QMargins margins = contentLayout()->contentsMargins();
    margins.setTop(margins.top() + verticalPadding);
    margins.setBottom(margins.bottom() + verticalPadding);
    contentLayout()->setContentsMargins(margins);
    for (int i = 0; i < entries.size(); ++i) {
        auto* entry = new SuperContextMenuEntry(entries[i], this);
        // The index is captured by value, so it must match the order of the list passed in;
        // entries are therefore never skipped here.
        connect(entry, &QAbstractButton::clicked, this, [this, i, onChosen] {
            close();
            if (onChosen)
                onChosen(i);
        });
        contentLayout()->addWidget(entry);
        m_entries.append(entry);
    }
    // Every entry whole: the panel grows past the width it was given to its
    // longest label in the entries' own font, and what the panel keeps
    // clear around them (the outline of a square panel).
    int widest = 0;
    for (const SuperContextMenuEntry* entry : std::as_const(m_entries))
        widest = std::max(widest, entry->sizeHint().width());
    // With a given width of 200, no inset and a longest label of 170, the panel becomes max(200,
    // 214) = 214 wide. Three entries make it 2 * 8 + 3 * 32 = 112 high.
    const QSize panel(std::max(width, widest + 2 * panelInset()),
                      int(2 * verticalPadding + entries.size() * SuperContextMenuEntry::entryHeight));
    const QWidget* window = context->window();
    // The window's rectangle is taken in global coordinates because the anchor is global too.
    const QRect overlay(window->mapToGlobal(QPoint(0, 0)), window->size());
    showAt(placement(overlay, anchor.toPoint(), panel));
}

QFont SuperContextMenuPopup::entryFont(const QWidget* context) {
    // Labels are measured for the menu's width and drawn with this one font; separate fonts would
    // let the two disagree.
    return toQFont(BuildContextX::textStyle(context, UITextRole::body, UIRegion::contextMenu));
}

QRect SuperContextMenuPopup::placement(const QRect& overlay, QPoint anchor, QSize size) {
    // In an overlay from 0 to 800, a panel 200 wide anchored at 700 moves back to 600. The outer
    // max wins when the panel is larger than the overlay, so its left and top edges stay inside
    // and the far side sticks out.
    const int x =
        std::max(overlay.left(), std::min(anchor.x(), overlay.left() + overlay.width() - size.width()));
    const int y =
        std::max(overlay.top(), std::min(anchor.y(), overlay.top() + overlay.height() - size.height()));
    return QRect(QPoint(x, y), size);
}

} // namespace orv

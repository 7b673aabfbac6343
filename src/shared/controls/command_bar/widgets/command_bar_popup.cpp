/*
 * Shows the command bar's floating panels in popup windows that are larger than the panel by a
 * shadow margin on each side. The constructor finds out whether the window can be translucent and
 * derives the margin from that; showAt() grows the panel by it, and panelRect() takes it off again
 * for painting and hit tests. Escape, a press outside and, where enabled, a pointer that leaves
 * all end in close(), which hides the window, emits closed() and deletes the popup. The split menu
 * fills the content layout with its entries and shows itself from its constructor.
 */
#include "shared/controls/command_bar/widgets/command_bar_popup.h"

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>

#include <QBoxLayout>
#include <QEasingCurve>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>

#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/widgets/window_translucency.h"

namespace orv {

namespace {

// The shadow of an elevation needs room around the panel.
int shadowMargin(int elevation) {
    // The margin follows the elevation within limits: 14 stays 14, 24 becomes 16, and a negative
    // value gives 0.
    return std::clamp(elevation, 0, 16);
}

constexpr int kMenuItemPadding = 18;
constexpr int kMenuItemIconSize = 22;
constexpr int kMenuItemIconGap = 14;
constexpr int kSplitMenuInset = 4;
constexpr int kSplitMenuSpacing = 2;
constexpr int kSplitMenuExtraWidth = 40;
constexpr int kSplitMenuRise = 2;

} // namespace

// m_margin is computed from m_translucent, and members are initialised in the order the class
// declares them, so m_translucent has to stay declared before m_margin.
CommandBarPopup::CommandBarPopup(Look look, QWidget* owner)
    : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint), m_look(look),
      // Without compositing the shadow and the rounded corners would draw
      // black: the panel then fills the whole window, square and outlined.
      m_translucent(useTranslucentBackground(this)),
      m_margin(m_translucent ? shadowMargin(look.elevation) : 0), m_layout(new QVBoxLayout(this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    // Delivers moves without a pressed button, so that mouseMoveEvent() notices a pointer that has
    // gone from the panel onto the shadow, which is still inside the window.
    setMouseTracking(true);
    const int edge = m_margin + panelInset();
    m_layout->setContentsMargins(edge, edge, edge, edge);
    m_layout->setSpacing(0);
}

QRect CommandBarPopup::keptInside(const QRect& panel, const QRect& area) {
    if (!area.isValid())
        return panel;
    // The inner min pulls the panel back from the right edge, the outer max then guards the left
    // one. In an area from 0 to 1919, a panel 200 wide at 1800 moves to 1720; one 2000 wide would
    // land at -80 and is held at 0.
    const int x = std::max(area.left(), std::min(panel.left(), area.right() + 1 - panel.width()));
    const int y = std::max(area.top(), std::min(panel.top(), area.bottom() + 1 - panel.height()));
    return QRect(QPoint(x, y), panel.size());
}

void CommandBarPopup::showAt(const QRect& panel) {
    // The screen of the panel's anchor corner; the window may reach past
    // the screen's edge, a menu must not.
    QRect shown = panel;
    // The corner may lie on no screen, for example when a split menu rises 2 above a button at the
    // top edge; the popup's own screen then sets the limits.
    if (const QScreen* screen = QGuiApplication::screenAt(panel.topLeft()))
        shown = keptInside(panel, screen->availableGeometry());
    else if (const QScreen* own = this->screen())
        shown = keptInside(panel, own->availableGeometry());
    setGeometry(shown.adjusted(-m_margin, -m_margin, m_margin, m_margin));
    show();
}

QRect CommandBarPopup::panelRect() const {
    return rect().adjusted(m_margin, m_margin, -m_margin, -m_margin);
}

int CommandBarPopup::panelInset() const {
    return m_look.inset + (m_translucent ? 0 : kSquarePanelOutline);
}

QRect CommandBarPopup::panelGeometry() const {
    return panelRect().translated(mapToGlobal(QPoint(0, 0)));
}

void CommandBarPopup::setClosesWhenPointerLeaves(bool on) {
    m_closesWhenPointerLeaves = on;
}

void CommandBarPopup::fadeIn(std::chrono::milliseconds duration) {
    // The popup owns the animation, so closing it halfway through the fade deletes both; otherwise
    // the animation deletes itself when it stops.
    auto* fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setDuration(int(duration.count()));
    fade->setEasingCurve(QEasingCurve::OutQuart);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void CommandBarPopup::paintEvent(QPaintEvent*) {
    if (!m_translucent) {
        paintSquarePanel(
            this, toQColor(m_look.background),
            toQColor(m_look.border ? m_look.border : BuildContextX::colors(this).outlineVariant));
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = QRectF(panelRect());
    const double radius = m_look.cornerRadius;
    // A soft shadow: rings that fade outwards, a little lower than the panel.
    const QColor shadow = toQColor(BuildContextX::colors(this).shadow);
    p.setPen(Qt::NoPen);
    // The rings are filled and overlap, so the shadow adds up towards the panel, which is painted
    // over them afterwards. With a margin of 14 the outermost ring has an alpha of about 0.002 and
    // the innermost about 0.031, all shifted down by 3.5. A margin of 0 draws none.
    for (int i = m_margin; i > 0; --i) {
        QColor ring = shadow;
        ring.setAlphaF(0.10 * (1.0 - double(i) / (m_margin + 1)) / 3);
        p.setBrush(ring);
        p.drawRoundedRect(panel.adjusted(-i, -i + m_margin / 4.0, i, i + m_margin / 4.0), radius + i,
                          radius + i);
    }
    QPainterPath shape;
    shape.addRoundedRect(panel, radius, radius);
    p.fillPath(shape, toQColor(m_look.background));
    if (m_look.border) {
        p.setPen(QPen(toQColor(m_look.border), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(panel.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }
}

void CommandBarPopup::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        close();
        return;
    // Down and Up move the focus as Tab and Shift+Tab do, so they reach only children whose focus
    // policy includes Tab.
    case Qt::Key_Down:
        focusNextPrevChild(true);
        return;
    case Qt::Key_Up:
        focusNextPrevChild(false);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void CommandBarPopup::mousePressEvent(QMouseEvent* event) {
    if (m_anchor && !panelRect().contains(event->position().toPoint())) {
        // Qt can replay the press that closes a popup to the widget below it. The attribute stops
        // that for a press on the anchor and has to be set before close(); other presses outside
        // may still reach what they hit. The anchor is in another window, so the test uses global
        // coordinates.
        const QRect anchor(m_anchor->mapToGlobal(QPoint(0, 0)), m_anchor->size());
        if (anchor.contains(event->globalPosition().toPoint()))
            setAttribute(Qt::WA_NoMouseReplay);
    }
    // A press outside the panel but on its shadow closes it as well.
    if (!panelRect().contains(event->position().toPoint())) {
        close();
        return;
    }
    QWidget::mousePressEvent(event);
}

bool CommandBarPopup::pointerLeft(const QPointF& local) const {
    return m_closesWhenPointerLeaves && !panelRect().contains(local.toPoint());
}

void CommandBarPopup::mouseMoveEvent(QMouseEvent* event) {
    if (pointerLeft(event->position())) {
        close();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void CommandBarPopup::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    // A leave event carries no position, so the cursor is asked for it; the popup stays open if
    // the pointer is still over the panel.
    if (pointerLeft(mapFromGlobal(QCursor::pos())))
        close();
}

void CommandBarPopup::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Sent on hiding rather than from a close handler, so it also reports a popup that is hidden
    // without close().
    emit closed();
}

CommandBarFlyoutMenuItem::CommandBarFlyoutMenuItem(Params params, QWidget* parent)
    : QAbstractButton(parent), m_params(std::move(params)) {
    setText(m_params.entry.label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The local copy keeps the callback alive while it runs, even if the choice destroys this
        // item.
        const std::function<void()> onTap = m_params.onTap;
        if (onTap)
            onTap();
    });
    bindUi(this, [this] {
        setFont(toQFont(BuildContextX::textStyle(this, UITextRole::label, UIRegion::contextMenu)));
        updateGeometry();
        update();
    });
}

QSize CommandBarFlyoutMenuItem::sizeHint() const {
    // The icon's share includes its gap: a label 60 wide needs 2 * 18 + 22 + 14 + 60 = 132 with an
    // icon and 96 without.
    const int icon = m_params.entry.icon.isEmpty() ? 0 : kMenuItemIconSize + kMenuItemIconGap;
    return QSize(2 * kMenuItemPadding + icon + fontMetrics().horizontalAdvance(m_params.entry.label),
                 m_params.height);
}

void CommandBarFlyoutMenuItem::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_params.cornerRadius, m_params.cornerRadius);
    if (m_params.background)
        p.fillPath(shape, toQColor(m_params.background));
    // Keyboard focus gets the same tint as the pointer, so the entry reached with Up or Down can
    // be seen.
    if (underMouse() || isDown() || hasFocus())
        p.fillPath(shape, toQColor(m_params.hover));
    const QColor fg = toQColor(m_params.foreground);
    int x = kMenuItemPadding;
    if (!m_params.entry.icon.isEmpty()) {
        p.drawPixmap(x, (height() - kMenuItemIconSize) / 2,
                     materialIconPixmap(m_params.entry.icon, kMenuItemIconSize, fg, devicePixelRatioF()));
        x += kMenuItemIconSize + kMenuItemIconGap;
    }
    // At 160 wide, an entry with an icon starts its label at 54 and has 160 - 18 - 54 = 88 left; a
    // longer label ends in an ellipsis.
    const int available = std::max(0, width() - kMenuItemPadding - x);
    p.setPen(fg);
    p.setFont(font());
    p.drawText(QRect(x, 0, available, height()), Qt::AlignLeft | Qt::AlignVCenter,
               fontMetrics().elidedText(m_params.entry.label, Qt::ElideRight, available));
}

namespace {

CommandBarPopup::Look splitMenuLook(const QWidget* w) {
    const ColorScheme& s = BuildContextX::colors(w);
    return {.cornerRadius = 16,
            .elevation = 14,
            .background = s.surface,
            .border = argbWithOpacity(s.outline ? s.outline : s.onSurface, 0.45),
            .inset = kSplitMenuInset};
}

} // namespace

CommandBarSplitMenu::CommandBarSplitMenu(const QList<CommandBarDropdownItem>& entries, QWidget* button,
                                         std::function<void(int)> onChosen, QWidget* owner)
    : CommandBarPopup(splitMenuLook(owner), owner) {
    const ColorScheme& s = BuildContextX::colors(owner);
    contentLayout()->setSpacing(kSplitMenuSpacing);
    for (const CommandBarDropdownItem& entry : entries) {
        // Each entry's callback holds its own copies of onChosen and the id, so the caller's list
        // need not outlive the constructor.
        auto* item = new CommandBarFlyoutMenuItem({.entry = entry,
                                                   .height = button->height(),
                                                   .foreground = s.onSurface,
                                                   .background = 0,
                                                   .hover = argbWithOpacity(s.onSurface, 0.10),
                                                   .cornerRadius = 12,
                                                   .onTap = [onChosen, id = entry.id] { onChosen(id); }},
                                                  this);
        item->setFixedHeight(button->height());
        contentLayout()->addWidget(item);
        m_items.append(item);
    }
    setClosesWhenPointerLeaves(true);
    const qsizetype count = entries.size();
    // Room for the entries, the spacing between them and the inset at both ends: three entries for
    // a button 120 by 40 give 160 by 2 * 4 + 3 * 40 + 2 * 2 = 132.
    const QSize panel(button->width() + kSplitMenuExtraWidth,
                      int(2 * kSplitMenuInset + count * button->height() + (count - 1) * kSplitMenuSpacing));
    showAt(QRect(button->mapToGlobal(QPoint(0, -kSplitMenuRise)), panel));
    fadeIn(fadeDuration);
}

} // namespace orv

/*
 * Shows the actions that were moved off a command bar: an icon button opens a popup with one row
 * per overflow action. The button and the open menu listen to the same notifier of the controller,
 * the button to show or hide itself, the menu to look up each of its actions again by key. The
 * rows are fixed when the menu is built, so later changes alter only what a row shows.
 */
#include "shared/controls/command_bar/widgets/overflow_menu_button.h"

#include <algorithm>

#include <QBoxLayout>
#include <QScreen>

#include "core/theme/ui/build_context.h"
#include "shared/controls/command_bar/command_bar_item_rules.h"
#include "shared/controls/command_bar/widgets/command_bar_button.h"
#include "shared/controls/command_bar/widgets/super_commandbar_item.h"

namespace orv {

namespace {

constexpr int kButtonBox = 28;
constexpr int kButtonIconSize = 20;
constexpr int kButtonRightInset = 12;
constexpr int kEntryPadding = 12;
constexpr int kMenuMinWidth = 112;
constexpr int kMenuMaxWidth = 280;
constexpr int kMenuInset = 4;

CommandBarPopup::Look overflowMenuLook(const QWidget* w) {
    return {.cornerRadius = 8,
            .elevation = 6,
            .background = BuildContextX::colors(w).surfaceContainer,
            .inset = kMenuInset};
}

} // namespace

CommandBarOverflowMenu::CommandBarOverflowMenu(const QList<SuperCommandbarAction>& entries,
                                               SuperCommandBarControllerBase* controller,
                                               QWidget* overlayLayer, QWidget* owner)
    : CommandBarPopup(overflowMenuLook(owner), owner), m_controller(controller), m_opened(entries) {
    for (const SuperCommandbarAction& action : entries) {
        auto* entry = new QWidget(this);
        entry->setFixedHeight(entryHeight);
        auto* row = new QHBoxLayout(entry);
        row->setContentsMargins(kEntryPadding, 0, kEntryPadding, 0);
        auto* item = new SuperCommandbarItem(action, controller, true, entry);
        item->setOverlayLayer(overlayLayer);
        row->addWidget(item, 0, Qt::AlignLeft | Qt::AlignVCenter);
        row->addStretch(1);
        contentLayout()->addWidget(entry);
        m_items.append(item);
    }
    // The items were built with the plain actions. This first pass gives them the menu variants,
    // and it has to come before openMenu() asks the items for their width.
    refresh();
    if (controller)
        connect(controller->actionsNotifier(), &StateHolder::changed, this, &CommandBarOverflowMenu::refresh);
}

void CommandBarOverflowMenu::refresh() {
    const QPointer<CommandBarOverflowMenu> self(this);
    // The entries keep this callback, so it holds a guarded pointer: a call that comes after the
    // menu is destroyed does nothing.
    const auto close = [self] {
        if (self)
            self->close();
    };
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        // m_items and m_opened share an index, because the constructor adds one item per entry in
        // order. A destroyed controller leads to the action as opened, just like a missing key.
        const std::optional<SuperCommandbarAction> published =
            m_controller ? m_controller->getActionByKey(m_opened[i].key) : std::nullopt;
        m_items[i]->setAction(overflowMenuEntryAction(published.value_or(m_opened[i]), close));
    }
}

OverflowMenuButton::OverflowMenuButton(SuperCommandBarControllerBase* controller, QWidget* parent)
    : QWidget(parent), m_controller(controller),
      m_button(new CommandBarButton({.kind = CommandBarButtonKind::icon,
                                     .icon = QStringLiteral("keyboard_control"),
                                     .onPressed = [this] { openMenu(); },
                                     .iconBox = kButtonBox,
                                     .iconSize = kButtonIconSize,
                                     .iconPadding = 0},
                                    this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, kButtonRightInset, 0);
    row->addWidget(m_button, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (controller)
        connect(controller->actionsNotifier(), &StateHolder::changed, this, &OverflowMenuButton::refresh);
    refresh();
}

QList<SuperCommandbarAction> OverflowMenuButton::overflowActions() const {
    // An empty list here hides the button, makes its size hint zero and keeps openMenu() from
    // opening anything.
    if (!m_controller || m_controller->isDisposed())
        return {};
    return commandBarSections(m_controller->actions()).overflow;
}

void OverflowMenuButton::refresh() {
    setVisible(!overflowActions().isEmpty());
}

QSize OverflowMenuButton::sizeHint() const {
    // Reads the actions afresh instead of the visibility, so the hint does not depend on whether
    // refresh() has already handled a change.
    return overflowActions().isEmpty() ? QSize(0, 0) : QWidget::sizeHint();
}

CommandBarOverflowMenu* OverflowMenuButton::menu() const {
    // A closed menu that still exists counts as none, so openMenu() can build a new one.
    return m_menu && m_menu->isVisible() ? m_menu.data() : nullptr;
}

void OverflowMenuButton::openMenu() {
    const QList<SuperCommandbarAction> entries = overflowActions();
    if (menu() || entries.isEmpty())
        return;
    // The window is passed on as overlay layer because a menu entry without one cannot open a
    // split menu or date picker of its own.
    auto* popup = new CommandBarOverflowMenu(entries, m_controller, window(), this);
    popup->setAnchor(m_button);
    int width = kMenuMinWidth;
    // Padding and inset count on both sides, 2 * (12 + 4) = 32: an item 150 wide asks for 182, one
    // of 80 or less stays at the minimum of 112, and one above 248 is cut at 280. Three entries
    // make a height of 3 * 48 + 8 = 152.
    for (const SuperCommandbarItem* item : popup->items())
        width = std::max(width, item->sizeHint().width() + 2 * (kEntryPadding + kMenuInset));
    const QSize panel(std::min(width, kMenuMaxWidth),
                      int(entries.size()) * CommandBarOverflowMenu::entryHeight + 2 * kMenuInset);
    // Below the button, its right edge under the button's, kept on screen.
    const QPoint buttonBottomRight = m_button->mapToGlobal(QPoint(m_button->width(), m_button->height()));
    QRect geometry(QPoint(buttonBottomRight.x() - panel.width(), buttonBottomRight.y()), panel);
    if (const QScreen* screen = this->screen()) {
        const QRect room = screen->availableGeometry();
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // requires. A panel larger than the screen therefore starts at the left or top edge.
        geometry.moveLeft(
            std::clamp(geometry.left(), room.left(), std::max(room.left(), room.right() - panel.width())));
        geometry.moveTop(
            std::clamp(geometry.top(), room.top(), std::max(room.top(), room.bottom() - panel.height())));
    }
    m_menu = popup;
    popup->showAt(geometry);
}

} // namespace orv

/*
 * Draws one action as the widget its type calls for and turns input on it into controller updates
 * and calls of the action's callbacks. New data comes in through setAction(), which stores the
 * action and rebuilds the child widgets only if their look differs; the handlers read the stored
 * action when they run. One pointer, m_overlay, tracks the open split menu or date picker for the
 * hover, key and press paths. Callbacks can replace the action or destroy the item, so handlers
 * copy what they still need before calling out.
 */
#include "shared/controls/command_bar/widgets/super_commandbar_item.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>

#include "core/components/widgets/compact_switch.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/time/app_time.h"
#include "core/widgets/elided_label.h"
#include "shared/controls/command_bar/command_bar_item_rules.h"
#include "shared/controls/command_bar/widgets/command_bar_button.h"
#include "shared/controls/command_bar/widgets/command_bar_date_picker.h"
#include "shared/controls/command_bar/widgets/command_bar_popup.h"

namespace orv {

namespace {

constexpr int kItemInset = 2;
constexpr int kTextInset = 4;
constexpr int kToggleLabelGap = 8;
constexpr double kToggleScale = 0.88;
constexpr int kDropdownIconSize = 16;
constexpr int kPickerMaxSize = 320;
// Split buttons: taller and rounder than the theme's buttons.
constexpr CommandBarButtonMetrics kSplitButtonMetrics{22, 0, 44, 14};

// What the drawn widgets of an action show. The item rebuilds them only
// when this changes, so that a new callback or a layout pass that keeps
// the action's look does not take focus or hover from them.
struct ItemLook {
    CommandBarActionType type;
    bool visible;
    QString label;
    QString icon;
    bool primary;
    bool enabled;
    // Part of the look because a toggle in the overflow menu shows its label even when textShown
    // is false.
    bool inOverflow;
    bool iconShown;
    bool textShown;
    bool labelShown;
    // Decides whether a button gets a press callback when it is built, so a change needs a new
    // button.
    bool mayPress;
    bool dropdownEnabled;
    std::optional<int> badge;
    QList<CommandBarDropdownItem> dropdownItems;
    std::optional<int> dropdownSelectedId;
    bool toggleValue;

    // A property that a build method reads has to be a field here and be filled in lookOf(), or
    // setAction() would keep outdated widgets. Callbacks and split items are left out because they
    // are read from the action at the time of use.
    bool operator==(const ItemLook&) const = default;
};

// The values are matched to the fields by position. Several neighbours are bool, so a swapped pair
// would still compile.
ItemLook lookOf(const SuperCommandbarAction& a) {
    const CommandBarItemAppearance look = commandBarItemAppearance(a);
    return {a.type,        a.isVisible,          a.label,        look.icon,       a.isPrimary,
            a.isEnabled,   a.isInOverflowMenu,   look.iconShown, look.textShown,  look.labelShown,
            look.mayPress, look.dropdownEnabled, a.badgeCount,   a.dropdownItems, a.dropdownSelectedId,
            a.toggleValue};
}

// The icon-only form wins over primary, so a primary action without a label shown in that form is
// not filled.
CommandBarButtonKind buttonKind(const CommandBarItemAppearance& look, bool primary) {
    if (look.buttonForm == CommandBarButtonForm::iconOnly)
        return CommandBarButtonKind::icon;
    return primary ? CommandBarButtonKind::filled : CommandBarButtonKind::text;
}

// A one-line label in the toolbar's label style, cut with an ellipsis.
ElidedLabel* toolbarLabel(const QString& text, QWidget* parent) {
    auto* label = new ElidedLabel(text, 1, parent);
    bindUi(label, [label] {
        applyTextStyle(label, BuildContextX::textStyle(label, UITextRole::label, UIRegion::toolbar));
    });
    return label;
}

// Calls a copy of a callback: the call may replace the action that holds it.
template <class F, class... Args> void invoke(const F& callback, Args&&... args) {
    const F copy = callback;
    if (copy)
        copy(std::forward<Args>(args)...);
}

} // namespace

SuperCommandbarItem::SuperCommandbarItem(SuperCommandbarAction action,
                                         SuperCommandBarControllerBase* controller, bool isMenuEntry,
                                         QWidget* parent)
    : QWidget(parent), m_action(std::move(action)), m_controller(controller), m_isMenuEntry(isMenuEntry),
      m_layout(new QHBoxLayout(this)) {
    m_layout->setSpacing(0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_hoverTimer.setSingleShot(true);
    m_hoverTimer.setInterval(splitMenuHoverDelay);
    connect(&m_hoverTimer, &QTimer::timeout, this, [this] {
        // The item may have been hidden since the timer started.
        if (isVisible() && !m_hoverBlocked)
            showSplitMenu();
    });
    // Nothing can be connected to contentChanged yet, so the signal of this first build is lost;
    // SuperCommandbar measures a new item itself for that reason.
    rebuild();
}

SuperCommandbarItem::~SuperCommandbarItem() {
    // The overlay is a child window; it must not report back while this
    // item is half destroyed.
    if (m_overlay) {
        m_overlay->disconnect(this);
        delete m_overlay;
    }
}

void SuperCommandbarItem::setHoverDelay(std::chrono::milliseconds delay) {
    m_hoverTimer.setInterval(delay);
}

void SuperCommandbarItem::setAction(SuperCommandbarAction action) {
    // Compared before the move overwrites the old action. The new action is stored even when the
    // looks are equal, since it may carry other callbacks or split items.
    const bool same = lookOf(action) == lookOf(m_action);
    m_action = std::move(action);
    // event() stops the timer on Leave only for the flyout type, so after a change of type a
    // pending hover has to be stopped here.
    if (m_action.type != CommandBarActionType::flyoutButton || !m_action.isEnabled)
        m_hoverTimer.stop();
    if (!same)
        rebuild();
}

void SuperCommandbarItem::rebuild() {
    // Asked before the old content is hidden, because hiding a widget takes the focus from it.
    const bool hadFocus = m_content && m_content->isAncestorOf(QApplication::focusWidget());
    if (m_content) {
        // Deleted later: the rebuild may run inside a signal of these widgets.
        m_layout->removeWidget(m_content);
        m_content->hide();
        m_content->deleteLater();
    }
    // The old widgets live on until the event loop deletes them. With the pointers cleared,
    // focusTarget() cannot return an old control and eventFilter() ignores the old button.
    m_content = nullptr;
    m_button = nullptr;
    m_dropdown = nullptr;
    m_switch = nullptr;
    m_label = nullptr;

    if (m_action.isVisible) {
        // The margins are part of the size hint that the bar measures: a text 50 wide asks for 58,
        // a button 50 wide for 54.
        const int inset = m_action.type == CommandBarActionType::text ? kTextInset : kItemInset;
        m_layout->setContentsMargins(inset, 0, inset, 0);
        // Each case has to yield a widget, because m_content is used below without a null check.
        switch (m_action.type) {
        case CommandBarActionType::button:
            m_content = buildButton();
            break;
        case CommandBarActionType::flyoutButton:
            m_content = buildSplitButton();
            break;
        case CommandBarActionType::dropdown:
            m_content = buildDropdown();
            break;
        case CommandBarActionType::toggleSwitch:
            m_content = buildToggle();
            break;
        case CommandBarActionType::datePicker:
            m_content = buildDatePicker();
            break;
        case CommandBarActionType::text:
            m_content = buildText();
            break;
        }
        m_layout->addWidget(m_content, 0, Qt::AlignLeft | Qt::AlignVCenter);
        // Shown now, so that the size hint counts it before the next frame.
        m_content->show();
        // Hands the focus on to the new control, so that keyboard use survives a rebuild. A text
        // has no such control and drops it.
        if (QWidget* target = focusTarget(); hadFocus && target)
            target->setFocus();
    } else {
        // A hidden action takes no room.
        m_layout->setContentsMargins(0, 0, 0, 0);
    }
    updateGeometry();
    // Sent for a hidden action too. SuperCommandbar answers with a deferred measurement, so the
    // item is not measured in the middle of a rebuild.
    emit contentChanged();
}

QWidget* SuperCommandbarItem::buildButton() {
    const CommandBarItemAppearance look = commandBarItemAppearance(m_action);
    CommandBarButton::Params params{.kind = buttonKind(look, m_action.isPrimary),
                                    .label = m_action.label,
                                    .icon = look.icon,
                                    .badgeCount = m_action.badgeCount,
                                    .labelShown = look.labelShown};
    // The callback is looked up at the time of the press, so an action with the same look and a
    // new onPressed needs no new button.
    if (look.mayPress)
        params.onPressed = [this] { invoke(m_action.onPressed); };
    m_button = new CommandBarButton(std::move(params), this);
    return m_button;
}

QWidget* SuperCommandbarItem::buildSplitButton() {
    const CommandBarItemAppearance look = commandBarItemAppearance(m_action);
    // The kind depends on primary alone: unlike buildButton(), this does not use the icon-only
    // form, and it passes no badge count on.
    CommandBarButton::Params params{.kind = m_action.isPrimary ? CommandBarButtonKind::filled
                                                               : CommandBarButtonKind::text,
                                    .label = m_action.label,
                                    .icon = look.icon,
                                    .labelShown = look.labelShown,
                                    .metrics = kSplitButtonMetrics};
    if (look.mayPress) {
        params.onPressed = [this] {
            // Stops a pending hover before the command runs, so the menu does not open while the
            // command is at work.
            blockHoverUntilExit();
            invoke(m_action.onPressed);
        };
    }
    m_button = new CommandBarButton(std::move(params), this);
    // Pressing the main part means the command, not the menu: the menu
    // stays shut until the pointer has left the button.
    connect(m_button, &QAbstractButton::pressed, this, &SuperCommandbarItem::blockHoverUntilExit);
    // The keyboard opens the menu with the down arrow.
    m_button->installEventFilter(this);
    return m_button;
}

QWidget* SuperCommandbarItem::buildDropdown() {
    const CommandBarItemAppearance look = commandBarItemAppearance(m_action);
    m_dropdown = new QComboBox(this);
    m_dropdown->setFrame(false);
    m_dropdown->setFocusPolicy(Qt::TabFocus);
    m_dropdown->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_dropdown->setIconSize(QSize(kDropdownIconSize, kDropdownIconSize));
    const QColor iconColor = toQColor(BuildContextX::colors(this).onSurface);
    for (const CommandBarDropdownItem& entry : std::as_const(m_action.dropdownItems)) {
        if (entry.icon.isEmpty())
            m_dropdown->addItem(entry.label, entry.id);
        else
            m_dropdown->addItem(materialIcon(entry.icon, kDropdownIconSize, iconColor), entry.label,
                                entry.id);
    }
    // findData() gives -1 for an id that is not in the list, which leaves the box without a
    // selection, just as no id does. With the ids 10, 20 and 30, a selected id of 20 gives index
    // 1.
    m_dropdown->setCurrentIndex(
        m_action.dropdownSelectedId ? m_dropdown->findData(*m_action.dropdownSelectedId) : -1);
    m_dropdown->setEnabled(look.dropdownEnabled);
    // Unlike currentIndexChanged, activated is sent only for a choice by the user, so setting the
    // index in code does not reach the controller. It is also sent when the current entry is
    // chosen again.
    connect(m_dropdown, &QComboBox::activated, this,
            [this, box = m_dropdown](int index) { chooseDropdownEntry(box->itemData(index).toInt()); });
    QComboBox* box = m_dropdown;
    bindUi(box, [this, box] {
        box->setFont(toQFont(BuildContextX::textStyle(this, UITextRole::label, UIRegion::toolbar)));
    });
    return m_dropdown;
}

QWidget* SuperCommandbarItem::buildToggle() {
    CompactSwitch::Params params{.value = m_action.toggleValue, .scale = kToggleScale};
    if (m_action.isEnabled)
        params.onChanged = [this](bool value) { flipToggle(value); };
    // Created without a parent; below, either this item or the labelled row takes it over.
    m_switch = new CompactSwitch(std::move(params));
    const bool labelShown = commandBarItemAppearance(m_action).textShown || m_action.isInOverflowMenu;
    if (!labelShown) {
        m_switch->setParent(this);
        return m_switch;
    }
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kToggleLabelGap);
    m_label = toolbarLabel(m_action.label, row);
    layout->addWidget(m_label, 1, Qt::AlignVCenter);
    layout->addWidget(m_switch, 0, Qt::AlignRight | Qt::AlignVCenter);
    return row;
}

QWidget* SuperCommandbarItem::buildDatePicker() {
    // The action's icon and accent do not apply: a date picker always shows
    // the drop-down arrow on a filled button.
    CommandBarButton::Params params{.kind = CommandBarButtonKind::filled,
                                    .label = m_action.label,
                                    .icon = QStringLiteral("arrow_drop_down"),
                                    .iconSize = 24};
    if (m_action.isEnabled)
        params.onPressed = [this] { toggleDatePickerOverlay(); };
    m_button = new CommandBarButton(std::move(params), this);
    return m_button;
}

QWidget* SuperCommandbarItem::buildText() {
    m_label = toolbarLabel(m_action.label, this);
    return m_label;
}

// The build methods set at most one of the three pointers, so the order of the tests does not
// matter. For a text or a hidden action the result is null.
QWidget* SuperCommandbarItem::focusTarget() const {
    if (m_button)
        return m_button;
    if (m_dropdown)
        return m_dropdown;
    return m_switch;
}

bool SuperCommandbarItem::event(QEvent* event) {
    if (m_action.type == CommandBarActionType::flyoutButton) {
        if (event->type() == QEvent::Enter && m_action.isEnabled) {
            scheduleSplitMenuOpen();
        } else if (event->type() == QEvent::Leave) {
            // Handled for a disabled action as well, so that a block does not outlast the visit in
            // which it was set.
            m_hoverBlocked = false;
            m_hoverTimer.stop();
        }
    }
    return QWidget::event(event);
}

// Down is consumed even when no menu opens, for example for an action without split items. If the
// menu is already open from hovering, showSplitMenu() does nothing and the key just moves the
// focus to its first item.
bool SuperCommandbarItem::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_button && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down && m_action.isEnabled) {
        showSplitMenu();
        if (CommandBarSplitMenu* menu = splitMenu(); menu && !menu->items().isEmpty())
            menu->items().first()->setFocus(Qt::TabFocusReason);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SuperCommandbarItem::scheduleSplitMenuOpen() {
    if (m_hoverBlocked || overlayOpen())
        return;
    m_hoverTimer.start();
}

// The block lasts until the Leave branch of event() lifts it. It also stops a wait that has
// already begun, since the flag alone would leave the timer running.
void SuperCommandbarItem::blockHoverUntilExit() {
    m_hoverBlocked = true;
    m_hoverTimer.stop();
}

void SuperCommandbarItem::showSplitMenu() {
    // m_button is null while the action is hidden, and the layer is null for a menu entry that was
    // given none.
    if (!m_action.isEnabled || m_action.splitItems.isEmpty() || overlayOpen() || !m_button || !overlayLayer())
        return;
    QPointer<SuperCommandbarItem> self(this);
    auto* menu = new CommandBarSplitMenu(
        m_action.splitItems, m_button,
        [self](int id) {
            if (self)
                self->chooseSplitItem(id);
        },
        this);
    m_overlay = menu;
    connect(menu, &CommandBarPopup::closed, this, &SuperCommandbarItem::overlayClosed);
}

void SuperCommandbarItem::chooseSplitItem(int id) {
    // The callback is copied and the menu closed first. The callback comes last because it may
    // destroy this item, and no member is touched after it.
    const CommandBarIdCallback onSelected = m_action.onSplitItemSelected;
    removeOverlay();
    if (onSelected)
        onSelected(id);
}

void SuperCommandbarItem::toggleDatePickerOverlay() {
    if (overlayOpen())
        removeOverlay();
    else
        showDatePickerOverlay();
}

void SuperCommandbarItem::showDatePickerOverlay() {
    QWidget* layer = overlayLayer();
    if (overlayOpen() || !layer || !m_button)
        return;
    const std::optional<QDateTime> stored =
        m_controller ? m_controller->getDatePickerSelected(m_action.key) : std::nullopt;
    // Without a stored date the picker starts on the current day as AppTime gives it.
    const QDate selected = stored.value_or(AppTime::now()).date();
    const bool monthMode = m_controller && m_controller->monthPickerMode();
    const ColorScheme& s = BuildContextX::colors(this);
    auto* overlay =
        new CommandBarPopup({.cornerRadius = 8, .elevation = 8, .background = s.surfaceContainerHigh}, this);
    m_datePicker = new CommandBarDatePicker(selected, monthMode, BuildContextX::l10n(this).locale(), overlay);
    overlay->contentLayout()->addWidget(m_datePicker);
    overlay->setAnchor(m_button);
    connect(m_datePicker, &CommandBarDatePicker::datePicked, this, &SuperCommandbarItem::pickDate);
    connect(overlay, &CommandBarPopup::closed, this, &SuperCommandbarItem::overlayClosed);

    QRect panel;
    if (m_isMenuEntry) {
        // Inside the overflow menu: anywhere in the window where it fits,
        // below the entry when there is room.
        const QPoint origin = layer->mapToGlobal(QPoint(0, 0));
        // The placement is worked out in the layer's coordinates and then moved back to the
        // screen's. With the layer at (100, 50) and the button at (140, 90), the button lies at
        // (40, 40); a result at (40, 76) is shown at (140, 126).
        const QRectF button(m_button->mapToGlobal(QPoint(0, 0)) - origin, m_button->size());
        panel = datePickerOverlayRect(button, QSizeF(layer->size())).toRect().translated(origin);
    } else {
        // On the bar the panel hangs from the button's lower left corner, each side at most 320: a
        // hint of 300 x 360 becomes 300 x 320.
        panel = QRect(m_button->mapToGlobal(QPoint(0, m_button->height())),
                      m_datePicker->sizeHint().boundedTo(QSize(kPickerMaxSize, kPickerMaxSize)));
    }
    // Stored before showing, so that overlayClosed() recognises the popup even if it closes while
    // being shown.
    m_overlay = overlay;
    overlay->showAt(panel);
}

// The chosen day stands for its midnight in wall clock time. Members are copied up front because
// onDatePicked may destroy this item: the controller is still updated then, and only closing the
// overlay is skipped. Here the callback runs before the controller update, the reverse of the
// dropdown and the toggle.
void SuperCommandbarItem::pickDate(QDate date) {
    const QDateTime picked = AppTime::fromWallClock(QDateTime(date, QTime(0, 0)));
    const CommandBarDateCallback onDatePicked = m_action.onDatePicked;
    const QPointer<SuperCommandBarControllerBase> controller = m_controller;
    const CommandBarKey key = m_action.key;
    const QString localeName = BuildContextX::l10n(this).localeName();
    const QPointer<SuperCommandbarItem> self(this);
    if (onDatePicked)
        onDatePicked(picked);
    if (controller)
        controller->updateDatePickerSelected(key, picked, localeName);
    if (self)
        self->removeOverlay();
}

void SuperCommandbarItem::chooseDropdownEntry(int id) {
    // Copied first, because the controller update can publish a new list and so replace m_action
    // through setAction().
    const CommandBarIdCallback onChanged = m_action.onDropdownChanged;
    if (m_controller)
        m_controller->updateDropdownSelectedId(m_action.key, id);
    if (onChanged)
        onChanged(id);
}

void SuperCommandbarItem::flipToggle(bool value) {
    const CommandBarToggleCallback onChanged = m_action.onToggleChanged;
    // Once the action is published again, its look differs by toggleValue and rebuild() replaces
    // the very switch whose callback is running. That switch must outlive this call, which the
    // deferred deletion in rebuild() ensures.
    if (m_controller)
        m_controller->replaceAction(m_action.copyWith({.toggleValue = value}));
    if (onChanged)
        onChanged(value);
}

bool SuperCommandbarItem::overlayOpen() const {
    // An overlay that is hidden but not yet deleted counts as closed, so it does not keep a new
    // one from opening.
    return m_overlay && m_overlay->isVisible();
}

void SuperCommandbarItem::removeOverlay() {
    m_hoverTimer.stop();
    // Closing can run overlayClosed(), which clears the pointer itself; the assignment below also
    // covers a close that does not signal at once.
    if (m_overlay)
        m_overlay->close();
    m_overlay = nullptr;
}

void SuperCommandbarItem::overlayClosed() {
    // A late signal from an earlier overlay must not clear the pointer to a newer one.
    if (sender() == m_overlay)
        m_overlay = nullptr;
    // A menu that closes under a resting pointer must not open again by
    // itself: the pointer has to leave the button first.
    if (m_action.type == CommandBarActionType::flyoutButton && rect().contains(mapFromGlobal(QCursor::pos())))
        blockHoverUntilExit();
}

// An item on the bar uses its own window. For a menu entry that would be the menu popup, so an
// entry depends on the layer it was given and gets null without one.
QWidget* SuperCommandbarItem::overlayLayer() const {
    if (m_overlayLayer)
        return m_overlayLayer->window();
    return m_isMenuEntry ? nullptr : window();
}

CommandBarSplitMenu* SuperCommandbarItem::splitMenu() const {
    // Date picker popups are kept in m_overlay too; the cast gives null for them.
    return overlayOpen() ? qobject_cast<CommandBarSplitMenu*>(m_overlay.data()) : nullptr;
}

CommandBarPopup* SuperCommandbarItem::datePickerOverlay() const {
    return overlayOpen() && m_datePicker ? m_overlay.data() : nullptr;
}

CommandBarDatePicker* SuperCommandbarItem::datePicker() const {
    return datePickerOverlay() ? m_datePicker.data() : nullptr;
}

} // namespace orv

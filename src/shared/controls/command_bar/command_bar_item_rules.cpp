/*
 * Works out how command bar actions are shown, without drawing anything. commandBarSections sorts
 * a list into the bar's sections and the overflow menu, and commandBarItemAppearance settles the
 * icon, label and enabled state of a single action. For the menu, overflowMenuEntryAction ties the
 * callbacks to closing it, and datePickerOverlayRect places the picker.
 */
#include "shared/controls/command_bar/command_bar_item_rules.h"

#include <algorithm>

namespace orv {

namespace {

constexpr double pickerMaxSize = 320;
constexpr double pickerMargin = 8;

} // namespace

QString commandBarBadgeText(std::optional<int> count) {
    if (!count || *count <= 0)
        return {};
    return *count < 100 ? QString::number(*count) : QStringLiteral("99+");
}

CommandBarItemAppearance commandBarItemAppearance(const SuperCommandbarAction& action) {
    CommandBarItemAppearance look;
    look.iconShown = action.showIconOnCommandbar;
    look.textShown = action.showTextOnCommandbar && !action.label.isEmpty();
    // An overflow entry counts as labelled even when its text is switched off or its label is
    // empty.
    look.labelShown = look.textShown || action.isInOverflowMenu;
    look.mayPress = action.isEnabled && static_cast<bool>(action.onPressed);
    look.dropdownEnabled = action.isEnabled && !action.dropdownItems.isEmpty();

    const QString icon = look.iconShown ? action.icon : QString();
    if (action.type == CommandBarActionType::flyoutButton) {
        look.icon = icon.isEmpty() ? QStringLiteral("note_add_outlined") : icon;
        look.buttonForm =
            look.labelShown ? CommandBarButtonForm::iconAndLabel : CommandBarButtonForm::iconOnly;
    } else if (!look.labelShown) {
        // An icon button always has something to show.
        look.icon = icon.isEmpty() ? QStringLiteral("circle") : icon;
        look.buttonForm = CommandBarButtonForm::iconOnly;
    } else {
        // The icon may stay empty here, since the label alone fills the button.
        look.icon = icon;
        look.buttonForm =
            icon.isEmpty() ? CommandBarButtonForm::labelOnly : CommandBarButtonForm::iconAndLabel;
    }
    return look;
}

CommandBarSections commandBarSections(const QList<SuperCommandbarAction>& actions) {
    CommandBarSections sections;
    for (const SuperCommandbarAction& action : actions) {
        if (!action.isVisible)
            continue;
        // Tested before the alignment, so an overflow action lands in one list only and its
        // alignment has no effect.
        if (action.isInOverflowMenu) {
            sections.overflow.append(action);
            continue;
        }
        switch (action.alignment) {
        case CommandBarSectionAlignment::left:
            sections.left.append(action);
            break;
        case CommandBarSectionAlignment::center:
            sections.center.append(action);
            break;
        case CommandBarSectionAlignment::right:
            sections.right.append(action);
            break;
        }
    }
    return sections;
}

SuperCommandbarAction overflowMenuEntryAction(const SuperCommandbarAction& action,
                                              const std::function<void()>& closeMenu) {
    SuperCommandbarAction entry = action;
    // An action without a command keeps an empty onPressed; a wrapper here would make
    // commandBarItemAppearance report the entry as pressable.
    if (action.onPressed) {
        // The lambdas hold their own copies of closeMenu and the callback, so they do not depend
        // on the action passed in.
        entry.onPressed = [closeMenu, onPressed = action.onPressed] {
            closeMenu();
            onPressed();
        };
    }
    // The other callbacks close the menu even when the action has none, so
    // that a choice inside the menu always ends it.
    entry.onDatePicked = [closeMenu, onDatePicked = action.onDatePicked](const QDateTime& date) {
        if (onDatePicked)
            onDatePicked(date);
        closeMenu();
    };
    entry.onDropdownChanged = [closeMenu, onDropdownChanged = action.onDropdownChanged](int id) {
        if (onDropdownChanged)
            onDropdownChanged(id);
        closeMenu();
    };
    entry.onSplitItemSelected = [closeMenu, onSplitItemSelected = action.onSplitItemSelected](int id) {
        closeMenu();
        if (onSplitItemSelected)
            onSplitItemSelected(id);
    };
    return entry;
}

QRectF datePickerOverlayRect(const QRectF& button, const QSizeF& overlay) {
    // An overlay narrower than both margins gives a width of 0 rather than a negative one.
    const double width = std::clamp(overlay.width() - 2 * pickerMargin, 0.0, pickerMaxSize);
    const double height = std::clamp(overlay.height() - 2 * pickerMargin, 0.0, pickerMaxSize);
    // In an overlay 800 wide the picker is 320 wide and its left edge may reach 472, so a button
    // at 600 gets it at 472. std::max keeps the upper bound from falling below the margin in a
    // tiny overlay, as std::clamp requires.
    const double left = std::clamp(button.left(), pickerMargin,
                                   std::max(pickerMargin, overlay.width() - width - pickerMargin));
    // Near the lower edge the picker moves up and may cover the button: with a height of 600 and a
    // button ending at 500, the top is 272.
    const double top = std::clamp(button.bottom(), pickerMargin,
                                  std::max(pickerMargin, overlay.height() - height - pickerMargin));
    return QRectF(left, top, width, height);
}

} // namespace orv

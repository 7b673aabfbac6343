#pragma once

#include <optional>

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include "shared/controls/command_bar/super_commandbar_action.h"

namespace orv {

// The text of the badge on a button's icon: empty (no badge) for no count or
// a count of 0 or below, "99+" from 100 on.
QString commandBarBadgeText(std::optional<int> count);

// How a button-like item of the bar presents itself.
enum class CommandBarButtonForm {
    iconOnly,     // icon button, the label as tooltip
    labelOnly,    // text or filled button holding the label
    iconAndLabel, // the icon before the label
};

// What the bar derives from an action before drawing it.
struct CommandBarItemAppearance {
    bool iconShown = false;
    bool textShown = false;
    // The label is drawn: on the bar when text is shown, always in the
    // overflow menu.
    bool labelShown = false;
    bool mayPress = false;
    bool dropdownEnabled = false;
    CommandBarButtonForm buttonForm = CommandBarButtonForm::iconOnly;
    // Material icon name to draw on a button or split button.
    QString icon;
};

CommandBarItemAppearance commandBarItemAppearance(const SuperCommandbarAction& action);

// The visible actions of a published list by where the bar shows them, each
// in published order.
struct CommandBarSections {
    QList<SuperCommandbarAction> left;
    QList<SuperCommandbarAction> center;
    QList<SuperCommandbarAction> right;
    QList<SuperCommandbarAction> overflow;
};

CommandBarSections commandBarSections(const QList<SuperCommandbarAction>& actions);

// An overflow-menu entry's action: the action with its callbacks wrapped so
// that choosing it closes the menu. A press (only where the action has a
// command) and a split choice close the menu first; a picked date and a
// dropdown choice close it after the call.
SuperCommandbarAction overflowMenuEntryAction(const SuperCommandbarAction& action,
                                              const std::function<void()>& closeMenu);

// Where the date picker opened from an overflow-menu entry sits in the
// overlay: at most 320 square, within an 8 margin, below the entry's
// button where there is room.
QRectF datePickerOverlayRect(const QRectF& button, const QSizeF& overlay);

} // namespace orv

#pragma once

#include <QList>
#include <QString>

namespace orv {

// How the bar draws an action; flyoutButton is a split button whose extra
// choices open in a menu.
enum class CommandBarActionType { button, flyoutButton, dropdown, toggleSwitch, datePicker, text };

// Overflow class of an action (of a group: of its first action). The order
// of the values matters: the layout keeps neverOverflow groups on the bar,
// moves sometimesOverflow groups off when room runs out and lists
// alwaysOverflow groups in the overflow menu from the start.
enum class CommandBarPriority { alwaysOverflow, sometimesOverflow, neverOverflow };

// Section of the bar an action sits in.
enum class CommandBarSectionAlignment { left, center, right };

// One entry of a dropdown or of a split button's menu. The icon is the name
// of a Material icon; empty for none.
struct CommandBarDropdownItem {
    int id = 0;
    QString label;
    QString icon;

    friend bool operator==(const CommandBarDropdownItem&, const CommandBarDropdownItem&) = default;
};

} // namespace orv

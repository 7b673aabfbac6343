#include "shared/controls/command_bar/super_commandbar_action.h"

namespace orv {

namespace {

// A change that is not given keeps the field: an empty optional for a value,
// an empty function for a callback, an empty optional for an optional field.
template <class T> void assignIfGiven(T& field, const std::optional<T>& value) {
    if (value)
        field = *value;
}

template <class F> void assignIfGiven(F& field, const F& value) {
    if (value)
        field = value;
}

} // namespace

SuperCommandbarAction SuperCommandbarAction::copyWith(const SuperCommandbarActionChanges& changes) const {
    SuperCommandbarAction copy = *this;
    copy.badgeCount = changes.badgeCount.applyTo(badgeCount);
    assignIfGiven(copy.dropdownItems, changes.dropdownItems);
    assignIfGiven(copy.dropdownSelectedId, changes.dropdownSelectedId);
    assignIfGiven(copy.isEnabled, changes.isEnabled);
    assignIfGiven(copy.isInOverflowMenu, changes.isInOverflowMenu);
    assignIfGiven(copy.isVisible, changes.isVisible);
    assignIfGiven(copy.label, changes.label);
    assignIfGiven(copy.onDatePicked, changes.onDatePicked);
    assignIfGiven(copy.onDropdownChanged, changes.onDropdownChanged);
    assignIfGiven(copy.onPressed, changes.onPressed);
    assignIfGiven(copy.onSplitItemSelected, changes.onSplitItemSelected);
    assignIfGiven(copy.showIconOnCommandbar, changes.showIconOnCommandbar);
    assignIfGiven(copy.showTextOnCommandbar, changes.showTextOnCommandbar);
    assignIfGiven(copy.toggleValue, changes.toggleValue);
    return copy;
}

} // namespace orv

#pragma once

#include <functional>
#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>

#include "shared/controls/command_bar/command_bar_key.h"
#include "shared/controls/command_bar/command_bar_types.h"

namespace orv {

using CommandBarCallback = std::function<void()>;
using CommandBarIdCallback = std::function<void(int)>;
using CommandBarDateCallback = std::function<void(const QDateTime&)>;
using CommandBarToggleCallback = std::function<void(bool)>;

// A change of an action's badge count: keep it (the default), clear it
// (std::nullopt) or set a count.
class BadgeChange {
public:
    constexpr BadgeChange() = default;
    constexpr BadgeChange(int count) : m_keep(false), m_count(count) {}
    constexpr BadgeChange(std::nullopt_t) : m_keep(false) {}
    constexpr BadgeChange(std::optional<int> count) : m_keep(false), m_count(count) {}

    constexpr bool keeps() const { return m_keep; }
    constexpr std::optional<int> applyTo(std::optional<int> current) const {
        return m_keep ? current : m_count;
    }

private:
    bool m_keep = true;
    std::optional<int> m_count;
};

struct SuperCommandbarActionChanges;

// One command of a bar. Treated as immutable: changes go through copyWith
// and the controller, which publishes a new list. Icons are Material icon
// names; text and dropdown actions carry a placeholder icon. Members start
// with {} so that designated initialisers may leave them out quietly.
struct SuperCommandbarAction {
    CommandBarKey key;
    // Actions with equal group ids are placed, measured and moved as one unit.
    std::optional<QString> groupId{};
    QString icon{};
    QString label{};
    CommandBarCallback onPressed{};
    CommandBarActionType type = CommandBarActionType::button;
    CommandBarSectionAlignment alignment = CommandBarSectionAlignment::left;
    bool showTextOnCommandbar = true;
    bool showIconOnCommandbar = true;
    CommandBarPriority priority = CommandBarPriority::neverOverflow;
    // Lower weights lose their label first and leave the bar first.
    double weight = 1000;
    int order = 0;
    bool isEnabled = true;
    bool isPrimary = false;
    bool canCollapseToIcon = false;
    // Set by the layout.
    bool isInOverflowMenu = false;
    bool isVisible = true;
    std::optional<int> badgeCount{};
    CommandBarDateCallback onDatePicked{};
    QList<CommandBarDropdownItem> dropdownItems{};
    std::optional<int> dropdownSelectedId{};
    CommandBarIdCallback onDropdownChanged{};
    QList<CommandBarDropdownItem> splitItems{};
    CommandBarIdCallback onSplitItemSelected{};
    CommandBarToggleCallback onToggleChanged{};
    bool toggleValue = false;

    // A copy with the given fields changed; a field left out (or empty)
    // keeps its value. Only the badge can be cleared (BadgeChange).
    SuperCommandbarAction copyWith(const SuperCommandbarActionChanges& changes) const;
};

// The fields copyWith may change, in the order designated initialisers
// need them.
struct SuperCommandbarActionChanges {
    BadgeChange badgeCount{};
    std::optional<QList<CommandBarDropdownItem>> dropdownItems{};
    std::optional<int> dropdownSelectedId{};
    std::optional<bool> isEnabled{};
    std::optional<bool> isInOverflowMenu{};
    std::optional<bool> isVisible{};
    std::optional<QString> label{};
    CommandBarDateCallback onDatePicked{};
    CommandBarIdCallback onDropdownChanged{};
    CommandBarCallback onPressed{};
    CommandBarIdCallback onSplitItemSelected{};
    std::optional<bool> showIconOnCommandbar{};
    std::optional<bool> showTextOnCommandbar{};
    std::optional<bool> toggleValue{};
};

// A partial update of one action for SuperCommandBarController::setState:
// an enabled value to apply (none keeps it) and a badge change (keeps the
// badge unless given).
struct SuperCommandBarActionState {
    std::optional<bool> isEnabled{};
    BadgeChange badgeCount{};
};

} // namespace orv

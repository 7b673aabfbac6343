#pragma once

#include <optional>

namespace orv {

// The events drawer's two flags.
struct EventsDrawerState {
    // Overlay mode: the tree shows check boxes whose marks a switch-off
    // saves or applies.
    bool showRoomOverlay = false;
    // The switch-off is being saved: the tree takes no input and every
    // action of the bar, the switch too, is disabled.
    bool isSavingOverlay = false;

    EventsDrawerState copyWith(std::optional<bool> overlay, std::optional<bool> saving = std::nullopt) const {
        return {overlay.value_or(showRoomOverlay), saving.value_or(isSavingOverlay)};
    }

    friend bool operator==(const EventsDrawerState&, const EventsDrawerState&) = default;
};

} // namespace orv

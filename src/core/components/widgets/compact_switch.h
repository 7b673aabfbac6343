#pragma once

#include <functional>
#include <optional>

#include "core/components/widgets/switch_button.h"

namespace orv {

// A switch with a compact tap target, as in the command bar (scale 0.88).
// Without onChanged it is disabled; the tooltip shows on hover.
class CompactSwitch : public SwitchButton {
    Q_OBJECT

public:
    struct Params {
        bool value = false;
        std::function<void(bool)> onChanged{}; // empty: disabled
        double scale = 1.0;
        std::optional<QString> tooltip{};
        std::optional<Argb> activeTrackColor{};
        std::optional<Argb> inactiveTrackColor{};
        std::optional<Argb> inactiveThumbColor{};
    };

    explicit CompactSwitch(Params params, QWidget* parent = nullptr);

    void setOnChanged(std::function<void(bool)> onChanged);

private:
    std::function<void(bool)> m_onChanged;
};

} // namespace orv

/*
 * Sets up a SwitchButton from a Params struct and passes its toggle requests to one replaceable
 * callback, whose presence also decides whether the switch is enabled.
 */
#include "core/components/widgets/compact_switch.h"

namespace orv {

CompactSwitch::CompactSwitch(Params params, QWidget* parent) : SwitchButton(parent) {
    setValue(params.value);
    setScale(params.scale);
    setColors(SwitchColors{params.activeTrackColor, params.inactiveTrackColor, std::nullopt,
                           params.inactiveThumbColor});
    if (params.tooltip)
        setToolTip(*params.tooltip);
    setOnChanged(std::move(params.onChanged));
    // Reads m_onChanged at each toggle, so a callback set later works without reconnecting.
    connect(this, &SwitchButton::toggleRequested, this, [this](bool value) {
        if (m_onChanged)
            m_onChanged(value);
    });
}

void CompactSwitch::setOnChanged(std::function<void(bool)> onChanged) {
    m_onChanged = std::move(onChanged);
    setEnabled(bool(m_onChanged));
}

} // namespace orv

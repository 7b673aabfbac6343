#pragma once

#include <functional>
#include <optional>

#include <QWidget>

#include "core/components/active_data_view_mode.h"
#include "core/components/widgets/switch_button.h"
#include "core/theme/text_styles.h"

class QLabel;

namespace orv {

// The untyped part of ModeSwitch: a label, a gap and a switch in a row of
// minimal width, with one tooltip for the whole row.
class ModeSwitchRow : public QWidget {
    Q_OBJECT

public:
    static constexpr Argb kOffTrackGreen = 0xFF4CAF50u;

    ModeSwitchRow(UIRegion region, int gap, std::optional<Argb> activeTrackColor,
                  std::optional<Argb> thumbColor, QWidget* parent = nullptr);

    QLabel* label() const { return m_label; }
    SwitchButton* switchButton() const { return m_switch; }
    bool isOn() const { return m_switch->value(); }

protected:
    void showState(bool on, const QString& label, const QString& tooltip, bool enabled);
    // Called with the wanted state when the user toggles the switch.
    virtual void toggled(bool on) = 0;

private:
    UIRegion m_region;
    QLabel* m_label = nullptr;
    SwitchButton* m_switch = nullptr;
};

// A switch between two values of a mode type, with a label and tooltip for
// each. On means value == onValue. Controlled: toggling reports the other
// value through onChanged and the owner calls setValue(). Without onChanged
// the switch is disabled.
template <class Mode> class ModeSwitch : public ModeSwitchRow {
public:
    struct Params {
        Mode value{};
        Mode offValue{};
        Mode onValue{};
        std::function<void(Mode)> onChanged{}; // empty: disabled
        QString offLabel{};
        QString onLabel{};
        QString offTooltip{};
        QString onTooltip{};
        UIRegion region = UIRegion::toolbar;
        int gap = 8;
        std::optional<Argb> activeTrackColor{};
        std::optional<Argb> thumbColor{};
    };

    explicit ModeSwitch(Params params, QWidget* parent = nullptr)
        : ModeSwitchRow(params.region, params.gap, params.activeTrackColor, params.thumbColor, parent),
          m_params(std::move(params)) {
        refresh();
    }

    Mode value() const { return m_params.value; }
    void setValue(Mode value) {
        m_params.value = value;
        refresh();
    }

protected:
    void toggled(bool on) override {
        if (m_params.onChanged)
            m_params.onChanged(on ? m_params.onValue : m_params.offValue);
    }

private:
    void refresh() {
        const bool on = m_params.value == m_params.onValue;
        showState(on, on ? m_params.onLabel : m_params.offLabel,
                  on ? m_params.onTooltip : m_params.offTooltip, bool(m_params.onChanged));
    }

    Params m_params;
};

// The mode switch of lists with inactive records: off shows only active
// records (green track), on shows all of them.
class ActiveDataViewModeSwitch : public ModeSwitch<ActiveDataViewMode> {
public:
    struct Options {
        ActiveDataViewMode mode = ActiveDataViewMode::activeOnly;
        std::function<void(ActiveDataViewMode)> onChanged{};
        QString activeOnlyLabel{};
        QString allDataLabel{};
        QString activeOnlyTooltip{};
        QString allDataTooltip{};
        UIRegion region = UIRegion::toolbar;
        int gap = 8;
        std::optional<Argb> activeTrackColor{};
        std::optional<Argb> thumbColor{};
    };

    explicit ActiveDataViewModeSwitch(Options o, QWidget* parent = nullptr);
};

} // namespace orv

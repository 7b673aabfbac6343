/*
 * Shows a two-state mode as a label beside a switch. User toggles go from the switch through the
 * virtual toggled() to the typed subclass, which only reports the wanted mode; the display changes
 * when the owner sets the value and showState() is called again.
 */
#include "core/components/widgets/mode_switch.h"

#include <QBoxLayout>
#include <QLabel>

#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"

namespace orv {

ModeSwitchRow::ModeSwitchRow(UIRegion region, int gap, std::optional<Argb> activeTrackColor,
                             std::optional<Argb> thumbColor, QWidget* parent)
    : QWidget(parent), m_region(region) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(gap);
    m_label = new QLabel(this);
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    m_switch = new SwitchButton(this);
    m_switch->setColors(SwitchColors{activeTrackColor, kOffTrackGreen, thumbColor, thumbColor});
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // toggled() is pure virtual here, so it must not be called during this constructor; the lambda
    // runs it only on a later signal, when the subclass exists.
    connect(m_switch, &SwitchButton::toggleRequested, this, [this](bool on) { toggled(on); });
    bindUi(this,
           [this] { applyTextStyle(m_label, BuildContextX::textStyle(this, UITextRole::label, m_region)); });
}

void ModeSwitchRow::showState(bool on, const QString& label, const QString& tooltip, bool enabled) {
    m_label->setText(label);
    m_switch->setValue(on);
    m_switch->setEnabled(enabled);
    // One tooltip for the whole row.
    setToolTip(tooltip);
    m_label->setToolTip(tooltip);
    m_switch->setToolTip(tooltip);
}

// Maps activeOnly to off and allData to on. The initialiser is positional and must follow the
// field order of Params: swapped labels or tooltips would still compile. With mode allData the
// switch is on with allDataLabel, and switching it off calls onChanged with activeOnly.
ActiveDataViewModeSwitch::ActiveDataViewModeSwitch(Options o, QWidget* parent)
    : ModeSwitch(ModeSwitch::Params{o.mode, ActiveDataViewMode::activeOnly, ActiveDataViewMode::allData,
                                    std::move(o.onChanged), std::move(o.activeOnlyLabel),
                                    std::move(o.allDataLabel), std::move(o.activeOnlyTooltip),
                                    std::move(o.allDataTooltip), o.region, o.gap, o.activeTrackColor,
                                    o.thumbColor},
                 parent) {}

} // namespace orv

#pragma once

#include <optional>

#include <QAbstractButton>

#include "core/utils/color_super_utils.h"

namespace orv {

// Colours of a switch; absent ones come from the theme (track primary and
// thumb on-primary when on; track surface-container-highest with an outline
// and thumb outline when off).
struct SwitchColors {
    std::optional<Argb> activeTrack{};
    std::optional<Argb> inactiveTrack{};
    std::optional<Argb> activeThumb{};
    std::optional<Argb> inactiveThumb{};
};

// A two-state switch in the design system's look, 52 x 32. It is
// controlled: a click asks for the other value through toggleRequested and
// the owner sets it with setValue(). A disabled switch ignores clicks.
//
// With a scale below 1 the switch is drawn smaller around its right-centre
// point and stays aligned to the right-centre of its space.
class SwitchButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit SwitchButton(QWidget* parent = nullptr);

    bool value() const { return m_value; }
    void setValue(bool value);

    void setColors(const SwitchColors& colors);
    const SwitchColors& colors() const { return m_colors; }

    double scale() const { return m_scale; }
    void setScale(double scale);

    // Where the track is drawn, in widget coordinates.
    QRectF trackRect() const;
    // The colours drawn for the current value and theme.
    Argb trackColor() const;
    Argb thumbColor() const;

    QSize sizeHint() const override;

signals:
    void toggleRequested(bool value);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    bool m_value = false;
    double m_scale = 1.0;
    SwitchColors m_colors;
};

} // namespace orv

#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace orv {

// A bar from 0 to 100 on a track: 40 px high, track and bar 14 px thick
// with round ends, no ticks or labels. Values are clamped to 0..100. A new
// value slides in over a second on an ease curve; the first one grows from
// 0 when the gauge is first shown.
class SuperLinearGauge : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 40;
    static constexpr int kThickness = 14;
    static constexpr int kAnimationMs = 1000;

    struct Params {
        double value = 0;
        QColor barColor;
        QColor trackColor;
    };

    explicit SuperLinearGauge(Params params, QWidget* parent = nullptr);

    static double clampValue(double value);

    void setValue(double value);
    double value() const { return m_value; }
    // The value drawn now, on its way to value().
    double shownValue() const { return m_shown; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void animateTo(double value);

    double m_value;
    double m_shown = 0;
    bool m_shownOnce = false;
    QColor m_bar;
    QColor m_track;
    QVariantAnimation* m_animation;
};

} // namespace orv

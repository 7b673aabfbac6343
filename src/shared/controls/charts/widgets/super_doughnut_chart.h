#pragma once

#include <QChartView>
#include <QColor>
#include <QList>
#include <QPieSeries>

namespace orv {

// A full-circle doughnut without legend or title on a transparent
// background. Radii are fractions: the outer one of half the shorter side,
// the inner one of the outer. A slice of 0 or less takes no angle and shows
// no label. An optional widget sits in the hole and stays centred there.
class SuperDoughnutChart : public QChartView {
    Q_OBJECT

public:
    struct Slice {
        QString label{}; // the tooltip's name
        double value = 0;
        QColor color{};
        QString dataLabel{}; // empty: the value in the current locale
    };

    static constexpr int kLabelPointSize = 10;

    struct Params {
        QList<Slice> slices{};
        double outerRadius = 1.0;
        double innerRadius = 0.7;
        bool showLabels = false; // outside the ring, 10 pt
        QColor labelColor = Qt::black;
        bool tooltipOnClick = false;
        QWidget* centre = nullptr; // taken over
    };

    explicit SuperDoughnutChart(Params params, QWidget* parent = nullptr);

    QPieSeries* series() const { return m_series; }
    QWidget* centreWidget() const { return m_centre; }
    // What a click on slice `index` shows when tooltips are on.
    QString tooltipText(int index) const;
    // The centre of the ring in this view's coordinates.
    QPointF ringCentre() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeCentre();

    QList<Slice> m_slices;
    QPieSeries* m_series;
    QWidget* m_centre;
};

} // namespace orv

#pragma once

class QChart;
class QChartView;

namespace orv {

// Gives `view` a new chart that fills it: transparent, no frame, margins,
// legend or title, antialiased. The view owns the chart.
QChart* makeBareChart(QChartView* view);

} // namespace orv

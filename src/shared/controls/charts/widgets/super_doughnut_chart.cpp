/*
 * Draws a ring of pie slices and keeps an optional widget centred in its hole. The constructor
 * turns each entry of m_slices into one QPieSlice in the same order, so an index means the same
 * slice in the list and in the series. Resizes and plot area changes both lead to placeCentre,
 * which asks ringCentre where the ring lies.
 */
#include "shared/controls/charts/widgets/super_doughnut_chart.h"

#include <algorithm>

#include <QLocale>
#include <QPieSlice>
#include <QToolTip>

#include "shared/controls/charts/widgets/chart_frame.h"

namespace orv {

SuperDoughnutChart::SuperDoughnutChart(Params params, QWidget* parent)
    : QChartView(parent), m_slices(std::move(params.slices)), m_series(new QPieSeries),
      m_centre(params.centre) {
    QChart* chart = makeBareChart(this);
    m_series->setPieSize(std::clamp(params.outerRadius, 0.0, 1.0));
    // Qt measures the hole against the same rectangle as the pie, not against the ring, so the two
    // fractions are multiplied: outer 0.8 and inner 0.5 give a hole of 0.4.
    m_series->setHoleSize(std::clamp(params.outerRadius * params.innerRadius, 0.0, 1.0));
    QFont labelFont = font();
    labelFont.setPointSize(kLabelPointSize);
    for (const Slice& s : std::as_const(m_slices)) {
        // Qt would sum a negative value into the total and skew the others.
        auto* slice = new QPieSlice(s.dataLabel.isEmpty() ? QLocale().toString(s.value) : s.dataLabel,
                                    std::max(0.0, s.value));
        slice->setColor(s.color);
        slice->setBorderColor(s.color);
        slice->setBorderWidth(0);
        slice->setLabelFont(labelFont);
        slice->setLabelColor(params.labelColor);
        slice->setLabelPosition(QPieSlice::LabelOutside);
        slice->setLabelVisible(params.showLabels && s.value > 0);
        m_series->append(slice);
    }
    chart->addSeries(m_series);
    chart->legend()->hide();

    if (params.tooltipOnClick) {
        connect(m_series, &QPieSeries::clicked, this, [this](QPieSlice* slice) {
            QToolTip::showText(QCursor::pos(), tooltipText(int(m_series->slices().indexOf(slice))), this);
        });
    }
    if (m_centre) {
        m_centre->setParent(this);
        // The chart's layout can move the plot area apart from a resize of the view, and the
        // widget has to follow it then too.
        connect(chart, &QChart::plotAreaChanged, this, [this] { placeCentre(); });
    }
}

QString SuperDoughnutChart::tooltipText(int index) const {
    if (index < 0 || index >= m_slices.size())
        return {};
    const Slice& s = m_slices.at(index);
    // The slice's label already holds dataLabel or the localised value, so "A" with value 3 and no
    // dataLabel reads "A: 3".
    return s.label + QStringLiteral(": ") + m_series->slices().at(index)->label();
}

QPointF SuperDoughnutChart::ringCentre() const {
    const QRectF area = chart()->plotArea();
    const QPointF inScene =
        chart()->mapToScene(QPointF(area.left() + area.width() * m_series->horizontalPosition(),
                                    area.top() + area.height() * m_series->verticalPosition()));
    return mapFromScene(inScene);
}

void SuperDoughnutChart::resizeEvent(QResizeEvent* event) {
    QChartView::resizeEvent(event);
    placeCentre();
}

void SuperDoughnutChart::placeCentre() {
    if (!m_centre)
        return;
    QSize size = m_centre->sizeHint().boundedTo(this->size());
    // A plain widget without a layout hints -1 by -1, which boundedTo keeps; it becomes an empty
    // size here.
    if (!size.isValid())
        size = QSize(0, 0);
    const QPointF c = ringCentre();
    m_centre->setGeometry(int(std::lround(c.x() - size.width() / 2.0)),
                          int(std::lround(c.y() - size.height() / 2.0)), size.width(), size.height());
}

} // namespace orv

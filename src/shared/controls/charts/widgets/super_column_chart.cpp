#include "shared/controls/charts/widgets/super_column_chart.h"

#include <algorithm>
#include <cmath>

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QValueAxis>

#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "shared/controls/charts/widgets/chart_frame.h"

namespace orv {

SuperColumnChart::SuperColumnChart(Params params, QWidget* parent)
    : QChartView(parent), m_columns(std::move(params.columns)), m_max(params.max > 0 ? params.max : 1),
      m_gridInterval(params.gridInterval > 0 ? params.gridInterval : m_max),
      m_columnColor(params.columnColor), m_categories(new QBarCategoryAxis), m_values(new QValueAxis) {
    QChart* chart = makeBareChart(this);

    // The series only lays out the categories; Qt Charts cannot round bar
    // corners, so drawForeground paints the columns.
    auto* set = new QBarSet(QString());
    QStringList labels;
    for (const Column& c : std::as_const(m_columns)) {
        *set << std::max(0.0, c.value);
        labels << c.label;
    }
    set->setColor(Qt::transparent);
    set->setBorderColor(Qt::transparent);
    auto* series = new QBarSeries;
    series->append(set);
    series->setBarWidth(kColumnWidth);
    chart->addSeries(series);

    QPen grid(params.gridColor);
    grid.setWidthF(params.gridWidth);
    grid.setCosmetic(true);

    m_categories->append(labels);
    m_categories->setLabelsColor(params.labelColor);
    m_categories->setGridLineVisible(false);
    m_categories->setLinePen(grid);
    chart->addAxis(m_categories, Qt::AlignBottom);
    series->attachAxis(m_categories);

    m_values->setRange(0, m_max);
    m_values->setTickType(QValueAxis::TicksDynamic);
    m_values->setTickAnchor(0);
    m_values->setTickInterval(m_gridInterval);
    m_values->setLabelFormat(QStringLiteral("%g"));
    m_values->setLabelsColor(params.labelColor);
    m_values->setLineVisible(false);
    m_values->setGridLinePen(grid);
    m_values->setMinorGridLineVisible(false);
    chart->addAxis(m_values, Qt::AlignLeft);
    series->attachAxis(m_values);

    // The program's label text, sized in pixels rather than the chart
    // theme's points, which grow with the screen's resolution.
    const QFont labelFont = toQFont(BuildContextX::textStyle(this, UITextRole::label, UIRegion::content));
    m_categories->setLabelsFont(labelFont);
    m_values->setLabelsFont(labelFont);
    fitGridLines();
}

void SuperColumnChart::resizeEvent(QResizeEvent* event) {
    QChartView::resizeEvent(event);
    fitGridLines();
}

void SuperColumnChart::fitGridLines() {
    // Qt Charts gives each value label an equal share of the chart's height
    // and shows a label as "…" once its line, with the margins and padding
    // Qt keeps around it, is higher than that share: every label is cut on
    // a low chart with many grid lines. Fewer lines then, each a multiple
    // of the given interval apart.
    const double needed = QFontMetricsF(m_values->labelsFont()).height() + kLabelRoom;
    double interval = m_gridInterval;
    const auto lines = [this](double step) { return std::floor(m_max / step) + 1; };
    while (interval < m_max && height() / lines(interval) < needed)
        interval += m_gridInterval;
    if (m_values->tickInterval() != interval)
        m_values->setTickInterval(interval);
}

QRectF SuperColumnChart::columnRectInChart(int index) const {
    if (index < 0 || index >= m_columns.size() || m_columns.at(index).value <= 0)
        return {};
    const double half = kColumnWidth / 2;
    const QPointF topLeft = chart()->mapToPosition(QPointF(index - half, m_columns.at(index).value));
    const QPointF bottomRight = chart()->mapToPosition(QPointF(index + half, 0));
    return QRectF(topLeft, bottomRight).normalized();
}

QRectF SuperColumnChart::columnRect(int index) const {
    const QRectF r = columnRectInChart(index);
    if (r.isEmpty())
        return {};
    return QRectF(mapFromScene(chart()->mapToScene(r.topLeft())),
                  mapFromScene(chart()->mapToScene(r.bottomRight())));
}

void SuperColumnChart::drawForeground(QPainter* painter, const QRectF& rect) {
    QChartView::drawForeground(painter, rect);
    // The painter works in scene coordinates, where the chart sits.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setClipRect(chart()->mapRectToScene(chart()->plotArea()));
    for (int i = 0; i < m_columns.size(); ++i) {
        const QRectF r = columnRectInChart(i);
        if (r.isEmpty())
            continue;
        QPainterPath path;
        path.addRoundedRect(chart()->mapRectToScene(r), kCornerRadius, kCornerRadius);
        painter->fillPath(path, m_columnColor);
    }
    painter->restore();
}

} // namespace orv

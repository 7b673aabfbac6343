#pragma once

#include <QChartView>
#include <QColor>
#include <QList>

class QBarCategoryAxis;
class QValueAxis;

namespace orv {

// One column per category on a fixed 0..max scale, without legend or title
// on a transparent background. Labels sit between the ticks; the value axis
// has no line, only grid lines at the given interval, or at a multiple of
// it where the chart is too low for a readable label at each. Columns take 55 % of their
// category's width, have 6 px rounded corners and are cut at the top of
// the scale.
class SuperColumnChart : public QChartView {
    Q_OBJECT

public:
    static constexpr double kColumnWidth = 0.55;
    static constexpr double kCornerRadius = 6;

    struct Column {
        QString label{};
        double value = 0;
    };

    struct Params {
        QList<Column> columns{};
        double max = 1;
        double gridInterval = 2; // value steps between grid lines
        QColor columnColor{};
        QColor labelColor{};
        QColor gridColor{};
        double gridWidth = 1;
    };

    explicit SuperColumnChart(Params params, QWidget* parent = nullptr);

    QBarCategoryAxis* categoryAxis() const { return m_categories; }
    QValueAxis* valueAxis() const { return m_values; }
    // Where column `index` is drawn, in this view's coordinates, before
    // rounding and cutting; empty for a value of 0 or less.
    QRectF columnRect(int index) const;

protected:
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Room Qt Charts keeps around a value label's line: 5 px of padding and
    // up to 4 px of text margin on either side.
    static constexpr double kLabelRoom = 18;

    QRectF columnRectInChart(int index) const;
    void fitGridLines();

    QList<Column> m_columns;
    double m_max;
    double m_gridInterval;
    QColor m_columnColor;
    QBarCategoryAxis* m_categories;
    QValueAxis* m_values;
};

} // namespace orv

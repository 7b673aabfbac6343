/*
 * Computes where the cells of a form stand, either at their configured places or flowed onto fewer
 * columns. of() derives the grid's shape from the cells, fittingColumns() says how many of those
 * columns a width can hold, and flow() lays the cells out anew for a given number. Out-of-range
 * input is clamped throughout, so no place has a negative position or a span below 1.
 */
#include "modules/member/services/field_grid_metrics.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

namespace orv {

FieldGridMetrics FieldGridMetrics::of(const QList<ResolvedViewFieldModel>& cells) {
    FieldGridMetrics m;
    for (const ResolvedViewFieldModel& cell : cells) {
        const ViewFieldModel& v = cell.viewField;
        // The grid reaches to the furthest cell edge: a cell at column 2 with span 2 makes four
        // columns. Without cells the shape stays 1 by 1.
        m.columnCount = std::max(m.columnCount, std::max(v.column, 0) + std::max(v.columnSpan, 1));
        m.rowCount = std::max(m.rowCount, std::max(v.row, 0) + std::max(v.rowSpan, 1));
    }
    return m;
}

FieldGridPlacement FieldGridMetrics::placementOf(const ResolvedViewFieldModel& cell) const {
    const ViewFieldModel& v = cell.viewField;
    // A position before the first row or column (bad input) is taken as 0.
    const int row = std::max(v.row, 0);
    if (cell.isSeparator())
        return {row, 0, 1, columnCount};
    return {row, std::max(v.column, 0), std::max(v.rowSpan, 1), std::max(v.columnSpan, 1)};
}

int FieldGridMetrics::fittingColumns(double available, double minColumnWidth) const {
    if (minColumnWidth <= 0)
        return columnCount;
    // n columns need n widths but only n - 1 gaps, hence the gap added to the available width.
    // With a minimum of 100, a width of 310 gives 315 / 105 = 3 columns, and 309 gives 2.
    const int fit = int(std::floor((available + columnGap) / (minColumnWidth + columnGap)));
    return std::clamp(fit, 1, columnCount);
}

FieldGridFlow FieldGridMetrics::flow(const QList<ResolvedViewFieldModel>& cells, int columns) {
    columns = std::max(columns, 1);
    // Indices are sorted instead of the cells, so that places can be filled in the order of the
    // input.
    QList<qsizetype> order(cells.size());
    std::iota(order.begin(), order.end(), 0);
    const auto positionOf = [&cells](qsizetype i) {
        const ViewFieldModel& v = cells.at(i).viewField;
        return std::pair(std::max(v.row, 0), std::max(v.column, 0));
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return positionOf(a) < positionOf(b); });

    FieldGridFlow out;
    out.places.resize(cells.size());
    int row = -1;
    int used = columns; // of the current row; full: the next cell starts a row
    std::optional<int> configuredRow;
    for (qsizetype i : order) {
        const ResolvedViewFieldModel& cell = cells.at(i);
        if (cell.isSeparator()) {
            out.places[i] = {++row, 0, 1, columns};
            used = columns;
            configuredRow.reset();
            continue;
        }
        const int span = std::min(std::max(cell.viewField.columnSpan, 1), columns);
        const int from = positionOf(i).first;
        // An empty configuredRow differs from every row, so the first cell and a cell after a
        // separator start a new row. With two columns, three cells of span 1 in one configured row
        // land at (0,0), (0,1) and (1,0).
        if (configuredRow != from || used + span > columns) {
            ++row;
            used = 0;
        }
        configuredRow = from;
        out.places[i] = {row, used, 1, span};
        used += span;
    }
    out.metrics.columnCount = columns;
    out.metrics.rowCount = std::max(row + 1, 1);
    return out;
}

double FieldGridMetrics::gridWidth(double available, double minColumnWidth) const {
    const double minimum = minimumWidth(minColumnWidth);
    return available > minimum ? available : minimum;
}

} // namespace orv

#include "modules/member/services/field_grid_metrics.h"

#include <algorithm>

namespace orv {

FieldGridMetrics FieldGridMetrics::of(const QList<ResolvedViewFieldModel>& cells) {
    FieldGridMetrics m;
    for (const ResolvedViewFieldModel& cell : cells) {
        const ViewFieldModel& v = cell.viewField;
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

double FieldGridMetrics::gridWidth(double available, double minColumnWidth) const {
    const double minimum = minimumWidth(minColumnWidth);
    return available > minimum ? available : minimum;
}

} // namespace orv

#pragma once

#include <QList>
#include <QRectF>

#include "modules/member/models/resolved_view_field_model.h"

namespace orv {

// Where a cell stands in the form grid (rows and columns from 0).
struct FieldGridPlacement {
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;

    friend bool operator==(const FieldGridPlacement&, const FieldGridPlacement&) = default;
};

struct FieldGridFlow;

// The form grid's shape: equal fixed columns 5 px apart, no gap between
// rows, at least one column and one row. Cells stand where they say while
// their columns fit; a narrower view gets fewer columns that the cells
// flow onto (flow()).
struct FieldGridMetrics {
    static constexpr double columnGap = 5;

    int columnCount = 1;
    int rowCount = 1;

    static FieldGridMetrics of(const QList<ResolvedViewFieldModel>& cells);

    // A separator spans every column of its row; any other cell its own
    // spans, a span below 1 counting as 1.
    FieldGridPlacement placementOf(const ResolvedViewFieldModel& cell) const;

    // Columns of at least minColumnWidth that fit into available: at most
    // the configured ones, at least one.
    int fittingColumns(double available, double minColumnWidth) const;
    // The cells on a grid of fewer columns: each configured row's cells, in
    // column order, follow one another and wrap onto as many rows as they
    // need, a span capped at the columns; a separator takes a row of its
    // own across them. Rows spans count as one row.
    static FieldGridFlow flow(const QList<ResolvedViewFieldModel>& cells, int columns);

    double gaps() const { return columnGap * (columnCount - 1); }
    double minimumWidth(double minColumnWidth) const { return minColumnWidth * columnCount + gaps(); }
    // The offered width when it is larger than the minimum, else the minimum.
    double gridWidth(double available, double minColumnWidth) const;
    double columnWidth(double gridWidth) const { return (gridWidth - gaps()) / columnCount; }
    // Left edge and width of a run of columns.
    double columnX(int column, double gridWidth) const {
        return column * (columnWidth(gridWidth) + columnGap);
    }
    double spanWidth(int span, double gridWidth) const {
        return span * columnWidth(gridWidth) + (span - 1) * columnGap;
    }
};

// Cells flowed onto a narrower grid: its shape and each cell's place, in
// the order of the cells.
struct FieldGridFlow {
    FieldGridMetrics metrics;
    QList<FieldGridPlacement> places;
};

} // namespace orv

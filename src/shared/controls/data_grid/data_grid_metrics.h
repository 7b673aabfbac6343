#pragma once

#include <QList>

#include "shared/controls/data_grid/data_grid_types.h"

namespace orv {

// Column widths for the available width. Fixed columns take their width,
// content columns the larger of their content width and their minimum;
// fill columns share what is left equally, the first ones taking the
// pixels that do not divide, but none narrower than its entry in
// contentWidths (its header's width): then the columns are wider than
// the available width. contentWidths holds one entry per column.
QList<int> dataGridColumnWidths(const QList<GridColumn>& columns, int available,
                                const QList<int>& contentWidths);

// The height the grid asks for; none in fill mode (its layout decides).
std::optional<int> dataGridHeight(const GridOptions& options, int rowCount);

// The text a cell shows in its column: the cell's own text when it has
// one, else its value written for the column's type; a value of another
// type than the column's shows empty.
QString dataGridCellText(const GridColumn& column, const GridCell& cell);

} // namespace orv

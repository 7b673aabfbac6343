#pragma once

#include <QList>

#include "shared/controls/data_grid/data_grid_types.h"

class QLocale;

namespace orv {

// What a column's header and cells need, as the grid measured them, the
// cells' padding included.
struct GridColumnFit {
    // The header's text with room for the sort arrow.
    int header = 0;
    // The widest cell; 0 for cells that are not text (tick boxes, an
    // owner's delegate), which are not measured.
    int content = 0;
};

// The part of a long value a column always makes room for; a longer one
// is shown whole only while the grid has room to spare.
inline constexpr int kGridFitCap = 320;

// Column widths for the available width, fitted to the contents as a
// spreadsheet fits its columns. A content column takes its widest cell (at
// least `width`); a column of tick boxes or of an owner's delegate its
// fixed width; every other column at least its header and its widest value
// up to the cap. When these do not fit the columns are wider than the
// available width (the grid then scrolls sideways) and no value is cut
// below the cap. With room beyond them, the values longer than the cap
// grow first, each column in proportion to what it lacks; then a fixed
// column takes its `width`, and the fill columns share what is left
// equally, the first ones taking the pixels that do not divide. fits holds
// one entry per column.
QList<int> dataGridColumnWidths(const QList<GridColumn>& columns, int available,
                                const QList<GridColumnFit>& fits);

// The height the grid asks for; none in fill mode (its layout decides).
std::optional<int> dataGridHeight(const GridOptions& options, int rowCount);

// The text a cell shows in its column: the cell's own text when it has
// one, else its value written for the column's type; a value of another
// type than the column's shows empty.
QString dataGridCellText(const GridColumn& column, const GridCell& cell);
// The same, written in a given locale (a caller writing many cells makes it
// once).
QString dataGridCellText(const GridColumn& column, const GridCell& cell, const QLocale& locale);

} // namespace orv

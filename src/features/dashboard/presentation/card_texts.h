#pragma once

#include <QString>

#include "shared/controls/data_grid/data_grid_types.h"

class QWidget;

namespace orv {

// A centred text in a box of that height (empty states).
QWidget* cardMessageBox(const QString& text, int height, int pixelSize = 0);
// A busy indicator centred in a box of that height.
QWidget* cardBusyBox(int height);

// The look the cards' lists share: 12 pt cells, semi-bold headers,
// horizontal lines, no selection and no sorting.
GridOptions cardGridOptions(int rowHeight, int headerHeight);
void styleCardGrid(QWidget* grid);

} // namespace orv

#pragma once

#include <optional>

#include <QString>

#include "shared/controls/data_grid/data_grid_types.h"

class QWidget;

namespace orv {

// The columns and settings the key overviews' grids share.
namespace KeyOverviewGrid {

inline constexpr int kRowHeight = 32;
inline constexpr int kHeaderHeight = 34;
inline constexpr int kCentered = 0x0004 | 0x0080; // Qt::AlignHCenter | Qt::AlignVCenter

// A column of width (none: it shares the rest).
GridColumn column(const QString& name, const QString& header, GridColumnType type, std::optional<int> width,
                  int alignment = 0x0001 | 0x0080);

// Row and header heights, horizontal lines, stripes of the theme's low
// surface container on every second row of the owner's order.
GridOptions options(const QWidget* context, GridSelection selection, GridHeightMode heightMode);

} // namespace KeyOverviewGrid

} // namespace orv

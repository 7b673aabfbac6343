#pragma once

#include <optional>

#include <QString>

#include "modules/key_management/services/form_kit/grid_filter_options.h"
#include "shared/controls/data_grid/data_grid_types.h"

class QLabel;
class QWidget;

namespace orv {

class AppLocalizations;
class GridSectionHeader;
class SuperDataGrid;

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

// "–" for an empty text.
QString orDash(const QString& text);

// A date cell: sorts by the instant, shows the day or "–" without one.
GridCell dateCell(const QString& column, qint64 millis, double opacity);

// The issue-date and return-date range filters of a distribution grid.
QList<GridDateRangeFilterOption> distributionDateFilters(
    const AppLocalizations& l, std::function<void(const std::optional<GridDateRange>&)> onIssued,
    std::optional<GridDateRange> issued, std::function<void(const std::optional<GridDateRange>&)> onReturned,
    std::optional<GridDateRange> returned);

// A grid section's parts in owner's new column: the header, 10 px, the
// grid and the notice shown in its place when no row passes.
struct Section {
    GridSectionHeader* header = nullptr;
    SuperDataGrid* grid = nullptr;
    QLabel* empty = nullptr;
};
Section buildSection(QWidget* owner);

} // namespace KeyOverviewGrid

} // namespace orv

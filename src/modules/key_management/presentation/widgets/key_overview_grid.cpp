#include "modules/key_management/presentation/widgets/key_overview_grid.h"

#include "core/theme/ui/build_context.h"

namespace orv::KeyOverviewGrid {

GridColumn column(const QString& name, const QString& header, GridColumnType type, std::optional<int> width,
                  int alignment) {
    GridColumn c;
    c.name = name;
    c.header = header;
    c.type = type;
    c.sizing = width ? GridColumnSizing::fixed : GridColumnSizing::fill;
    c.width = width.value_or(80);
    c.alignment = alignment;
    c.decimals = 0;
    return c;
}

GridOptions options(const QWidget* context, GridSelection selection, GridHeightMode heightMode) {
    GridOptions o;
    o.rowHeight = kRowHeight;
    o.headerHeight = kHeaderHeight;
    o.lines = GridLines::horizontal;
    o.selection = selection;
    o.sortable = true;
    o.alternateBackground = BuildContextX::colors(context).surfaceContainerLow;
    o.heightMode = heightMode;
    return o;
}

} // namespace orv::KeyOverviewGrid

/*
 * Supplies the grids of the key overviews with matching columns, options, cells and filters, and
 * lays out a header, grid and notice in an owner widget. The functions keep no state: what they
 * return is built from the arguments of the call. Only buildSection creates widgets; the owner is
 * their Qt parent, so the pointers in the returned Section last no longer than the owner.
 */
#include "modules/key_management/presentation/widgets/key_overview_grid.h"

#include <QVBoxLayout>

#include "core/theme/ui/build_context.h"
#include "modules/key_management/presentation/form_kit/grid_section_header.h"
#include "modules/key_management/presentation/widgets/key_overview_style.h"
#include "shared/controls/data_grid/widgets/super_data_grid.h"

namespace orv::KeyOverviewGrid {

GridColumn column(const QString& name, const QString& header, GridColumnType type, std::optional<int> width,
                  int alignment) {
    GridColumn c;
    c.name = name;
    c.header = header;
    c.type = type;
    c.sizing = width ? GridColumnSizing::fixed : GridColumnSizing::fill;
    // A fill column still carries 80 here: a width of 120 gives fixed and 120, no width gives fill
    // and 80.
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
    // The stripe colour is read from the theme at the time of the call, so a theme change needs
    // the options built again.
    o.alternateBackground = BuildContextX::colors(context).surfaceContainerLow;
    o.heightMode = heightMode;
    return o;
}

QString orDash(const QString& text) {
    return text.isEmpty() ? QStringLiteral("–") : text;
}

// Only the text turns into a dash; the value stays the number passed, so 0 shows "–" but sorts as
// 0. The day is taken in UTC: 86399999 falls on 1 January 1970, 86400000 on 2 January.
GridCell dateCell(const QString& column, qint64 millis, double opacity) {
    return GridCell{.column = column,
                    .value = double(millis),
                    .text = millis < 1 ? QStringLiteral("–")
                                       : formatGridDate(QDateTime::fromMSecsSinceEpoch(millis, Qt::UTC)),
                    .opacity = opacity};
}

QList<GridDateRangeFilterOption> distributionDateFilters(
    const AppLocalizations& l, std::function<void(const std::optional<GridDateRange>&)> onIssued,
    std::optional<GridDateRange> issued, std::function<void(const std::optional<GridDateRange>&)> onReturned,
    std::optional<GridDateRange> returned) {
    return {GridDateRangeFilterOption(
                l.pick(u"Ausgabedatum", u"Issue date", u"Date de remise", u"Data di consegna"),
                std::move(onIssued), std::move(issued)),
            GridDateRangeFilterOption(
                l.pick(u"Rückgabedatum", u"Return date", u"Date de restitution", u"Data di restituzione"),
                std::move(onReturned), std::move(returned))};
}

Section buildSection(QWidget* owner) {
    // The owner must not have a layout yet, as Qt does not install a second one.
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    Section s;
    s.header = new GridSectionHeader({}, owner);
    column->addWidget(s.header);
    column->addSpacing(10);
    s.grid = new SuperDataGrid(owner);
    s.grid->setFrameShape(QFrame::NoFrame);
    column->addWidget(s.grid);
    s.empty = keyOverviewNotice(owner);
    s.empty->setContentsMargins(16, 16, 16, 16);
    column->addWidget(s.empty);
    return s;
}

} // namespace orv::KeyOverviewGrid

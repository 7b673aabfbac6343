#include "shared/controls/data_grid/data_grid_metrics.h"

#include <algorithm>

#include <QLocale>

#include "core/time/app_time.h"

namespace orv {

QList<int> dataGridColumnWidths(const QList<GridColumn>& columns, int available,
                                const QList<int>& contentWidths) {
    QList<int> widths(columns.size(), 0);
    int used = 0;
    int fills = 0;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const GridColumn& column = columns[i];
        switch (column.sizing) {
        case GridColumnSizing::fixed:
            widths[i] = column.width;
            break;
        case GridColumnSizing::content:
            widths[i] = std::max(column.width, i < contentWidths.size() ? contentWidths[i] : 0);
            break;
        case GridColumnSizing::fill:
            ++fills;
            continue;
        }
        used += widths[i];
    }
    if (fills == 0)
        return widths;
    const int rest = std::max(0, available - used);
    const int share = rest / fills;
    int extra = rest % fills;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (columns[i].sizing != GridColumnSizing::fill)
            continue;
        const int least = i < contentWidths.size() ? contentWidths[i] : 0;
        widths[i] = std::max(share + (extra > 0 ? 1 : 0), least);
        extra = std::max(0, extra - 1);
    }
    return widths;
}

std::optional<int> dataGridHeight(const GridOptions& options, int rowCount) {
    switch (options.heightMode) {
    case GridHeightMode::fill:
        return std::nullopt;
    case GridHeightMode::allRows:
        return options.headerHeight + rowCount * options.rowHeight;
    case GridHeightMode::fixed:
        return options.fixedHeight;
    case GridHeightMode::headerPlusRows:
        return options.headerHeight + std::min(rowCount, std::max(0, options.maxRows)) * options.rowHeight;
    }
    return std::nullopt;
}

QString dataGridCellText(const GridColumn& column, const GridCell& cell) {
    if (cell.text)
        return *cell.text;
    switch (column.type) {
    case GridColumnType::text:
        if (const auto* text = std::get_if<QString>(&cell.value))
            return *text;
        return {};
    case GridColumnType::number:
        if (const auto* number = std::get_if<double>(&cell.value)) {
            const QLocale locale;
            return column.decimals ? locale.toString(*number, 'f', *column.decimals)
                                   : locale.toString(*number, 'g', QLocale::FloatingPointShortest);
        }
        return {};
    case GridColumnType::instant:
        if (const auto* instant = std::get_if<QDateTime>(&cell.value); instant && instant->isValid())
            return QLocale().toString(AppTime::inAppZone(*instant), column.instantFormat);
        return {};
    case GridColumnType::flag:
        // Flags show as tick boxes; as text they read as a tick or nothing.
        if (const auto* flag = std::get_if<bool>(&cell.value); flag && *flag)
            return QStringLiteral("\u2713");
        return {};
    }
    return {};
}

} // namespace orv

#include "shared/controls/data_grid/data_grid_metrics.h"

#include <algorithm>
#include <numeric>

#include <QLocale>

#include "core/time/app_time.h"

namespace orv {

namespace {

// The widths a column passes through as room grows: the least it takes
// (its header, and its widest value up to the cap), its whole widest
// value, and the width it takes with room to spare.
struct FitSteps {
    int least = 0;
    int whole = 0;
    int preferred = 0;
};

FitSteps fitSteps(const GridColumn& column, const GridColumnFit& fit) {
    const bool measured = column.look == GridCellLook::text || column.look == GridCellLook::badge;
    switch (column.sizing) {
    case GridColumnSizing::content: {
        const int width = std::max({column.width, fit.header, fit.content});
        return {width, width, width};
    }
    case GridColumnSizing::fixed:
        if (!measured)
            return {column.width, column.width, column.width};
        break;
    case GridColumnSizing::fill:
        if (!measured)
            return {fit.header, fit.header, fit.header};
        break;
    }
    const int least = std::max(fit.header, std::min(fit.content, kGridFitCap));
    const int whole = std::max(fit.header, fit.content);
    const int preferred = column.sizing == GridColumnSizing::fixed ? std::max(whole, column.width) : whole;
    return {least, whole, preferred};
}

int sum(const QList<int>& widths) {
    return std::accumulate(widths.cbegin(), widths.cend(), 0);
}

// From the widths `from` towards `to`, by `amount` pixels in all: each
// column in proportion to the way it has to go, the parts rounded so that
// they add up.
QList<int> growToward(const QList<int>& from, const QList<int>& to, int amount) {
    qint64 way = 0;
    for (qsizetype i = 0; i < from.size(); ++i)
        way += to[i] - from[i];
    QList<int> widths = from;
    if (way <= 0)
        return widths;
    qint64 before = 0;
    for (qsizetype i = 0; i < from.size(); ++i) {
        const qint64 after = before + (to[i] - from[i]);
        widths[i] += int(amount * after / way - amount * before / way);
        before = after;
    }
    return widths;
}

} // namespace

QList<int> dataGridColumnWidths(const QList<GridColumn>& columns, int available,
                                const QList<GridColumnFit>& fits) {
    QList<int> least, whole, preferred;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const FitSteps steps = fitSteps(columns[i], i < fits.size() ? fits[i] : GridColumnFit{});
        least.append(steps.least);
        whole.append(steps.whole);
        preferred.append(steps.preferred);
    }
    if (available <= sum(least))
        return least;
    if (available <= sum(whole))
        return growToward(least, whole, available - sum(least));
    if (available <= sum(preferred))
        return growToward(whole, preferred, available - sum(whole));
    QList<int> widths = preferred;
    const int fills = int(std::count_if(columns.cbegin(), columns.cend(), [](const GridColumn& c) {
        return c.sizing == GridColumnSizing::fill;
    }));
    if (fills == 0)
        return widths;
    const int rest = available - sum(preferred);
    int extra = rest % fills;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (columns[i].sizing != GridColumnSizing::fill)
            continue;
        widths[i] += rest / fills + (extra > 0 ? 1 : 0);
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
    return dataGridCellText(column, cell, QLocale());
}

QString dataGridCellText(const GridColumn& column, const GridCell& cell, const QLocale& shownIn) {
    if (cell.text)
        return *cell.text;
    switch (column.type) {
    case GridColumnType::text:
        if (const auto* text = std::get_if<QString>(&cell.value))
            return *text;
        return {};
    case GridColumnType::number:
        if (const auto* number = std::get_if<double>(&cell.value)) {
            // A grid's numbers are running numbers, years and hours, which
            // no one reads in groups of thousands.
            QLocale locale = shownIn;
            locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
            return column.decimals ? locale.toString(*number, 'f', *column.decimals)
                                   : locale.toString(*number, 'g', QLocale::FloatingPointShortest);
        }
        return {};
    case GridColumnType::instant:
        if (const auto* instant = std::get_if<QDateTime>(&cell.value); instant && instant->isValid())
            return shownIn.toString(AppTime::inAppZone(*instant), column.instantFormat);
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

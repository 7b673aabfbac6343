// The data grid with seven typed columns: new rows shown and painted, and
// two header clicks (ascending, then descending) on a text column, each
// painted. Prints medians in milliseconds as "name: value" and, last, how
// much longer 100,000 rows take to show than 10,000 (linear would be 10).

#include <algorithm>
#include <cstdio>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimeZone>

#include "shared/controls/data_grid/super_data_grid_model.h"
#include "shared/controls/data_grid/widgets/super_data_grid.h"
#include "support/bench_support.h"

using namespace orv;

namespace {

using orv::bench::median;

constexpr int kRuns = 7;

QList<GridColumn> columns() {
    return {
        {.name = QStringLiteral("id"),
         .header = QStringLiteral("Nr."),
         .type = GridColumnType::number,
         .sizing = GridColumnSizing::fixed,
         .width = 70},
        {.name = QStringLiteral("name"), .header = QStringLiteral("Name")},
        {.name = QStringLiteral("place"),
         .header = QStringLiteral("Ort"),
         .sizing = GridColumnSizing::content,
         .width = 60},
        {.name = QStringLiteral("hours"),
         .header = QStringLiteral("Stunden"),
         .type = GridColumnType::number,
         .sizing = GridColumnSizing::fixed,
         .width = 90,
         .decimals = 2},
        {.name = QStringLiteral("start"),
         .header = QStringLiteral("Beginn"),
         .type = GridColumnType::instant,
         .sizing = GridColumnSizing::fixed,
         .width = 130},
        {.name = QStringLiteral("done"),
         .header = QStringLiteral("Erledigt"),
         .type = GridColumnType::flag,
         .sizing = GridColumnSizing::fixed,
         .width = 70,
         .look = GridCellLook::tickBox},
        {.name = QStringLiteral("state"),
         .header = QStringLiteral("Status"),
         .sizing = GridColumnSizing::content,
         .width = 80,
         .look = GridCellLook::badge,
         .badge = {.dot = true}},
    };
}

std::vector<GridRow> makeRows(int count) {
    static const QString places[] = {QStringLiteral("Zürich"), QStringLiteral("Bern"),
                                     QStringLiteral("Luzern"), QStringLiteral("St. Gallen"),
                                     QStringLiteral("Winterthur")};
    static const QString states[] = {QStringLiteral("offen"), QStringLiteral("geprüft"),
                                     QStringLiteral("abgelehnt")};
    const QDateTime start(QDate(2025, 1, 1), QTime(8, 0), Qt::UTC);
    std::vector<GridRow> rows;
    rows.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        // A pseudo-random name so the sort has real work to do.
        const quint32 key = quint32(i) * 2654435761u;
        rows.push_back(
            {.cells = {{.column = QStringLiteral("_id"), .value = double(i)},
                       {.column = QStringLiteral("id"), .value = double(i + 1)},
                       {.column = QStringLiteral("name"),
                        .value = QStringLiteral("Person %1").arg(key % 1000003)},
                       {.column = QStringLiteral("place"), .value = places[i % 5]},
                       {.column = QStringLiteral("hours"), .value = double(key % 1000) / 8.0},
                       {.column = QStringLiteral("start"), .value = start.addSecs(qint64(key % 31536000))},
                       {.column = QStringLiteral("done"), .value = i % 3 == 0},
                       {.column = QStringLiteral("state"), .value = states[i % 3], .color = 0xff2e7d32u}},
             .background = i % 7 == 0 ? std::optional<Argb>(0xfff5f5f5u) : std::nullopt});
    }
    return rows;
}

struct Figures {
    double reset = 0;
    double sorts = 0;
};

Figures measure(int count) {
    const std::vector<GridRow> rows = makeRows(count);
    SuperDataGrid grid;
    grid.setColumns(columns());
    grid.resize(1000, 700);
    grid.show();
    QApplication::processEvents();
    std::vector<double> resets;
    std::vector<double> sorts;
    const int nameColumn = grid.gridModel()->columnIndex(QStringLiteral("name"));
    for (int run = 0; run < kRuns; ++run) {
        std::vector<GridRow> copy = rows;
        QElapsedTimer timer;
        timer.start();
        grid.setRows(std::move(copy));
        grid.grab();
        resets.push_back(double(timer.nsecsElapsed()) / 1e6);

        timer.restart();
        grid.gridModel()->cycleSort(nameColumn);
        grid.grab();
        grid.gridModel()->cycleSort(nameColumn);
        grid.grab();
        sorts.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return {median(resets), median(sorts)};
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const Figures small = measure(10000);
    const Figures large = measure(100000);
    std::printf("reset_10k_ms: %.2f\n", small.reset);
    std::printf("two_sorts_10k_ms: %.2f\n", small.sorts);
    std::printf("reset_100k_ms: %.2f\n", large.reset);
    std::printf("two_sorts_100k_ms: %.2f\n", large.sorts);
    std::printf("target: <= 13\n");
    std::printf("ratio: %.2f\n", large.reset / small.reset);
    return 0;
}

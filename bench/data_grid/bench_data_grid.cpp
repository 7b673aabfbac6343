// The data grid with seven typed columns: new rows shown and painted, and
// two header clicks (ascending, then descending) on a text column, each
// painted, with 10,000 and 100,000 rows; the floor is a plain copy of the
// same rows. The six (show, sorts and copy, small and large) take turns
// over seven rounds after one untimed round, each figure the median of its
// side. Prints the medians in milliseconds as "name: value" and, last, how
// showing the rows grows from 10,000 to 100,000 over how the copy grows in
// the same run (target: at most 1.3). The user waits for the painted grid,
// so the grid's sides are timed on the wall clock; the copy, pure work on
// the one thread, on the process's CPU clock. Its growth stays a ratio of
// two sizes: showing new rows lays out only the rows on screen, so a
// screen's paint is a fifth or more of the time up to a million rows and
// no three sizes fit the exponent past that fixed cost.

#include <algorithm>
#include <cstdio>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimeZone>

#include "shared/controls/data_grid/super_data_grid_model.h"
#include "shared/controls/data_grid/widgets/super_data_grid.h"
#include "support/bench_support.h"
#include "support/interleaved.h"

using namespace orv;

namespace {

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

// A shown grid and the rows it is handed.
struct Case {
    explicit Case(int count) : rows(makeRows(count)) {
        grid.setColumns(columns());
        grid.resize(1000, 700);
        grid.show();
        QApplication::processEvents();
    }
    std::vector<GridRow> rows;
    SuperDataGrid grid;
};

// New rows shown and painted, in milliseconds.
double reset(Case& c) {
    std::vector<GridRow> copy = c.rows;
    QElapsedTimer timer;
    timer.start();
    c.grid.setRows(std::move(copy));
    c.grid.grab();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Two clicks on the name column's header, each painted, in milliseconds.
double twoSorts(Case& c) {
    const int nameColumn = c.grid.gridModel()->columnIndex(QStringLiteral("name"));
    QElapsedTimer timer;
    timer.start();
    c.grid.gridModel()->cycleSort(nameColumn);
    c.grid.grab();
    c.grid.gridModel()->cycleSort(nameColumn);
    c.grid.grab();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The floor: the rows copied, as the grid is handed a copy.
double copyRows(const Case& c) {
    bench::WorkTimer timer;
    timer.start();
    std::vector<GridRow> copy = c.rows;
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    bench::keep(copy.data());
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Case small(10000);
    Case large(100000);
    bench::Interleaved sides;
    sides.side("reset_10k_ms", [&] { return reset(small); })
        .side("reset_100k_ms", [&] { return reset(large); })
        .side("two_sorts_10k_ms", [&] { return twoSorts(small); })
        .side("two_sorts_100k_ms", [&] { return twoSorts(large); })
        .side("copy_10k_ms", [&] { return copyRows(small); })
        .side("copy_100k_ms", [&] { return copyRows(large); });
    sides.run(kRuns);
    bench::Report report;
    report.figure("two_sorts_10k_ms", sides.median("two_sorts_10k_ms"), 2);
    report.figure("two_sorts_100k_ms", sides.median("two_sorts_100k_ms"), 2);
    return report.growthAtMost(1.3, sides, "reset_10k_ms", "reset_100k_ms", "copy_10k_ms", "copy_100k_ms", 2);
}

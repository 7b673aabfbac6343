// Builds the field grid of 200 cells (three of them combo fields over
// selection lists of 3,000 texts each) in a shown window, then hands it
// equal cells and values again, as the person page does when another
// household member is picked, each round in a grid of its own. Prints
// medians in milliseconds as "name: value" and, last, the equal rebuild's
// share of the first build (target: at most 0.1).
// Timed on the wall clock: the user waits for the shown grid, the event
// loop's turns and any other thread's work included.

#include <algorithm>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>

#include "modules/member/presentation/fields/field_grid_builder.h"
#include "support/bench_support.h"
#include "support/interleaved.h"
#include "support/ui_test_context.h"

using namespace orv;

namespace {

using orv::bench::median;

constexpr int kRuns = 7;
constexpr int kCells = 200;
constexpr int kColumns = 4;
constexpr int kComboEntries = 3000;

// Made anew for every call, so equal lists share no data and are compared
// element by element.
QList<ResolvedViewFieldModel> makeCells() {
    QList<ResolvedViewFieldModel> cells;
    for (int i = 0; i < kCells; ++i) {
        const bool combo = i % 67 == 5;
        const QString sys = combo ? QStringLiteral("liste%1").arg(i) : QStringLiteral("feld%1").arg(i);
        FieldModel field;
        field.id = i + 1;
        field.fieldSys = sys;
        field.fieldLabel = QStringLiteral("Feld %1").arg(i);
        field.fieldTypeName =
            combo ? QStringLiteral("combo") : (i % 9 == 0 ? QStringLiteral("date") : QStringLiteral("text"));
        cells.append(
            {ViewFieldModel{i + 1, i + 1, i / kColumns, 1, i % kColumns, 1, false, QString()}, field});
    }
    return cells;
}

FieldValueMap makeValues(const QList<ResolvedViewFieldModel>& cells) {
    FieldValueMap values;
    for (const ResolvedViewFieldModel& c : cells)
        values.insert(c.field.id, c.isCombo() ? QStringLiteral("1500")
                                              : (c.field.fieldTypeName == u"date"
                                                     ? QStringLiteral("1985-03-07")
                                                     : QStringLiteral("Wert %1").arg(c.field.id)));
    return values;
}

TxtMap makeTxts(const QList<ResolvedViewFieldModel>& cells) {
    TxtMap txts;
    for (const ResolvedViewFieldModel& c : cells) {
        if (!c.isCombo())
            continue;
        QList<TxtModel> list;
        list.reserve(kComboEntries);
        for (int id = 1; id <= kComboEntries; ++id) {
            TxtModel& t = list.emplace_back();
            t.id = id;
            t.txtName = QStringLiteral("Eintrag %1").arg(id);
        }
        txts.insert(c.field.fieldSys, list);
    }
    return txts;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    UiTestContext ctx;
    std::vector<double> builds;
    std::vector<double> rebuilds;
    for (int run = 0; run < kRuns; ++run) {
        FieldGridBuilder grid;
        grid.resize(1200, 800);
        grid.show();
        QApplication::processEvents();
        const QList<ResolvedViewFieldModel> cells = makeCells();
        const FieldValueMap values = makeValues(cells);
        const TxtMap txts = makeTxts(cells);

        QElapsedTimer timer;
        timer.start();
        grid.setFields(cells, values, txts, 220);
        QApplication::processEvents();
        builds.push_back(double(timer.nsecsElapsed()) / 1e6);

        const QList<ResolvedViewFieldModel> equalCells = makeCells();
        const FieldValueMap equalValues = makeValues(equalCells);
        timer.restart();
        grid.setFields(equalCells, equalValues, txts, 220);
        QApplication::processEvents();
        rebuilds.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    bench::Report report;
    report.count("cells", kCells);
    report.figure("first_build_ms", median(builds));
    report.figure("equal_rebuild_ms", median(rebuilds));
    return report.atMost(0.1, bench::ratioOf(median(rebuilds), median(builds)));
}

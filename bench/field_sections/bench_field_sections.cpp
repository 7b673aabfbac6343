// Arranges and builds the stacked form of the narrow person page over 100 to
// 1,000 cells (every sixth a separator, handed over in reverse order so that
// the sort has work), shown in a window; the floor is the same cells built
// plainly: a label and a line edit with the value per cell in a grid, shown
// in a window. The sides (building and the plain grid at three sizes from 100
// to 1,000 cells, arranging at the smallest and the largest, and the build of
// three cells: its fixed cost, under a fifth of the smallest size's time)
// take turns over nine rounds after one untimed round, each figure the median
// of its side. The user waits for the shown form, so the builds and the plain
// grid are timed on the wall clock; arranging, pure work on the one thread,
// on the process's CPU clock. Prints the medians in milliseconds as "name:
// value"; the exponent of time over the cells is fitted for the build and the
// plain grid, and the build's may exceed the grid's by at most 0.15.

#include <cstdio>
#include <map>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "modules/member/presentation/fields/field_section_builder.h"
#include "modules/member/services/field_sections.h"
#include "support/bench_support.h"
#include "support/interleaved.h"
#include "support/ui_test_context.h"

using namespace orv;

namespace {

constexpr int kRuns = 9;
constexpr int kColumns = 2;

QList<ResolvedViewFieldModel> makeCells(int count) {
    QList<ResolvedViewFieldModel> cells;
    for (int i = count - 1; i >= 0; --i) {
        const bool separator = i % 6 == 0;
        FieldModel field;
        field.id = i + 1;
        field.fieldSys = QStringLiteral("feld%1").arg(i);
        field.fieldLabel = QStringLiteral("Feld %1").arg(i);
        field.fieldTypeName = separator ? QStringLiteral("separator")
                                        : (i % 5 == 0 ? QStringLiteral("date") : QStringLiteral("text"));
        cells.append(
            {ViewFieldModel{i + 1, i + 1, i / kColumns, 1, i % kColumns, 1, true, QString()}, field});
    }
    return cells;
}

FieldValueMap makeValues(const QList<ResolvedViewFieldModel>& cells) {
    FieldValueMap values;
    for (const ResolvedViewFieldModel& c : cells)
        values.insert(c.field.id, QStringLiteral("Wert %1").arg(c.field.id));
    return values;
}

struct Case {
    explicit Case(int count) : cells(makeCells(count)), values(makeValues(cells)) {}
    QList<ResolvedViewFieldModel> cells;
    FieldValueMap values;
};

bench::Figure arrange(const Case& c) {
    bench::WorkTimer timer;
    timer.start();
    const FieldSections sections = FieldSections::of(c.cells);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    return sections.sections.isEmpty() ? std::nullopt : bench::Figure(ms);
}

// The cells set on a new builder shown in a window, until the event loop
// is idle.
double build(const Case& c) {
    FieldSectionBuilder builder;
    builder.resize(400, 800);
    builder.show();
    QApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    builder.setFields(c.cells, c.values, {});
    QApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The floor: a label and a line edit with the value per cell, in a grid
// of the builder's two columns, set on a widget shown in a window.
double plainGrid(const Case& c) {
    QWidget window;
    window.resize(400, 800);
    window.show();
    QApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    auto* form = new QWidget(&window);
    auto* grid = new QGridLayout(form);
    for (const ResolvedViewFieldModel& cell : c.cells) {
        const int row = 2 * cell.viewField.row;
        const int column = cell.viewField.column;
        grid->addWidget(new QLabel(cell.field.fieldLabel, form), row, column);
        grid->addWidget(new QLineEdit(c.values.value(cell.field.id), form), row + 1, column);
    }
    form->resize(window.size());
    form->show();
    QApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char* argv[]) {
    bench::keepHeapLikeARunningClient();
    QApplication app(argc, argv);
    UiTestContext ctx;
    const bench::Scale scale{.work = "build", .floor = "plain_grid", .sizes = {100, 300, 1000}, .tiny = 3};
    std::map<long, std::unique_ptr<Case>> cases;
    for (long size : scale.sizes)
        cases[size] = std::make_unique<Case>(int(size));
    cases[scale.tiny] = std::make_unique<Case>(int(scale.tiny));
    bench::Interleaved sides;
    scale.addTo(
        sides, [&](long size) { return build(*cases.at(size)); },
        [&](long size) { return plainGrid(*cases.at(size)); });
    sides.side("arrange_100_ms", [&] { return arrange(*cases.at(100)); }).side("arrange_1000_ms", [&] {
        return arrange(*cases.at(1000));
    });
    sides.run(kRuns); // the untimed round loads fonts and styles
    bench::Report report;
    report.figure("arrange_100_ms", sides.median("arrange_100_ms"), 4);
    report.figure("arrange_1000_ms", sides.median("arrange_1000_ms"), 4);
    return report.exponentWithin(0.15, sides, scale, 4);
}

// Arranges and builds the stacked form of the narrow person page over 30
// and over 300 cells (every sixth a separator, handed over in reverse
// order so that the sort has work), shown in a window. Prints medians in
// milliseconds as "name: value" and, last, the ratio of the 300-cell build
// to the 30-cell one (linear growth gives about 10).

#include <cstdio>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>

#include "modules/member/presentation/fields/field_section_builder.h"
#include "modules/member/services/field_sections.h"
#include "support/bench_support.h"
#include "support/ui_test_context.h"

using namespace orv;

namespace {

using orv::bench::median;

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

struct Figures {
    double arrange = 0;
    double build = 0;
};

Figures measure(int count) {
    const QList<ResolvedViewFieldModel> cells = makeCells(count);
    const FieldValueMap values = makeValues(cells);
    std::vector<double> arranges;
    std::vector<double> builds;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        const FieldSections sections = FieldSections::of(cells);
        arranges.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (sections.sections.isEmpty())
            std::printf("unexpected: no sections\n");

        FieldSectionBuilder builder;
        builder.resize(400, 800);
        builder.show();
        QApplication::processEvents();
        timer.restart();
        builder.setFields(cells, values, {});
        QApplication::processEvents();
        builds.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return {median(arranges), median(builds)};
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    UiTestContext ctx;
    // One build first: fonts and styles are loaded once, not in the 30-cell figure.
    measure(30);
    const Figures small = measure(30);
    const Figures large = measure(300);
    std::printf("arrange_30_ms: %.4f\n", small.arrange);
    std::printf("arrange_300_ms: %.4f\n", large.arrange);
    std::printf("build_30_ms: %.3f\n", small.build);
    std::printf("build_300_ms: %.3f\n", large.build);
    std::printf("target: <= 12\n");
    std::printf("ratio: %.2f\n", small.build > 0 ? large.build / small.build : 0.0);
    return 0;
}

// The search's result pane handed 4,000 and 40,000 hits (persons,
// documents, appointments) until its last row is painted at the bottom;
// the floor is a plain copy of the same hits. The four (pane and copy,
// small and large) take turns over five rounds after one untimed round,
// each figure the median of its side; "ratio:" is how the pane grows from
// 4,000 to 40,000 hits over how the copy grows in the same run (target: at
// most 1.3).

#include <cstdio>

#include <QApplication>
#include <QScrollBar>

#include "core/time/app_time.h"
#include "features/search/models/result_person_model.h"
#include "features/search/presentation/search_result/inside_result_view.h"
#include "modules/document/models/result_document_model.h"
#include "modules/event/models/result_appointment_model.h"
#include "support/bench_support.h"
#include "support/interleaved.h"
#include "support/ui_test_context.h"

using namespace orv;

namespace {

constexpr int kRounds = 5;

ResultEntry hitAt(int i) {
    switch (i % 3) {
    case 0: {
        PersonSummaryModel p;
        p.id = i;
        p.firstName = QStringLiteral("Anna");
        p.lastName = QStringLiteral("Muster %1").arg(i);
        if (i % 2)
            p.birthDate = AppTime::dateTime(1950 + i % 60, 1 + i % 12, 1 + i % 28);
        return ResultPersonModel::fromModel(p);
    }
    case 1: {
        DocumentModel d;
        d.id = i;
        d.name = QStringLiteral("Protokoll %1").arg(i);
        d.ext = QStringLiteral("pdf");
        return ResultDocumentModel::fromModel(d);
    }
    default: {
        AppointmentSummaryModel a;
        a.appointmentId = i;
        a.title = QStringLiteral("Sitzung %1").arg(i);
        a.start = AppTime::dateTime(2024, 1 + i % 12, 1 + i % 28, 8 + i % 10);
        a.end = a.start.addSecs(5400);
        return ResultAppointmentModel::fromModel(a);
    }
    }
}

QList<ResultEntry> hits(int count) {
    QList<ResultEntry> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list.append(hitAt(i));
    return list;
}

// From handing the rows to a shown pane until its last row is painted at
// the bottom, in milliseconds; empty when the pane is not at its end.
bench::Figure showAndScroll(const QList<ResultEntry>& rows) {
    InsideResultView view({});
    view.resize(420, 700);
    view.show();
    QCoreApplication::processEvents();
    InsideResultView::Params params;
    params.state.results = rows;
    const auto start = bench::WorkClock::now();
    view.setParams(std::move(params));
    view.list()->scrollToBottom();
    view.list()->viewport()->repaint();
    QCoreApplication::processEvents();
    const double ms = bench::millisSince(start);
    const QScrollBar* bar = view.list()->verticalScrollBar();
    if (bar->value() != bar->maximum() || bar->maximum() == 0) {
        std::fprintf(stderr, "not at the end: %d of %d\n", bar->value(), bar->maximum());
        return {};
    }
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (!AppTime::initialize())
        return 1;
    UiTestContext ui;

    const QList<ResultEntry> small = hits(4000);
    const QList<ResultEntry> large = hits(40000);
    bench::Interleaved sides;
    sides.side("rows_4000_ms", [&] { return showAndScroll(small); })
        .side("rows_40000_ms", [&] { return showAndScroll(large); })
        .side("copy_4000_ms", [&] { return bench::plainCopyMs(small, 10); })
        .side("copy_40000_ms", [&] { return bench::plainCopyMs(large, 10); });
    sides.run(kRounds); // the untimed round loads fonts, icons and style caches
    return bench::Report().growthAtMost(1.3, sides, "rows_4000_ms", "rows_40000_ms", "copy_4000_ms",
                                        "copy_40000_ms");
}

// The search's result pane handed its hits (persons, documents,
// appointments) until its last row is painted at the bottom;
// the floor is a plain copy of the same hits. The sides (pane and copy at
// three sizes from 80,000 to 400,000 hits, and the pane of 40 hits: its
// fixed cost, under a fifth of the smallest size's time) take turns over
// five rounds after one untimed round, each figure the median of its side.
// The user waits for the pane, so it is timed on the wall clock; the copy,
// pure work on the one thread, on the process's CPU clock. The exponent of
// time over the hits is fitted for both; the pane's may exceed the copy's
// by at most 0.15.

#include <cstdio>
#include <map>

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
    const auto start = bench::Clock::now();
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
    bench::keepHeapLikeARunningClient();
    QApplication app(argc, argv);
    if (!AppTime::initialize())
        return 1;
    UiTestContext ui;

    const bench::Scale scale{.work = "rows", .floor = "copy", .sizes = {80000, 180000, 400000}, .tiny = 40};
    std::map<long, QList<ResultEntry>> lists;
    for (long size : scale.sizes)
        lists[size] = hits(int(size));
    lists[scale.tiny] = hits(int(scale.tiny));
    bench::Interleaved sides;
    scale.addTo(
        sides, [&](long size) { return showAndScroll(lists.at(size)); },
        [&](long size) { return bench::plainCopyMs(lists.at(size), 10); });
    sides.run(kRounds); // the untimed round loads fonts, icons and style caches
    return bench::Report().exponentWithin(0.15, sides, scale);
}

// The calendar's sizing for a visible month (42 days) holding 500 and
// 5,000 entries: measure (texts laid out per entry, then the busiest day)
// and the concurrency sweep. Both must grow with the entries, no worse
// than sorting them: the ratio stays at most 15.

#include <cstdio>
#include <vector>

#include <QApplication>

#include "core/time/app_time.h"
#include "modules/event/presentation/calendar/event_calendar_layout.h"
#include "support/bench_support.h"

using namespace orv;

namespace {

constexpr int kRuns = 7;

const QDate kFirstDay(2026, 2, 23); // the Monday before March 2026

QList<CalendarEntry> month(int count) {
    QList<CalendarEntry> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QDate day = kFirstDay.addDays((i * 7919) % 42);
        CalendarEntry e;
        e.id = i + 1;
        e.subject = QStringLiteral("Besprechung %1").arg(i + 1);
        e.start = AppTime::dateTime(day.year(), day.month(), day.day(), 6 + i % 14, 5 * (i % 12));
        e.end = e.start.addSecs(60 * (15 + 15 * (i % 8)));
        e.allDay = i % 23 == 0;
        if (i % 3 == 0)
            e.notes = QStringLiteral("Raum vorbereiten, Beamer und Flipchart bereitstellen, Getränke für %1")
                          .arg(i);
        out.append(e);
    }
    return out;
}

struct Figures {
    double measureMs = 0;
    double concurrentMs = 0;
};

Figures run(int count) {
    const QList<CalendarEntry> entries = month(count);
    QList<QDateTime> dates;
    for (int d = 0; d < 42; ++d) {
        const QDate day = kFirstDay.addDays(d);
        dates.append(AppTime::dateTime(day.year(), day.month(), day.day()));
    }
    std::vector<double> measures;
    std::vector<double> sweeps;
    int sink = 0;
    for (int r = 0; r < kRuns; ++r) {
        auto begin = bench::Clock::now();
        sink += EventCalendarLayout::measure(entries, Qt::LeftToRight, 1.0, dates, 150).maxAppointmentsPerDay;
        measures.push_back(bench::millisSince(begin));
        begin = bench::Clock::now();
        sink += EventCalendarLayout::concurrentCount(entries);
        sweeps.push_back(bench::millisSince(begin));
    }
    if (sink == 0)
        std::printf("nothing measured\n");
    return {bench::median(measures), bench::median(sweeps)};
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!AppTime::initialize())
        return 1;
    run(500); // fonts loaded, caches warm
    const Figures small = run(500);
    const Figures large = run(5000);
    std::printf("measure_500_ms: %.3f\n", small.measureMs);
    std::printf("measure_5000_ms: %.3f\n", large.measureMs);
    std::printf("concurrent_500_ms: %.3f\n", small.concurrentMs);
    std::printf("concurrent_5000_ms: %.3f\n", large.concurrentMs);
    std::printf("target: <= 15\n");
    std::printf("ratio: %.3f\n",
                (large.measureMs + large.concurrentMs) / (small.measureMs + small.concurrentMs));
    return 0;
}

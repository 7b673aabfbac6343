// The calendar's sizing for a visible month (42 days) holding 500 to
// 5,000 entries: measure (texts laid out per entry, then the busiest day)
// and the concurrency sweep. Both must grow with the entries no worse than
// sorting them: the floor is a plain sort of a copy of the same entries by
// their start. The sides (sizing and sort at three sizes, and the sizing
// of a handful: its fixed cost, under a fifth of the smallest size's time)
// take turns over fifteen rounds after one untimed round, each figure the
// median of its side, on the process's CPU clock: pure work on the one
// thread, nothing waits beside it. The exponent of time over size is
// fitted for both; the sizing's may exceed the sort's by at most 0.15.

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include <QApplication>

#include "core/time/app_time.h"
#include "modules/event/presentation/calendar/event_calendar_layout.h"
#include "support/bench_support.h"
#include "support/interleaved.h"

using namespace orv;

namespace {

constexpr int kRounds = 15;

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

struct Month {
    explicit Month(int count) : entries(month(count)) {
        for (int d = 0; d < 42; ++d) {
            const QDate day = kFirstDay.addDays(d);
            dates.append(AppTime::dateTime(day.year(), day.month(), day.day()));
        }
    }
    QList<CalendarEntry> entries;
    QList<QDateTime> dates;
};

// Measure and sweep once, in milliseconds.
bench::Figure sizing(const Month& m) {
    const auto begin = bench::WorkClock::now();
    int found =
        EventCalendarLayout::measure(m.entries, Qt::LeftToRight, 1.0, m.dates, 150).maxAppointmentsPerDay;
    found += EventCalendarLayout::concurrentCount(m.entries);
    const double ms = bench::millisSince(begin);
    return found > 0 ? bench::Figure(ms) : std::nullopt;
}

// The floor: the entries copied and sorted by their start.
bench::Figure sorting(const Month& m) {
    const auto begin = bench::WorkClock::now();
    QList<CalendarEntry> sorted = m.entries;
    std::sort(sorted.begin(), sorted.end(),
              [](const CalendarEntry& a, const CalendarEntry& b) { return a.start < b.start; });
    const double ms = bench::millisSince(begin);
    bench::keep(sorted.constData());
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    bench::keepHeapLikeARunningClient();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!AppTime::initialize())
        return 1;
    const bench::Scale scale{.work = "sizing", .floor = "sort", .sizes = {500, 1500, 5000}, .tiny = 5};
    std::map<long, std::unique_ptr<Month>> months;
    for (long size : scale.sizes)
        months[size] = std::make_unique<Month>(int(size));
    months[scale.tiny] = std::make_unique<Month>(int(scale.tiny));
    bench::Interleaved sides;
    scale.addTo(
        sides, [&](long size) { return sizing(*months.at(size)); },
        [&](long size) { return sorting(*months.at(size)); });
    sides.run(kRounds); // the untimed round loads the fonts
    return bench::Report().exponentWithin(0.15, sides, scale);
}

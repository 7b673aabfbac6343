// The week view of a calendar already built: repaint it, and move to the
// next week and paint that, for a tenant of 5,000 and one of 50,000
// appointments. Both hold the same 2,000 series and the same appointments
// in the weeks shown; the larger one has 45,000 more in earlier years. The
// history must not slow the week down. A sample is one calendar of its own
// repainted and moved through the weeks; the sizes take turns over five
// rounds after one untimed round, each figure the median of its side, and
// the ratio of the large tenant to the small stays at most 2.
// Timed on the wall clock: the user waits for the painted week, the event
// loop's turns and any other thread's work included.

#include <cstdio>
#include <vector>

#include <QApplication>

#include "core/time/app_clock.h"
#include "core/time/app_time.h"
#include "modules/event/presentation/calendar/calendar_component.h"
#include "support/appointment_sample.h"
#include "support/bench_support.h"
#include "support/interleaved.h"

using namespace orv;

namespace {

constexpr int kSeries = 2000;
constexpr int kActiveSeries = 60; // still running; the others ended years ago
constexpr int kWeeks = 16;        // weeks moved through
constexpr int kPerWeek = 80;      // single appointments in each week shown
constexpr int kRepaints = 15;

const QDate kFirstWeek(2026, 3, 2); // a Monday

QList<AppointmentModel> tenant(int total) {
    bench::AppointmentSample sample(total);
    for (int i = 0; i < kSeries; ++i) {
        if (i < kActiveSeries) {
            sample.addWeeklySeries(i);
            continue;
        }
        // Ended series of earlier years.
        AppointmentModel* a =
            sample.add(AppTime::dateTime(2018 + i % 5, 1 + i % 12, 1 + i % 28, 7 + i % 11), 60);
        a->recurrenceId = a->id;
        a->recurrencePattern = QStringLiteral("FREQ=WEEKLY;UNTIL=20231231");
    }
    for (int w = 0; w <= kWeeks; ++w)
        for (int i = 0; i < kPerWeek; ++i) {
            const QDate day = kFirstWeek.addDays(7 * w + i % 7);
            sample.add(AppTime::dateTime(day.year(), day.month(), day.day(), 6 + i % 14, 15 * (i % 4)),
                       45 + 15 * (i % 3));
        }
    return sample.takeWithHistory();
}

struct Figures {
    double repaintMs = 0;
    double nextWeekMs = 0;
};

Figures measure(const QList<AppointmentModel>& list) {
    ManualClock clock(AppTime::dateTime(kFirstWeek.year(), kFirstWeek.month(), kFirstWeek.day(), 12));
    CalendarController controller;
    controller.setView(CalendarViewKind::week);
    CalendarComponentSettings settings;
    settings.clock = &clock;
    settings.timeSlots.slotHeight = 30;
    CalendarComponent calendar(&controller, std::make_shared<AppointmentListDataSource>(list), settings);
    calendar.resize(1200, 900);
    calendar.show();
    calendar.grab(); // built and painted once

    std::vector<double> repaints;
    for (int i = 0; i < kRepaints; ++i) {
        const auto begin = bench::Clock::now();
        calendar.grab();
        repaints.push_back(bench::millisSince(begin));
    }
    std::vector<double> moves;
    for (int w = 0; w < kWeeks; ++w) {
        const auto begin = bench::Clock::now();
        controller.forward();
        calendar.grab();
        moves.push_back(bench::millisSince(begin));
    }
    return {bench::median(repaints), bench::median(moves)};
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!AppTime::initialize())
        return 1;
    const QList<AppointmentModel> small = tenant(5000);
    const QList<AppointmentModel> large = tenant(50000);
    bench::Interleaved sides;
    const auto sample = [&](const QList<AppointmentModel>& list, const std::string& size) {
        const Figures f = measure(list);
        sides.note("week_repaint_" + size + "_ms", f.repaintMs);
        sides.note("next_week_" + size + "_ms", f.nextWeekMs);
        return f.repaintMs + f.nextWeekMs;
    };
    sides.side("week_5000_ms", [&] { return sample(small, "5000"); }).side("week_50000_ms", [&] {
        return sample(large, "50000");
    });
    sides.run(5);
    bench::Report report;
    for (const char* name :
         {"week_repaint_5000_ms", "week_repaint_50000_ms", "next_week_5000_ms", "next_week_50000_ms"})
        report.figure(name, sides.median(name));
    return report.atMost(2, bench::ratioOf(sides.median("week_50000_ms"), sides.median("week_5000_ms")));
}

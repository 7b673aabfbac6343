// The events calendar area over the tenant's real lists and filter: switch
// week, month and week again, then move ten periods forward, each step
// until the area is rebuilt with the dates the calendar reported. Tenants
// of 5,000 and 50,000 appointments hold the same entries in the weeks
// shown; the larger one has 45,000 more in earlier years. Only visible
// entries may cost. A sample is one area of its own through the three
// switches and the ten steps; the sizes take turns over five rounds after
// one untimed round, each figure the median of its side, and the ratio of
// the large tenant to the small stays at most 2.
// Timed on the wall clock: the user waits for each switch and step to show,
// the event loop's turns and any other thread's work included.

#include <cstdio>
#include <vector>

#include <QApplication>

#include "core/config/app_config.h"
#include "core/scope/app_scope.h"
#include "core/time/app_clock.h"
#include "core/time/app_time.h"
#include "modules/event/presentation/calendar/calendar_component.h"
#include "modules/event/presentation/calendar_area/event_calendar_widget.h"
#include "modules/event/presentation/calendar_area/events_calendar_providers.h"
#include "modules/event/state/event_lists.h"
#include "modules/event/state/events_main_notifier.h"
#include "support/appointment_sample.h"
#include "support/bench_support.h"
#include "support/interleaved.h"

using namespace orv;

namespace {

constexpr int kTenant = 1;
constexpr int kSeries = 60;
constexpr int kPerWeek = 80;
constexpr int kWeeks = 16;
const QDate kFirstWeek(2026, 3, 2); // a Monday

QList<AppointmentModel> tenant(int total) {
    bench::AppointmentSample sample(total, kTenant, 10);
    for (int i = 0; i < kSeries; ++i)
        sample.addWeeklySeries(i);
    for (int w = 0; w <= kWeeks * 5; ++w)
        for (int i = 0; i < kPerWeek; ++i) {
            const QDate day = kFirstWeek.addDays(7 * w + i % 7);
            sample.add(AppTime::dateTime(day.year(), day.month(), day.day(), 6 + i % 14, 15 * (i % 4)),
                       45 + 15 * (i % 3));
        }
    return sample.takeWithHistory();
}

struct Figures {
    double switchMs = 0;
    double forwardMs = 0;
};

Figures measure(int total) {
    ManualClock clock(AppTime::dateTime(kFirstWeek.year(), kFirstWeek.month(), kFirstWeek.day(), 12));
    ScopedAppClock useClock(clock);
    AppScope scope;
    scope.read(appointmentNotifierProvider, kTenant).setList(tenant(total));
    EventsMainNotifier& main = scope.read(eventsMainProvider, kTenant);
    while (!main.state().hasValue())
        QCoreApplication::processEvents();
    main.loadAppointmentsFromSelectedTenant();
    CalendarController* controller = scope.read(calendarControllerProvider, kTenant).controller();

    EventCalendarWidget area(scope, kTenant);
    area.resize(1200, 900);
    area.show();
    // Until the area shows the view rebuilt with the dates it reported.
    const auto settle = [&](CalendarViewKind view) {
        for (;;) {
            QCoreApplication::processEvents();
            CalendarComponent* c = area.calendar();
            const auto& stored = area.visibleDates();
            if (c && c->isVisible() && c->view() == view && stored.count(view) &&
                !c->visibleDates().isEmpty() &&
                AppTime::fromWallClock(c->visibleDates().first()) == stored.at(view).first())
                break;
        }
        area.grab();
    };
    settle(CalendarViewKind::month);

    const auto begin = bench::Clock::now();
    for (const CalendarViewKind view :
         {CalendarViewKind::week, CalendarViewKind::month, CalendarViewKind::week}) {
        controller->setView(view);
        settle(view);
    }
    const double switchMs = bench::millisSince(begin);
    std::vector<double> moves;
    for (int i = 0; i < 10; ++i) {
        const auto step = bench::Clock::now();
        controller->forward();
        settle(CalendarViewKind::week);
        moves.push_back(bench::millisSince(step));
    }
    return {switchMs, bench::median(moves)};
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!AppTime::initialize())
        return 1;
    if (!AppConfig::isInitialized())
        AppConfig::init(AppConfig());
    bench::Interleaved sides;
    const auto sample = [&](int total) {
        const Figures f = measure(total);
        sides.note("switch_week_month_week_" + std::to_string(total) + "_ms", f.switchMs);
        sides.note("forward_period_" + std::to_string(total) + "_ms", f.forwardMs);
        return f.switchMs + 10 * f.forwardMs;
    };
    sides.side("switches_and_ten_periods_5000_ms", [&] { return sample(5000); })
        .side("switches_and_ten_periods_50000_ms", [&] { return sample(50000); });
    sides.run(5);
    bench::Report report;
    for (const char* name :
         {"switch_week_month_week_5000_ms", "switch_week_month_week_50000_ms", "forward_period_5000_ms",
          "forward_period_50000_ms", "switches_and_ten_periods_5000_ms", "switches_and_ten_periods_50000_ms"})
        report.figure(name, sides.median(name));
    return report.atMost(2, bench::ratioOf(sides.median("switches_and_ten_periods_50000_ms"),
                                           sides.median("switches_and_ten_periods_5000_ms")));
}

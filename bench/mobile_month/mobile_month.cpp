// The events calendar's month on the narrow layouts (dots in the cells,
// the selected day's list below them) over the tenant's real lists and
// filter: shown, then moved forward ten months, each step until the area
// is rebuilt with the dates the calendar reported. Tenants of 5,000 and
// 50,000 appointments hold the same entries in the months shown; the
// larger one has 45,000 more in earlier years. Only visible entries may
// cost. A sample is one area of its own shown and moved ten months; the
// sizes take turns over five rounds after one untimed round, each figure
// the median of its side, and the ratio of the large tenant to the small
// stays at most 2.
// Timed on the wall clock: the user waits for each month to show, the event
// loop's turns and any other thread's work included.

#include <cstdio>
#include <vector>

#include <QApplication>

#include "core/config/app_config.h"
#include "core/scope/app_scope.h"
#include "core/theme/device_type.h"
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
constexpr int kSeries = 40;
constexpr int kPerDay = 4;
const QDate kShownFrom(2026, 2, 23); // the Monday before March 2026
const QDate kShownTo(2027, 2, 14);   // the last date of January 2027's six weeks

QList<AppointmentModel> tenant(int total) {
    bench::AppointmentSample sample(total, kTenant, 10);
    for (int i = 0; i < kSeries; ++i)
        sample.addWeeklySeries(i);
    for (QDate day = kShownFrom; day <= kShownTo; day = day.addDays(1))
        for (int i = 0; i < kPerDay; ++i)
            sample.add(AppTime::dateTime(day.year(), day.month(), day.day(), 8 + 3 * i, 15 * (i % 4)),
                       45 + 15 * (i % 3));
    return sample.takeWithHistory();
}

struct Figures {
    double showMs = 0;
    double forwardMs = 0; // median of the ten
    double totalMs = 0;
};

Figures measure(int total) {
    ManualClock clock(AppTime::dateTime(2026, 3, 11, 12));
    ScopedAppClock useClock(clock);
    AppScope scope;
    scope.overrideWith(deviceTypeProvider,
                       [](AppScope&) { return std::make_unique<DeviceType>(DeviceType::mobile); });
    scope.read(appointmentNotifierProvider, kTenant).setList(tenant(total));
    EventsMainNotifier& main = scope.read(eventsMainProvider, kTenant);
    bench::waitFor([&] { return main.state().hasValue(); });
    main.loadAppointmentsFromSelectedTenant();
    CalendarController* controller = scope.read(calendarControllerProvider, kTenant).controller();

    const auto begin = bench::Clock::now();
    EventCalendarWidget area(scope, kTenant);
    area.resize(420, 860);
    area.show();
    // Until the area shows the month rebuilt with the dates it reported.
    const auto settle = [&] {
        bench::waitFor([&] {
            CalendarComponent* c = area.calendar();
            const auto& stored = area.visibleDates();
            return c && c->isVisible() && c->view() == CalendarViewKind::month &&
                   stored.count(CalendarViewKind::month) && !c->visibleDates().isEmpty() &&
                   AppTime::fromWallClock(c->visibleDates().first()) ==
                       stored.at(CalendarViewKind::month).first();
        });
        area.grab();
    };
    settle();
    const double showMs = bench::millisSince(begin);
    std::vector<double> moves;
    double sum = 0;
    for (int i = 0; i < 10; ++i) {
        const auto step = bench::Clock::now();
        controller->forward();
        settle();
        moves.push_back(bench::millisSince(step));
        sum += moves.back();
    }
    return {showMs, bench::median(moves), showMs + sum};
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
        sides.note("show_month_" + std::to_string(total) + "_ms", f.showMs);
        sides.note("forward_month_" + std::to_string(total) + "_ms", f.forwardMs);
        return f.totalMs;
    };
    sides.side("show_and_ten_months_5000_ms", [&] { return sample(5000); })
        .side("show_and_ten_months_50000_ms", [&] { return sample(50000); });
    sides.run(5);
    bench::Report report;
    for (const char* name :
         {"show_month_5000_ms", "show_month_50000_ms", "forward_month_5000_ms", "forward_month_50000_ms",
          "show_and_ten_months_5000_ms", "show_and_ten_months_50000_ms"})
        report.figure(name, sides.median(name));
    return report.atMost(2, bench::ratioOf(sides.median("show_and_ten_months_50000_ms"),
                                           sides.median("show_and_ten_months_5000_ms")));
}

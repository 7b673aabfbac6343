// One second of the dashboard's working-time card with a running timer: the
// tick that rewrites its figures, for a user with 200 and with 20,000 booked
// entries. Today's total must not cost more with more history: ratio is the
// 20,000 tick over the 200 one.

#include <chrono>
#include <cstdio>
#include <vector>

#include <QApplication>

#include "modules/worktime/live_views/live_views_fixture.h"
#include "modules/worktime/presentation/live/worktime_dashboard_card.h"
#include "support/bench_support.h"

using namespace orv;
using namespace orv::test::liveviews;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kTicks = 2000;

// The median of single ticks, in microseconds.
double tickMicros(int entries) {
    Fixture f({1}, cardSetting({timerAt("2024-06-10T06:00:00", true), 1.5, entries - 1}));
    f.clock.setNow(utc("2024-06-10T10:00:00"));
    QWidget host;
    host.resize(420, 320);
    auto* card = new WorktimeDashboardCard(f.scope(), kTenant, &host, &f.clock);
    card->setGeometry(host.rect());
    host.show();
    if (!QTest::qWaitFor([&] { return card->findChild<QLabel*>("worktime-dashboard-timer") != nullptr; },
                         60000))
        qFatal("the card did not load");
    if (f.hours().state().size() != entries)
        qFatal("wrong number of entries");
    std::vector<double> times;
    times.reserve(kTicks);
    for (int i = 0; i < kTicks; ++i) {
        f.clock.advance(std::chrono::seconds(1));
        const auto t0 = Clock::now();
        card->tick();
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    return orv::bench::median(times);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const double small = tickMicros(200);
    const double large = tickMicros(20000);
    std::printf("tick_200_entries_us: %.2f\n", small);
    std::printf("tick_20000_entries_us: %.2f\n", large);
    std::printf("target: <= 2\n");
    std::printf("ratio: %.2f\n", large / small);
    return 0;
}

// One second of the dashboard's working-time card with a running timer: the
// tick that rewrites its figures, for a user with 200 and with 20,000 booked
// entries. Today's total must not cost more with more history. A sample is
// the median of 400 ticks of a card built for it (two signed-in fixtures
// cannot live in one process at once); the sizes take turns over five
// rounds after one untimed round, each figure the median of its side, and
// the 20,000 tick over the 200 one stays at most 2.
// Timed on the process's CPU clock: a timer's tick that no user waits for,
// pure work on the one thread.

#include <chrono>
#include <cstdio>
#include <vector>

#include <QApplication>

#include "modules/worktime/live_views/live_views_fixture.h"
#include "modules/worktime/presentation/live/worktime_dashboard_card.h"
#include "support/bench_support.h"
#include "support/interleaved.h"

using namespace orv;
using namespace orv::test::liveviews;
using Clock = orv::bench::WorkClock;

namespace {

constexpr int kTicks = 400;

// The median of single ticks, in microseconds.
bench::Figure tickMicros(int entries) {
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
    bench::Interleaved sides;
    sides.side("tick_200_entries_us", [] { return tickMicros(200); }).side("tick_20000_entries_us", [] {
        return tickMicros(20000);
    });
    sides.run(5);
    return bench::Report().ratioAtMost(2, sides, "tick_20000_entries_us", "tick_200_entries_us", 2);
}

// The account menu's popup opened from the title bar's chip, shown and
// painted, over a signed-in session whose tenant list the test gateway
// streams, with 50 and with 500 tenants. A sample is the median of seven
// openings in a world signed in for it (two signed-in worlds cannot live
// in one process at once); the sizes take turns over five rounds after one
// untimed round, each figure the median of its side. Prints the medians in
// milliseconds as "name: value" and, last, how much longer 500 tenants
// take than 50 (target: at most 10, linear).
// Timed on the wall clock: the user waits for the popup a click opens, the
// event loop's turns and any other thread's work included.

#include <algorithm>
#include <cstdio>

#include <QApplication>
#include <QElapsedTimer>

#include "app/account/account_menu_world.h"
#include "support/bench_support.h"
#include "support/interleaved.h"

using namespace orv;
using namespace orv::test;

namespace {

using orv::bench::median;

constexpr int kRuns = 7;

bench::Figure measure(int tenants) {
    AccountMenuWorld world;
    std::vector<communicator::ProtoQuery> listed;
    for (int id = 1; id <= tenants; ++id)
        listed.push_back(tenantEnvelope(id, "Pfarrei St. Nummer " + std::to_string(id)));
    world.signIn({1}, 1, listed);
    world.showWindow();
    TitleBarRight* right = world.bar->titleBarRight();
    // The list is there before the first opening is timed.
    const bool ready = QTest::qWaitFor([&] {
        const TenantsNotifier* list = world.life.scope().existing(tenantsProvider);
        return right->accountChip()->isVisible() && list && list->state().hasValue();
    });
    if (!ready)
        return {};
    std::vector<double> opens;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        QTest::mouseClick(right->accountChip(), Qt::LeftButton);
        AnchoredMenu* menu = right->menu();
        if (!menu)
            return {};
        menu->grab();
        opens.push_back(double(timer.nsecsElapsed()) / 1e6);
        menu->close();
        QApplication::processEvents();
    }
    return median(opens);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    bench::Interleaved sides;
    sides.side("open_50_tenants_ms", [] { return measure(50); }).side("open_500_tenants_ms", [] {
        return measure(500);
    });
    sides.run(5);
    return bench::Report().ratioAtMost(10, sides, "open_500_tenants_ms", "open_50_tenants_ms", 2);
}

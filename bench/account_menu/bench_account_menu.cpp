// The account menu's popup opened from the title bar's chip, shown and
// painted, over a signed-in session whose tenant list the test gateway
// streams. Prints medians in milliseconds as "name: value" and, last, how
// much longer 500 tenants take than 50 (linear would be 10).

#include <algorithm>
#include <cstdio>

#include <QApplication>
#include <QElapsedTimer>

#include "app/account/account_menu_world.h"
#include "support/bench_support.h"

using namespace orv;
using namespace orv::test;

namespace {

using orv::bench::median;

constexpr int kRuns = 7;

double measure(int tenants) {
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
        return -1;
    std::vector<double> opens;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        QTest::mouseClick(right->accountChip(), Qt::LeftButton);
        AnchoredMenu* menu = right->menu();
        if (!menu)
            return -1;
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
    const double small = measure(50);
    const double large = measure(500);
    std::printf("open_50_tenants_ms: %.2f\n", small);
    std::printf("open_500_tenants_ms: %.2f\n", large);
    std::printf("target: <= 10\n");
    std::printf("ratio: %.2f\n", small > 0 ? large / small : 0.0);
    return 0;
}

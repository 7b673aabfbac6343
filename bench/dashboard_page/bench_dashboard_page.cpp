// Builds the dashboard page of a signed-in user and waits for its first
// paint: once with the four cards of a tenant with every card module, once
// for a tenant without any. The program is signed in over a loopback
// gateway beforehand and the layout loaded once, so the figures are the
// page's own work. Prints medians in milliseconds as "name: value"; the
// four cards must paint within one frame at 60 Hz (16 ms). The page
// without cards is shown beside it for the frame's share: it is no real
// page, so a ratio to it would mostly time the machine's noise.

#include <cstdio>

#include <QApplication>

#include "core/permissions/module_keys.h"
#include "features/dashboard/presentation/dashboard_page.h"
#include "shared/controls/dashboard/widgets/super_dashboard.h"
#include "support/app_life.h"
#include "support/bench_support.h"

using namespace orv;
using namespace orv::test;

namespace {

constexpr int kRuns = 15;

// Signs a user in whose tenant 3 grants the modules; false when the
// program did not get there.
bool signIn(AppLife& app, const QStringList& modules) {
    app.addUser("anna", 21, {{3, QStringList(modules) << ModuleKeys::dashboard}}, {{3, "St. Peter"}});
    app.window.show();
    if (!QTest::qWaitForWindowExposed(&app.window))
        return false;
    app.life.seedTokensFor("anna");
    app.life.root.reset();
    return app.shellWithLayout() != nullptr;
}

// The median time from building a page to its first paint with what it
// should show.
double firstPaint(AppLife& app, bool withCards) {
    std::vector<double> runs;
    for (int i = 0; i < kRuns + 1; ++i) {
        const auto start = bench::Clock::now();
        auto* page = new DashboardPage(app.scope());
        page->resize(1200, 760);
        page->show();
        const bool shown = QTest::qWaitFor([&] {
            return withCards ? page->board() && page->board()->columnIds(0).size() == 2 &&
                                   page->board()->columnIds(1).size() == 2
                             : page->emptyText() != nullptr;
        });
        page->grab();
        const double ms = bench::millisSince(start);
        delete page;
        if (!shown) {
            std::fprintf(stderr, "the page did not show what it should\n");
            return -1;
        }
        if (i > 0) // the first run warms caches up
            runs.push_back(ms);
    }
    return bench::median(runs);
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    double fourCards = 0;
    double noCards = 0;
    {
        AppLife app;
        if (!signIn(app, {ModuleKeys::members, ModuleKeys::events, ModuleKeys::worktime}))
            return 1;
        fourCards = firstPaint(app, true);
    }
    {
        AppLife app;
        if (!signIn(app, {ModuleKeys::documents}))
            return 1;
        noCards = firstPaint(app, false);
    }
    if (fourCards < 0 || noCards < 0)
        return 1;
    std::printf("four_cards_first_paint_ms: %.2f\n", fourCards);
    std::printf("no_cards_first_paint_ms: %.2f\n", noCards);
    std::printf("target: <= 16\n");
    std::printf("ratio: %.2f\n", fourCards);
    return 0;
}

// The dashboard page of a signed-in user with the four cards of a tenant
// with every card module, from building it to its first paint, against its
// floor: the same four cards (frame, header and the view their builder
// makes over the same scope and data) in a plain two-column grid, without
// the page and its board. The program is signed in over a loopback
// gateway beforehand and the layout loaded once, so the figures are the
// page's own work. The two take turns over fifteen rounds after one
// untimed round, each figure the median of its side. Prints the medians in
// milliseconds as "name: value" and last "ratio:" of the page to the bare
// cards (target: at most 2): the page's header and stack and the board's
// scroll area and columns may cost at most what the cards cost.

#include <cstdio>

#include <QApplication>
#include <QGridLayout>

#include "core/l10n/app_localizations.h"
#include "core/permissions/enabled_modules.h"
#include "core/permissions/module_keys.h"
#include "features/dashboard/presentation/dashboard_card_definitions.h"
#include "features/dashboard/presentation/dashboard_page.h"
#include "shared/controls/dashboard/widgets/super_dashboard.h"
#include "shared/controls/dashboard/widgets/super_dashboard_card.h"
#include "support/app_life.h"
#include "support/bench_support.h"
#include "support/interleaved.h"

using namespace orv;
using namespace orv::test;

namespace {

constexpr int kRuns = 15;
constexpr int kTenant = 3;

// Signs a user in whose tenant grants the modules; false when the
// program did not get there.
bool signIn(AppLife& app, const QStringList& modules) {
    app.addUser("anna", 21, {{kTenant, QStringList(modules) << ModuleKeys::dashboard}},
                {{kTenant, "St. Peter"}});
    app.window.show();
    if (!QTest::qWaitForWindowExposed(&app.window))
        return false;
    app.life.seedTokensFor("anna");
    app.life.root.reset();
    return app.shellWithLayout() != nullptr;
}

// From building the page to its first paint with its four cards.
bench::Figure pagePaint(AppLife& app) {
    const auto start = bench::WorkClock::now();
    auto* page = new DashboardPage(app.scope());
    page->resize(1200, 760);
    page->show();
    const bool shown = bench::waitFor([&] {
        return page->board() && page->board()->columnIds(0).size() == 2 &&
               page->board()->columnIds(1).size() == 2;
    });
    page->grab();
    const double ms = bench::millisSince(start);
    delete page;
    if (!shown) {
        std::fprintf(stderr, "the page did not show its four cards\n");
        return {};
    }
    return ms;
}

// From building the four cards, as the board builds them, to their first
// paint in a plain grid.
bench::Figure cardsPaint(AppLife& app) {
    const auto start = bench::WorkClock::now();
    const SuperDashboardCards cards =
        buildAllowedDashboardCards(app.scope().read(enabledModulesProvider, kTenant).state(), app.scope(),
                                   kTenant, AppLocalizations::german());
    auto* grid = new QWidget;
    auto* layout = new QGridLayout(grid);
    for (const SuperDashboardModel& card : cards)
        layout->addWidget(new SuperDashboardCard(card, false, {}, grid), card.row, card.column);
    grid->resize(1200, 760);
    grid->show();
    grid->grab();
    const double ms = bench::millisSince(start);
    delete grid;
    if (cards.size() != 4) {
        std::fprintf(stderr, "%lld cards instead of four\n", static_cast<long long>(cards.size()));
        return {};
    }
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    AppLife app;
    if (!signIn(app, {ModuleKeys::members, ModuleKeys::events, ModuleKeys::worktime}))
        return 1;
    bench::Interleaved sides;
    sides.side("four_cards_page_first_paint_ms", [&] { return pagePaint(app); })
        .side("four_cards_bare_first_paint_ms", [&] { return cardsPaint(app); });
    sides.run(kRuns);
    return bench::Report().ratioAtMost(2, sides, "four_cards_page_first_paint_ms",
                                       "four_cards_bare_first_paint_ms", 2);
}

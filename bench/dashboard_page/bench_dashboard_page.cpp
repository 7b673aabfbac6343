// The dashboard page of the sample user (the devserver's sample records, as
// `scripts/run` shows them) with the four cards of a parish with every card
// module, from building it to its first paint, against its floor: the same
// four cards (frame, header and the view their builder makes over the same
// scope and data) in a plain two-column grid, without the page and its board.
// Since that floor is the program's own cards, a card that grows slower would
// lower the page's ratio; so each card is held against a plain floor of the
// same data as well: the texts it shows (its labels, buttons and the cells of
// its lists) as plain labels in a plain widget of the card's size. The
// program is signed in beforehand, the layout and every card's data loaded
// once, so the figures are the page's own work. All sides take turns over
// fifteen rounds after one untimed round, each figure the median of its side,
// on the wall clock: the user waits for the page's first paint. Prints the
// medians in milliseconds, each card's ratio to its plain floor (a card above
// 6 times its floor fails the benchmark) and last "ratio:" of the page to the
// bare cards (target: at most 2): the page's header and stack and the board's
// scroll area and columns may cost at most what the cards cost.

#include <cstdio>
#include <string>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/l10n/app_localizations.h"
#include "core/permissions/enabled_modules.h"
#include "core/permissions/module_keys.h"
#include "core/time/app_time.h"
#include "core/widgets/elided_label.h"
#include "features/dashboard/presentation/dashboard_card_definitions.h"
#include "features/dashboard/presentation/dashboard_page.h"
#include "shared/controls/dashboard/widgets/super_dashboard.h"
#include "shared/controls/dashboard/widgets/super_dashboard_card.h"
#include "support/app_life.h"
#include "support/bench_support.h"
#include "support/interleaved.h"
#include "support/sample_life.h"

using namespace orv;
using namespace orv::test;

namespace {

constexpr int kRuns = 15;
constexpr int kTenant = 1; // St. Anna, the sample user's first parish
// A card's size on a board of 1200 by 760.
constexpr int kCardWidth = 600;
constexpr int kCardHeight = 380;
constexpr double kCardOverPlain = 6;

SuperDashboardCards cardsOf(AppLife& app) {
    return buildAllowedDashboardCards(app.scope().read(enabledModulesProvider, kTenant).state(), app.scope(),
                                      kTenant, AppLocalizations::german());
}

// From building the page to its first paint with its four cards.
bench::Figure pagePaint(AppLife& app) {
    const auto start = bench::Clock::now();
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
    const auto start = bench::Clock::now();
    const SuperDashboardCards cards = cardsOf(app);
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

// The texts a user reads on a shown widget: its labels, its buttons and
// the cells of its lists and tables.
QStringList textsOn(const QWidget& widget) {
    QStringList texts;
    for (const QObject* child : widget.findChildren<QObject*>()) {
        const auto* shown = qobject_cast<const QWidget*>(child);
        if (!shown || !shown->isVisible())
            continue;
        if (const auto* label = qobject_cast<const QLabel*>(shown))
            texts << label->text();
        else if (const auto* elided = qobject_cast<const ElidedLabel*>(shown))
            texts << elided->text();
        else if (const auto* button = qobject_cast<const QAbstractButton*>(shown))
            texts << button->text();
        else if (const auto* view = qobject_cast<const QAbstractItemView*>(shown); view && view->model()) {
            const QAbstractItemModel& model = *view->model();
            for (int row = 0; row < model.rowCount(); ++row)
                for (int column = 0; column < model.columnCount(); ++column)
                    texts << model.index(row, column).data().toString();
        }
    }
    texts.removeAll(QString());
    return texts;
}

// From building one card, as the board builds it, to its first paint,
// alone in a plain widget of its size; texts gets what it shows once its
// loads are in.
bench::Figure cardPaint(const SuperDashboardModel& card, QStringList* texts = nullptr) {
    const auto start = bench::Clock::now();
    QWidget holder;
    auto* layout = new QVBoxLayout(&holder);
    layout->addWidget(new SuperDashboardCard(card, false, {}, &holder));
    holder.resize(kCardWidth, kCardHeight);
    holder.show();
    holder.grab();
    const double ms = bench::millisSince(start);
    if (texts) {
        QTest::qWait(300);
        *texts = textsOn(holder);
    }
    return ms;
}

// The floor of a card: the same texts as plain labels in a plain widget of
// its size, to its first paint.
bench::Figure plainPaint(const QStringList& texts) {
    const auto start = bench::Clock::now();
    QWidget holder;
    auto* layout = new QVBoxLayout(&holder);
    for (const QString& text : texts)
        layout->addWidget(new QLabel(text, &holder));
    holder.resize(kCardWidth, kCardHeight);
    holder.show();
    holder.grab();
    return bench::millisSince(start);
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (!AppTime::initialize())
        return 1;
    SampleLife sample{AppTime::now()};
    if (!sample.signIn(true))
        return 1;
    AppLife& app = sample.app;
    const SuperDashboardCards cards = cardsOf(app);
    std::vector<std::pair<std::string, QStringList>> shown;
    for (const SuperDashboardModel& card : cards) {
        QStringList texts;
        // Once untimed, and a moment for its loads, so that the card's data
        // is in the scope and its texts are those of every later build.
        cardPaint(card, &texts);
        cardPaint(card, &texts);
        shown.push_back({card.id.toStdString(), texts});
    }

    bench::Interleaved sides;
    sides.side("four_cards_page_first_paint_ms", [&] { return pagePaint(app); })
        .side("four_cards_bare_first_paint_ms", [&] { return cardsPaint(app); });
    for (size_t i = 0; i < shown.size(); ++i) {
        const SuperDashboardModel card = cards.at(qsizetype(i));
        const QStringList texts = shown[i].second;
        sides.side("card_" + shown[i].first + "_ms", [card] { return cardPaint(card); })
            .side("plain_" + shown[i].first + "_ms", [texts] { return plainPaint(texts); });
    }
    sides.run(kRuns);

    bench::Report report;
    bench::Figure worst = 0.0;
    for (const auto& [key, texts] : shown) {
        report.count("card_" + key + "_texts", texts.size());
        report.figure("card_" + key + "_ms", sides.median("card_" + key + "_ms"), 2);
        report.figure("plain_" + key + "_ms", sides.median("plain_" + key + "_ms"), 2);
        const bench::Figure ratio =
            bench::ratioOf(sides.median("card_" + key + "_ms"), sides.median("plain_" + key + "_ms"));
        report.figure("card_" + key + "_over_plain", ratio, 2);
        if (ratio && worst)
            worst = std::max(*worst, *ratio);
        else
            worst.reset();
        report.require(!ratio || *ratio <= kCardOverPlain, "card " + key + " within " +
                                                               std::to_string(int(kCardOverPlain)) +
                                                               " times its plain floor");
    }
    report.require(shown.size() == 4, "four cards");
    report.figure("slowest_card_over_plain", worst, 2);
    return report.ratioAtMost(2, sides, "four_cards_page_first_paint_ms", "four_cards_bare_first_paint_ms",
                              2);
}

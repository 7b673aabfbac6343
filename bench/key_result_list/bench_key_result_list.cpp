// A state change of the key-management result list: one distribution is
// returned, then the list is filtered by set and mode and the list model
// updated, with 5,000 and 50,000 distributions in all data and under a set.
// The cost must grow no worse than linearly, and the list view holds no
// widget per card: its child count and the resident memory are printed.
// Then one selection change in all data, the commonest change, which must
// stay within a frame (16 ms) at 50,000.

#include <chrono>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QListView>

#include "core/l10n/app_localizations.h"
#include "core/time/app_time.h"
#include "modules/key_management/presentation/shell/key_management_result_view.h"
#include "support/bench_support.h"

using namespace orv;
using Clock = std::chrono::steady_clock;

namespace {

using orv::bench::median;
using orv::bench::memoryLine;
using orv::bench::millisSince;

constexpr int kKeySets = 200;

struct Timings {
    double all = 0;
    double bySet = 0;
    double select = 0;
    qint64 rss = 0;
    int viewChildren = 0;
};

Timings measure(int count) {
    QList<KeyModel> keys;
    for (int k = 1; k <= kKeySets; ++k) {
        KeyModel key;
        key.schluesselId = k;
        key.schluesselNummer = QStringLiteral("K-%1").arg(k);
        keys.append(key);
    }
    QList<KeyDistribution> distributions;
    distributions.reserve(count);
    for (int i = 1; i <= count; ++i) {
        KeyDistribution d;
        d.schluesselausgabeId = i;
        d.schluesselId = 1 + i % kKeySets;
        d.schluesselausgabeVorname = QStringLiteral("Vorname %1").arg(i % 50);
        d.schluesselausgabeNachname = QStringLiteral("Nachname %1").arg(i % 70);
        d.schluesselausgabeAusgabe = 1577836800000LL + qint64(i) * 3600000;
        distributions.append(d);
    }
    const AppLocalizationsDe l10n;
    KeyResultListModel model;
    QListView view;
    view.setUniformItemSizes(true);
    view.setModel(&model);
    view.setItemDelegate(new KeyCardDelegate(model, &view));
    view.resize(420, 900);
    view.show();
    QApplication::processEvents();

    Timings out;
    for (const bool underSet : {false, true}) {
        const std::optional<KeyModel> selected =
            underSet ? std::optional<KeyModel>(keys.at(0)) : std::nullopt;
        const ActiveDataViewMode mode = ActiveDataViewMode::allData;
        model.show(l10n, keys, distributions, selected, std::nullopt, mode);
        std::vector<double> rounds;
        for (int round = 0; round < 7; ++round) {
            // The next open one of the shown set comes back.
            const int index = (round * kKeySets) % count;
            distributions[index].schluesselausgabeZurueck = 1700000000000LL + round;
            const Clock::time_point started = Clock::now();
            model.show(l10n, keys, distributions, selected, std::nullopt, mode);
            QApplication::processEvents();
            rounds.push_back(millisSince(started));
        }
        (underSet ? out.bySet : out.all) = median(rounds);
    }
    // A click on one card after another: the state keeps its lists.
    model.show(l10n, keys, distributions, std::nullopt, std::nullopt, ActiveDataViewMode::allData);
    std::vector<double> rounds;
    for (int round = 0; round < 7; ++round) {
        const KeyDistribution clicked = distributions.at((round * 7919) % count);
        const Clock::time_point started = Clock::now();
        model.show(l10n, keys, distributions, std::nullopt, clicked, ActiveDataViewMode::allData);
        QApplication::processEvents();
        rounds.push_back(millisSince(started));
    }
    out.select = median(rounds);
    out.rss = memoryLine("VmRSS:");
    out.viewChildren = int(view.viewport()->findChildren<QWidget*>().size());
    return out;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    AppTime::initialize();
    const Timings small = measure(5000);
    const Timings large = measure(50000);
    std::printf("return_all_5000_ms: %.3f\n", small.all);
    std::printf("return_all_50000_ms: %.3f\n", large.all);
    std::printf("return_set_5000_ms: %.3f\n", small.bySet);
    std::printf("return_set_50000_ms: %.3f\n", large.bySet);
    std::printf("select_5000_ms: %.3f\n", small.select);
    std::printf("select_50000_ms: %.3f (target 16)\n", large.select);
    std::printf("card_widgets_5000: %d\n", small.viewChildren);
    std::printf("card_widgets_50000: %d\n", large.viewChildren);
    std::printf("rss_5000_mib: %.1f\n", double(small.rss) / (1024.0 * 1024.0));
    std::printf("rss_50000_mib: %.1f\n", double(large.rss) / (1024.0 * 1024.0));
    std::printf("target: <= 12\n");
    std::printf("ratio: %.2f\n", large.all / small.all);
    return 0;
}

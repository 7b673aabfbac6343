// A state change of the key-management result list: one distribution is
// returned, then the list is filtered by set and mode and the list model
// updated, with 5,000 and 50,000 distributions in all data and under a set.
// The cost must grow no worse than linearly: in all data it is held
// against a plain copy of the same distributions. The list view holds no
// widget per card: its child count and the resident memory are printed.
// Then one selection change in all data, the commonest change. All of
// them take turns over seven rounds after one untimed round, each figure
// the median of its side; "ratio:" is how returning one in all data grows
// from 5,000 to 50,000 over how the copy grows in the same run (target: at
// most 1.3).

#include <chrono>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QListView>

#include "core/l10n/app_localizations.h"
#include "core/time/app_time.h"
#include "modules/key_management/presentation/shell/key_management_result_view.h"
#include "support/bench_support.h"
#include "support/interleaved.h"

using namespace orv;
using Clock = orv::bench::WorkClock;

namespace {

using orv::bench::memoryLine;
using orv::bench::millisSince;

constexpr int kKeySets = 200;
constexpr int kRounds = 7;

// A list model and its shown view over count distributions.
struct Case {
    explicit Case(int count) {
        for (int k = 1; k <= kKeySets; ++k) {
            KeyModel key;
            key.schluesselId = k;
            key.schluesselNummer = QStringLiteral("K-%1").arg(k);
            keys.append(key);
        }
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
        view.setUniformItemSizes(true);
        view.setModel(&model);
        view.setItemDelegate(new KeyCardDelegate(model, &view));
        view.resize(420, 900);
        view.show();
        model.show(l10n, keys, distributions, std::nullopt, std::nullopt, ActiveDataViewMode::allData);
        QApplication::processEvents();
        rss = memoryLine("VmRSS:");
    }

    // The next open one of the shown set comes back, and the list shows
    // the new state; in milliseconds. The list shows that set already.
    double returned(bool underSet) {
        const std::optional<KeyModel> selected =
            underSet ? std::optional<KeyModel>(keys.at(0)) : std::nullopt;
        model.show(l10n, keys, distributions, selected, std::nullopt, ActiveDataViewMode::allData);
        QApplication::processEvents();
        const int index = (++returns * kKeySets) % int(distributions.size());
        distributions[index].schluesselausgabeZurueck = 1700000000000LL + returns;
        const Clock::time_point started = Clock::now();
        model.show(l10n, keys, distributions, selected, std::nullopt, ActiveDataViewMode::allData);
        QApplication::processEvents();
        return millisSince(started);
    }

    // A click on one card after another in all data: the state keeps its
    // lists.
    double selected() {
        model.show(l10n, keys, distributions, std::nullopt, std::nullopt, ActiveDataViewMode::allData);
        QApplication::processEvents();
        const KeyDistribution clicked = distributions.at((++clicks * 7919) % int(distributions.size()));
        const Clock::time_point started = Clock::now();
        model.show(l10n, keys, distributions, std::nullopt, clicked, ActiveDataViewMode::allData);
        QApplication::processEvents();
        return millisSince(started);
    }

    int viewChildren() const { return int(view.viewport()->findChildren<QWidget*>().size()); }

    const AppLocalizationsDe l10n;
    QList<KeyModel> keys;
    QList<KeyDistribution> distributions;
    KeyResultListModel model;
    QListView view;
    qint64 rss = 0;
    int returns = 0;
    int clicks = 0;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    AppTime::initialize();
    Case small(5000);
    Case large(50000);
    bench::Interleaved sides;
    sides.side("return_all_5000_ms", [&] { return small.returned(false); })
        .side("return_all_50000_ms", [&] { return large.returned(false); })
        .side("return_set_5000_ms", [&] { return small.returned(true); })
        .side("return_set_50000_ms", [&] { return large.returned(true); })
        .side("select_5000_ms", [&] { return small.selected(); })
        .side("select_50000_ms", [&] { return large.selected(); })
        .side("copy_5000_ms", [&] { return bench::plainCopyMs(small.distributions); })
        .side("copy_50000_ms", [&] { return bench::plainCopyMs(large.distributions); });
    sides.run(kRounds);
    bench::Report report;
    for (const char* name :
         {"return_set_5000_ms", "return_set_50000_ms", "select_5000_ms", "select_50000_ms"})
        report.figure(name, sides.median(name));
    report.count("card_widgets_5000", small.viewChildren());
    report.count("card_widgets_50000", large.viewChildren());
    report.figure("rss_5000_mib", double(small.rss) / (1024.0 * 1024.0), 1);
    report.figure("rss_50000_mib", double(large.rss) / (1024.0 * 1024.0), 1);
    return report.growthAtMost(1.3, sides, "return_all_5000_ms", "return_all_50000_ms", "copy_5000_ms",
                               "copy_50000_ms");
}

// A state change of the key-management result list: one distribution is
// returned, then the list is filtered by set and mode and the list model
// updated and shown, with 12,000 to 50,000 distributions in all data and
// under a set. The cost must grow no worse than linearly: in all data it
// is held against a plain copy of the same distributions, at three sizes
// and once over a handful (the fixed cost, under a fifth of the smallest
// size's time), the exponents of time over size fitted for both; the
// return's may exceed the copy's by at most 0.15. The list view holds no
// widget per card: its child count and the resident memory are printed.
// Then one selection change in all data, the commonest change. All of
// them take turns over eleven rounds after one untimed round, each figure
// the median of its side. The user waits for the list to show the change,
// so the list's sides are timed on the wall clock; the copy, pure work on
// the one thread, on the process's CPU clock.

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QListView>

#include "core/l10n/app_localizations.h"
#include "core/time/app_time.h"
#include "modules/key_management/presentation/shell/key_management_result_view.h"
#include "support/bench_support.h"
#include "support/interleaved.h"

using namespace orv;
using Clock = orv::bench::Clock;

namespace {

using orv::bench::memoryLine;
using orv::bench::millisSince;

constexpr int kKeySets = 200;
constexpr int kRounds = 11;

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
    bench::keepHeapLikeARunningClient();
    QApplication app(argc, argv);
    AppTime::initialize();
    // The list's screen costs its paint whatever the size: from 12,000 on it
    // is under a fifth of the change. Larger lists than 50,000 are mapped
    // afresh on every copy here, and the page faults would swamp the work.
    const bench::Scale scale{
        .work = "return_all", .floor = "copy", .sizes = {12000, 25000, 50000}, .tiny = 50};
    std::map<long, std::unique_ptr<Case>> cases;
    for (long size : scale.sizes)
        cases[size] = std::make_unique<Case>(int(size));
    cases[scale.tiny] = std::make_unique<Case>(int(scale.tiny));
    bench::Interleaved sides;
    scale.addTo(
        sides, [&](long size) { return cases.at(size)->returned(false); },
        [&](long size) { return bench::plainCopyMs(cases.at(size)->distributions); });
    const long ends[] = {scale.sizes.front(), scale.sizes.back()};
    for (long size : ends) {
        Case& c = *cases.at(size);
        sides.side("return_set_" + std::to_string(size) + "_ms", [&c] { return c.returned(true); })
            .side("select_" + std::to_string(size) + "_ms", [&c] { return c.selected(); });
    }
    sides.run(kRounds);
    bench::Report report;
    for (long size : ends) {
        const std::string n = std::to_string(size);
        report.figure("return_set_" + n + "_ms", sides.median("return_set_" + n + "_ms"));
        report.figure("select_" + n + "_ms", sides.median("select_" + n + "_ms"));
        report.count("card_widgets_" + n, cases.at(size)->viewChildren());
        report.figure("rss_" + n + "_mib", double(cases.at(size)->rss) / (1024.0 * 1024.0), 1);
    }
    return report.exponentWithin(0.15, sides, scale);
}

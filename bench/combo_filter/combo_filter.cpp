// The choice editor of a filter field narrows a selection list of 5,000
// entries at every keystroke: one-, two- and three-letter texts, against a
// bare QString::startsWith scan of the same labels. The labels are folded
// once per list, so a keystroke costs a few plain scans at most. A sample
// is every text filtered 20 times; filter and scan take turns over 41
// rounds after one untimed round, each figure the median of its side.
// Prints the medians in microseconds per round of the six texts as "name:
// value" and, last, the ratio of the filter to the bare scan (target: at
// most 4).
// Timed on the process's CPU clock: pure work on the one thread from start to
// end, nothing waits beside it.

#include <cstdio>
#include <random>

#include <QCoreApplication>

#include "features/search/services/filters/combo_filter_options.h"
#include "support/bench_support.h"
#include "support/interleaved.h"

using namespace orv;
using namespace orv::bench;

namespace {

using Clock = orv::bench::WorkClock;

constexpr int kEntries = 5000;
constexpr int kRounds = 41;
constexpr int kRepeats = 20;

const QStringList kParts{"Markt", "Rosen", "Berg", "Bahnhof", "Kirch", "Linden", "See",  "Mühle",
                         "Alte",  "Neue",  "Ober", "Unter",   "Wald",  "Sonnen", "Post", "Schul"};
const QStringList kKinds{"gasse", "weg", "strasse", "platz", "rain", "matt", "halde", "acker"};

QList<TxtModel> streets() {
    std::mt19937 random(5);
    QList<TxtModel> list;
    list.reserve(kEntries);
    for (int i = 0; i < kEntries; ++i) {
        TxtModel t;
        t.id = i + 1;
        QString name = kParts[int(random() % kParts.size())] + kKinds[int(random() % kKinds.size())];
        if (random() % 3 == 0)
            name = kParts[int(random() % kParts.size())] + u' ' + name;
        t.txtName = QStringLiteral(" %1 %2 ").arg(name).arg(i % 97);
        list.append(t);
    }
    return list;
}

const QStringList kTexts{"m", "ma", "mar", "w", "we", "weg"};

// Microseconds for one pass over the six texts, the mean of kRepeats.
template <class Work> double micros(Work work) {
    const Clock::time_point started = Clock::now();
    for (int r = 0; r < kRepeats; ++r) {
        for (const QString& text : kTexts)
            work(text);
    }
    return millisSince(started) * 1000.0 / kRepeats;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QList<ComboFilterOption> options = ComboFilterOptions::build(streets());
    if (options.size() != kEntries)
        qFatal("expected %d options, got %lld", kEntries, static_cast<long long>(options.size()));
    QStringList labels;
    for (const ComboFilterOption& o : options)
        labels.append(o.label);

    qsizetype shown = 0;
    bench::Interleaved sides;
    sides.side("filter_us", [&] {
        return micros(
            [&](const QString& text) { shown += ComboFilterOptions::filter(options, text).size(); });
    });
    sides.side("bare_scan_us", [&] {
        return micros([&](const QString& text) {
            for (const QString& label : labels)
                shown += label.startsWith(text) ? 1 : 0;
        });
    });
    sides.run(kRounds);
    if (shown == 0)
        qFatal("nothing matched");
    return bench::Report().ratioAtMost(4, sides, "filter_us", "bare_scan_us", 1);
}

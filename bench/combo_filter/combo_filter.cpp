// The choice editor of a filter field narrows a selection list of 5,000
// entries at every keystroke: one-, two- and three-letter texts, against a
// bare QString::startsWith scan of the same labels. The labels are folded
// once per list, so a keystroke costs a few plain scans at most. Prints
// the medians as "name: value" and, last, the ratio of the filter to the
// bare scan (target: at most 4).

#include <cstdio>
#include <random>

#include <QCoreApplication>

#include "features/search/services/filters/combo_filter_options.h"
#include "support/bench_support.h"

using namespace orv;
using namespace orv::bench;

namespace {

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

template <class Work> double medianMicros(Work work) {
    std::vector<double> times;
    for (int round = 0; round < kRounds; ++round) {
        const Clock::time_point started = Clock::now();
        for (int r = 0; r < kRepeats; ++r)
            work();
        times.push_back(millisSince(started) * 1000.0 / kRepeats);
    }
    return median(times);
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

    double filterTotal = 0;
    double bareTotal = 0;
    qsizetype shown = 0;
    for (const QString& text : {QStringLiteral("m"), QStringLiteral("ma"), QStringLiteral("mar"),
                                QStringLiteral("w"), QStringLiteral("we"), QStringLiteral("weg")}) {
        const double filtered =
            medianMicros([&] { shown += ComboFilterOptions::filter(options, text).size(); });
        const double bare = medianMicros([&] {
            for (const QString& label : labels)
                shown += label.startsWith(text) ? 1 : 0;
        });
        std::printf("filter_%s_us: %.1f\n", qPrintable(text), filtered);
        std::printf("bare_scan_%s_us: %.1f\n", qPrintable(text), bare);
        filterTotal += filtered;
        bareTotal += bare;
    }
    if (shown == 0)
        qFatal("nothing matched");
    std::printf("target: <= 4\n");
    std::printf("ratio: %.2f\n", filterTotal / bareTotal);
    return 0;
}

// The summary grid's rows rebuilt from 2,000 key sets and 5,000 or 50,000
// distributions: counts per set, the search and status filter, and the
// order by number. The work must grow no worse than linearly with the
// distributions.

#include <cstdio>
#include <vector>

#include <QCoreApplication>

#include "modules/key_management/services/key_overview_rows.h"
#include "support/bench_support.h"

using namespace orv;

namespace {

using orv::bench::Clock;
using orv::bench::median;
using orv::bench::millisSince;

constexpr int kKeySets = 2000;
constexpr int kRuns = 15;

QList<KeyModel> keySets() {
    QList<KeyModel> keys;
    for (int i = 0; i < kKeySets; ++i) {
        // Numbers out of order, so the sort has work to do.
        keys.append(KeyModel{.schluesselId = i + 1,
                             .schluesselNummer = QString::number((i * 7919) % 10007),
                             .schluesselBeschreibung = QStringLiteral("Raum %1").arg(i % 97),
                             .schluesselActiv = i % 10 == 7 ? 0 : 1,
                             .schluesselAnzahl = 2 + i % 12});
    }
    return keys;
}

QList<KeyDistribution> distributions(int count) {
    QList<KeyDistribution> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        out.append(KeyDistribution{.schluesselausgabeId = i + 1,
                                   .schluesselId = 1 + i % kKeySets,
                                   .schluesselausgabeAusgabe = 1577836800000LL + qint64(i) * 3600000,
                                   .schluesselausgabeZurueck =
                                       i % 4 == 0 ? 0 : 1577836800000LL + qint64(i) * 7200000});
    }
    return out;
}

double measure(const QList<KeyModel>& keys, const QList<KeyDistribution>& list) {
    const KeyStatusLabels labels{QStringLiteral("Ausgeliehen"), QStringLiteral("Zurückgegeben")};
    const KeySummaryFilter filter{QStringLiteral("raum 1"), {labels.lentOut}};
    std::vector<double> times;
    qsizetype rows = 0;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = Clock::now();
        const KeySummaryData data = buildKeySummary(keys, list, ActiveDataViewMode::allData);
        rows += filterKeySummary(data, filter, labels).size();
        times.push_back(millisSince(start));
    }
    if (rows == 0)
        std::printf("no rows passed\n");
    return median(times);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QList<KeyModel> keys = keySets();
    const double small = measure(keys, distributions(5000));
    const double large = measure(keys, distributions(50000));
    std::printf("summary_rows_5000_ms: %.3f\n", small);
    std::printf("summary_rows_50000_ms: %.3f\n", large);
    std::printf("target: <= 12\n");
    std::printf("ratio: %.2f\n", large / small);
    return 0;
}

// The summary grid's rows rebuilt from 2,000 key sets and 5,000 or 50,000
// distributions: counts per set, the search and status filter, and the
// order by number. The work must grow no worse than linearly with the
// distributions: the floor is a plain copy of the same distributions. The
// four (rows and copy, small and large) take turns over fifteen rounds
// after one untimed round, each figure the median of its side; "ratio:" is
// how the rows grow from 5,000 to 50,000 distributions over how the copy
// grows in the same run (target: at most 1.3).

#include <cstdio>
#include <vector>

#include <QCoreApplication>

#include "modules/key_management/services/key_overview_rows.h"
#include "support/bench_support.h"
#include "support/interleaved.h"

using namespace orv;

namespace {

using Clock = orv::bench::WorkClock;
using orv::bench::millisSince;

constexpr int kKeySets = 2000;
constexpr int kRounds = 15;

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

// The summary's rows built and filtered once, in milliseconds; empty when
// no row passed.
bench::Figure summaryRows(const QList<KeyModel>& keys, const QList<KeyDistribution>& list) {
    const KeyStatusLabels labels{QStringLiteral("Ausgeliehen"), QStringLiteral("Zurückgegeben")};
    const KeySummaryFilter filter{QStringLiteral("raum 1"), {labels.lentOut}};
    const auto start = Clock::now();
    const KeySummaryData data = buildKeySummary(keys, list, ActiveDataViewMode::allData);
    const qsizetype rows = filterKeySummary(data, filter, labels).size();
    const double ms = millisSince(start);
    return rows > 0 ? bench::Figure(ms) : std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QList<KeyModel> keys = keySets();
    const QList<KeyDistribution> small = distributions(5000);
    const QList<KeyDistribution> large = distributions(50000);
    bench::Interleaved sides;
    sides.side("summary_rows_5000_ms", [&] { return summaryRows(keys, small); })
        .side("summary_rows_50000_ms", [&] { return summaryRows(keys, large); })
        .side("copy_5000_ms", [&] { return bench::plainCopyMs(small); })
        .side("copy_50000_ms", [&] { return bench::plainCopyMs(large); });
    sides.run(kRounds);
    return bench::Report().growthAtMost(1.3, sides, "summary_rows_5000_ms", "summary_rows_50000_ms",
                                        "copy_5000_ms", "copy_50000_ms");
}

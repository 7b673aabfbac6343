// The summary grid's rows rebuilt from 5,000 to 50,000 distributions and
// their key sets, one for 25 distributions: counts per set, the search and
// status filter, and the order by number. The work must grow no worse than
// linearly with the distributions: the floor is a plain copy of the same
// distributions. The sides (rows and copy at three sizes, and the rows over a
// handful of distributions: their fixed cost, which must stay under a fifth
// of the smallest size's time) take turns over fifteen rounds after one
// untimed round, each figure the median of its side, on the process's CPU
// clock: the rows are computed on the one thread from start to end, nothing
// waits beside them. The exponent of time over size is fitted for the rows
// and for the copy; the rows' may exceed the copy's by at most 0.15.

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include <QCoreApplication>

#include "modules/key_management/services/key_overview_rows.h"
#include "support/bench_support.h"
#include "support/interleaved.h"

using namespace orv;

namespace {

using Clock = orv::bench::WorkClock;
using orv::bench::millisSince;

// A key set for every 25 distributions (2,000 sets at 50,000), so that the
// sets grow with the parish and no fixed number of them hides how the rows
// grow.
constexpr int kDistributionsPerSet = 25;
constexpr int kRounds = 15;

int setsFor(int distributions) {
    return std::max(1, distributions / kDistributionsPerSet);
}

QList<KeyModel> keySets(int count) {
    QList<KeyModel> keys;
    for (int i = 0; i < count; ++i) {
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
                                   .schluesselId = 1 + i % setsFor(count),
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
    bench::keepHeapLikeARunningClient();
    QCoreApplication app(argc, argv);
    const bench::Scale scale{
        .work = "summary_rows", .floor = "copy", .sizes = {5000, 15000, 50000}, .tiny = 75};
    std::map<long, QList<KeyDistribution>> lists;
    std::map<long, QList<KeyModel>> keys;
    for (long size : scale.sizes)
        lists[size] = distributions(int(size));
    lists[scale.tiny] = distributions(int(scale.tiny));
    for (const auto& [size, list] : lists)
        keys[size] = keySets(setsFor(int(size)));
    bench::Interleaved sides;
    scale.addTo(
        sides, [&](long size) { return summaryRows(keys.at(size), lists.at(size)); },
        [&](long size) { return bench::plainCopyMs(lists.at(size)); });
    sides.run(kRounds);
    return bench::Report().exponentWithin(0.15, sides, scale);
}

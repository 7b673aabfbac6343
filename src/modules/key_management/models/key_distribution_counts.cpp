/*
 * Counts distributions by key set, either the open ones of a single set or open and total for all
 * sets at once.
 */
#include "modules/key_management/models/key_distribution_counts.h"

namespace orv {

int openDistributionCountForKey(const QList<KeyDistribution>& distributions, const KeyModel& key) {
    int open = 0;
    for (const KeyDistribution& d : distributions) {
        if (d.schluesselId == key.schluesselId && d.isOpen())
            ++open;
    }
    return open;
}

QHash<qint64, DistributionCounts> countsByKeyId(const QList<KeyDistribution>& distributions) {
    QHash<qint64, DistributionCounts> counts;
    for (const KeyDistribution& d : distributions) {
        // The first access inserts a zeroed entry, so a key set without distributions has no entry
        // in the result.
        DistributionCounts& c = counts[d.schluesselId];
        ++c.total;
        if (d.isOpen())
            ++c.open;
    }
    return counts;
}

} // namespace orv

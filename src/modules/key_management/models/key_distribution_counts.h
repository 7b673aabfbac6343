#pragma once

#include <QHash>
#include <QList>

#include "modules/key_management/models/key_distribution.h"
#include "modules/key_management/models/key_model.h"

namespace orv {

// The rules every count, filter and guard of the module uses: a
// distribution belongs to the key set named by its schluesselId (its keyId
// is the recipient's member key, another id space), and it is open while
// it has no return instant.

struct DistributionCounts {
    int open = 0;
    int total = 0;
    friend bool operator==(const DistributionCounts&, const DistributionCounts&) = default;
};

// How many of the distributions are open ones of this key set.
int openDistributionCountForKey(const QList<KeyDistribution>& distributions, const KeyModel& key);

// Open and total distributions per key-set id, in one pass.
QHash<qint64, DistributionCounts> countsByKeyId(const QList<KeyDistribution>& distributions);

} // namespace orv

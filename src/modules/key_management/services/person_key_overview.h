#pragma once

#include <optional>

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "modules/key_management/services/form_kit/grid_filter_options.h"
#include "modules/key_management/services/key_overview_rows.h"

namespace orv {

// The keys one person holds or held, across all key sets, as the
// distribution form lists them below its fields.

// The name as the overview matches it: trimmed and lower-cased.
QString normalizedPersonName(const QString& name);

// The person's distributions, open ones first, then the newest issue
// first. A member key other than 0 selects by that key alone; with 0 the
// unlinked distributions whose recipient name matches the normalised name.
// An empty name selects nothing.
QList<KeyDistribution> personKeyDistributions(const QString& name, qint64 memberKey,
                                              const QList<KeyDistribution>& distributions);

// Key-set number by key-set id.
QHash<qint64, QString> keySetLabels(const QList<KeyModel>& keys);

// The number of the distribution's key set; the key-set id in decimal when
// the set is not loaded (empty instead with searchable set, so that the
// id is never a search hit).
QString personKeyLabel(const QHash<qint64, QString>& labels, const KeyDistribution& distribution,
                       bool searchable = false);

struct PersonKeyFilter {
    QString search{}; // lower-cased and trimmed
    QSet<QString> typeOfUse{};
    QSet<QString> status{};
    std::optional<GridDateRange> issued{};
    std::optional<GridDateRange> returned{};
};

// The distinct non-empty type-of-use labels of the distributions, sorted.
QStringList personKeyTypeOfUseOptions(const QList<KeyDistribution>& distributions,
                                      const QHash<qint64, QString>& typeOfUse);

// The distributions, in their order, that pass the search (key label,
// function, type of use), both choice filters and both date ranges.
QList<KeyDistribution> filterPersonKeys(const QList<KeyDistribution>& distributions,
                                        const PersonKeyFilter& filter, const KeyStatusLabels& labels,
                                        const QHash<qint64, QString>& keyLabels,
                                        const QHash<qint64, QString>& typeOfUse);

} // namespace orv

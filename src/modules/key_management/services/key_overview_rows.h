#pragma once

#include <optional>

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "core/components/active_data_view_mode.h"
#include "modules/key_management/models/key_distribution.h"
#include "modules/key_management/models/key_model.h"
#include "modules/key_management/services/form_kit/grid_filter_options.h"

namespace orv {

// What the key overviews derive from the tenant's state. Each is computed
// once per change of the state or of a filter, never per painted row.

struct KeySummaryCounts {
    int total = 0;
    int open = 0;
    int returned = 0;
    friend bool operator==(const KeySummaryCounts&, const KeySummaryCounts&) = default;
};

// The status labels of both overviews, in the user's language; the filters
// hold these texts.
struct KeyStatusLabels {
    QString lentOut;
    QString returned;
};

// The key sets a mode shows, sorted by number (code-unit order), with the
// counts of the distributions it shows.
struct KeySummaryData {
    QList<KeyModel> keys;
    QHash<qint64, KeySummaryCounts> counts; // by key-set id
    KeySummaryCounts overall;               // over every shown distribution

    KeySummaryCounts countsOf(const KeyModel& key) const { return counts.value(key.schluesselId); }
};

KeySummaryData buildKeySummary(const QList<KeyModel>& keys, const QList<KeyDistribution>& distributions,
                               ActiveDataViewMode mode);

struct KeySummaryFilter {
    QString search; // lower-cased and trimmed
    QSet<QString> status;
};

// The rows of the summary grid in the data's order: the key sets whose
// number or description contains the search and whose status passes.
QList<KeyModel> filterKeySummary(const KeySummaryData& data, const KeySummaryFilter& filter,
                                 const KeyStatusLabels& labels);

// The distributions of one key set a mode shows, open ones first, then the
// newest issue first; a distribution belongs to the set by its schluesselId.
struct KeyDetailData {
    QList<KeyDistribution> distributions;
    KeySummaryCounts counts;
};

KeyDetailData buildKeyDetail(const KeyModel& key, const QList<KeyDistribution>& distributions,
                             ActiveDataViewMode mode);

// The recipient's name, or unknownName when the distribution has none.
QString keyRecipientName(const KeyDistribution& distribution, const QString& unknownName);

// The distinct recipient names, sorted (nameless ones as unknownName).
QStringList keyRecipientOptions(const QList<KeyDistribution>& distributions, const QString& unknownName);

struct KeyDetailFilter {
    QString search; // lower-cased and trimmed
    QSet<QString> status;
    QSet<QString> persons;
    std::optional<GridDateRange> issued;
    std::optional<GridDateRange> returned;
};

// The label of a type-of-use text id: "" for 0 or an id without a label.
QString keyTypeOfUseLabel(const QHash<qint64, QString>& labels, qint64 txtId);

// The distributions, in their order, that pass the search (the recipient's
// own name, never the unknown text; the function; the type of use), the
// status, the person and both date filters.
QList<KeyDistribution> filterKeyDetail(const QList<KeyDistribution>& distributions,
                                       const KeyDetailFilter& filter, const KeyStatusLabels& labels,
                                       const QHash<qint64, QString>& typeOfUse, const QString& unknownName);

} // namespace orv

/*
 * Finds, labels and filters the keys of one person, as free functions without shared state.
 * personKeyDistributions cuts the full list down to the person and orders it; filterPersonKeys
 * then narrows such a list and keeps its order. keySetLabels builds the lookup that personKeyLabel
 * reads, both for display and, with searchable set, inside the filter's text search.
 */
#include "modules/key_management/services/person_key_overview.h"

#include <algorithm>

#include "core/components/active_data_view_mode.h"

namespace orv {

QString normalizedPersonName(const QString& name) {
    return name.trimmed().toLower();
}

QList<KeyDistribution> personKeyDistributions(const QString& name, qint64 memberKey,
                                              const QList<KeyDistribution>& distributions) {
    const QString wanted = normalizedPersonName(name);
    // Tested before the member key, so a blank name gives an empty list even for a linked member.
    // It also keeps a blank name from matching unlinked records that have no recipient name.
    if (wanted.isEmpty())
        return {};
    QList<KeyDistribution> found;
    for (const KeyDistribution& d : distributions) {
        // With memberKey 7 only records with keyId 7 count, whatever name they carry. With
        // memberKey 0 the name " Anna " finds an unlinked "anna", but not an "Anna" linked to key
        // 7.
        if (memberKey != 0) {
            if (d.keyId == memberKey)
                found.append(d);
        } else if (d.keyId == 0 && normalizedPersonName(d.empfaengerName()) == wanted) {
            found.append(d);
        }
    }
    const auto sorted = sortedWithActiveDataFirst(
        found, [](const KeyDistribution& d) { return d.isOpen(); },
        [](const KeyDistribution& a, const KeyDistribution& b) {
            return a.schluesselausgabeAusgabe > b.schluesselausgabeAusgabe;
        });
    return QList<KeyDistribution>(sorted.begin(), sorted.end());
}

QHash<qint64, QString> keySetLabels(const QList<KeyModel>& keys) {
    QHash<qint64, QString> labels;
    labels.reserve(keys.size());
    for (const KeyModel& k : keys)
        labels.insert(k.schluesselId, k.schluesselNummer);
    return labels;
}

QString personKeyLabel(const QHash<qint64, QString>& labels, const KeyDistribution& distribution,
                       bool searchable) {
    const auto it = labels.constFind(distribution.schluesselId);
    if (it != labels.constEnd())
        return *it;
    return searchable ? QString() : QString::number(distribution.schluesselId);
}

QStringList personKeyTypeOfUseOptions(const QList<KeyDistribution>& distributions,
                                      const QHash<qint64, QString>& typeOfUse) {
    // The set drops duplicates but has no fixed order, hence the sort below. That sort compares
    // character codes, so "Ä" comes after "Z".
    QSet<QString> labels;
    for (const KeyDistribution& d : distributions) {
        const QString label = keyTypeOfUseLabel(typeOfUse, d.txtIdBenutzungsart);
        if (!label.isEmpty())
            labels.insert(label);
    }
    QStringList sorted(labels.begin(), labels.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

QList<KeyDistribution> filterPersonKeys(const QList<KeyDistribution>& distributions,
                                        const PersonKeyFilter& filter, const KeyStatusLabels& labels,
                                        const QHash<qint64, QString>& keyLabels,
                                        const QHash<qint64, QString>& typeOfUse) {
    QList<KeyDistribution> rows;
    for (const KeyDistribution& d : distributions) {
        const QString use = keyTypeOfUseLabel(typeOfUse, d.txtIdBenutzungsart);
        // Only the row's texts are lowered here, so filter.search has to arrive in lower case. One
        // hit among the three texts keeps the row.
        if (!filter.search.isEmpty() &&
            !personKeyLabel(keyLabels, d, true).toLower().contains(filter.search) &&
            !d.schluesselausgabeFunktion.toLower().contains(filter.search) &&
            !use.toLower().contains(filter.search))
            continue;
        if (!filter.typeOfUse.isEmpty() && !filter.typeOfUse.contains(use))
            continue;
        // Compares display texts, so filter.status must hold the very strings found in labels.
        if (!filter.status.isEmpty() &&
            !filter.status.contains(d.isOpen() ? labels.lentOut : labels.returned))
            continue;
        if (!gridDateInRange(d.schluesselausgabeAusgabe, filter.issued) ||
            !gridDateInRange(d.schluesselausgabeZurueck, filter.returned))
            continue;
        rows.append(d);
    }
    return rows;
}

} // namespace orv

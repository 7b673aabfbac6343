/*
 * Derives the rows and counts of two overviews: key sets in the summary, and the distributions of
 * one set in the detail. The build functions apply the view mode, order the rows and count them;
 * the filter functions then narrow those rows without sorting or counting again, so the counts do
 * not follow the filters. Search texts must arrive lower-cased, because only the fields are
 * lowered here.
 */
#include "modules/key_management/services/key_overview_rows.h"

#include <algorithm>

namespace orv {

namespace {

// Each call raises total and exactly one of the other two, so total always equals open plus
// returned.
void count(KeySummaryCounts& c, const KeyDistribution& d) {
    ++c.total;
    if (d.isOpen())
        ++c.open;
    else
        ++c.returned;
}

// An empty filter lets everything pass. Otherwise label texts are compared, so the labels must be
// in the language the filter was filled in, or no row matches.
bool passesStatus(const QSet<QString>& filter, bool open, const KeyStatusLabels& labels) {
    return filter.isEmpty() || filter.contains(open ? labels.lentOut : labels.returned);
}

} // namespace

KeySummaryData buildKeySummary(const QList<KeyModel>& keys, const QList<KeyDistribution>& distributions,
                               ActiveDataViewMode mode) {
    KeySummaryData data;
    const auto shown =
        visibleForActiveDataViewMode(keys, mode, [](const KeyModel& k) { return k.isActive(); });
    data.keys = QList<KeyModel>(shown.begin(), shown.end());
    std::stable_sort(data.keys.begin(), data.keys.end(), [](const KeyModel& a, const KeyModel& b) {
        return QStringView(a.schluesselNummer).compare(QStringView(b.schluesselNummer), Qt::CaseSensitive) <
               0;
    });
    data.counts.reserve(data.keys.size());
    // Every shown set gets a zero entry first. The loop below relies on this to tell shown sets
    // from others, and sets without distributions still have counts.
    for (const KeyModel& k : data.keys)
        data.counts.insert(k.schluesselId, {});
    const bool activeOnly = mode == ActiveDataViewMode::activeOnly;
    for (const KeyDistribution& d : distributions) {
        // For a set with 3 distributions, 1 of them open, activeOnly gives total 1, open 1,
        // returned 0; without this skip it would be 3, 1, 2.
        if (activeOnly && !d.isOpen())
            continue;
        const auto it = data.counts.find(d.schluesselId);
        // A distribution of a set that is not shown is left out of overall too, which keeps
        // overall the sum of the counts per set.
        if (it == data.counts.end())
            continue;
        count(*it, d);
        count(data.overall, d);
    }
    return data;
}

QList<KeyModel> filterKeySummary(const KeySummaryData& data, const KeySummaryFilter& filter,
                                 const KeyStatusLabels& labels) {
    QList<KeyModel> rows;
    for (const KeyModel& k : data.keys) {
        if (!filter.search.isEmpty() && !k.schluesselNummer.toLower().contains(filter.search) &&
            !k.schluesselBeschreibung.toLower().contains(filter.search))
            continue;
        // One open distribution makes the whole set count as lent out. A set that was never handed
        // out has 0 open and therefore passes as returned.
        if (!passesStatus(filter.status, data.countsOf(k).open >= 1, labels))
            continue;
        rows.append(k);
    }
    return rows;
}

KeyDetailData buildKeyDetail(const KeyModel& key, const QList<KeyDistribution>& distributions,
                             ActiveDataViewMode mode) {
    QList<KeyDistribution> own;
    for (const KeyDistribution& d : distributions) {
        if (d.schluesselId == key.schluesselId)
            own.append(d);
    }
    const auto isOpen = [](const KeyDistribution& d) { return d.isOpen(); };
    // For distributions, open takes the place of active: the same predicate decides what the mode
    // shows and what comes first.
    const auto sorted =
        sortedWithActiveDataFirst(visibleForActiveDataViewMode(own, mode, isOpen), isOpen,
                                  [](const KeyDistribution& a, const KeyDistribution& b) {
                                      return a.schluesselausgabeAusgabe > b.schluesselausgabeAusgabe;
                                  });
    KeyDetailData data;
    data.distributions = QList<KeyDistribution>(sorted.begin(), sorted.end());
    // Counted from the rows left after the mode was applied, not from own, so the counts match the
    // list.
    for (const KeyDistribution& d : data.distributions)
        count(data.counts, d);
    return data;
}

QString keyRecipientName(const KeyDistribution& distribution, const QString& unknownName) {
    const QString name = distribution.empfaengerName();
    return name.isEmpty() ? unknownName : name;
}

QStringList keyRecipientOptions(const QList<KeyDistribution>& distributions, const QString& unknownName) {
    QSet<QString> names;
    for (const KeyDistribution& d : distributions)
        names.insert(keyRecipientName(d, unknownName));
    // A QSet has no defined order, so the names need sorting; the order is by code unit, capitals
    // before small letters.
    QStringList out(names.begin(), names.end());
    std::sort(out.begin(), out.end());
    return out;
}

QString keyTypeOfUseLabel(const QHash<qint64, QString>& labels, qint64 txtId) {
    // 0 stands for no type of use and gives an empty text even if the map has an entry for it.
    return txtId == 0 ? QString() : labels.value(txtId);
}

QList<KeyDistribution> filterKeyDetail(const QList<KeyDistribution>& distributions,
                                       const KeyDetailFilter& filter, const KeyStatusLabels& labels,
                                       const QHash<qint64, QString>& typeOfUse, const QString& unknownName) {
    QList<KeyDistribution> rows;
    for (const KeyDistribution& d : distributions) {
        // A hit in one of the three fields is enough for the search, while the search and the
        // other filters must all pass.
        if (!filter.search.isEmpty() && !d.empfaengerName().toLower().contains(filter.search) &&
            !d.schluesselausgabeFunktion.toLower().contains(filter.search) &&
            !keyTypeOfUseLabel(typeOfUse, d.txtIdBenutzungsart).toLower().contains(filter.search))
            continue;
        if (!passesStatus(filter.status, d.isOpen(), labels))
            continue;
        // Uses the same name rule as keyRecipientOptions, so choosing the unknown entry finds the
        // nameless distributions, provided both calls get the same unknownName.
        if (!filter.persons.isEmpty() && !filter.persons.contains(keyRecipientName(d, unknownName)))
            continue;
        if (!gridDateInRange(d.schluesselausgabeAusgabe, filter.issued) ||
            !gridDateInRange(d.schluesselausgabeZurueck, filter.returned))
            continue;
        rows.append(d);
    }
    return rows;
}

} // namespace orv

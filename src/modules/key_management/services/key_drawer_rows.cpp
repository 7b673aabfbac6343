/*
 * Builds the sorted list of key sets for the drawer and the context menu of one of its tiles.
 * keyDrawerRows counts the distributions once, lets the view mode choose the sets, joins each set
 * with its counts and sorts the result by number. The menu class works from flags fixed at
 * construction: actionsForContext turns them into entries, and onActionSelected runs the callback
 * belonging to the chosen entry.
 */
#include "modules/key_management/services/key_drawer_rows.h"

#include <algorithm>

#include "core/l10n/app_localizations.h"
#include "modules/key_management/models/key_distribution_counts.h"

namespace orv {

qint64 KeyDrawerRow::freeCount() const {
    // openCount covers all distributions in either view mode, so switching the mode does not
    // change the free count.
    return key.schluesselAnzahl - openCount;
}

QString KeyDrawerRow::countText() const {
    return QStringLiteral("%1 / %2").arg(freeCount()).arg(key.schluesselAnzahl);
}

QList<KeyDrawerRow> keyDrawerRows(const QList<KeyModel>& keys, const QList<KeyDistribution>& distributions,
                                  const std::optional<KeyModel>& selected, ActiveDataViewMode mode) {
    // Counted before the loop, so each row needs a lookup instead of a scan over all
    // distributions.
    const auto counts = countsByKeyId(distributions);
    const auto shown =
        visibleForActiveDataViewMode(keys, mode, [](const KeyModel& k) { return k.isActive(); });
    QList<KeyDrawerRow> rows;
    rows.reserve(qsizetype(shown.size()));
    for (const KeyModel& key : shown) {
        const DistributionCounts c = counts.value(key.schluesselId);
        // The values follow the field order of KeyDrawerRow; swapping the two counts would still
        // compile. Selection compares ids, so an older copy of the selected set still marks its
        // row.
        KeyDrawerRow row{key, c.open, c.total, selected && selected->schluesselId == key.schluesselId, false};
        // With 3 distributions and none open the set is struck through, with 1 open it is not. The
        // check for at least one keeps an active set that was never handed out unstruck.
        row.struckThrough =
            mode == ActiveDataViewMode::allData && (!key.isActive() || (c.total >= 1 && c.open == 0));
        rows.append(row);
    }
    // Sets with equal numbers keep the order they had before sorting.
    std::stable_sort(rows.begin(), rows.end(), [](const KeyDrawerRow& a, const KeyDrawerRow& b) {
        return QStringView(a.key.schluesselNummer)
                   .compare(QStringView(b.key.schluesselNummer), Qt::CaseSensitive) < 0;
    });
    return rows;
}

// The localizations are kept by reference and must outlive this object. The flags are copies, so a
// changed set or permission needs a new data source.
KeyTileContextMenuDataSource::KeyTileContextMenuDataSource(Callbacks callbacks, bool active,
                                                           bool hasOpenDistributions, bool mayWrite,
                                                           const AppLocalizations& l10n, quint32 deleteColor)
    : m_callbacks(std::move(callbacks)), m_active(active), m_hasOpen(hasOpenDistributions),
      m_mayWrite(mayWrite), m_l10n(l10n), m_deleteColor(deleteColor) {}

// The item is ignored. One toggleActive entry has two forms, and an open distribution blocks only
// the deactivating one: an inactive set can be activated whatever its distributions.
QList<SuperContextMenuAction<KeyTileContextAction>>
KeyTileContextMenuDataSource::actionsForContext(const std::optional<KeyModel>&) const {
    const AppLocalizations& l = m_l10n;
    using A = KeyTileContextAction;
    return {
        {A::newDistribution, ContextMenuTarget::always,
         l.pick(u"Neue Ausgabe", u"New distribution", u"Nouvelle remise", u"Nuova consegna"), kAddIcon,
         m_mayWrite},
        {A::edit, ContextMenuTarget::always, l.pick(u"Bearbeiten", u"Edit", u"Modifier", u"Modifica"),
         kEditIcon, m_mayWrite},
        m_active
            ? SuperContextMenuAction<A>{A::toggleActive, ContextMenuTarget::always,
                                        l.pick(u"Deaktivieren", u"Deactivate", u"Désactiver", u"Disattiva"),
                                        kDeactivateIcon, m_mayWrite && !m_hasOpen}
            : SuperContextMenuAction<A>{A::toggleActive, ContextMenuTarget::always,
                                        l.pick(u"Aktivieren", u"Activate", u"Activer", u"Attiva"),
                                        kActivateIcon, m_mayWrite},
        {A::remove, ContextMenuTarget::always, l.pick(u"Löschen", u"Delete", u"Supprimer", u"Elimina"),
         kDeleteIcon, m_mayWrite, true, m_deleteColor},
    };
}

void KeyTileContextMenuDataSource::onActionSelected(const std::optional<KeyModel>&,
                                                    const KeyTileContextAction& value) {
    using A = KeyTileContextAction;
    // The last branch takes every value not named before it, so a new action needs its own branch
    // here or it would run remove.
    const std::function<void()>& callback = value == A::newDistribution ? m_callbacks.newDistribution
                                            : value == A::edit          ? m_callbacks.edit
                                            : value == A::toggleActive  ? m_callbacks.toggleActive
                                                                        : m_callbacks.remove;
    // Calling an empty std::function throws, so an entry without a callback does nothing.
    if (callback)
        callback();
}

} // namespace orv

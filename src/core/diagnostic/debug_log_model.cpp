/*
 * Mirrors the newest-first log as rows running from oldest to newest, keeping only the levels the
 * filter shows. A log change goes through onLogChanged(), which removes and inserts just the
 * affected rows; a filter change, a clear or a gap it cannot bridge goes through rebuild() inside
 * a model reset. Both paths number rows by the same serial and leave m_seenAdded at the log's
 * count, which tells the next change how many entries are new.
 */
#include "core/diagnostic/debug_log_model.h"

#include "core/diagnostic/debug_log_format.h"

namespace orv {

DebugLogListModel::DebugLogListModel(DebugLogNotifier& log, DebugLogFilterNotifier& filter, QObject* parent)
    : QAbstractListModel(parent), m_log(&log), m_filter(&filter) {
    connect(&log, &StateHolder::changed, this, &DebugLogListModel::onLogChanged);
    connect(&filter, &StateHolder::changed, this, [this] {
        beginResetModel();
        rebuild();
        endResetModel();
    });
    // The holders go with their scope; the rows go with them.
    const auto gone = [this] {
        beginResetModel();
        m_rows.clear();
        endResetModel();
    };
    connect(&log, &QObject::destroyed, this, gone);
    connect(&filter, &QObject::destroyed, this, gone);
    rebuild();
}

void DebugLogListModel::rebuild() {
    m_rows.clear();
    if (!m_log || !m_filter)
        return;
    const QList<DebugLogEntry>& all = m_log->state();
    const quint64 added = m_log->addedSinceClear();
    // Walking from the back puts the oldest entry first. With 5 added and 5 held, index 4 gets
    // serial 5 - 1 - 4 = 0 and index 0 gets serial 4.
    for (qsizetype i = all.size() - 1; i >= 0; --i) {
        if (m_filter->shows(all[i].level))
            m_rows.append({added - 1 - quint64(i), all[i]});
    }
    m_seenAdded = added;
    m_seenClears = m_log->clearCount();
}

void DebugLogListModel::onLogChanged() {
    if (!m_log || !m_filter)
        return;
    const QList<DebugLogEntry>& all = m_log->state();
    const quint64 added = m_log->addedSinceClear();
    // Unsigned, so it wraps when the count went back; the test below catches that case by
    // comparing the counts directly.
    const quint64 fresh = added - m_seenAdded;
    // The clear count is compared as well, because additions after a clear can bring the count
    // back to m_seenAdded or beyond. More new entries than the log holds means some were never
    // seen here.
    if (m_log->clearCount() != m_seenClears || added < m_seenAdded || fresh > quint64(all.size())) {
        beginResetModel();
        rebuild();
        endResetModel();
        return;
    }

    // Entries that fell off the end of the log leave the top of the list.
    const quint64 oldest = added - quint64(all.size());
    // With 301 added and 300 held, the oldest remaining serial is 1, so a row with serial 0 goes.
    // Serials rise down the rows, so the scan stops at the first one kept; if the filter hid entry
    // 0, no row is removed.
    int dropped = 0;
    while (dropped < m_rows.size() && m_rows[dropped].serial < oldest)
        ++dropped;
    if (dropped > 0) {
        beginRemoveRows({}, 0, dropped - 1);
        m_rows.remove(0, dropped);
        endRemoveRows();
    }

    // New entries join at the bottom, oldest of them first.
    QList<Row> incoming;
    // The newest entries sit at the front of the log, so the new ones are indexes 0 to fresh - 1.
    for (qsizetype i = qsizetype(fresh) - 1; i >= 0; --i) {
        if (m_filter->shows(all[i].level))
            incoming.append({added - 1 - quint64(i), all[i]});
    }
    if (!incoming.isEmpty()) {
        // Qt expects the last row inclusive, hence the - 1, and the call must come before the rows
        // change.
        beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + incoming.size() - 1));
        m_rows.append(incoming);
        endInsertRows();
    }
    m_seenAdded = added;
}

int DebugLogListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant DebugLogListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const DebugLogEntry& e = m_rows.at(index.row()).entry;
    switch (role) {
    case Qt::DisplayRole:
        return debugLogLine(e).plainText();
    case LevelRole:
        return int(e.level);
    case SourceTypeRole:
        return int(e.sourceType);
    default:
        return {};
    }
}

QList<DebugLogEntry> DebugLogListModel::shownNewestFirst() const {
    QList<DebugLogEntry> out;
    out.reserve(m_rows.size());
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i)
        out.append(m_rows[i].entry);
    return out;
}

} // namespace orv

/*
 * Serves a flat list of hits to a view and packs a dragged hit for the drop target. data() and
 * mimeData() look rows up through entry(), which answers null for an invalid or outdated index, so
 * both treat such an index as no hit.
 */
#include "features/search/presentation/search_result/result_list_model.h"

#include "features/search/presentation/search_tile/result_tile_delegate.h"

namespace orv {

const QString ResultMimeData::kMimeType = QStringLiteral("application/x-orv-search-result");

ResultMimeData::ResultMimeData(ResultEntry entry) : m_entry(std::move(entry)) {
    // Reads m_entry, as the parameter has been moved from. A null hit gives an empty key.
    const QByteArray key = m_entry ? m_entry->key().toUtf8() : QByteArray();
    setData(kMimeType, key);
    setText(QString::fromUtf8(key));
}

void ResultListModel::setEntries(const QList<ResultEntry>& entries) {
    // A reset makes views drop their selection and current row, so an equal list must not cause
    // one.
    if (entries == m_entries)
        return;
    beginResetModel();
    m_entries = entries;
    endResetModel();
}

ResultEntry ResultListModel::entry(const QModelIndex& index) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= m_entries.size())
        return nullptr;
    return m_entries.at(index.row());
}

int ResultListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a row, and the rows of a flat list have no children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
    const ResultEntry hit = entry(index);
    if (!hit)
        return {};
    if (role == ResultTileDelegate::kEntryRole)
        return QVariant::fromValue(hit);
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return hit->name();
    return {};
}

Qt::ItemFlags ResultListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    if (m_draggable)
        f |= Qt::ItemIsDragEnabled;
    return f;
}

QStringList ResultListModel::mimeTypes() const {
    return {ResultMimeData::kMimeType};
}

QMimeData* ResultListModel::mimeData(const QModelIndexList& indexes) const {
    for (const QModelIndex& index : indexes) {
        if (ResultEntry hit = entry(index))
            return new ResultMimeData(std::move(hit));
    }
    // Without a payload the view starts no drag.
    return nullptr;
}

} // namespace orv

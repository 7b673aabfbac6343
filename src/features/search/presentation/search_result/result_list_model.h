#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QMimeData>

#include "features/search/models/result_model.h"

namespace orv {

// What a dragged hit carries: the hit itself, and its key as text for
// targets outside the program's own lists.
class ResultMimeData : public QMimeData {
    Q_OBJECT

public:
    static const QString kMimeType;

    explicit ResultMimeData(ResultEntry entry);
    const ResultEntry& entry() const { return m_entry; }

private:
    ResultEntry m_entry;
};

// The hits of a list view, one row each; the delegate finds the hit under
// ResultTileDelegate::kEntryRole.
class ResultListModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    // Resets the model only when the list differs (hits by identity).
    void setEntries(const QList<ResultEntry>& entries);
    const QList<ResultEntry>& entries() const { return m_entries; }
    ResultEntry entry(const QModelIndex& index) const;
    void setDraggable(bool draggable) { m_draggable = draggable; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    // The first of the rows: one hit is dragged at a time.
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

private:
    QList<ResultEntry> m_entries;
    bool m_draggable = false;
};

} // namespace orv

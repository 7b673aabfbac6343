#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QPointer>

#include "core/diagnostic/debug_log_notifier.h"

namespace orv {

// The entries of the debug log that the filter shows, oldest at the top and
// the newest in the last row, as the console lists them. A new entry is one
// inserted row (and the oldest one removed beyond 300), so a view keeps its
// scroll position and selection; a filter change or a clear resets.
class DebugLogListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Roles { LevelRole = Qt::UserRole + 1, SourceTypeRole };

    DebugLogListModel(DebugLogNotifier& log, DebugLogFilterNotifier& filter, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // Display: the entry's plain text; LevelRole and SourceTypeRole as int.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const DebugLogEntry& entryAt(int row) const { return m_rows.at(row).entry; }
    // The shown entries, newest first (what "Copy" takes).
    QList<DebugLogEntry> shownNewestFirst() const;

private:
    struct Row {
        quint64 serial; // position in the order of adding since the last clear
        DebugLogEntry entry;
    };

    void rebuild();
    void onLogChanged();

    QPointer<DebugLogNotifier> m_log;
    QPointer<DebugLogFilterNotifier> m_filter;
    QList<Row> m_rows;
    quint64 m_seenAdded = 0;
    int m_seenClears = 0;
};

} // namespace orv

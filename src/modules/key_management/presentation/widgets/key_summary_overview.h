#pragma once

#include <QList>
#include <QScrollArea>
#include <QSet>

#include "core/components/active_data_view_mode.h"
#include "modules/key_management/services/key_overview_rows.h"

class QLabel;
class QVBoxLayout;

namespace orv {

class GridSectionHeader;
class SuperDataGrid;

// All key sets of the tenant in one grid with their distribution counts,
// searched and filtered by status, above the count line. Read-only: key
// sets are chosen in the drawer. The counts are derived once per new data
// and the rows once per search or filter change.
class KeySummaryOverview : public QScrollArea {
    Q_OBJECT

public:
    explicit KeySummaryOverview(QWidget* parent = nullptr);

    void setData(QList<KeyModel> keys, QList<KeyDistribution> distributions, ActiveDataViewMode mode);

    // The grid's height for this many passing rows: nothing without rows,
    // else the header and up to ten rows (more scroll inside the grid).
    static int gridHeight(int rows);

    void setSearch(const QString& lowerCasedSearch);
    void setStatusFilter(const QSet<QString>& labels);
    KeyStatusLabels statusLabels() const;

    const QList<KeyModel>& rows() const { return m_rows; }
    GridSectionHeader* header() const { return m_header; }
    QLabel* summaryLine() const { return m_summary; }
    SuperDataGrid* grid() const { return m_grid; }
    // The no-key-sets or no-entries text, hidden when rows show.
    QLabel* emptyNotice() const { return m_empty; }
    QLabel* roomNotice() const { return m_roomNotice; }
    QLabel* emptyIcon() const { return m_emptyIcon; }
    QLabel* roomIcon() const { return m_roomIcon; }

private:
    void refilter();
    void showRows();
    void updateHeader();
    void retranslate();

    QList<KeyModel> m_keys;
    QList<KeyDistribution> m_distributions;
    ActiveDataViewMode m_mode = ActiveDataViewMode::activeOnly;
    KeySummaryData m_data;
    KeySummaryFilter m_filter;
    QList<KeyModel> m_rows;

    GridSectionHeader* m_header = nullptr;
    QLabel* m_summary = nullptr;
    SuperDataGrid* m_grid = nullptr;
    QWidget* m_emptySpace = nullptr;
    QLabel* m_empty = nullptr;
    QLabel* m_emptyIcon = nullptr;
    QVBoxLayout* m_roomTitleSlot = nullptr;
    QWidget* m_roomTitle = nullptr;
    QLabel* m_roomNotice = nullptr;
    QLabel* m_roomIcon = nullptr;
};

} // namespace orv

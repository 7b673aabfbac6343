#pragma once

#include <vector>

#include <QAbstractTableModel>

#include "shared/controls/data_grid/data_grid_types.h"

namespace orv {

// The rows of a data grid, in the order shown. Rows are kept as the owner
// gave them (source rows); a sort only changes the order they are shown
// in, so every answer about a shown row can name its source row.
//
// Roles beyond Qt's: see Role. Colours travel as Argb numbers so this
// model needs no GUI library.
class SuperDataGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Role {
        SourceRowRole = Qt::UserRole + 1, // int
        ColorRole,                        // Argb, absent: the grid's text colour
        OpacityRole,                      // double
        WeightRole,                       // int
        BackgroundRole,                   // Argb of the row (or its stripe), absent: none
        ValueRole,                        // the cell's value as a QVariant
        SortOrderRole,                    // header: GridSortOrder as int
    };

    explicit SuperDataGridModel(QObject* parent = nullptr);

    void setColumns(QList<GridColumn> columns);
    const QList<GridColumn>& columns() const { return m_columns; }
    int columnIndex(const QString& name) const;

    void setOptions(const GridOptions& options);
    const GridOptions& options() const { return m_options; }

    // New rows: shown in their own order, any sort cleared.
    void setRows(std::vector<GridRow> rows);
    // One row replaced where it is shown; only that row is signalled.
    void replaceRow(int sourceRow, GridRow row);
    const GridRow& sourceRowData(int sourceRow) const { return m_rows[size_t(sourceRow)]; }
    int sourceRowCount() const { return int(m_rows.size()); }

    int sourceRow(int shownRow) const;
    int shownRow(int sourceRow) const;
    // The cell shown at this place, or null when the row has none for the column.
    const GridCell* cellAt(int shownRow, int column) const;

    // Sets a flag cell's value (a tick box the user clicked).
    void setFlag(int sourceRow, int column, bool value);

    // Header clicks step through ascending, descending and the source order.
    void cycleSort(int column);
    void sortBy(int column, GridSortOrder order);
    int sortColumn() const { return m_sortColumn; }
    GridSortOrder sortOrder() const { return m_sortOrder; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void sortChanged(int column, GridSortOrder order);

private:
    void applyOrder(std::vector<int> order);
    std::vector<int> sortedOrder(int column, GridSortOrder order) const;

    QList<GridColumn> m_columns;
    GridOptions m_options;
    std::vector<GridRow> m_rows;
    std::vector<int> m_order; // shown -> source
    std::vector<int> m_shown; // source -> shown
    int m_sortColumn = -1;
    GridSortOrder m_sortOrder = GridSortOrder::none;
};

} // namespace orv

#pragma once

#include <vector>

#include <QPoint>
#include <QTableView>

#include "shared/controls/data_grid/data_grid_metrics.h"

namespace orv {

class SuperDataGridModel;

// Where a click landed. rowIndex counts the header as row 0, so the first
// shown row is 1; sourceRow is the row as the owner gave it (-1 for the
// header).
struct GridTap {
    int rowIndex = 0;
    int sourceRow = -1;
    QString column;
    QPoint globalPos;
};

// A table of typed rows: fixed, fill and content-sized columns, cells as
// text, badges, tick boxes or the owner's delegate, a three-step header
// sort, an optional single selection and a height rule of its own.
class SuperDataGrid : public QTableView {
    Q_OBJECT

public:
    explicit SuperDataGrid(QWidget* parent = nullptr);

    void setOptions(const GridOptions& options);
    const GridOptions& options() const;
    void setColumns(QList<GridColumn> columns);
    // New rows: any sort is cleared and widths and height follow the rows.
    void setRows(std::vector<GridRow> rows);
    void replaceRow(int sourceRow, GridRow row);
    // Paints the cells of a column with look `delegate`; the grid does not
    // take it over.
    void setColumnDelegate(const QString& column, QAbstractItemDelegate* delegate);

    SuperDataGridModel* gridModel() const { return m_model; }
    // The selected source row, or -1.
    int selectedSourceRow() const;
    void selectSourceRow(int sourceRow);

signals:
    void tapped(const GridTap& tap);
    void secondaryTapped(const GridTap& tap);
    void tickBoxToggled(int sourceRow, const QString& column, bool value);
    void selectedSourceRowChanged(int sourceRow);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;

private:
    void applyOptions();
    void updateContentWidths();
    void applyColumnWidths();
    void applyHeight();
    void styleCorner();
    GridTap tapAt(const QModelIndex& index, QPoint globalPos) const;
    bool eventFilter(QObject* watched, QEvent* event) override;

    SuperDataGridModel* m_model;
    QList<GridColumnFit> m_fits;
    bool m_scrollsSideways = false;
    QPersistentModelIndex m_pressed;
};

} // namespace orv

#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace orv {

// One cell of a form grid: a label and its input control.
struct ResponsiveFieldItem {
    QString label;
    QWidget* child = nullptr; // taken over by the grid
    bool fullWidth = false;   // always a row of its own
};

// Labelled fields in one to four equal columns, by the width the grid is
// given: 320 px per column and 16 between them. With one column the labels
// stand above their controls. The grid lays itself out again when a width
// change moves it to another column count; it is never narrower than 320.
class ResponsiveFormGrid : public QWidget {
    Q_OBJECT

public:
    static constexpr int kColumnWidth = 320;
    static constexpr int kColumnGap = 16;
    static constexpr int kRowGap = 10;
    static constexpr int kMaxColumns = 4;

    // alignLastRowEnd: a short last row puts its empty cells first, so its
    // items end at the right edge.
    explicit ResponsiveFormGrid(QList<ResponsiveFieldItem> items, bool alignLastRowEnd = false,
                                QWidget* parent = nullptr);

    static int columnsForWidth(double width);

    // The rows for a column count, as item positions: a full-width item
    // closes the open row and stands alone; a row closes when full.
    static QList<QList<int>> buildRows(const QList<ResponsiveFieldItem>& items, int columns);

    int columns() const { return m_columns; }
    bool isStacked() const { return m_columns == 1; }
    // The cells of each row as laid out now: item positions, -1 for an
    // empty cell; a full-width row holds its item alone.
    const QList<QList<int>>& cells() const { return m_cells; }
    // The labelled field that holds an item's control.
    QWidget* fieldOf(int item) const;
    QString labelOf(int item) const { return m_items.value(item).label; }
    // New texts for the labels, in item order (another language).
    void setLabels(const QStringList& labels);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild(int columns);
    QWidget* buildRow(const QList<int>& row, bool last);

    QList<ResponsiveFieldItem> m_items;
    bool m_alignLastRowEnd;
    int m_columns = 0;
    QVBoxLayout* m_layout;
    QList<QList<int>> m_cells;
    QList<QPointer<QWidget>> m_rows;
};

} // namespace orv

#pragma once

#include <QHeaderView>
#include <QStyledItemDelegate>

namespace orv {

class SuperDataGridModel;

// Paints a grid's cells: row background, text with the cell's colour,
// opacity and weight, badges, tick boxes and the grid lines.
class DataGridDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    DataGridDelegate(const SuperDataGridModel* model, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The room a cell needs beside its text.
    static constexpr int kPadding = 12;
    // The room a badge needs beside its text.
    static int badgeExtra(bool dot);

private:
    void paintText(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintBadge(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintTickBox(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    const SuperDataGridModel* m_model;
};

// The grid's header: its own background and weight, the sort arrow, and
// room on the left for the selection box column.
class DataGridHeader : public QHeaderView {
    Q_OBJECT

public:
    DataGridHeader(const SuperDataGridModel* model, QWidget* parent);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    const SuperDataGridModel* m_model;
};

// The selection box column: a vertical header that shows a tick box per
// row, ticked for the selected row.
class DataGridSelectionBoxes : public QHeaderView {
    Q_OBJECT

public:
    explicit DataGridSelectionBoxes(QWidget* parent);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

} // namespace orv

/*
 * Lays labelled controls out in rows of equal columns. The constructor, a resize that changes the
 * column count and a changed label all lead to rebuild(), which takes the controls back, deletes
 * the old rows, lets buildRows() split the item positions and buildRow() turn each row into
 * widgets. m_items lasts, while m_rows and m_cells describe the current layout and start empty at
 * each rebuild.
 */
#include "modules/key_management/presentation/form_kit/responsive_form_grid.h"

#include <algorithm>

#include <QBoxLayout>
#include <QResizeEvent>

#include "modules/key_management/presentation/form_kit/key_management_form_fields.h"

namespace orv {

// Each item needs a non-null child: it is dereferenced here and at each rebuild without a check.
ResponsiveFormGrid::ResponsiveFormGrid(QList<ResponsiveFieldItem> items, bool alignLastRowEnd,
                                       QWidget* parent)
    : QWidget(parent), m_items(std::move(items)), m_alignLastRowEnd(alignLastRowEnd),
      m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(kRowGap);
    setMinimumWidth(kColumnWidth);
    for (const ResponsiveFieldItem& item : m_items)
        item.child->setParent(this);
    rebuild(columnsForWidth(width()));
}

// n columns need n * 320 + (n - 1) * 16 px: 656 for two, 992 for three, 1328 for four. A width of
// 1000 fails four and gives three.
int ResponsiveFormGrid::columnsForWidth(double width) {
    const double w = std::max(width, double(kColumnWidth));
    for (int n = kMaxColumns; n >= 2; --n) {
        if (w >= n * kColumnWidth + (n - 1) * kColumnGap)
            return n;
    }
    return 1;
}

// With two columns and item 3 full-width, items 0 to 4 become [0,1], [2], [3], [4].
QList<QList<int>> ResponsiveFormGrid::buildRows(const QList<ResponsiveFieldItem>& items, int columns) {
    QList<QList<int>> rows;
    QList<int> open;
    for (int i = 0; i < items.size(); ++i) {
        if (items[i].fullWidth) {
            if (!open.isEmpty())
                rows << std::exchange(open, {});
            rows << QList<int>{i};
            continue;
        }
        open << i;
        if (open.size() == columns)
            rows << std::exchange(open, {});
    }
    if (!open.isEmpty())
        rows << open;
    return rows;
}

// A position out of range yields a default item with a null child, hence nullptr.
QWidget* ResponsiveFormGrid::fieldOf(int item) const {
    QWidget* child = m_items.value(item).child;
    return child ? child->parentWidget() : nullptr;
}

void ResponsiveFormGrid::setLabels(const QStringList& labels) {
    bool changed = false;
    // Surplus labels are ignored, and items beyond a shorter list keep their text.
    for (int i = 0; i < m_items.size() && i < labels.size(); ++i) {
        if (m_items[i].label == labels[i])
            continue;
        m_items[i].label = labels[i];
        changed = true;
    }
    // The labels are laid out with the rows: a longer text may need a
    // wider label column.
    if (changed)
        rebuild(m_columns);
}

void ResponsiveFormGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int columns = columnsForWidth(event->size().width());
    if (columns != m_columns)
        rebuild(columns);
}

void ResponsiveFormGrid::rebuild(int columns) {
    m_columns = columns;
    // The controls outlive their labelled fields: take them back first.
    for (const ResponsiveFieldItem& item : m_items) {
        // A control is a child of its old row, so deleting that row before this step would delete
        // the control too.
        item.child->hide();
        item.child->setParent(this);
    }
    for (const QPointer<QWidget>& row : std::as_const(m_rows))
        delete row.data();
    m_rows.clear();
    m_cells.clear();

    const QList<QList<int>> rows = buildRows(m_items, columns);
    for (int r = 0; r < rows.size(); ++r) {
        QWidget* row = buildRow(rows[r], r == rows.size() - 1);
        m_layout->addWidget(row);
        m_rows << row;
    }
    // setParent() leaves a widget hidden, so each control is shown again, even one that a caller
    // had hidden.
    for (const ResponsiveFieldItem& item : m_items)
        item.child->show();
}

QWidget* ResponsiveFormGrid::buildRow(const QList<int>& row, bool last) {
    const bool stacked = isStacked();
    // The flag decides, not the size: a lone ordinary item still gets filler cells and keeps its
    // column width.
    if (row.size() == 1 && m_items[row[0]].fullWidth) {
        const ResponsiveFieldItem& item = m_items[row[0]];
        m_cells << row;
        QWidget* field = KeyManagementFormFields::labeledField(this, item.label, item.child, stacked);
        field->setParent(this);
        return field;
    }
    auto* line = new QWidget(this);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kColumnGap);
    const qsizetype empty = m_columns - row.size();
    QList<int> cells;
    // In three columns a last row holding just item 4 becomes [-1,-1,4] with the flag set and
    // [4,-1,-1] without it.
    const bool emptyFirst = m_alignLastRowEnd && last && empty > 0;
    if (emptyFirst)
        cells.fill(-1, empty);
    cells << row;
    if (!emptyFirst)
        cells.append(QList<int>(empty, -1));
    for (int cell : std::as_const(cells)) {
        QWidget* widget = nullptr;
        if (cell < 0) {
            widget = new QWidget(line);
        } else {
            const ResponsiveFieldItem& item = m_items[cell];
            widget = KeyManagementFormFields::labeledField(this, item.label, item.child, stacked);
        }
        // Equal widths whatever the controls would like.
        widget->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        layout->addWidget(widget, 1, Qt::AlignTop);
    }
    m_cells << cells;
    return line;
}

} // namespace orv

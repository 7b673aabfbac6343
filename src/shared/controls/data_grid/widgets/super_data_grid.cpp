#include "shared/controls/data_grid/widgets/super_data_grid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>

#include <QCursor>
#include <QFontMetricsF>
#include <QLocale>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSet>

#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "shared/controls/data_grid/data_grid_metrics.h"
#include "shared/controls/data_grid/super_data_grid_model.h"
#include "shared/controls/data_grid/widgets/data_grid_delegate.h"

namespace orv {

namespace {

constexpr int kSelectionBoxWidth = 40;
// Room for the sort arrow next to a header's text.
constexpr int kSortArrowRoom = 14;
// Distinct texts remembered while measuring a content column.
constexpr qsizetype kMeasuredTextsKept = 1024;
// Rows measured for the columns' widths: all of a list up to this many,
// else as many spread evenly over it. Writing a date or a number takes
// microseconds, and new rows of a long list would wait on all of them.
constexpr int kMeasuredRows = 2000;

// A font's measure of texts, with a quick bound that spares shaping the
// texts that cannot be wider than the widest so far.
class TextWidths {
public:
    explicit TextWidths(const QFont& font) : m_metrics(font), m_exact(font) { m_latin1.fill(-1); }

    int width(const QString& text) const { return m_metrics.horizontalAdvance(text); }
    // At least width(text): each character's own advance, the rest of
    // Unicode at the font's widest.
    int bound(const QString& text) {
        qreal sum = 0;
        for (const QChar ch : text) {
            if (ch.unicode() >= m_latin1.size()) {
                sum += m_metrics.maxWidth();
                continue;
            }
            qreal& advance = m_latin1[ch.unicode()];
            if (advance < 0)
                advance = m_exact.horizontalAdvance(ch);
            sum += advance;
        }
        return int(std::ceil(sum)) + 1;
    }

private:
    QFontMetrics m_metrics;
    QFontMetricsF m_exact;
    std::array<qreal, 256> m_latin1{};
};

} // namespace

SuperDataGrid::SuperDataGrid(QWidget* parent) : QTableView(parent), m_model(new SuperDataGridModel(this)) {
    setModel(m_model);
    setHorizontalHeader(new DataGridHeader(m_model, this));
    setVerticalHeader(new DataGridSelectionBoxes(this));
    setItemDelegate(new DataGridDelegate(m_model, this));
    setShowGrid(false);
    setFrameShape(QFrame::NoFrame);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setFixedWidth(kSelectionBoxWidth);
    horizontalHeader()->viewport()->installEventFilter(this);
    verticalScrollBar()->installEventFilter(this);

    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (m_model->options().sortable)
            m_model->cycleSort(section);
        emit tapped({0, -1, m_model->columns().value(section).name, QCursor::pos()});
    });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        verticalHeader()->viewport()->update();
        emit selectedSourceRowChanged(selectedSourceRow());
    });
    bindUi(this, [this] {
        setFont(toQFont(BuildContextX::textStyle(this, UITextRole::body, UIRegion::resultView)));
        horizontalHeader()->setFont(
            toQFont(BuildContextX::textStyle(this, UITextRole::label, UIRegion::resultView)));
        updateContentWidths();
        applyColumnWidths();
        styleCorner();
        // The cells paint the selected row's tint themselves; the style's
        // full highlight behind them would drown it.
        QPalette quiet = palette();
        quiet.setColor(QPalette::Highlight, Qt::transparent);
        setPalette(quiet);
    });
    applyOptions();
}

void SuperDataGrid::styleCorner() {
    // The corner above the selection boxes continues the header.
    const std::optional<Argb> header = m_model->options().header.background;
    const QString sheet =
        QStringLiteral("QTableCornerButton::section { background: %1; border: none; }")
            .arg(cssColor(header ? *header : BuildContextX::colors(this).surfaceContainerLow));
    if (styleSheet() != sheet)
        setStyleSheet(sheet);
}

void SuperDataGrid::setOptions(const GridOptions& options) {
    m_model->setOptions(options);
    applyOptions();
}

const GridOptions& SuperDataGrid::options() const {
    return m_model->options();
}

void SuperDataGrid::applyOptions() {
    const GridOptions& o = m_model->options();
    horizontalHeader()->setFixedHeight(o.headerHeight);
    verticalHeader()->setDefaultSectionSize(o.rowHeight);
    verticalHeader()->setVisible(o.selectionBoxColumn && o.selection == GridSelection::single);
    setSelectionMode(o.selection == GridSelection::single ? QAbstractItemView::SingleSelection
                                                          : QAbstractItemView::NoSelection);
    setVerticalScrollBarPolicy(o.heightMode == GridHeightMode::allRows ? Qt::ScrollBarAlwaysOff
                                                                       : Qt::ScrollBarAsNeeded);
    applyHeight();
    // The header's weight is an option.
    updateContentWidths();
    applyColumnWidths();
    styleCorner();
    viewport()->update();
}

void SuperDataGrid::setColumns(QList<GridColumn> columns) {
    m_model->setColumns(std::move(columns));
    for (int i = 0; i < m_model->columnCount(); ++i) {
        if (m_model->columns()[i].look != GridCellLook::delegate)
            setItemDelegateForColumn(i, nullptr);
    }
    updateContentWidths();
    applyColumnWidths();
}

void SuperDataGrid::setRows(std::vector<GridRow> rows) {
    m_model->setRows(std::move(rows));
    updateContentWidths();
    applyHeight();
    applyColumnWidths();
}

void SuperDataGrid::replaceRow(int sourceRow, GridRow row) {
    m_model->replaceRow(sourceRow, std::move(row));
}

void SuperDataGrid::setColumnDelegate(const QString& column, QAbstractItemDelegate* delegate) {
    const int index = m_model->columnIndex(column);
    if (index >= 0)
        setItemDelegateForColumn(index, delegate);
}

int SuperDataGrid::selectedSourceRow() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : m_model->sourceRow(rows.first().row());
}

void SuperDataGrid::selectSourceRow(int sourceRow) {
    const int shown = m_model->shownRow(sourceRow);
    if (shown < 0 || m_model->options().selection == GridSelection::none)
        return;
    selectionModel()->setCurrentIndex(m_model->index(shown, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void SuperDataGrid::updateContentWidths() {
    const QList<GridColumn>& columns = m_model->columns();
    m_fits = QList<GridColumnFit>(columns.size());
    // As the header and the cells paint them: the header in its weight,
    // a cell in its own.
    QFont headerFont = horizontalHeader()->font();
    headerFont.setWeight(QFont::Weight(m_model->options().header.weight));
    const QFontMetrics headerMetrics(headerFont);
    std::map<int, TextWidths> cellMetrics;
    const auto metricsOf = [&](const GridCell& cell) -> TextWidths& {
        const int weight = cell.weight.value_or(font().weight());
        auto it = cellMetrics.find(weight);
        if (it == cellMetrics.end()) {
            QFont weighted = font();
            weighted.setWeight(QFont::Weight(weight));
            it = cellMetrics.emplace(weight, TextWidths(weighted)).first;
        }
        return it->second;
    };
    const QLocale locale;
    const int rows = m_model->sourceRowCount();
    const int measuredRows = std::min(rows, kMeasuredRows);
    for (qsizetype c = 0; c < columns.size(); ++c) {
        const GridColumn& column = columns[c];
        m_fits[c].header =
            headerMetrics.horizontalAdvance(column.header) + kSortArrowRoom + 2 * DataGridDelegate::kPadding;
        if (column.look != GridCellLook::text && column.look != GridCellLook::badge)
            continue;
        // Measure each distinct text once: long lists repeat their values
        // (state names, places). Texts that cannot be wider are skipped.
        int widest = 0;
        QSet<QString> measured;
        for (int i = 0; i < measuredRows; ++i) {
            const int r = int(qint64(i) * rows / measuredRows);
            const GridCell* cell = m_model->sourceRowData(r).cell(column.name);
            if (!cell)
                continue;
            const QString text = dataGridCellText(column, *cell, locale);
            // A badge paints in the grid's font whatever the cell's weight.
            TextWidths& metrics = column.look == GridCellLook::badge ? metricsOf({}) : metricsOf(*cell);
            if (metrics.bound(text) <= widest || measured.contains(text))
                continue;
            widest = std::max(widest, metrics.width(text));
            if (measured.size() < kMeasuredTextsKept)
                measured.insert(text);
        }
        if (widest == 0)
            continue;
        if (column.look == GridCellLook::badge)
            widest += DataGridDelegate::badgeExtra(column.badge.dot);
        // One pixel more than measured: the advance is rounded, and a text
        // given exactly its own width may come out elided.
        m_fits[c].content = widest + 1 + 2 * DataGridDelegate::kPadding;
    }
}

void SuperDataGrid::applyColumnWidths() {
    const QList<int> widths = dataGridColumnWidths(m_model->columns(), viewport()->width(), m_fits);
    for (qsizetype i = 0; i < widths.size(); ++i) {
        if (horizontalHeader()->sectionSize(int(i)) != widths[i])
            horizontalHeader()->resizeSection(int(i), widths[i]);
    }
    // Columns wider than the view scroll sideways; a grid as high as its
    // rows makes room for the scroll bar under them.
    const int total = std::accumulate(widths.cbegin(), widths.cend(), 0);
    const bool sideways = total > viewport()->width();
    if (sideways != m_scrollsSideways) {
        m_scrollsSideways = sideways;
        applyHeight();
    }
}

void SuperDataGrid::applyHeight() {
    const std::optional<int> height = dataGridHeight(m_model->options(), m_model->rowCount());
    if (height) {
        const int bar = m_scrollsSideways ? horizontalScrollBar()->sizeHint().height() : 0;
        setFixedHeight(*height + bar + 2 * frameWidth());
    } else {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

void SuperDataGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    applyColumnWidths();
}

GridTap SuperDataGrid::tapAt(const QModelIndex& index, QPoint globalPos) const {
    return {index.row() + 1, m_model->sourceRow(index.row()), m_model->columns().value(index.column()).name,
            globalPos};
}

void SuperDataGrid::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::RightButton) {
        if (index.isValid())
            emit secondaryTapped(tapAt(index, event->globalPosition().toPoint()));
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && index.isValid()) {
        const GridColumn& column = m_model->columns()[index.column()];
        if (column.look == GridCellLook::tickBox && column.type == GridColumnType::flag &&
            m_model->options().editableTickBoxes) {
            const int source = m_model->sourceRow(index.row());
            const bool value = index.data(Qt::CheckStateRole).toInt() != Qt::Checked;
            m_model->setFlag(source, index.column(), value);
            emit tickBoxToggled(source, column.name, value);
            m_pressed = QPersistentModelIndex();
            event->accept();
            return;
        }
    }
    m_pressed = event->button() == Qt::LeftButton ? QPersistentModelIndex(index) : QPersistentModelIndex();
    QTableView::mousePressEvent(event);
}

void SuperDataGrid::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid() && index == m_pressed)
        emit tapped(tapAt(index, event->globalPosition().toPoint()));
    m_pressed = QPersistentModelIndex();
}

QItemSelectionModel::SelectionFlags SuperDataGrid::selectionCommand(const QModelIndex& index,
                                                                    const QEvent* event) const {
    // One row at a time, and never none again once chosen: no modifier
    // click, no click beside the rows takes the selection away.
    if (m_model->options().selection == GridSelection::none || !index.isValid())
        return QItemSelectionModel::NoUpdate;
    Q_UNUSED(event)
    return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
}

bool SuperDataGrid::eventFilter(QObject* watched, QEvent* event) {
    // The view narrows or widens as the vertical scroll bar comes or goes,
    // while the grid keeps its size.
    if (watched == verticalScrollBar() && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        applyColumnWidths();
    if (watched == horizontalHeader()->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            const int section = horizontalHeader()->logicalIndexAt(mouse->position().toPoint());
            if (section >= 0)
                emit secondaryTapped(
                    {0, -1, m_model->columns().value(section).name, mouse->globalPosition().toPoint()});
            return true;
        }
    }
    return QTableView::eventFilter(watched, event);
}

} // namespace orv

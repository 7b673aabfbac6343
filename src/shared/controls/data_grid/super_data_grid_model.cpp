#include "shared/controls/data_grid/super_data_grid_model.h"

#include <algorithm>
#include <numeric>

#include "shared/controls/data_grid/data_grid_metrics.h"

namespace orv {

namespace {

std::vector<int> identityOrder(size_t size) {
    std::vector<int> order(size);
    std::iota(order.begin(), order.end(), 0);
    return order;
}

// Sorts the source rows by one key per row. Rows without a key of the
// column's type come first when ascending; equal keys keep source order.
template <class Key, class Less>
std::vector<int> orderByKeys(const std::vector<std::optional<Key>>& keys, bool descending, Less less) {
    std::vector<int> order = identityOrder(keys.size());
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const std::optional<Key>& ka = keys[size_t(descending ? b : a)];
        const std::optional<Key>& kb = keys[size_t(descending ? a : b)];
        if (!ka || !kb)
            return !ka && kb;
        return less(*ka, *kb);
    });
    return order;
}

template <class T> std::optional<T> valueOf(const GridCell* cell) {
    if (!cell)
        return std::nullopt;
    if (const auto* v = std::get_if<T>(&cell->value))
        return *v;
    return std::nullopt;
}

QVariant variantOf(const GridValue& value) {
    return std::visit(
        [](const auto& v) -> QVariant {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::monostate>)
                return {};
            else
                return QVariant::fromValue(v);
        },
        value);
}

} // namespace

SuperDataGridModel::SuperDataGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void SuperDataGridModel::setColumns(QList<GridColumn> columns) {
    beginResetModel();
    m_columns = std::move(columns);
    m_sortColumn = -1;
    m_sortOrder = GridSortOrder::none;
    m_order = identityOrder(m_rows.size());
    m_shown = m_order;
    endResetModel();
}

int SuperDataGridModel::columnIndex(const QString& name) const {
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].name == name)
            return int(i);
    }
    return -1;
}

void SuperDataGridModel::setOptions(const GridOptions& options) {
    m_options = options;
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void SuperDataGridModel::setRows(std::vector<GridRow> rows) {
    const bool wasSorted = m_sortOrder != GridSortOrder::none;
    beginResetModel();
    m_rows = std::move(rows);
    m_order = identityOrder(m_rows.size());
    m_shown = m_order;
    m_sortColumn = -1;
    m_sortOrder = GridSortOrder::none;
    endResetModel();
    if (wasSorted)
        emit sortChanged(-1, GridSortOrder::none);
}

void SuperDataGridModel::replaceRow(int sourceRow, GridRow row) {
    if (sourceRow < 0 || sourceRow >= sourceRowCount())
        return;
    m_rows[size_t(sourceRow)] = std::move(row);
    const int shown = shownRow(sourceRow);
    if (!m_columns.isEmpty())
        emit dataChanged(index(shown, 0), index(shown, columnCount() - 1));
}

int SuperDataGridModel::sourceRow(int shownRow) const {
    if (shownRow < 0 || shownRow >= int(m_order.size()))
        return -1;
    return m_order[size_t(shownRow)];
}

int SuperDataGridModel::shownRow(int sourceRow) const {
    if (sourceRow < 0 || sourceRow >= int(m_shown.size()))
        return -1;
    return m_shown[size_t(sourceRow)];
}

const GridCell* SuperDataGridModel::cellAt(int shownRow, int column) const {
    const int source = sourceRow(shownRow);
    if (source < 0 || column < 0 || column >= m_columns.size())
        return nullptr;
    return m_rows[size_t(source)].cell(m_columns[column].name);
}

void SuperDataGridModel::setFlag(int sourceRow, int column, bool value) {
    if (sourceRow < 0 || sourceRow >= sourceRowCount() || column < 0 || column >= m_columns.size())
        return;
    GridRow& row = m_rows[size_t(sourceRow)];
    const QString& name = m_columns[column].name;
    auto it =
        std::find_if(row.cells.begin(), row.cells.end(), [&](const GridCell& c) { return c.column == name; });
    if (it == row.cells.end())
        it = row.cells.insert(row.cells.end(), GridCell{.column = name});
    it->value = value;
    const QModelIndex changed = index(shownRow(sourceRow), column);
    emit dataChanged(changed, changed);
}

void SuperDataGridModel::cycleSort(int column) {
    if (column < 0 || column >= m_columns.size())
        return;
    GridSortOrder next = GridSortOrder::ascending;
    if (column == m_sortColumn) {
        next = m_sortOrder == GridSortOrder::ascending    ? GridSortOrder::descending
               : m_sortOrder == GridSortOrder::descending ? GridSortOrder::none
                                                          : GridSortOrder::ascending;
    }
    sortBy(column, next);
}

void SuperDataGridModel::sortBy(int column, GridSortOrder order) {
    if (column < 0 || column >= m_columns.size() || order == GridSortOrder::none) {
        column = -1;
        order = GridSortOrder::none;
    }
    m_sortColumn = column;
    m_sortOrder = order;
    applyOrder(column < 0 ? identityOrder(m_rows.size()) : sortedOrder(column, order));
    emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount() - 1));
    emit sortChanged(column, order);
}

std::vector<int> SuperDataGridModel::sortedOrder(int column, GridSortOrder order) const {
    const GridColumn& col = m_columns[column];
    const bool descending = order == GridSortOrder::descending;
    const auto keys = [&]<class T>(std::type_identity<T>) {
        std::vector<std::optional<T>> out;
        out.reserve(m_rows.size());
        for (const GridRow& row : m_rows)
            out.push_back(valueOf<T>(row.cell(col.name)));
        return out;
    };
    switch (col.type) {
    case GridColumnType::number:
        return orderByKeys(keys(std::type_identity<double>{}), descending, std::less<double>{});
    case GridColumnType::instant:
        return orderByKeys(keys(std::type_identity<QDateTime>{}), descending,
                           [](const QDateTime& a, const QDateTime& b) { return a < b; });
    case GridColumnType::flag:
        return orderByKeys(keys(std::type_identity<bool>{}), descending, std::less<bool>{});
    case GridColumnType::text:
        break;
    }
    // Text sorts by its shown text, compared by UTF-16 code units.
    std::vector<std::optional<QString>> texts;
    texts.reserve(m_rows.size());
    for (const GridRow& row : m_rows) {
        const GridCell* cell = row.cell(col.name);
        texts.push_back(cell ? std::optional<QString>(dataGridCellText(col, *cell)) : std::nullopt);
    }
    return orderByKeys(texts, descending, [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseSensitive) < 0;
    });
}

void SuperDataGridModel::applyOrder(std::vector<int> order) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    std::vector<int> shown(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        shown[size_t(order[i])] = int(i);
    for (const QModelIndex& index : before) {
        const int source = m_order[size_t(index.row())];
        after.append(this->index(shown[size_t(source)], index.column()));
    }
    m_order = std::move(order);
    m_shown = std::move(shown);
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int SuperDataGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SuperDataGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant SuperDataGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const int source = m_order[size_t(index.row())];
    const GridRow& row = m_rows[size_t(source)];
    if (role == SourceRowRole)
        return source;
    if (role == BackgroundRole) {
        if (row.background)
            return *row.background;
        // Stripes belong to the source row, so they move with it.
        if (m_options.alternateBackground && source % 2 == 1)
            return *m_options.alternateBackground;
        return {};
    }
    const GridColumn& column = m_columns[index.column()];
    const GridCell* cell = row.cell(column.name);
    if (role == Qt::TextAlignmentRole)
        return cell && cell->alignment ? *cell->alignment : column.alignment;
    if (!cell)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return dataGridCellText(column, *cell);
    case Qt::ToolTipRole:
        return cell->tooltip.isEmpty() ? QVariant() : QVariant(cell->tooltip);
    case Qt::CheckStateRole:
        if (column.type != GridColumnType::flag)
            return {};
        return valueOf<bool>(cell).value_or(false) ? Qt::Checked : Qt::Unchecked;
    case ColorRole:
        return cell->color ? QVariant(*cell->color) : QVariant();
    case OpacityRole:
        return cell->opacity ? QVariant(*cell->opacity) : QVariant();
    case WeightRole:
        return cell->weight ? QVariant(*cell->weight) : QVariant();
    case ValueRole:
        return variantOf(cell->value);
    default:
        return {};
    }
}

QVariant SuperDataGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_columns[section].header;
    case Qt::TextAlignmentRole:
        return m_columns[section].alignment;
    case SortOrderRole:
        return int(section == m_sortColumn ? m_sortOrder : GridSortOrder::none);
    default:
        return {};
    }
}

Qt::ItemFlags SuperDataGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled;
    if (m_options.selection == GridSelection::single)
        f |= Qt::ItemIsSelectable;
    return f;
}

} // namespace orv

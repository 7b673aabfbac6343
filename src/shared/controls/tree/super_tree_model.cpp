/*
 * Presents the nodes of a tree controller as a one-column Qt item model. Each index carries its
 * node's handle as internal id, and parents, counts and data are looked up in the controller
 * through it. The controller's signals come in pairs around a change and are turned into the begin
 * and end calls of the base class, so both halves must arrive, in order. m_controller is a
 * QPointer, so once the controller is destroyed the lookups return empty results.
 */
#include "shared/controls/tree/super_tree_model.h"

namespace orv {

SuperTreeModel::SuperTreeModel(SuperTreeviewControllerBase* controller, QObject* parent)
    : QAbstractItemModel(parent), m_controller(controller) {
    Q_ASSERT(controller);
    using C = SuperTreeviewControllerBase;
    // Qt requires the begin call before the data changes, because views and persistent indexes
    // still refer to the old rows at that point.
    connect(controller, &C::aboutToReset, this, [this] { beginResetModel(); });
    connect(controller, &C::resetDone, this, [this] { endResetModel(); });
    // One signal stands for one row, so the row is both first and last. A negative parentHandle
    // becomes the invalid index, which is Qt's mark for the top level.
    connect(controller, &C::rowAboutToBeInserted, this,
            [this](int parentHandle, int row) { beginInsertRows(indexOfHandle(parentHandle), row, row); });
    connect(controller, &C::rowInserted, this, [this] { endInsertRows(); });
    connect(controller, &C::rowAboutToBeRemoved, this,
            [this](int parentHandle, int row) { beginRemoveRows(indexOfHandle(parentHandle), row, row); });
    connect(controller, &C::rowRemoved, this, [this] { endRemoveRows(); });
    connect(controller, &C::rowAboutToBeMoved, this,
            [this](int fromParent, int fromRow, int toParent, int toRow) {
                // toRow is passed on unchanged and so has to follow the rule of beginMoveRows():
                // it is the row the node lands in front of, counted before the move. Under one
                // parent, moving row 1 behind row 3 takes toRow 4, while 1 or 2 is refused with
                // false.
                m_moving = beginMoveRows(indexOfHandle(fromParent), fromRow, fromRow, indexOfHandle(toParent),
                                         toRow);
                if (!m_moving)
                    emit layoutAboutToBeChanged(); // never expected; stay correct anyway
            });
    connect(controller, &C::rowMoved, this, [this] {
        // endMoveRows() may only follow an accepted beginMoveRows(), so m_moving picks the end
        // that matches the begin.
        if (m_moving)
            endMoveRows();
        else
            emit layoutChanged();
        m_moving = false;
    });
    connect(controller, &C::nodeChanged, this, [this](int handle) {
        if (m_controller && m_controller->isDrawn(handle)) {
            const QModelIndex i = indexOfHandle(handle);
            emit dataChanged(i, i);
        }
    });
}

QModelIndex SuperTreeModel::indexOfHandle(int handle) const {
    if (handle < 0 || !m_controller)
        return {};
    // Handle 0 is an ordinary node; only negative handles mean none. handleOf() reads the number
    // back from the internal id.
    return createIndex(m_controller->rowOf(handle), 0, quintptr(handle));
}

QModelIndex SuperTreeModel::indexOf(const TreeKey& key) const {
    if (!m_controller)
        return {};
    const int h = m_controller->handleOf(key);
    return m_controller->isDrawn(h) ? indexOfHandle(h) : QModelIndex();
}

std::optional<TreeKey> SuperTreeModel::keyOf(const QModelIndex& index) const {
    // An index of another model is turned away, as its internal id would be taken for a handle
    // here.
    if (!index.isValid() || index.model() != this || !m_controller)
        return std::nullopt;
    return m_controller->nodeAt(handleOf(index)).key();
}

QModelIndex SuperTreeModel::index(int row, int column, const QModelIndex& parent) const {
    // rowCount() also gives 0 for a parent outside column 0, so such a parent has no valid
    // children.
    if (!m_controller || column != 0 || row < 0 || row >= rowCount(parent))
        return {};
    const int h =
        parent.isValid() ? m_controller->childHandle(handleOf(parent), row) : m_controller->rootHandle(row);
    return createIndex(row, 0, quintptr(h));
}

QModelIndex SuperTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || !m_controller)
        return {};
    // A top-level node has no parent handle to offer; a negative one yields the invalid index.
    return indexOfHandle(m_controller->parentHandle(handleOf(child)));
}

int SuperTreeModel::rowCount(const QModelIndex& parent) const {
    if (!m_controller || parent.column() > 0)
        return 0;
    return parent.isValid() ? m_controller->childCount(handleOf(parent)) : m_controller->rootCount();
}

int SuperTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant SuperTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !m_controller)
        return {};
    const TreeNodeFields& f = m_controller->nodeAt(handleOf(index)).fields();
    switch (role) {
    case Qt::DisplayRole:
        return f.title;
    case Qt::CheckStateRole:
        return int(f.isChecked ? Qt::Checked : Qt::Unchecked);
    case NodeIdRole:
        return f.id;
    case NodeTypeRole:
        return f.type;
    case IconRole:
        return uint(f.icon);
    case IconColorRole:
        return uint(f.iconColor);
    case IsSelectedRole:
        return f.isSelected;
    case IsSelectableRole:
        return f.isSelectable;
    case IsCheckedRole:
        return f.isChecked;
    case IsExpandedRole:
        return f.isExpanded;
    case PathRole:
        // The path is put together anew on each request by walking up the placements, so this role
        // costs more than reading a field.
        return m_controller->nodeAt(handleOf(index)).pathSegments().join(QStringLiteral(" / "));
    default:
        return {};
    }
}

Qt::ItemFlags SuperTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || !m_controller)
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    // A node that can't be selected stays enabled. Qt::ItemIsUserCheckable is not set, so the
    // check state from data() is for display and Qt's standard delegate does not toggle it.
    if (m_controller->nodeAt(handleOf(index))->isSelectable)
        flags |= Qt::ItemIsSelectable;
    return flags;
}

QHash<int, QByteArray> SuperTreeModel::roleNames() const {
    // Starting from the base names keeps the built-in ones, such as "display", usable in QML.
    QHash<int, QByteArray> names = QAbstractItemModel::roleNames();
    names.insert(NodeIdRole, "nodeId");
    names.insert(NodeTypeRole, "nodeType");
    names.insert(IconRole, "icon");
    names.insert(IconColorRole, "iconColor");
    names.insert(IsSelectedRole, "isSelected");
    names.insert(IsSelectableRole, "isSelectable");
    names.insert(IsCheckedRole, "isChecked");
    names.insert(IsExpandedRole, "isExpanded");
    names.insert(PathRole, "path");
    return names;
}

} // namespace orv

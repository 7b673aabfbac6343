#pragma once

#include <optional>

#include <QAbstractItemModel>
#include <QPointer>

#include "shared/controls/tree/super_treeview_controller.h"

namespace orv {

// The drawn rows of one tree controller as an item model with one column.
// It holds no rows of its own: it follows the controller's row signals, so a
// change inserts, moves or removes only the rows concerned, and a changed
// node updates its own row.
class SuperTreeModel : public QAbstractItemModel {
    Q_OBJECT

public:
    enum Role {
        NodeIdRole = Qt::UserRole + 1, // qint64
        NodeTypeRole,                  // int: the node type's value
        IconRole,                      // uint: code point in the icon font
        IconColorRole,                 // uint: ARGB
        IsSelectedRole,
        IsSelectableRole,
        IsCheckedRole,
        IsExpandedRole,
        PathRole, // the path segments joined with " / "
    };
    Q_ENUM(Role)

    explicit SuperTreeModel(SuperTreeviewControllerBase* controller, QObject* parent = nullptr);

    SuperTreeviewControllerBase* controller() const { return m_controller; }
    QModelIndex indexOf(const TreeKey& key) const;
    std::optional<TreeKey> keyOf(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QModelIndex indexOfHandle(int handle) const;
    static int handleOf(const QModelIndex& index) { return int(index.internalId()); }

    QPointer<SuperTreeviewControllerBase> m_controller;
    bool m_moving = false; // a row move the base class accepted is under way
};

} // namespace orv

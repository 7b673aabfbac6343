#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QFont>
#include <QList>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTreeView>

#include "core/theme/color_scheme.h"
#include "shared/controls/context_menu/widgets/super_context_menu_controller.h"
#include "shared/controls/tree/super_tree_model.h"
#include "shared/controls/tree/super_treeview_controller.h"
#include "shared/controls/tree/widgets/super_tree_node_tile.h"

class QMimeData;

namespace orv {

class ContextMenuGesture;

// The tree view with the node type erased; modules use SuperTreeView<T, A>
// below.
//
// It draws the rows of its controller through SuperTreeModel with no widget
// per row: a tree of 100,000 nodes costs a small entry per expanded row and
// paints only the rows on screen. It keeps no tree state of its own:
// expansion, selection and check marks live in the nodes, and the view's
// expansion follows the nodes' flags. Taps, expanders, check boxes, drags
// and drops become controller operations and module callbacks. There is no
// keyboard navigation and no scrolling to the selected row.
class SuperTreeViewBase : public QTreeView {
    Q_OBJECT

public:
    // What the view tells its module.
    struct Callbacks {
        // Every selection change, and once the view is up the selection
        // made before.
        std::function<void(const TreeNodeValue&)> onNodeSelected{};
        // A tap on a selectable row, after the selection, with the node as
        // the row drew it.
        std::function<void(const TreeNodeValue&)> onNodeTap{};
        // The checked nodes (of checkedNodeType only, when set) after each
        // check box change.
        std::function<void(const QList<TreeNodeValue>&)> onCheckedChanged{};
        std::optional<int> checkedNodeType{};
        // A row dropped onto another one that it may move under. Without it
        // rows cannot be dragged and refuse dropped rows. The view moves
        // nothing itself: the module decides and calls moveNode.
        std::function<void(const TreeKey& moved, const TreeKey& target)> onMove{};
        // Anything else dropped onto a row: files, a document, a row of
        // another tree.
        std::function<void(const QMimeData& data, const TreeNodeValue& target)> onExternalDrop{};
        // Opens the row's context menu at the pointer (global); none: rows
        // have no menu.
        std::function<QWidget*(QWidget* context, const TreeNodeValue& node, QPointF globalPos)>
            openContextMenu{};
    };

    // Where a point of the viewport lies on a row.
    enum class RowPart { none, tile, row, expander, checkbox };

    // The fixed texts of the expander, the same in every language.
    static QString collapseToolTip() { return QStringLiteral("Zuklappen"); }
    static QString expandToolTip() { return QStringLiteral("Aufklappen"); }

    SuperTreeViewBase(SuperTreeviewControllerBase* controller, bool showCheckboxes,
                      SuperTreeViewSpacing spacing, Callbacks callbacks, QWidget* parent = nullptr);
    ~SuperTreeViewBase() override;

    SuperTreeviewControllerBase* controllerBase() const { return m_controller; }
    SuperTreeModel* treeModel() const { return m_model; }
    // Draws another tree; its selection is reported after the next frame.
    void setControllerBase(SuperTreeviewControllerBase* controller);

    bool showCheckboxes() const { return m_showCheckboxes; }
    const SuperTreeViewSpacing& spacing() const { return m_spacing; }

    // The row whose tile holds pos (viewport coordinates), and the part of
    // it there.
    QModelIndex rowAt(QPoint pos) const;
    RowPart partAt(const QModelIndex& index, QPoint pos) const;
    // The parts of a drawn row in viewport coordinates.
    SuperTreeNodeTile tileOf(const QModelIndex& index) const;
    // The tooltip at pos: the expander's text over a node with children.
    QString toolTipAt(QPoint pos) const;

    // A node key of this tree as the view's own drags carry it, and back.
    // A key of another tree reads as no key.
    QMimeData* nodeKeyMimeData(const TreeKey& key) const;
    std::optional<TreeKey> nodeKeyOf(const QMimeData* data) const;
    // Why the last row dragged onto another one was refused; empty when the
    // last one was not.
    QString moveRefusal() const { return m_moveRefusal; }
    // The row's context menu while it is open.
    QWidget* contextMenu() const { return m_menu; }

    // Looked up by the row painter.
    bool isDropTarget(const QModelIndex& index) const;
    bool isDragged(const QModelIndex& index) const;
    struct Look {
        ColorScheme colors{};
        QFont rootFont{};  // title style of the tree region
        QFont childFont{}; // body style of the tree region
    };
    const Look& look() const { return m_look; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

private:
    struct DropVerdict {
        QPersistentModelIndex target{};
        std::optional<TreeKey> movedKey{}; // a row of this tree
        bool acceptable = false;
        QString refusal{};
    };

    void attach(SuperTreeviewControllerBase* controller);
    void reportSelectionLater();
    void followExpansion(const QModelIndex& parent, int first, int last);
    void followNodeChange(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void tap(const QModelIndex& index, RowPart part);
    void openMenuAt(QPointF globalPos);
    void startRowDrag(const QModelIndex& index, QPoint pressPos);
    QPixmap dragPixmap(const QModelIndex& index, const SuperTreeNodeTile& tile) const;
    DropVerdict judgeDrop(const QMimeData* data, QPoint pos) const;
    void showDropTarget(const DropVerdict& verdict, QPoint pos);
    void showRefusal(const DropVerdict& verdict, QPoint pos);
    void clearDropTarget();

    QPointer<SuperTreeviewControllerBase> m_controller;
    SuperTreeModel* m_model = nullptr;
    bool m_showCheckboxes;
    SuperTreeViewSpacing m_spacing;
    Callbacks m_callbacks;
    Look m_look;
    ContextMenuGesture* m_gesture;
    QPointer<QWidget> m_menu;

    // The press a tap or drag may follow.
    QPersistentModelIndex m_pressed;
    RowPart m_pressedPart = RowPart::none;
    QPoint m_pressPos;
    QPersistentModelIndex m_dragged;
    QPersistentModelIndex m_dropTarget;
    QString m_moveRefusal;
};

// The tree of one module drawer, over the module's node type T and the
// action type A of its context menu. Objects dropped in from elsewhere reach
// onExternalDrop as the drop's data, which the module reads as it needs.
template <SuperTreeNodeType T, class A = int> class SuperTreeView : public SuperTreeViewBase {
public:
    using Node = SuperTreeNode<T>;
    using Key = SuperNodeKey<T>;
    using Controller = SuperTreeviewController<T>;
    using MenuDataSource = SuperContextMenuDataSource<A, Node>;

    // The rows' context menus have this width, whatever their labels.
    static constexpr qreal rowMenuWidth = 220;

    struct Config {
        Controller* controller = nullptr; // required
        bool showCheckboxes = false;
        std::function<void(const Node&)> onNodeSelected{};
        std::function<void(const Node&)> onNodeTap{};
        std::function<void(const QList<Node>&)> onCheckedChanged{};
        std::optional<T> checkedNodeType{};
        std::function<void(const Key& moved, const Key& target)> onMove{};
        std::function<void(const QMimeData& data, const Node& target)> onExternalDrop{};
        std::shared_ptr<MenuDataSource> contextMenuDataSource{};
        SuperTreeViewSpacing spacing{};
    };

    explicit SuperTreeView(Config config, QWidget* parent = nullptr)
        : SuperTreeViewBase(config.controller, config.showCheckboxes, config.spacing,
                            erase(std::move(config)), parent) {}

    Controller* controller() const { return static_cast<Controller*>(controllerBase()); }
    void setController(Controller* controller) { setControllerBase(controller); }

private:
    static Callbacks erase(Config c) {
        Callbacks out;
        if (c.onNodeSelected)
            out.onNodeSelected = [f = std::move(c.onNodeSelected)](const TreeNodeValue& v) { f(Node(v)); };
        if (c.onNodeTap)
            out.onNodeTap = [f = std::move(c.onNodeTap)](const TreeNodeValue& v) { f(Node(v)); };
        if (c.onCheckedChanged) {
            out.onCheckedChanged = [f = std::move(c.onCheckedChanged)](const QList<TreeNodeValue>& values) {
                QList<Node> nodes;
                nodes.reserve(values.size());
                for (const TreeNodeValue& v : values)
                    nodes.append(Node(v));
                f(nodes);
            };
        }
        if (c.checkedNodeType)
            out.checkedNodeType = static_cast<int>(*c.checkedNodeType);
        if (c.onMove) {
            out.onMove = [f = std::move(c.onMove)](const TreeKey& moved, const TreeKey& target) {
                f(Key::fromRaw(moved), Key::fromRaw(target));
            };
        }
        if (c.onExternalDrop) {
            out.onExternalDrop = [f = std::move(c.onExternalDrop)](
                                     const QMimeData& data, const TreeNodeValue& v) { f(data, Node(v)); };
        }
        if (c.contextMenuDataSource) {
            out.openContextMenu =
                [source = std::move(c.contextMenuDataSource)](QWidget* context, const TreeNodeValue& v,
                                                              QPointF globalPos) -> QWidget* {
                const SuperContextMenuController<A, Node> menu{source, rowMenuWidth, false};
                return menu.open(context, Node(v), globalPos);
            };
        }
        return out;
    }
};

} // namespace orv

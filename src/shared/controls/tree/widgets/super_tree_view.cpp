/*
 * Paints the nodes of a tree controller as rows and turns presses, drags and drops on them into
 * controller calls and callbacks. The constructor prepares the view and calls attach, which builds
 * a model over the controller and runs again for another controller. Model signals then carry the
 * nodes' expanded flags into the view; a tap goes the other way, from hit test to key to
 * controller to callback. Painting and hit testing share one layout function, so both must pass it
 * the same gap, depth and check box setting. A dragged row travels as a key in mime data, judged
 * on the moves and again on the drop.
 */
#include "shared/controls/tree/widgets/super_tree_view.h"

#include <algorithm>
#include <vector>

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QDataStream>
#include <QDrag>
#include <QHelpEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QUuid>

#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/utils/callback.h"
#include "shared/controls/context_menu/widgets/context_menu_gesture.h"

namespace orv {

namespace {

const QString kNodeKeyMime = QStringLiteral("application/x-orv-tree-node-key");

constexpr double kSelectedOpacity = 0.60;
constexpr double kDropOpacity = 0.45;
constexpr double kHoverOpacity = 0.08;
constexpr double kDraggedRowOpacity = 0.5;
constexpr double kDragImageOpacity = 0.9;
constexpr int kDragImageMinWidth = 120;
constexpr int kDragImageMaxWidth = 360;

constexpr char16_t kArrowDown = 0xe313;  // keyboard_arrow_down
constexpr char16_t kArrowRight = 0xe315; // keyboard_arrow_right
constexpr char16_t kCheck = 0xe5ca;

// Drags of this process carry this, so that a key dragged in from another
// instance of the program never reads as a row of this tree.
const QUuid& processToken() {
    // Created on the first call and kept until the process ends, so the writing and the reading
    // side of a drag compare the same value.
    static const QUuid token = QUuid::createUuid();
    return token;
}

// Counts the ancestors: 0 for a root, 1 for its child, 2 for a grandchild. It walks up on every
// call, so its cost grows with the depth.
int depthOf(const QModelIndex& index) {
    int depth = 0;
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        ++depth;
    return depth;
}

// A scheme whose primaryContainer is 0 falls back to primary.
QColor accent(const ColorScheme& s, double opacity) {
    return toQColor(argbWithOpacity(s.primaryContainer ? s.primaryContainer : s.primary, opacity));
}

void fillRounded(QPainter* p, const QRect& rect, const QColor& color) {
    QPainterPath path;
    path.addRoundedRect(QRectF(rect), SuperTreeNodeTile::cornerRadius, SuperTreeNodeTile::cornerRadius);
    p->fillPath(path, color);
}

// Paints the rows as SuperTreeNodeTile lays them out, with the selection
// and drop highlights, all from the model's roles: no widget per row.
class SuperTreeNodeDelegate : public QAbstractItemDelegate {
public:
    // The view is the delegate's parent and deletes it, so m_view stays valid for as long as the
    // delegate is used.
    explicit SuperTreeNodeDelegate(SuperTreeViewBase* view) : QAbstractItemDelegate(view), m_view(view) {}

    // The gap above a row is part of its height, so heights differ: with the default spacing a
    // first child takes 6 + 34 = 40 and the next child 4 + 34 = 38.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QSize(option.rect.width(), gapOf(index) + SuperTreeNodeTile::tileHeight);
    }

    // The painter is shared by the rows, hence the save and restore around the changes to it. The
    // drop highlight is filled before the opacity is lowered, so a dragged row that is also the
    // target keeps its full highlight.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const SuperTreeNodeTile tile = SuperTreeNodeTile::layout(option.rect, gapOf(index), depthOf(index),
                                                                 m_view->showCheckboxes(), m_view->spacing());
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        if (m_view->isDropTarget(index))
            fillRounded(p, tile.tile, accent(m_view->look().colors, kDropOpacity));
        if (m_view->isDragged(index))
            p->setOpacity(kDraggedRowOpacity);
        paintTile(p, index, tile, option.state.testFlag(QStyle::State_MouseOver));
        p->restore();
    }

    // Draws the row without the drop highlight and the fading, so that dragPixmap can use it for
    // the drag image as well. The backgrounds come first because the glyphs and the title must lie
    // on top of them.
    void paintTile(QPainter* p, const QModelIndex& index, const SuperTreeNodeTile& tile, bool hovered) const {
        const SuperTreeViewBase::Look& look = m_view->look();
        const ColorScheme& s = look.colors;
        if (index.data(SuperTreeModel::IsSelectedRole).toBool())
            fillRounded(p, tile.row, accent(s, kSelectedOpacity));
        if (hovered)
            fillRounded(p, tile.row, toQColor(argbWithOpacity(s.onSurface, kHoverOpacity)));
        if (index.model()->hasChildren(index)) {
            const bool expanded = index.data(SuperTreeModel::IsExpandedRole).toBool();
            p->setFont(m_arrowFont);
            p->setPen(toQColor(s.onSurfaceVariant));
            p->drawText(tile.expander, Qt::AlignCenter, QString(QChar(expanded ? kArrowDown : kArrowRight)));
        }
        // A code point of 0 means no icon. It goes through UCS-4 because a value above 0xFFFF does
        // not fit into one QChar.
        if (const char32_t icon = index.data(SuperTreeModel::IconRole).toUInt()) {
            p->setFont(m_iconFont);
            p->setPen(QColor::fromRgba(index.data(SuperTreeModel::IconColorRole).toUInt()));
            p->drawText(tile.icon, Qt::AlignCenter, QString::fromUcs4(&icon, 1));
        }
        const QFont& font = index.parent().isValid() ? look.childFont : look.rootFont;
        p->setFont(font);
        p->setPen(toQColor(s.onSurface));
        const QString title = index.data(Qt::DisplayRole).toString();
        // The title is cut with the same font it is drawn in; measuring with another one would
        // leave it too long or cut it too early.
        p->drawText(tile.title, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(font).elidedText(title, Qt::ElideRight, tile.title.width()));
        if (!tile.checkbox.isEmpty())
            paintCheckbox(p, tile.checkbox, index.data(SuperTreeModel::IsCheckedRole).toBool(), s);
    }

    // The fonts are kept here so that painting a row need not build them. They must be renewed
    // whenever the look changes, which the bindUi callback of the constructor does.
    void updateFonts() {
        m_arrowFont = materialIconFont(SuperTreeNodeTile::arrowSize);
        m_iconFont = materialIconFont(SuperTreeNodeTile::iconSize);
        m_checkFont = materialIconFont(SuperTreeNodeTile::checkboxBox - 2);
    }

private:
    // Must give the same gap as tileOf, or clicks would land beside the painted parts.
    int gapOf(const QModelIndex& index) const {
        return SuperTreeNodeTile::gapBefore(m_view->spacing(), !index.parent().isValid(), index.row());
    }

    // Centres the box in its slot: in a slot of 24 the box of 16 starts 4 in from the left and the
    // top.
    void paintCheckbox(QPainter* p, const QRect& slot, bool checked, const ColorScheme& s) const {
        const int box = SuperTreeNodeTile::checkboxBox;
        const QRectF r(slot.left() + (slot.width() - box) / 2.0, slot.top() + (slot.height() - box) / 2.0,
                       box, box);
        if (checked) {
            QPainterPath path;
            path.addRoundedRect(r, 2, 2);
            p->fillPath(path, toQColor(s.primary));
            p->setFont(m_checkFont);
            p->setPen(toQColor(s.onPrimary));
            p->drawText(r, Qt::AlignCenter, QString(QChar(kCheck)));
        } else {
            p->setPen(QPen(toQColor(s.onSurfaceVariant), 2));
            p->setBrush(Qt::NoBrush);
            // A pen of 2 reaches 1 to either side of its line, so the outline is drawn 1 further
            // in and its outer edge matches the filled box of the checked state.
            p->drawRoundedRect(r.adjusted(1, 1, -1, -1), 2, 2);
        }
    }

    SuperTreeViewBase* m_view;
    QFont m_arrowFont;
    QFont m_iconFont;
    QFont m_checkFont;
};

} // namespace

SuperTreeViewBase::SuperTreeViewBase(SuperTreeviewControllerBase* controller, bool showCheckboxes,
                                     SuperTreeViewSpacing spacing, Callbacks callbacks, QWidget* parent)
    : QTreeView(parent), m_showCheckboxes(showCheckboxes), m_spacing(spacing),
      m_callbacks(std::move(callbacks)),
      m_gesture(new ContextMenuGesture([this](QPointF globalPos) { openMenuAt(globalPos); }, this)) {
    Q_ASSERT(controller);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setIndentation(0); // the rows indent themselves
    // Expansion follows the nodes' flags alone. If the view could expand rows by itself, it would
    // drift away from the nodes.
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setAnimated(false);
    // The gap is part of the row, so the height of one row does not hold for the others.
    setUniformRowHeights(false);
    // The selection belongs to the nodes and is painted from IsSelectedRole; a second one kept by
    // Qt could contradict it.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover); // rows answer the pointer over them
    setDragEnabled(false);                  // rows start their own drags
    setDropIndicatorShown(false);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setViewportMargins(0, 0, 0, m_spacing.listInsets.bottom());
    auto* delegate = new SuperTreeNodeDelegate(this);
    setItemDelegate(delegate);
    // A new look needs only a repaint, not a new layout, since the row height is a constant and
    // does not depend on the fonts.
    bindUi(this, [this, delegate] {
        m_look = {.colors = BuildContextX::colors(this),
                  .rootFont = toQFont(BuildContextX::textStyle(this, UITextRole::title, UIRegion::treeView)),
                  .childFont = toQFont(BuildContextX::textStyle(this, UITextRole::body, UIRegion::treeView))};
        delegate->updateFonts();
        viewport()->update();
    });
    attach(controller);
}

// The hook captures this view, so it must not outlive it. m_controller is a QPointer and reads
// null if the controller went first.
SuperTreeViewBase::~SuperTreeViewBase() {
    if (m_controller)
        m_controller->removeSelectionHook(this);
}

// Does nothing for the controller already shown. Otherwise the old one loses its hook and its
// connections to this view; if its destroyed signal stayed connected, its end would later reset a
// view that shows another tree.
void SuperTreeViewBase::setControllerBase(SuperTreeviewControllerBase* controller) {
    Q_ASSERT(controller);
    if (controller == m_controller)
        return;
    if (m_controller) {
        m_controller->removeSelectionHook(this);
        disconnect(m_controller, nullptr, this, nullptr);
    }
    attach(controller);
}

// Binds the view to a controller, for the first time or in place of another. The new model is set
// before the old one is deleted, so the view never holds a deleted model. The press, drag and drop
// rows belonged to the old model and are dropped with it.
void SuperTreeViewBase::attach(SuperTreeviewControllerBase* controller) {
    m_controller = controller;
    SuperTreeModel* old = m_model;
    m_model = new SuperTreeModel(controller, this);
    setModel(m_model);
    delete old;
    m_pressed = QPersistentModelIndex();
    m_dragged = QPersistentModelIndex();
    m_dropTarget = QPersistentModelIndex();

    // These connections are made after setModel, so the view's own slots for the same signals run
    // first. A reset makes the view forget what was expanded, so the flags are applied again from
    // the roots down.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        scheduleDelayedItemsLayout();
        followExpansion({}, 0, m_model->rowCount() - 1);
    });
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex& parent, int first, int last) {
                scheduleDelayedItemsLayout(); // the gaps of the rows around change
                followExpansion(parent, first, last);
            });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] { scheduleDelayedItemsLayout(); });
    connect(m_model, &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex& from, int first, int, const QModelIndex& to, int toRow) {
                scheduleDelayedItemsLayout();
                // Qt gives the target row as counted before the move. Within one parent a row
                // moved down leaves a hole above its target: row 1 moved to 4 ends at 3. Moved up
                // or to another parent, it lands at toRow itself. Just this one row and its
                // subtree are followed.
                const int row = (from == to && toRow > first) ? toRow - 1 : toRow;
                followExpansion(to, row, row);
            });
    connect(m_model, &QAbstractItemModel::dataChanged, this, &SuperTreeViewBase::followNodeChange);
    // A tree that goes away leaves an empty view.
    connect(controller, &QObject::destroyed, this, [this] { reset(); });

    scheduleDelayedItemsLayout();
    followExpansion({}, 0, m_model->rowCount() - 1);
    // The callback is looked up on each call, and this is passed as the key by which
    // removeSelectionHook finds the hook again.
    controller->setSelectionHook(
        [this](const TreeNodeValue& node) {
            if (m_callbacks.onNodeSelected)
                m_callbacks.onNodeSelected(node);
        },
        this);
    reportSelectionLater();
}

void SuperTreeViewBase::reportSelectionLater() {
    // The captured QPointer turns null if the controller dies before the call runs, and the
    // comparison drops a report for a tree that was replaced meanwhile. The selection is read only
    // then, so a change in between is reported with its newest value.
    postToUi(this, [this, controller = m_controller] {
        if (!controller || controller != m_controller || !m_callbacks.onNodeSelected)
            return;
        if (const std::optional<TreeNodeValue> selected = controller->selectedNodeValue())
            m_callbacks.onNodeSelected(*selected);
    });
}

// The view's expansion follows the nodes' flags for the given rows and,
// below each expanded one, for its subtree. Below a collapsed row it may lag
// behind until that row is expanded, so that a change costs only the rows
// that can show.
void SuperTreeViewBase::followExpansion(const QModelIndex& parent, int first, int last) {
    // An explicit stack takes the place of recursion, so a deep tree cannot exhaust the call
    // stack. Rows are pushed from last to first and are therefore handled from the top down. An
    // empty range, such as 0 to -1 for a tree without rows, pushes nothing. The plain indexes hold
    // only while the model does not change during the walk.
    std::vector<QModelIndex> todo;
    for (int r = last; r >= first; --r)
        todo.push_back(m_model->index(r, 0, parent));
    while (!todo.empty()) {
        const QModelIndex index = todo.back();
        todo.pop_back();
        const bool wanted = index.data(SuperTreeModel::IsExpandedRole).toBool();
        if (isExpanded(index) != wanted)
            setExpanded(index, wanted);
        if (!wanted)
            continue;
        for (int r = m_model->rowCount(index) - 1; r >= 0; --r)
            todo.push_back(m_model->index(r, 0, index));
    }
}

// Compares the flag of each changed row with the view, since a change of a title or a check mark
// arrives here too.
void SuperTreeViewBase::followNodeChange(const QModelIndex& topLeft, const QModelIndex& bottomRight) {
    for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
        const QModelIndex index = m_model->index(r, 0, topLeft.parent());
        const bool wanted = index.data(SuperTreeModel::IsExpandedRole).toBool();
        if (isExpanded(index) == wanted)
            continue;
        // Expanding goes through the whole walk because the rows below may have changed their
        // flags unnoticed while this one was collapsed. Collapsing needs no walk.
        if (wanted)
            followExpansion(index.parent(), r, r);
        else
            collapse(index);
    }
}

// Rebuilds the geometry the delegate painted with. The rectangle is stretched to the full viewport
// width because layout expects the whole strip, including the gap above the row.
SuperTreeNodeTile SuperTreeViewBase::tileOf(const QModelIndex& index) const {
    const int gap = SuperTreeNodeTile::gapBefore(m_spacing, !index.parent().isValid(), index.row());
    QRect cell = visualRect(index);
    cell.setLeft(0);
    cell.setWidth(viewport()->width());
    return SuperTreeNodeTile::layout(cell, gap, depthOf(index), m_showCheckboxes, m_spacing);
}

// indexAt also finds a row for a point in the gap above it, since the gap belongs to the cell. The
// tile test excludes it, so the space between rows takes no tap, menu or drop.
QModelIndex SuperTreeViewBase::rowAt(QPoint pos) const {
    const QModelIndex index = indexAt(pos);
    if (!index.isValid() || !tileOf(index).tile.contains(pos))
        return {};
    return index;
}

SuperTreeViewBase::RowPart SuperTreeViewBase::partAt(const QModelIndex& index, QPoint pos) const {
    if (!index.isValid())
        return RowPart::none;
    // The small parts are tested before the row and the tile, so a point that lies in several of
    // them counts for the most specific one.
    const SuperTreeNodeTile tile = tileOf(index);
    if (tile.checkbox.contains(pos))
        return RowPart::checkbox;
    // Without children the slot stays empty and belongs to the row.
    if (tile.expander.contains(pos) && m_model->hasChildren(index))
        return RowPart::expander;
    if (tile.row.contains(pos))
        return RowPart::row;
    return tile.tile.contains(pos) ? RowPart::tile : RowPart::none;
}

QString SuperTreeViewBase::toolTipAt(QPoint pos) const {
    const QModelIndex index = rowAt(pos);
    if (partAt(index, pos) != RowPart::expander)
        return {};
    return index.data(SuperTreeModel::IsExpandedRole).toBool() ? collapseToolTip() : expandToolTip();
}

bool SuperTreeViewBase::isDropTarget(const QModelIndex& index) const {
    // Two invalid indexes compare equal, so without the validity test an invalid index would pass
    // as the target whenever there is none.
    return m_dropTarget.isValid() && m_dropTarget == index;
}

bool SuperTreeViewBase::isDragged(const QModelIndex& index) const {
    return m_dragged.isValid() && m_dragged == index;
}

void SuperTreeViewBase::mousePressEvent(QMouseEvent* event) {
    event->accept();
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = rowAt(pos);
    // A new press discards the previous one first, so that no early return below leaves an old
    // press behind for a later move or release.
    m_pressed = QPersistentModelIndex();
    m_pressedPart = RowPart::none;
    if (!index.isValid()) {
        m_gesture->cancel();
        return;
    }
    // The menu gesture sees the press before the tap logic; a press it takes can become neither a
    // tap nor a drag.
    if (m_callbacks.openContextMenu && m_gesture->press(*event))
        return;
    // Only the left button alone starts a tap; pressed while another button is held, it does not
    // count.
    if (event->button() != Qt::LeftButton || event->buttons() != Qt::LeftButton)
        return;
    m_pressed = index;
    m_pressedPart = partAt(index, pos);
    m_pressPos = pos;
}

void SuperTreeViewBase::mouseDoubleClickEvent(QMouseEvent* event) {
    // Each click of a double click is a tap of its own.
    mousePressEvent(event);
}

void SuperTreeViewBase::mouseMoveEvent(QMouseEvent* event) {
    m_gesture->move(*event);
    if (!m_pressed.isValid() || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint pos = event->position().toPoint();
    // The distance is the sum of both directions: with a start distance of 10, 6 to the right and
    // 4 down already start a drag.
    if ((pos - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    // Moved that far, the press is no tap any more, and a drag where rows
    // may be moved.
    const QModelIndex index = m_pressed;
    // Cleared before the drag starts, because the drag runs its own event loop and the press must
    // not turn into a tap afterwards.
    m_pressed = QPersistentModelIndex();
    if (m_callbacks.onMove)
        startRowDrag(index, m_pressPos);
}

void SuperTreeViewBase::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // The gesture hears of each release, even one without a pressed row, so this comes before the
    // early return.
    const bool menuOpened = m_gesture->release();
    const QModelIndex pressed = m_pressed;
    const RowPart part = m_pressedPart;
    m_pressed = QPersistentModelIndex();
    if (menuOpened || !pressed.isValid() || event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    // A tap counts only where it began: pressed on the expander and released on the title, it does
    // nothing.
    if (rowAt(pos) != pressed || partAt(pressed, pos) != part)
        return;
    tap(pressed, part);
}

// Carries out a tap on one part of a row. The key is taken first, since a controller call may
// change the model and leave the plain index stale; after such a call only the key is used.
void SuperTreeViewBase::tap(const QModelIndex& index, RowPart part) {
    const std::optional<TreeKey> key = m_model->keyOf(index);
    if (!key || !m_controller)
        return;
    // Controller calls and callbacks may lead to the view being deleted, so self is tested before
    // a member is touched again.
    QPointer<SuperTreeViewBase> self(this);
    switch (part) {
    case RowPart::expander:
        m_controller->toggleExpanded(*key);
        return;
    case RowPart::checkbox: {
        // The new state is the opposite of the one shown, read before the call changes it.
        const bool checked = !index.data(SuperTreeModel::IsCheckedRole).toBool();
        m_controller->toggleCheckedRecursive(*key, checked);
        if (!self || !m_callbacks.onCheckedChanged || !m_controller)
            return;
        QList<TreeNodeValue> nodes = m_controller->checkedNodeValues();
        // With a type set, checked nodes of other types are left out: a check on a parent may then
        // report only its children of that type, or an empty list.
        if (const std::optional<int> type = m_callbacks.checkedNodeType) {
            nodes.removeIf([type](const TreeNodeValue& v) { return v->type != *type; });
        }
        m_callbacks.onCheckedChanged(nodes);
        return;
    }
    case RowPart::row: {
        // Fetched before the selection changes, so onNodeTap receives the node as it was when
        // tapped. A node that is not selectable gets neither selection nor callback.
        const std::optional<TreeNodeValue> node = m_controller->nodeValue(*key);
        if (!node || !(*node)->isSelectable)
            return;
        m_controller->selectNode(*key);
        if (self && m_callbacks.onNodeTap)
            m_callbacks.onNodeTap(*node);
        return;
    }
    // The indentation and the margins around the row take no tap, though they count for menus and
    // drops.
    case RowPart::tile:
    case RowPart::none:
        return;
    }
}

void SuperTreeViewBase::openMenuAt(QPointF globalPos) {
    const QModelIndex index = rowAt(viewport()->mapFromGlobal(globalPos.toPoint()));
    const std::optional<TreeKey> key = m_model->keyOf(index);
    if (!key || !m_controller || !m_callbacks.openContextMenu)
        return;
    // The press that opened the menu must not go on to become a tap or a drag.
    m_pressed = QPersistentModelIndex();
    if (const std::optional<TreeNodeValue> node = m_controller->nodeValue(*key))
        m_menu = m_callbacks.openContextMenu(this, *node, globalPos);
}

void SuperTreeViewBase::keyPressEvent(QKeyEvent* event) {
    // Rows are not navigated by keys; only the list scrolls.
    QAbstractScrollArea::keyPressEvent(event);
}

void SuperTreeViewBase::contextMenuEvent(QContextMenuEvent* event) {
    // The rows open their menus on the press; no menu of a parent widget.
    event->accept();
}

bool SuperTreeViewBase::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = toolTipAt(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, viewport(), tileOf(indexAt(help->pos())).expander);
        return true;
    }
    return QTreeView::viewportEvent(event);
}

void SuperTreeViewBase::drawBranches(QPainter*, const QRect&, const QModelIndex&) const {
    // The rows draw their own expanders.
}

void SuperTreeViewBase::dataChanged(const QModelIndex&, const QModelIndex&, const QList<int>&) {
    // A changed node keeps its height, so there is nothing to lay out. The
    // base class would look the row up among all drawn rows, once per
    // change; repainting what shows costs the same for one change or many.
    viewport()->update();
}

QMimeData* SuperTreeViewBase::nodeKeyMimeData(const TreeKey& key) const {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Order and widths must match what nodeKeyOf reads: token, controller address as 64 bits, id,
    // type as 32 bits. The address tells apart the trees of one process.
    out << processToken() << quint64(quintptr(m_controller.data())) << key.id << qint32(key.type);
    auto* data = new QMimeData;
    data->setData(kNodeKeyMime, bytes);
    return data;
}

// Returns no key for null data, another format, bytes that end too early, another process or
// another tree. The address is only compared as a number and never followed.
std::optional<TreeKey> SuperTreeViewBase::nodeKeyOf(const QMimeData* data) const {
    if (!data || !data->hasFormat(kNodeKeyMime) || !m_controller)
        return std::nullopt;
    QDataStream in(data->data(kNodeKeyMime));
    QUuid token;
    quint64 tree = 0;
    qint64 id = 0;
    qint32 type = 0;
    in >> token >> tree >> id >> type;
    if (in.status() != QDataStream::Ok || token != processToken() ||
        tree != quint64(quintptr(m_controller.data())))
        return std::nullopt;
    return TreeKey{id, type};
}

void SuperTreeViewBase::startRowDrag(const QModelIndex& index, QPoint pressPos) {
    const std::optional<TreeKey> key = m_model->keyOf(index);
    if (!key)
        return;
    const SuperTreeNodeTile tile = tileOf(index);
    auto* drag = new QDrag(this);
    drag->setMimeData(nodeKeyMimeData(*key));
    drag->setPixmap(dragPixmap(index, tile));
    // The image begins at the tile's top left corner, so this offset keeps the grabbed point under
    // the pointer.
    drag->setHotSpot(pressPos - tile.tile.topLeft());
    m_dragged = index;
    viewport()->update();
    // exec returns only when the drag is over. Events and the drop are handled meanwhile and may
    // delete the view, hence the test before the members are used again.
    QPointer<SuperTreeViewBase> self(this);
    drag->exec(Qt::MoveAction);
    if (!self)
        return;
    m_dragged = QPersistentModelIndex();
    viewport()->update();
}

QPixmap SuperTreeViewBase::dragPixmap(const QModelIndex& index, const SuperTreeNodeTile& tile) const {
    // The width is kept between 120 and 360: a tile 420 wide is cut at 360, one 90 wide gets a
    // transparent rest. At a pixel ratio of 2, 360 by 34 becomes a pixmap of 720 by 68.
    const QSize size(std::clamp(tile.tile.width(), kDragImageMinWidth, kDragImageMaxWidth),
                     tile.tile.height());
    const qreal dpr = devicePixelRatioF();
    QPixmap pixmap(size * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(kDragImageOpacity);
    // The tile holds viewport coordinates; the shift moves its corner to the origin of the pixmap.
    p.translate(-tile.tile.topLeft());
    // The cast relies on the delegate set in the constructor, so a delegate of another class must
    // not be installed.
    static_cast<SuperTreeNodeDelegate*>(itemDelegate())->paintTile(&p, index, tile, false);
    return pixmap;
}

// Decides without changing the view, so moves and the drop can both ask. No row under the pointer
// gives the default verdict, a refusal without a reason; a row of this tree needs onMove and the
// controller's consent.
SuperTreeViewBase::DropVerdict SuperTreeViewBase::judgeDrop(const QMimeData* data, QPoint pos) const {
    DropVerdict verdict;
    const QModelIndex index = rowAt(pos);
    const std::optional<TreeKey> target = m_model->keyOf(index);
    if (!target || !m_controller)
        return verdict;
    // Set even if the move is refused below, since showRefusal records a reason only when there is
    // a target.
    verdict.target = index;
    verdict.movedKey = nodeKeyOf(data);
    if (!verdict.movedKey) {
        verdict.acceptable = true; // anything else is the module's to look at
        return verdict;
    }
    if (!m_callbacks.onMove)
        return verdict;
    const MoveNodeResult move = m_controller->canMoveNode(*target, *verdict.movedKey);
    verdict.acceptable = move.allowed;
    verdict.refusal = move.message.value_or(QString());
    return verdict;
}

void SuperTreeViewBase::showDropTarget(const DropVerdict& verdict, QPoint pos) {
    const QPersistentModelIndex shown = verdict.acceptable ? verdict.target : QPersistentModelIndex();
    // Drag moves arrive in quick succession, so the viewport is repainted only when the target
    // changes.
    if (shown != m_dropTarget) {
        m_dropTarget = shown;
        viewport()->update();
    }
    showRefusal(verdict, pos);
}

// Tells why a row may not go where it hovers, at the pointer.
void SuperTreeViewBase::showRefusal(const DropVerdict& verdict, QPoint pos) {
    // Over empty space or with foreign data the last recorded reason stays as it is.
    if (verdict.movedKey && verdict.target.isValid())
        m_moveRefusal = verdict.refusal;
    if (!verdict.refusal.isEmpty())
        QToolTip::showText(viewport()->mapToGlobal(pos), verdict.refusal, viewport());
    else
        QToolTip::hideText();
}

void SuperTreeViewBase::clearDropTarget() {
    if (m_dropTarget.isValid()) {
        m_dropTarget = QPersistentModelIndex();
        viewport()->update();
    }
}

void SuperTreeViewBase::dragEnterEvent(QDragEnterEvent* event) {
    // Taken wherever it enters, so that the moves over the rows follow.
    event->acceptProposedAction();
    dragMoveEvent(event);
    // dragMoveEvent may have ignored the event, for instance in a gap between rows. Left that way,
    // Qt would send no further moves to this view.
    event->accept();
}

void SuperTreeViewBase::dragMoveEvent(QDragMoveEvent* event) {
    const QPoint pos = event->position().toPoint();
    const DropVerdict verdict = judgeDrop(event->mimeData(), pos);
    showDropTarget(verdict, pos);
    if (verdict.acceptable) {
        // A row of this tree is always moved, whatever action is proposed; foreign data keeps the
        // proposed one.
        event->setDropAction(verdict.movedKey ? Qt::MoveAction : event->proposedAction());
        event->accept(tileOf(verdict.target).tile);
    } else {
        event->ignore();
    }
    // The base class handler is not called, so scrolling near the upper and lower edge is started
    // here; dragLeaveEvent and dropEvent stop it.
    const int margin = autoScrollMargin();
    if (pos.y() < margin || pos.y() > viewport()->height() - margin)
        startAutoScroll();
}

void SuperTreeViewBase::dragLeaveEvent(QDragLeaveEvent* event) {
    clearDropTarget();
    stopAutoScroll();
    if (!m_moveRefusal.isEmpty())
        QToolTip::hideText();
    event->accept();
}

void SuperTreeViewBase::dropEvent(QDropEvent* event) {
    stopAutoScroll();
    clearDropTarget();
    const QPoint pos = event->position().toPoint();
    // Asked again: the tree may have changed while the object hovered.
    const DropVerdict verdict = judgeDrop(event->mimeData(), pos);
    showRefusal(verdict, pos);
    if (!verdict.acceptable || !m_controller) {
        event->ignore();
        return;
    }
    const std::optional<TreeKey> target = m_model->keyOf(verdict.target);
    if (verdict.movedKey) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        // onMove needs no test here: judgeDrop accepts a row of this tree only when it is set. The
        // event is answered first, because the callback may change the tree.
        m_callbacks.onMove(*verdict.movedKey, *target);
        return;
    }
    event->acceptProposedAction();
    if (m_callbacks.onExternalDrop) {
        if (const std::optional<TreeNodeValue> node = m_controller->nodeValue(*target))
            m_callbacks.onExternalDrop(*event->mimeData(), *node);
    }
}

} // namespace orv

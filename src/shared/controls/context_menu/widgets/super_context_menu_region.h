#pragma once

#include <memory>
#include <optional>
#include <utility>

#include <QPointer>
#include <QWidget>

#include "shared/controls/context_menu/widgets/super_context_menu_controller.h"

namespace orv {

class ContextMenuGesture;

// Attaches a context menu to an area: a press of the secondary button
// anywhere on it, also on its child's own widgets or where the child draws
// nothing, opens the menu at the pointer; a long press opens it at the
// press position. The child fills the region.
class SuperContextMenuRegionBase : public QWidget {
    Q_OBJECT

public:
    explicit SuperContextMenuRegionBase(QWidget* child, QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }
    // The menu opened last, while it is open.
    SuperContextMenuPopup* openMenu() const { return m_menu; }

protected:
    // Shows the menu at the pointer, or nothing when no entry fits.
    virtual SuperContextMenuPopup* showMenu(QPointF globalPos) = 0;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void watch(QObject* object);

    QWidget* m_child;
    ContextMenuGesture* m_gesture;
    QPointer<SuperContextMenuPopup> m_menu;
};

// A region with the menu of a module's data source for one item (none: the
// menu of empty space).
template <class A, class I> class SuperContextMenuRegion : public SuperContextMenuRegionBase {
public:
    SuperContextMenuRegion(std::shared_ptr<SuperContextMenuDataSource<A, I>> dataSource,
                           std::optional<I> item, QWidget* child,
                           std::optional<qreal> menuWidth = std::nullopt, QWidget* parent = nullptr)
        : SuperContextMenuRegionBase(child, parent), m_dataSource(std::move(dataSource)),
          m_item(std::move(item)), m_menuWidth(menuWidth) {}

    void setItem(std::optional<I> item) { m_item = std::move(item); }

protected:
    SuperContextMenuPopup* showMenu(QPointF globalPos) override {
        const SuperContextMenuController<A, I> controller{m_dataSource, m_menuWidth, false};
        return controller.open(this, m_item, globalPos);
    }

private:
    std::shared_ptr<SuperContextMenuDataSource<A, I>> m_dataSource;
    std::optional<I> m_item;
    std::optional<qreal> m_menuWidth;
};

} // namespace orv

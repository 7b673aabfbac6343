/*
 * Hides the action type of a typed menu data source, so that code holding a ResultContextMenu
 * needs no template parameter for it. over() wraps the data source, region() builds a menu region
 * on it around a child widget, and that region asks itemAt for its hit whenever it is told to show
 * its menu.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "features/search/models/result_model.h"
#include "shared/controls/context_menu/widgets/super_context_menu_region.h"

namespace orv {

// A module's context menu over hits, whatever its action type: it puts a
// list (or a placeholder) into a context-menu region whose entry is the hit
// under the pointer when the menu opens, none on empty space.
class ResultContextMenu {
public:
    using ItemAt = std::function<std::optional<ResultEntry>(QPointF globalPos)>;

    virtual ~ResultContextMenu() = default;
    virtual SuperContextMenuRegionBase* region(QWidget* child, ItemAt itemAt, QWidget* parent) const = 0;

    template <class A>
    static std::shared_ptr<ResultContextMenu>
    over(std::shared_ptr<SuperContextMenuDataSource<A, ResultEntry>> dataSource);
};

namespace detail {

template <class A> class ResultMenuRegion : public SuperContextMenuRegion<A, ResultEntry> {
public:
    // Starts without an item, as showMenu() sets one before the base class opens the menu.
    ResultMenuRegion(std::shared_ptr<SuperContextMenuDataSource<A, ResultEntry>> source,
                     ResultContextMenu::ItemAt itemAt, QWidget* child, QWidget* parent)
        : SuperContextMenuRegion<A, ResultEntry>(std::move(source), std::nullopt, child, std::nullopt,
                                                 parent),
          m_itemAt(std::move(itemAt)) {}

protected:
    SuperContextMenuPopup* showMenu(QPointF globalPos) override {
        // Must come before the base call, so that the menu is opened for the hit at this position
        // and not for that of the opening before. An empty m_itemAt counts as no hit.
        this->setItem(m_itemAt ? m_itemAt(globalPos) : std::nullopt);
        return SuperContextMenuRegion<A, ResultEntry>::showMenu(globalPos);
    }

private:
    ResultContextMenu::ItemAt m_itemAt;
};

template <class A> class TypedResultContextMenu : public ResultContextMenu {
public:
    explicit TypedResultContextMenu(std::shared_ptr<SuperContextMenuDataSource<A, ResultEntry>> source)
        : m_source(std::move(source)) {}
    SuperContextMenuRegionBase* region(QWidget* child, ItemAt itemAt, QWidget* parent) const override {
        // Copies m_source, so that further calls can build regions on the same data source.
        return new ResultMenuRegion<A>(m_source, std::move(itemAt), child, parent);
    }

private:
    std::shared_ptr<SuperContextMenuDataSource<A, ResultEntry>> m_source;
};

} // namespace detail

template <class A>
std::shared_ptr<ResultContextMenu>
ResultContextMenu::over(std::shared_ptr<SuperContextMenuDataSource<A, ResultEntry>> dataSource) {
    // Defined below the detail classes, since make_shared needs the complete
    // TypedResultContextMenu.
    return std::make_shared<detail::TypedResultContextMenu<A>>(std::move(dataSource));
}

} // namespace orv

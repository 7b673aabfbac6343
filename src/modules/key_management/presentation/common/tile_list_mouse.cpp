/*
 * Turns raw mouse events on a tile list into two actions, opening a tile's menu and tapping a
 * tile. Each press and release goes to the long-press and secondary-click gesture first, and what
 * the gesture does not take is matched against the tile under the pointer and its more button.
 */
#include "modules/key_management/presentation/common/tile_list_mouse.h"

#include <QAbstractItemView>
#include <QMouseEvent>

#include "shared/controls/context_menu/widgets/context_menu_gesture.h"

namespace orv {

TileListMouse::TileListMouse(QAbstractItemView* list, Handlers handlers, QObject* parent)
    : QObject(parent), m_list(list), m_handlers(std::move(handlers)),
      m_gesture(new ContextMenuGesture(
          [this](QPointF global) {
              // indexAt expects viewport coordinates, so the global point is mapped first. Over
              // empty space the index is invalid and no menu opens.
              const QModelIndex index = m_list->indexAt(m_list->viewport()->mapFromGlobal(global.toPoint()));
              if (index.isValid())
                  m_handlers.openMenu(index.row(), global);
          },
          this)) {}

bool TileListMouse::onMoreButton(const QModelIndex& index, QPointF pos) const {
    return m_handlers.moreButtonRect(m_list->visualRect(index)).contains(pos.toPoint());
}

bool TileListMouse::filter(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (m_gesture->press(*mouse))
            return true;
        const QModelIndex index = m_list->indexAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && index.isValid() && onMoreButton(index, mouse->position())) {
            // The menu opens on this press, so the gesture must not open it again while the button
            // is held.
            m_gesture->cancel();
            m_handlers.openMenu(index.row(), mouse->globalPosition());
        }
        return true;
    }
    case QEvent::MouseMove:
        m_gesture->move(*static_cast<QMouseEvent*>(event));
        return false;
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (m_gesture->release())
            return true;
        const QModelIndex index = m_list->indexAt(mouse->position().toPoint());
        // A release on the more button is no tap, since its press has already opened the menu.
        if (mouse->button() == Qt::LeftButton && index.isValid() && !onMoreButton(index, mouse->position()))
            m_handlers.tap(index.row());
        return true;
    }
    case QEvent::MouseButtonDblClick:
        return true;
    default:
        return false;
    }
}

} // namespace orv

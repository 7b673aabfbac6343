#pragma once

#include <functional>

#include <QObject>
#include <QPointF>
#include <QRect>

class QAbstractItemView;
class QEvent;
class QModelIndex;

namespace orv {

class ContextMenuGesture;

// The mouse on a list whose tiles each carry a more button: a secondary
// click or a long press on a tile opens its menu at the pointer, and so
// does a primary press on its more button; a primary release elsewhere on
// a tile taps it. Presses, releases and double clicks go no further. The
// list's owner passes its viewport's events to filter().
class TileListMouse : public QObject {
    Q_OBJECT

public:
    struct Handlers {
        // Where a tile's more button sits, given the tile's rectangle.
        std::function<QRect(const QRect& tile)> moreButtonRect;
        std::function<void(int row, QPointF globalPos)> openMenu;
        std::function<void(int row)> tap;
    };

    TileListMouse(QAbstractItemView* list, Handlers handlers, QObject* parent);

    // True when the event is taken.
    bool filter(QEvent* event);

private:
    bool onMoreButton(const QModelIndex& index, QPointF pos) const;

    QAbstractItemView* m_list;
    Handlers m_handlers;
    ContextMenuGesture* m_gesture;
};

} // namespace orv

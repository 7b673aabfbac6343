#pragma once

#include <functional>

#include <QObject>
#include <QPointF>
#include <QTimer>

class QMouseEvent;

namespace orv {

// Which presses open a context menu: the secondary button alone at once, a
// primary press held still for the toolkit's long-press time at the press
// position. A widget passes its mouse events in; open receives the pointer
// in global coordinates.
class ContextMenuGesture : public QObject {
    Q_OBJECT

public:
    explicit ContextMenuGesture(std::function<void(QPointF globalPos)> open, QObject* parent = nullptr);

    // True when the press opened the menu, which then takes the press.
    bool press(const QMouseEvent& event);
    // Moving beyond the drag threshold is no long press.
    void move(const QMouseEvent& event);
    // True when a long press opened the menu during this press, so that the
    // release is no tap.
    bool release();
    void cancel();

private:
    std::function<void(QPointF)> m_open;
    QTimer m_longPress;
    QPointF m_pressGlobal;
    bool m_opened = false;
};

} // namespace orv

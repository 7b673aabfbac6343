/*
 * Watches the mouse events of a whole widget tree through one event filter and feeds them to a
 * single gesture, which calls showMenu() when a menu is due. Events on the region's own surface
 * take the handlers at the end instead.
 */
#include "shared/controls/context_menu/widgets/super_context_menu_region.h"

#include <QBoxLayout>
#include <QChildEvent>
#include <QMouseEvent>

#include "shared/controls/context_menu/widgets/context_menu_gesture.h"

namespace orv {

SuperContextMenuRegionBase::SuperContextMenuRegionBase(QWidget* child, QWidget* parent)
    : QWidget(parent), m_child(child),
      m_gesture(new ContextMenuGesture([this](QPointF globalPos) { m_menu = showMenu(globalPos); }, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    // Presses that the child's widgets take for themselves are seen too.
    watch(child);
}

// Walks the tree downwards and passes over children that are not widgets, such as layouts.
void SuperContextMenuRegionBase::watch(QObject* object) {
    if (!object->isWidgetType())
        return;
    object->installEventFilter(this);
    for (QObject* c : object->children())
        watch(c);
}

bool SuperContextMenuRegionBase::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    // Widgets added later are watched as well, at any depth, since each watched widget reports its
    // own new children here.
    case QEvent::ChildAdded:
        watch(static_cast<QChildEvent*>(event)->child());
        break;
    case QEvent::MouseButtonPress:
    // Qt sends a double click in place of the second press.
    case QEvent::MouseButtonDblClick:
        // Swallowed, so the widget under the pointer does not react to the press that opened the
        // menu.
        if (m_gesture->press(*static_cast<QMouseEvent*>(event)))
            return true;
        break;
    case QEvent::MouseMove:
        m_gesture->move(*static_cast<QMouseEvent*>(event));
        break;
    case QEvent::MouseButtonRelease:
        if (m_gesture->release())
            return true; // the long press opened the menu: no click
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Presses where no child widget lies reach the region itself.
void SuperContextMenuRegionBase::mousePressEvent(QMouseEvent* event) {
    m_gesture->press(*event);
    // Accepting keeps the press from travelling on to the region's parent.
    event->accept();
}

void SuperContextMenuRegionBase::mouseMoveEvent(QMouseEvent* event) {
    m_gesture->move(*event);
}

void SuperContextMenuRegionBase::mouseReleaseEvent(QMouseEvent* event) {
    m_gesture->release();
    event->accept();
}

} // namespace orv

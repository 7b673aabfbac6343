#pragma once

#include <QApplication>
#include <QWidget>

#include "core/widgets/keyboard_neighbours.h"

namespace orv {

// Moves the keyboard focus to the next (or previous) widget inside
// container that takes Tab focus, wrapping around, so Tab never leaves a
// modal panel. Always true: the focus stays inside even when nothing there
// takes it.
inline bool moveFocusWithin(QWidget* container, bool next) {
    QWidget* start = QApplication::focusWidget();
    if (!start || !container->isAncestorOf(start))
        start = container;
    if (QWidget* w = nextTabFocusableWithin(container, start, next); w && w != container)
        w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

} // namespace orv

#pragma once

#include <QApplication>
#include <QWidget>

namespace orv {

// Moves the keyboard focus to the next (or previous) widget inside
// container that takes Tab focus, wrapping around, so Tab never leaves a
// modal panel. Always true: the focus stays inside even when nothing there
// takes it.
inline bool moveFocusWithin(QWidget* container, bool next) {
    QWidget* start = QApplication::focusWidget();
    if (!start || !container->isAncestorOf(start))
        start = container;
    QWidget* w = start;
    for (int guard = 0; guard < 10000; ++guard) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == start)
            break;
        if (w != container && container->isAncestorOf(w) && w->isVisible() && w->isEnabled() &&
            !w->focusProxy() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return true;
}

} // namespace orv

/*
 * Finds a widget to pass the keyboard to by walking Qt's focus chain, first within the starting
 * widget, then within one ancestor after another; a dynamic property marks where that climb ends.
 */
#include "core/widgets/keyboard_neighbours.h"

#include <QWidget>

namespace orv {

namespace {

const char* const kKeyboardScopeProperty = "orvKeyboardScope";

} // namespace

void setKeyboardScope(QWidget* widget) {
    widget->setProperty(kKeyboardScopeProperty, true);
}

bool takesTabFocus(const QWidget* widget) {
    // isVisible() is false inside a hidden parent too; a widget with a focus proxy would pass the
    // focus on.
    return widget->isVisible() && widget->isEnabled() && !widget->focusProxy() &&
           (widget->focusPolicy() & Qt::TabFocus);
}

QWidget* nextTabFocusableWithin(const QWidget* within, QWidget* from, bool next) {
    QWidget* w = from;
    // The ring holds every widget of the window once.
    do {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w)
            return nullptr;
        if ((w == within || within->isAncestorOf(w)) && takesTabFocus(w))
            return w;
    } while (w != from);
    return nullptr;
}

QWidget* nearestTabFocusable(QWidget* from, bool next) {
    for (QWidget* around = from; around; around = around->parentWidget()) {
        if (QWidget* found = nextTabFocusableWithin(around, from, next))
            return found;
        // Tested after the search, so the scope or window itself is still searched.
        if (around->isWindow() || around->property(kKeyboardScopeProperty).toBool())
            break;
    }
    return nullptr;
}

} // namespace orv

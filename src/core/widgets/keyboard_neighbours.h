#pragma once

class QWidget;

namespace orv {

// Where the keyboard goes when the widget that has it cannot keep it, and
// the part of a window it stays in. Qt hands it to the next widget of the
// whole window's Tab order, wrapping round: from the last field of a page
// to the first widget of the window (the title bar's search field).

// Marks the widget as a part of its window that the keyboard does not leave
// by itself (the shell's pages): nearestTabFocusable looks no further.
void setKeyboardScope(QWidget* widget);

// Whether Tab may give the widget the keyboard now: shown, enabled, taking
// Tab focus itself.
bool takesTabFocus(const QWidget* widget);

// The next (or previous) widget after from in the window's Tab order that
// takes Tab focus and is within (or within's descendant), wrapping round
// inside within; from itself comes last. Null when there is none.
QWidget* nextTabFocusableWithin(const QWidget* within, QWidget* from, bool next);

// The widget that takes Tab focus nearest to from: after (or before) it in
// the Tab order inside from itself, else inside its parent, and so on up to
// the keyboard scope around from, or its window. Null when there is none.
QWidget* nearestTabFocusable(QWidget* from, bool next);

} // namespace orv

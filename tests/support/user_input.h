#pragma once

// Keys, clicks and the mouse wheel as a user's devices deliver them: keys
// to the widget that has the keyboard focus (whatever widget a test has in
// mind), clicks and the wheel to the widget under the pointer (a panel
// lying over a list gets them), the wheel handed on to its parents while
// unhandled. Keys and the wheel go through QApplication::notify as
// spontaneous events, so event filters and focus rules see them as they
// see a user's.

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>
#include <QtTest>

namespace orv::test {

// The widget the keyboard reaches now, with a warning when none has it.
inline QWidget* keyboardFocus() {
    QWidget* target = QApplication::focusWidget();
    if (!target)
        qWarning("no widget has the keyboard focus");
    return target;
}

// A key pressed and released where the keyboard focus is; false when
// nothing has it.
inline bool pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = keyboardFocus();
    if (!target)
        return false;
    QTest::keyClick(target, key, modifiers);
    return true;
}

// Text typed one key per character where the keyboard focus is, letters
// beyond ASCII too (as in "Zoé"); false when nothing has the focus.
inline bool typeKeys(const QString& text) {
    for (const QChar c : text) {
        QWidget* target = keyboardFocus();
        if (!target)
            return false;
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    return true;
}

// The widget a user's pointer finds at a point of the window, or the
// window itself.
inline QWidget* widgetUnder(QWidget* window, QPoint at) {
    QWidget* under = window->childAt(at);
    return under ? under : window;
}

// A click at a point of the window: the widget under the pointer gets it,
// whatever lies over the one a test has in mind.
inline void clickAt(QWidget* window, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    QWidget* under = widgetUnder(window, at);
    QTest::mouseClick(under, button, {}, under->mapFrom(window, at));
}

// Notches of the wheel (down when steps is negative, as a wheel turned
// towards the user) with the pointer at a point of the window.
inline void turnWheel(QWidget* window, QPoint at, int steps) {
    QWidget* under = widgetUnder(window, at);
    const QPointF local = under->mapFrom(window, QPointF(at));
    QWheelEvent wheel(local, under->mapToGlobal(local), QPoint(), QPoint(0, 120 * steps), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(under, &wheel); // sendEvent would make it a program's own event
}

// Opens the drop-down with a click and clicks the entry in its list.
inline void pickInComboBox(QComboBox* box, const QString& text) {
    const int index = box->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    QTest::mouseClick(box, Qt::LeftButton);
    QAbstractItemView* list = box->view();
    QTRY_VERIFY(list->isVisible());
    // The list ignores the release of the press that opened it for a
    // double click's time, as it would a user's.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    const QModelIndex entry = list->model()->index(index, box->modelColumn(), list->rootIndex());
    list->scrollTo(entry);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(entry).center());
    QTRY_VERIFY(!list->isVisible());
    QCOMPARE(box->currentText(), text);
}

} // namespace orv::test

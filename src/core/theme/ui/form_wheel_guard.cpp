#include "core/theme/ui/form_wheel_guard.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QWheelEvent>

namespace orv {

namespace {

bool hasKeyboardFocus(const QWidget* control) {
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == control || control->isAncestorOf(focus));
}

bool inScrolledForm(const QWidget* control) {
    for (const QWidget* w = control->parentWidget(); w; w = w->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea*>(w))
            return true;
        if (w->isWindow())
            break;
    }
    return false;
}

} // namespace

FormWheelGuard::FormWheelGuard(QObject* parent) : QObject(parent) {}

bool FormWheelGuard::isValueControl(const QObject* object) {
    return qobject_cast<const QComboBox*>(object) || qobject_cast<const QAbstractSpinBox*>(object);
}

bool FormWheelGuard::takesWheel(const QWidget* control, const QWheelEvent& wheel) {
    if (qobject_cast<const QComboBox*>(control))
        return !inScrolledForm(control) && hasKeyboardFocus(control);
    // A scroll gesture stays with the widget it began on, also when the
    // form has moved another one under the pointer since.
    const QPoint pointer = control->mapFromGlobal(wheel.globalPosition()).toPoint();
    return hasKeyboardFocus(control) && control->rect().contains(pointer);
}

bool FormWheelGuard::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Polish:
        // Qt lets the wheel focus these controls before it delivers the
        // wheel, so they would never be unfocused when it arrives.
        if (isValueControl(watched)) {
            auto* control = static_cast<QWidget*>(watched);
            if (control->focusPolicy() == Qt::WheelFocus)
                control->setFocusPolicy(Qt::StrongFocus);
        }
        break;
    case QEvent::Wheel:
        if (isValueControl(watched)) {
            if (takesWheel(static_cast<const QWidget*>(watched), *static_cast<QWheelEvent*>(event)))
                break;
            // Unhandled: Qt hands the wheel on to the parents, up to the
            // scroll area of the form.
            event->ignore();
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace orv

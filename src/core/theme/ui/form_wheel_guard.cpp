#include "core/theme/ui/form_wheel_guard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>

namespace orv {

FormWheelGuard::FormWheelGuard(QObject* parent) : QObject(parent) {}

bool FormWheelGuard::isValueControl(const QObject* object) {
    return qobject_cast<const QComboBox*>(object) || qobject_cast<const QAbstractSpinBox*>(object);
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
            const auto* control = static_cast<const QWidget*>(watched);
            const QWidget* focus = QApplication::focusWidget();
            if (focus && (focus == control || control->isAncestorOf(focus)))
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

#pragma once

#include <QObject>

class QWheelEvent;
class QWidget;

namespace orv {

// One rule for the whole program: the mouse wheel scrolls the form and
// leaves the values alone unless the user plainly means the control.
// - A closed drop-down in a scrolled form never takes the wheel: after a
//   pick it keeps the focus, and the next turn of the wheel meant for the
//   form would step its value. Outside a scrolled form only a drop-down
//   with the keyboard focus takes it.
// - A spin box (dates and times included) takes it only while its text has
//   the keyboard focus and the pointer is over it.
// Installed on the application; it also keeps the wheel from giving these
// controls the focus, which Qt does by default.
class FormWheelGuard : public QObject {
    Q_OBJECT

public:
    explicit FormWheelGuard(QObject* parent = nullptr);

    // The controls the rule holds for: drop-downs and spin boxes.
    static bool isValueControl(const QObject* object);
    // Whether the control may change its value by this wheel event.
    static bool takesWheel(const QWidget* control, const QWheelEvent& wheel);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace orv

#pragma once

#include <QObject>

class QWidget;

namespace orv {

// One rule for the whole program: a mouse wheel over a drop-down or spin
// box that the user has not chosen (no keyboard focus) scrolls the form
// around it instead of changing the value under the pointer. Once the
// control has the focus (a click, the Tab key) the wheel changes its value
// as usual. Installed on the application; it also keeps the wheel from
// giving these controls the focus, which Qt does by default.
class FormWheelGuard : public QObject {
    Q_OBJECT

public:
    explicit FormWheelGuard(QObject* parent = nullptr);

    // The controls the rule holds for: drop-downs and spin boxes (dates and
    // times included).
    static bool isValueControl(const QObject* object);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace orv

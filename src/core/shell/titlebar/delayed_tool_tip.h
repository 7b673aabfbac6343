#pragma once

#include <chrono>

#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

namespace orv {

// Shows a widget's toolTip() a set wait after the pointer arrived on it
// (instead of the platform's tooltip), for a set time, optionally just
// below the widget. Owned by the widget; leaving or pressing it cancels a
// pending tooltip.
class DelayedToolTip : public QObject {
    Q_OBJECT

public:
    enum class Placement { atPointer, below };

    DelayedToolTip(QWidget* widget, std::chrono::milliseconds wait, std::chrono::milliseconds duration,
                   Placement placement = Placement::atPointer);

    bool isPending() const { return m_wait.isActive(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show();

    QPointer<QWidget> m_widget;
    QTimer m_wait;
    std::chrono::milliseconds m_duration;
    Placement m_placement;
};

} // namespace orv

#pragma once

#include <functional>

#include <QObject>
#include <QPointer>

class QWidget;

namespace orv {

// Tells a widget when its window's width crosses a threshold: arrangements
// that follow the window, not the widget's own width.
class WindowWidthWatch : public QObject {
    Q_OBJECT

public:
    // onCross runs after a show or resize that puts the window on the other
    // side of threshold than the last call of atLeast() saw.
    WindowWidthWatch(QWidget* widget, int threshold, std::function<void()> onCross);

    // Whether the window is at least threshold wide; remembered as the side
    // the widget now shows.
    bool atLeast();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void check();

    QWidget* m_widget;
    int m_threshold;
    std::function<void()> m_onCross;
    QPointer<QWidget> m_window;
    bool m_last = false;
};

} // namespace orv

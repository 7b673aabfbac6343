#pragma once

#include <QPushButton>
#include <QTimer>

namespace orv {

// A push button that can show a small progress circle (16 pixels, stroke 2)
// in place of its label while the work it started runs.
class BusyButton : public QPushButton {
    Q_OBJECT

public:
    explicit BusyButton(const QString& text = QString(), QWidget* parent = nullptr);

    bool isBusy() const { return m_busy; }
    void setBusy(bool busy);

    static constexpr int circleSize = 16;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer m_spin;
    int m_angle = 0; // degrees, turning while busy
    bool m_busy = false;
};

} // namespace orv

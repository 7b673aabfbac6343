#pragma once

#include <chrono>
#include <functional>

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace orv {

// Calls back about once per displayed frame with the time elapsed since
// start(). Created stopped; a new start() counts from zero again.
class FrameTicker : public QObject {
    Q_OBJECT

public:
    using FrameCallback = std::function<void(std::chrono::milliseconds elapsed)>;

    static constexpr std::chrono::milliseconds defaultInterval{16};

    explicit FrameTicker(FrameCallback onFrame, std::chrono::milliseconds interval = defaultInterval,
                         QObject* parent = nullptr);

    void start();
    void stop() { m_timer.stop(); }
    bool isActive() const { return m_timer.isActive(); }

private:
    FrameCallback m_onFrame;
    QTimer m_timer;
    QElapsedTimer m_elapsed;
};

} // namespace orv

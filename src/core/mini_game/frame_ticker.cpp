/*
 * Feeds a callback from a repeating precise QTimer; the time passed on comes from a separate
 * elapsed clock, so late ticks do not add up.
 */
#include "core/mini_game/frame_ticker.h"

namespace orv {

FrameTicker::FrameTicker(FrameCallback onFrame, std::chrono::milliseconds interval, QObject* parent)
    : QObject(parent), m_onFrame(std::move(onFrame)) {
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(interval);
    connect(&m_timer, &QTimer::timeout, this,
            [this] { m_onFrame(std::chrono::milliseconds(m_elapsed.elapsed())); });
}

void FrameTicker::start() {
    m_elapsed.start();
    m_timer.start();
}

} // namespace orv

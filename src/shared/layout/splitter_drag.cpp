/*
 * Turns global pointer positions into movements along one axis and a running size that starts
 * afresh from the initial size at each press.
 */
#include "shared/layout/splitter_drag.h"

namespace orv {

void SplitterDrag::press(QPointF globalPos) {
    m_last = globalPos;
    m_runningSize = m_initialSize;
}

std::optional<SplitterDrag::Move> SplitterDrag::move(QPointF globalPos) {
    if (!m_last)
        return std::nullopt;
    const QPointF movement = globalPos - *m_last;
    m_last = globalPos;
    Move m;
    m.along = m_axis == SplitterAxis::vertical ? movement.x() : movement.y();
    // The sum has no limits here; callers apply theirs.
    if (m_runningSize) {
        *m_runningSize += m.along;
        m.size = m_runningSize;
    }
    return m;
}

} // namespace orv

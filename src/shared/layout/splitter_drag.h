#pragma once

#include <optional>

#include <QPointF>

namespace orv {

// The direction of a splitter bar. vertical: an upright bar between panes
// side by side, dragged sideways; horizontal: a lying bar between stacked
// panes, dragged up and down.
enum class SplitterAxis { vertical, horizontal };

// One splitter's drag: from pointer down to pointer up or cancel. Positions
// are global, so the bar may move under the pointer while it is dragged.
class SplitterDrag {
public:
    // What one pointer movement reports.
    struct Move {
        // The movement along the drag direction.
        double along = 0;
        // The running size after it; none without a start size.
        std::optional<double> size;
    };

    explicit SplitterDrag(SplitterAxis axis, std::optional<double> initialSize = std::nullopt)
        : m_axis(axis), m_initialSize(initialSize), m_runningSize(initialSize) {}

    SplitterAxis axis() const { return m_axis; }

    // The size each press starts from.
    void setInitialSize(std::optional<double> size) { m_initialSize = size; }
    std::optional<double> initialSize() const { return m_initialSize; }

    void press(QPointF globalPos);
    // None while no drag is under way.
    std::optional<Move> move(QPointF globalPos);
    // Pointer up, or the drag was cancelled.
    void release() { m_last.reset(); }

    bool isDragging() const { return m_last.has_value(); }
    std::optional<double> runningSize() const { return m_runningSize; }

private:
    SplitterAxis m_axis;
    std::optional<double> m_initialSize;
    std::optional<double> m_runningSize;
    std::optional<QPointF> m_last;
};

} // namespace orv

#pragma once

#include <functional>
#include <optional>

#include <QColor>
#include <QWidget>

#include "shared/layout/splitter_drag.h"

namespace orv {

// The grip on a splitter bar: a pill 2 x 32 (upright) or 32 x 2 (lying) in
// the theme's outline-variant colour, centred in the bar. It lets pointer
// events through to the bar.
class SplitHandle : public QWidget {
    Q_OBJECT

public:
    static constexpr int kLength = 32;
    static constexpr int kWidth = 2;

    explicit SplitHandle(SplitterAxis axis, QWidget* parent = nullptr);

    SplitterAxis axis() const { return m_axis; }
    QColor color() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SplitterAxis m_axis;
};

// A splitter bar of a fixed thickness with a grip centred on it. It owns
// no panes: it reports the pointer's travel and its owner resizes them.
class PerfectSplitter : public QWidget {
    Q_OBJECT

public:
    struct Args {
        SplitterAxis axis = SplitterAxis::vertical;
        int thickness = 10;
        // The grip; a SplitHandle of the same axis when none is given.
        QWidget* handle = nullptr;
        QColor color = {};
        // Each pointer movement along the drag direction; when set,
        // onSizeChanged is not called.
        std::function<void(double)> onDelta = {};
        // The running size: initialSize plus the travel since the press.
        std::function<void(double)> onSizeChanged = {};
        std::optional<double> initialSize = std::nullopt;
    };

    explicit PerfectSplitter(Args args, QWidget* parent = nullptr);

    SplitterAxis axis() const { return m_drag.axis(); }
    int thickness() const { return m_thickness; }
    QWidget* handle() const { return m_handle; }
    QColor color() const { return m_color; }
    bool isDragging() const { return m_drag.isDragging(); }
    std::optional<double> runningSize() const { return m_drag.runningSize(); }

    void setColor(const QColor& color);
    // The size the next press starts from.
    void setInitialSize(std::optional<double> size) { m_drag.setInitialSize(size); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // A bar that goes away mid-drag (its pane collapsed) ends the drag.
    void hideEvent(QHideEvent* event) override;

private:
    void placeHandle();

    SplitterDrag m_drag;
    int m_thickness;
    QWidget* m_handle = nullptr;
    QColor m_color;
    std::function<void(double)> m_onDelta;
    std::function<void(double)> m_onSizeChanged;
};

} // namespace orv

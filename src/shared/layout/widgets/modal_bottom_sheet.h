#pragma once

#include <QPointer>

#include "shared/layout/widgets/window_cover.h"

namespace orv {

// A sheet that rises from the window's bottom edge over the whole width,
// the rest of the window dimmed behind it: a press on the dimmed part or
// Escape closes it, and nothing behind it can be used meanwhile. A drag
// handle heads it; its height follows its content, up to the window's
// height less a strip at the top. It deletes itself once closed.
class ModalBottomSheet : public WindowCover {
    Q_OBJECT

public:
    static constexpr int kTopGap = 72;
    static constexpr int kRadius = 16;

    // Covers anchor's window; takes content over.
    ModalBottomSheet(QWidget* anchor, QWidget* content);

    // Shows the sheet and takes the keyboard focus (for Escape); false
    // without a window to cover.
    bool open();

    QWidget* panel() const { return m_panel; }
    QWidget* content() const { return m_content; }
    QWidget* dragHandle() const { return m_handle; }

protected:
    void coverPlaced() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_panel = nullptr;
    QWidget* m_handle = nullptr;
    QPointer<QWidget> m_content;
};

} // namespace orv

#pragma once

#include <chrono>
#include <functional>

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include "core/utils/color_super_utils.h"
#include "shared/controls/command_bar/command_bar_types.h"

class QVBoxLayout;

namespace orv {

// A floating panel of the command bar (split menu, date picker, overflow
// menu): a popup window that a press outside closes, drawing a rounded
// panel with an optional border and a shadow for its elevation (a square
// outlined panel where top-level windows cannot be translucent). It is shown
// without blocking and deletes itself when closed; owners keep a QPointer.
class CommandBarPopup : public QWidget {
    Q_OBJECT

public:
    struct Look {
        int cornerRadius = 8;
        int elevation = 8;
        Argb background = 0;
        Argb border = 0; // 0: none
        int inset = 0;
    };

    CommandBarPopup(Look look, QWidget* owner);

    QVBoxLayout* contentLayout() const { return m_layout; }
    // The panel in global coordinates; the window around it holds the shadow.
    // A panel that would stick out of the screen it lies on is pushed back
    // inside it.
    void showAt(const QRect& panel);
    // The panel moved inside area where it sticks out (its top-left corner
    // wins when it is larger).
    static QRect keptInside(const QRect& panel, const QRect& area);
    QRect panelGeometry() const;
    // What the panel keeps clear around its content, on each side.
    int panelInset() const;
    // Closes the panel when the pointer moves off it.
    void setClosesWhenPointerLeaves(bool on);
    // A press on the anchor only closes the panel and is not passed on, so
    // that the anchor's own press does not open it again at once.
    void setAnchor(QWidget* anchor) { m_anchor = anchor; }
    void fadeIn(std::chrono::milliseconds duration);

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QRect panelRect() const;
    bool pointerLeft(const QPointF& local) const;

    Look m_look;
    bool m_translucent;
    int m_margin;
    QVBoxLayout* m_layout;
    QPointer<QWidget> m_anchor;
    bool m_closesWhenPointerLeaves = false;
};

// One entry of a split button's menu: the entry's icon and label on a
// transparent surface that shows the hover colour.
class CommandBarFlyoutMenuItem : public QAbstractButton {
    Q_OBJECT

public:
    struct Params {
        CommandBarDropdownItem entry;
        int height = 44;
        Argb foreground = 0;
        Argb background = 0;
        Argb hover = 0;
        int cornerRadius = 12;
        std::function<void()> onTap{};
    };

    explicit CommandBarFlyoutMenuItem(Params params, QWidget* parent = nullptr);

    const CommandBarDropdownItem& entry() const { return m_params.entry; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Params m_params;
};

// The menu of a split button's extra choices. It covers the button (its
// top-left corner 2 above the button's), is 40 wider than it, and closes
// when the pointer leaves it or a press lands outside. Choosing an entry
// calls onChosen with the entry's id.
class CommandBarSplitMenu : public CommandBarPopup {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds fadeDuration{280};

    CommandBarSplitMenu(const QList<CommandBarDropdownItem>& entries, QWidget* button,
                        std::function<void(int)> onChosen, QWidget* owner);

    QList<CommandBarFlyoutMenuItem*> items() const { return m_items; }

private:
    QList<CommandBarFlyoutMenuItem*> m_items;
};

} // namespace orv

#pragma once

#include <chrono>
#include <optional>

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include "shared/controls/command_bar/super_command_bar_controller.h"

namespace orv {

class OverflowMenuButton;
class SuperCommandbarItem;

// A command bar: draws the list its controller publishes as one row with a
// left, a centre and a right section and, when the layout moved actions
// off the bar, the overflow menu button at the end. It reports its width
// to the controller whenever that changes and the width of every item it
// draws, so that the controller can lay the bar out again. Place it in a
// ContentCommandBarTemplate.
class SuperCommandbar : public QWidget {
    Q_OBJECT

public:
    static constexpr int rowHeight = 44;
    static constexpr int horizontalInset = 6;
    static constexpr int overflowSpacing = 8;

    explicit SuperCommandbar(SuperCommandBarControllerBase* controller, QWidget* parent = nullptr);

    SuperCommandBarControllerBase* controller() const { return m_controller; }
    // The items on the bar, left to right.
    QList<SuperCommandbarItem*> items() const;
    SuperCommandbarItem* item(CommandBarKey key) const;
    OverflowMenuButton* overflowButton() const { return m_overflow; }
    // How long the pointer rests on a split button before its menu opens.
    void setSplitMenuHoverDelay(std::chrono::milliseconds delay);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool controllerLive() const;
    void rebuild();
    void place();
    void scheduleWidthReport();
    void measure(SuperCommandbarItem* item);
    void measureLater(SuperCommandbarItem* item);

    QPointer<SuperCommandBarControllerBase> m_controller;
    OverflowMenuButton* m_overflow;
    QHash<CommandBarKey, SuperCommandbarItem*> m_items;
    QList<SuperCommandbarItem*> m_left;
    QList<SuperCommandbarItem*> m_center;
    QList<SuperCommandbarItem*> m_right;
    std::optional<int> m_reportedWidth;
    std::optional<std::chrono::milliseconds> m_hoverDelay;
};

// The frame of a module's command bar: a transparent strip of height 56
// over the full width, showing its child vertically centred.
class ContentCommandBarTemplate : public QWidget {
    Q_OBJECT

public:
    static constexpr int preferredHeight = 56;

    explicit ContentCommandBarTemplate(QWidget* child, QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }

private:
    QWidget* m_child;
};

} // namespace orv

#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include "shared/controls/command_bar/super_command_bar_controller.h"
#include "shared/controls/command_bar/widgets/command_bar_popup.h"

namespace orv {

class CommandBarButton;
class SuperCommandbarItem;

// The menu of the actions the layout moved off the bar. Each entry hosts a
// live item that follows the published list (keeping the action as it was
// when the menu opened if its key disappears) and whose choices close the
// menu.
class CommandBarOverflowMenu : public CommandBarPopup {
    Q_OBJECT

public:
    static constexpr int entryHeight = 48;

    CommandBarOverflowMenu(const QList<SuperCommandbarAction>& entries,
                           SuperCommandBarControllerBase* controller, QWidget* overlayLayer, QWidget* owner);

    QList<SuperCommandbarItem*> items() const { return m_items; }

private:
    void refresh();

    QPointer<SuperCommandBarControllerBase> m_controller;
    QList<SuperCommandbarAction> m_opened;
    QList<SuperCommandbarItem*> m_items;
};

// The "more" button at the end of a bar that opens the overflow menu. It
// takes no room while the controller is disposed or no visible action is in
// the overflow menu.
class OverflowMenuButton : public QWidget {
    Q_OBJECT

public:
    explicit OverflowMenuButton(SuperCommandBarControllerBase* controller, QWidget* parent = nullptr);

    CommandBarButton* button() const { return m_button; }
    // The open menu, or null.
    CommandBarOverflowMenu* menu() const;
    void openMenu();

    QSize sizeHint() const override;

private:
    QList<SuperCommandbarAction> overflowActions() const;
    void refresh();

    QPointer<SuperCommandBarControllerBase> m_controller;
    CommandBarButton* m_button;
    QPointer<CommandBarOverflowMenu> m_menu;
};

} // namespace orv

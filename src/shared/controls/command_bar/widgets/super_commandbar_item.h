#pragma once

#include <chrono>

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "shared/controls/command_bar/super_command_bar_controller.h"

class QComboBox;
class QHBoxLayout;

namespace orv {

class CommandBarButton;
class CommandBarDatePicker;
class CommandBarPopup;
class CommandBarSplitMenu;
class CompactSwitch;
class ElidedLabel;

// One action of a command bar, drawn by its type: a button, a split button
// whose extra choices open in a menu after the pointer rests on it, a
// dropdown, a switch, a date picker or a text. Used on the bar and, with
// isMenuEntry, inside the overflow menu. It opens at most one overlay at a
// time (split menu or date picker) and reports user actions to the action's
// callbacks and to the controller.
class SuperCommandbarItem : public QWidget {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds splitMenuHoverDelay{500};

    SuperCommandbarItem(SuperCommandbarAction action, SuperCommandBarControllerBase* controller,
                        bool isMenuEntry, QWidget* parent = nullptr);
    ~SuperCommandbarItem() override;

    const SuperCommandbarAction& action() const { return m_action; }
    // Shows a new state of the action. The drawn widgets are rebuilt only
    // when what they show changed; callbacks are always taken over.
    void setAction(SuperCommandbarAction action);
    bool isMenuEntry() const { return m_isMenuEntry; }

    // The window overlays are placed in; by default this item's own.
    void setOverlayLayer(QWidget* layer) { m_overlayLayer = layer; }
    // How long the pointer rests on a split button before its menu opens.
    void setHoverDelay(std::chrono::milliseconds delay);

    // The drawn parts; null where the action's type has none.
    CommandBarButton* button() const { return m_button; }
    QComboBox* dropdown() const { return m_dropdown; }
    CompactSwitch* toggle() const { return m_switch; }
    ElidedLabel* label() const { return m_label; }

    // The open split menu or date picker, or null.
    CommandBarSplitMenu* splitMenu() const;
    CommandBarPopup* datePickerOverlay() const;
    CommandBarDatePicker* datePicker() const;
    bool isSplitMenuPending() const { return m_hoverTimer.isActive(); }

signals:
    // The drawn widgets were rebuilt, so the item's width may have changed.
    void contentChanged();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    // The part that takes the keyboard focus, if any.
    QWidget* focusTarget() const;
    QWidget* buildButton();
    QWidget* buildSplitButton();
    QWidget* buildDropdown();
    QWidget* buildToggle();
    QWidget* buildDatePicker();
    QWidget* buildText();

    void scheduleSplitMenuOpen();
    void blockHoverUntilExit();
    void showSplitMenu();
    void chooseSplitItem(int id);
    void toggleDatePickerOverlay();
    void showDatePickerOverlay();
    void pickDate(QDate date);
    void chooseDropdownEntry(int id);
    void flipToggle(bool value);
    bool overlayOpen() const;
    void removeOverlay();
    void overlayClosed();
    QWidget* overlayLayer() const;

    SuperCommandbarAction m_action;
    QPointer<SuperCommandBarControllerBase> m_controller;
    const bool m_isMenuEntry;
    QPointer<QWidget> m_overlayLayer;
    QHBoxLayout* m_layout;
    QWidget* m_content = nullptr;
    CommandBarButton* m_button = nullptr;
    QComboBox* m_dropdown = nullptr;
    CompactSwitch* m_switch = nullptr;
    ElidedLabel* m_label = nullptr;
    QPointer<CommandBarPopup> m_overlay;
    QPointer<CommandBarDatePicker> m_datePicker;
    QTimer m_hoverTimer;
    bool m_hoverBlocked = false;
};

} // namespace orv

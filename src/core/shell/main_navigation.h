#pragma once

#include <optional>

#include <QAbstractButton>
#include <QList>
#include <QWidget>

#include "core/navigation/app_tab.h"

class QVBoxLayout;

namespace orv {

// One tab of the navigation column: its icon with the label under it.
class NavigationDestination : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int kHeight = 64;
    static constexpr int kIconSize = 24;

    NavigationDestination(const AppTabItem& tab, QWidget* parent = nullptr);

    const AppTabItem& tab() const { return m_tab; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppTabItem m_tab;
    bool m_selected = false;
};

// The navigation column of the main window: one destination per visible
// tab, the selected one highlighted. It only reports clicks; the main shell
// decides where they lead. Transparent: the shell paints the column.
class MainNavigation : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMinWidth = 20;

    explicit MainNavigation(QWidget* parent = nullptr);

    // Visible tabs in table order and the index of the selected one, or none.
    void setTabs(const QList<AppTabItem>& tabs, std::optional<int> selectedIndex);
    void setSelectedIndex(std::optional<int> selectedIndex);

    QList<AppTabItem> tabs() const;
    std::optional<int> selectedIndex() const { return m_selected; }
    const QList<NavigationDestination*>& destinations() const { return m_destinations; }

signals:
    void tabClicked(int index);

private:
    QVBoxLayout* m_column = nullptr;
    QList<NavigationDestination*> m_destinations;
    std::optional<int> m_selected;
};

} // namespace orv

#pragma once

#include <functional>

#include <QWidget>

#include "shared/controls/dashboard/super_dashboard_model.h"

class QLabel;

namespace orv {

class CompactSwitch;
class ElidedLabel;

// One card of the dashboard board: a 44 high header (drag grip in edit
// mode, the title, the visibility switch in edit mode), a thin divider and
// the body the card's builder makes. The frame is rounded 12, padded 12,
// with 6 above and below it, at least 100 high. In edit mode a hidden card
// is drawn at 40 %.
class SuperDashboardCard : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMargin = 6;
    static constexpr int kPadding = 12;
    static constexpr int kRadius = 12;
    static constexpr int kHeaderHeight = 44;
    static constexpr int kMinFrameHeight = 100;

    // onToggleVisible, when given, is called by the switch (without the new
    // value: the owner flips the card).
    SuperDashboardCard(const SuperDashboardModel& card, bool isEditing, std::function<void()> onToggleVisible,
                       QWidget* parent = nullptr);

    const SuperDashboardModel& card() const { return m_card; }
    // A newer version of the same card: title and visibility follow, the
    // body stays.
    void setCard(const SuperDashboardModel& card);
    bool isEditing() const { return m_editing; }
    void setEditing(bool editing);
    // While the card is dragged its place shows it at 30 %.
    void setDragGhost(bool ghost);

    // The opacity the card is drawn with.
    double opacity() const;
    // The rounded frame, inside the margins above and below.
    QRect frameRect() const;

    ElidedLabel* titleLabel() const { return m_title; }
    QLabel* grip() const { return m_grip; }
    CompactSwitch* visibilitySwitch() const { return m_switch; }
    QWidget* body() const { return m_body; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void restyle();

    SuperDashboardModel m_card;
    bool m_editing = false;
    bool m_ghost = false;
    std::function<void()> m_onToggleVisible;
    QLabel* m_grip = nullptr;
    ElidedLabel* m_title = nullptr;
    CompactSwitch* m_switch = nullptr;
    QWidget* m_body = nullptr;
};

} // namespace orv

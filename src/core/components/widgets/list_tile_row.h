#pragma once

#include <functional>
#include <optional>

#include <QIcon>
#include <QWidget>

#include "core/theme/text_styles.h"

class QBoxLayout;
class QLabel;

namespace orv {

class ElidedLabel;

// A tappable row: an optional leading part, a one-line title and an
// optional one-line subtitle, and an optional trailing part at the top.
// The whole row reacts to clicks with onTap and shows hover and press
// feedback with corners rounded 8.
class ListTileRow : public QWidget {
    Q_OBJECT

public:
    struct Params {
        UIRegion region = UIRegion::content;
        AppLeadingKind leadingKind = AppLeadingKind::none;
        std::optional<QIcon> icon{}; // for leadingKind icon
        QWidget* leading = nullptr;  // taken over; wins over icon
        QString title{};
        QString subtitle{};            // empty: title only
        QWidget* trailing = nullptr;   // taken over
        std::function<void()> onTap{}; // empty: not tappable
        bool dense = false;
    };

    static constexpr int kIconSize = 18;

    explicit ListTileRow(Params params, QWidget* parent = nullptr);

    // The leading part shown, or null when there is none.
    QWidget* leadingWidget() const { return m_leading; }
    ElidedLabel* titleLabel() const { return m_title; }
    ElidedLabel* subtitleLabel() const { return m_subtitle; }
    QWidget* trailingWidget() const { return m_trailing; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void restyle();

    UIRegion m_region;
    std::function<void()> m_onTap;
    QWidget* m_leading = nullptr;
    ElidedLabel* m_title = nullptr;
    ElidedLabel* m_subtitle = nullptr;
    QWidget* m_trailing = nullptr;
    bool m_pressed = false;
};

} // namespace orv

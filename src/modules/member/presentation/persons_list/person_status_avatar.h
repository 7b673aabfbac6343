#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace orv {

// A person's round icon with a status dot: a circle of twice the avatar
// size across in the background colour, the icon at 1.2 times the avatar
// size, and at the bottom right a 12-px dot in the status colour with a
// 2-px ring. The whole is scaled into the widget's square.
class PersonStatusAvatar : public QWidget {
public:
    static constexpr double avatarSize = 22;
    static constexpr double dotDiameter = 12;
    static constexpr double ringWidth = 2;
    static constexpr double dotInset = 1;

    struct Look {
        QString icon; // Material glyph name
        QColor iconColor;
        QColor background;
        QColor statusColor;
        QColor ringColor;

        bool operator==(const Look&) const = default;
    };

    explicit PersonStatusAvatar(QWidget* parent = nullptr);

    void setLook(const Look& look);
    const Look& look() const { return m_look; }

    // Where the status dot's centre lies in the widget's square.
    QPointF dotCentre() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double scale() const;

    Look m_look;
};

} // namespace orv

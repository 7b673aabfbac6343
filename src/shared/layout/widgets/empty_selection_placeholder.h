#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace orv {

// What a pane shows while nothing is selected: an icon with an optional
// title and message, centred, at most maxWidth wide. Dimmed, the icon
// alone marks an empty list without drawing the eye.
class EmptySelectionPlaceholder : public QWidget {
    Q_OBJECT

public:
    static constexpr int kIconSize = 84;
    static constexpr int kDimmedIconSize = 70;

    struct Args {
        // A Material icon glyph.
        char16_t icon = 0;
        QString title = {};
        QString message = {};
        bool dimmed = false;
        int maxWidth = 520;
    };

    explicit EmptySelectionPlaceholder(Args args, QWidget* parent = nullptr);

    bool isDimmed() const { return m_args.dimmed; }
    QLabel* iconLabel() const { return m_icon; }
    // Null when no title or message was given.
    QLabel* titleLabel() const { return m_title; }
    QLabel* messageLabel() const { return m_message; }

    QColor iconColor() const;
    QColor titleColor() const;
    QColor messageColor() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyStyle();
    void fitBox();

    Args m_args;
    QWidget* m_box = nullptr;
    QLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_message = nullptr;
};

} // namespace orv

#pragma once

#include <functional>
#include <optional>

#include <QAbstractButton>

namespace orv {

// The count on a button's icon: a pill in the error colour that overflows
// the icon's top-right corner. Hidden while there is no count to show.
class CommandBarBadge : public QWidget {
    Q_OBJECT

public:
    explicit CommandBarBadge(QWidget* parent = nullptr);

    // "" for no count or a count of 0, the digits up to 99, else "99+".
    QString text() const { return m_text; }
    void setCount(std::optional<int> count);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

// The kinds of button a command bar draws: an icon button with the label as
// tooltip, a filled button (the accent style of primary actions) or a text
// button, the last two with an optional icon before the label.
enum class CommandBarButtonKind { icon, filled, text };

// Box measures that differ from the theme's for the button's kind.
struct CommandBarButtonMetrics {
    int paddingHorizontal = 0;
    int minimumWidth = 0;
    int minimumHeight = 0;
    int cornerRadius = 0;
};

// A button of the command bar, drawn from the theme's button settings with
// the toolbar's label style. Without a press callback it is disabled.
class CommandBarButton : public QAbstractButton {
    Q_OBJECT

public:
    struct Params {
        CommandBarButtonKind kind = CommandBarButtonKind::text;
        QString label{};
        // Material icon name; empty for a filled or text button without icon.
        QString icon{};
        std::optional<int> badgeCount{};
        // Filled and text buttons: whether the label is drawn. A button that
        // hides it keeps an empty box in its place.
        bool labelShown = true;
        std::function<void()> onPressed{};
        std::optional<CommandBarButtonMetrics> metrics{};
        // Icon buttons: the square the icon sits in and the glyph size.
        int iconBox = 24;
        int iconSize = 20;
        int iconPadding = 8;
    };

    explicit CommandBarButton(Params params, QWidget* parent = nullptr);

    CommandBarButtonKind kind() const { return m_params.kind; }
    QString label() const { return m_params.label; }
    QString iconName() const { return m_params.icon; }
    bool labelShown() const;
    // The badge child, or null when the button carries no count.
    CommandBarBadge* badge() const { return m_badge; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool hasIconPart() const;
    CommandBarButtonMetrics metrics() const;
    // Where the icon square sits; empty when the button draws no icon.
    QRect iconRect() const;
    int contentWidth() const;

    Params m_params;
    CommandBarBadge* m_badge = nullptr;
};

} // namespace orv

#pragma once

#include <functional>
#include <optional>

#include <QAbstractButton>
#include <QFont>
#include <QList>
#include <QPointF>

#include "shared/controls/command_bar/widgets/command_bar_popup.h"

namespace orv {

// One menu entry as it is drawn, without the module's action value.
struct ContextMenuEntryLook {
    QString label{};
    char32_t icon = 0;
    bool isEnabled = true;
    std::optional<quint32> color{}; // none: the theme's on-surface colour
};

// One entry of a context menu: 32 high, 10 from either side, the 16-pixel
// icon, a gap of 8 and the label on one line, cut with an ellipsis. A
// disabled entry is drawn faded and cannot be chosen.
class SuperContextMenuEntry : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int entryHeight = 32;
    static constexpr int sideMargin = 10;
    static constexpr int iconSize = 16;
    static constexpr int iconGap = 8;

    explicit SuperContextMenuEntry(ContextMenuEntryLook look, QWidget* parent = nullptr);

    const ContextMenuEntryLook& look() const { return m_look; }
    // The label as drawn at the entry's current width.
    QString shownLabel() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect labelRect() const;

    ContextMenuEntryLook m_look;
};

// The popup of a context menu. It opens at the anchor (global coordinates)
// inside the window of its context widget, at least as wide as it is
// given and as wide as its longest entry needs, runs without blocking and deletes
// itself when closed. Choosing an entry closes the menu first and then calls
// onChosen with the entry's position in the list; dismissing it reports
// nothing.
class SuperContextMenuPopup : public CommandBarPopup {
    Q_OBJECT

public:
    static constexpr int verticalPadding = 8;

    SuperContextMenuPopup(const QList<ContextMenuEntryLook>& entries, int width, QPointF anchor,
                          std::function<void(int)> onChosen, QWidget* context);

    // The labels' font: body text of the context-menu region.
    static QFont entryFont(const QWidget* context);
    // Where a panel of size goes: at the anchor, pushed back inside overlay
    // where it would stick out.
    static QRect placement(const QRect& overlay, QPoint anchor, QSize size);

    QList<SuperContextMenuEntry*> entries() const { return m_entries; }

private:
    QList<SuperContextMenuEntry*> m_entries;
};

} // namespace orv

#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QPointF>
#include <QString>

namespace orv {

// When a menu entry is offered: on an item, on empty space, or both.
enum class ContextMenuTarget { itemOnly, noItemOnly, always };

// One menu entry over the module's action type A.
template <class A> struct SuperContextMenuAction {
    A value{};
    ContextMenuTarget target = ContextMenuTarget::always;
    QString label{};
    char32_t icon = 0;              // code point in the icon font
    bool isEnabled = true;          // shown greyed and not choosable when false
    bool isVisible = true;          // not shown at all when false
    std::optional<quint32> color{}; // ARGB; none: the theme's on-surface colour
};

// A module's menu: which entries to offer for an item (none: empty space)
// and what to do with the chosen one. The menu does not wait for the answer.
template <class A, class I> class SuperContextMenuDataSource {
public:
    virtual ~SuperContextMenuDataSource() = default;
    virtual QList<SuperContextMenuAction<A>> actionsForContext(const std::optional<I>& item) const = 0;
    virtual void onActionSelected(const std::optional<I>& item, const A& value) = 0;
};

bool contextMenuTargetFits(ContextMenuTarget target, bool hasItem);

// Width of a menu whose labels measure labelWidths on one unbounded line;
// a fixed width replaces the measured one; either way within 140 … 320.
qreal contextMenuWidth(const QList<qreal>& labelWidths, std::optional<qreal> fixedWidth);

// Where the menu opens: 4 pixels right of the pointer, or left of it.
QPointF contextMenuAnchor(QPointF pointer, bool anchorLeft);

// Only the secondary button alone opens a menu; with the primary one
// pressed too, nothing opens.
bool opensContextMenu(Qt::MouseButtons buttons);

// What to show for one opening: the entries offered, in menu order, and the
// menu's width. Empty entries: no menu, nothing reported.
template <class A> struct SuperContextMenuPlan {
    QList<SuperContextMenuAction<A>> entries{};
    qreal width = 0;
};

template <class A, class I>
SuperContextMenuPlan<A> planContextMenu(const SuperContextMenuDataSource<A, I>& source,
                                        const std::optional<I>& item,
                                        const std::function<qreal(const QString&)>& measureLabel,
                                        std::optional<qreal> fixedWidth = std::nullopt) {
    SuperContextMenuPlan<A> plan;
    QList<qreal> widths;
    for (const SuperContextMenuAction<A>& action : source.actionsForContext(item)) {
        if (!action.isVisible || !contextMenuTargetFits(action.target, item.has_value()))
            continue;
        plan.entries.append(action);
        widths.append(measureLabel(action.label));
    }
    if (!plan.entries.isEmpty())
        plan.width = contextMenuWidth(widths, fixedWidth);
    return plan;
}

// Reports a chosen entry to the module; a disabled entry cannot be chosen.
template <class A, class I>
bool chooseContextMenuAction(SuperContextMenuDataSource<A, I>& source, const std::optional<I>& item,
                             const SuperContextMenuAction<A>& entry) {
    if (!entry.isEnabled)
        return false;
    source.onActionSelected(item, entry.value);
    return true;
}

} // namespace orv

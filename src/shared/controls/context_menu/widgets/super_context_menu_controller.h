#pragma once

#include <cmath>
#include <memory>
#include <optional>

#include <QFontMetricsF>
#include <QPointF>

#include "shared/controls/context_menu/super_context_menu.h"
#include "shared/controls/context_menu/widgets/super_context_menu_popup.h"

namespace orv {

// Opens a module's context menu (over its action type A and item type I).
template <class A, class I> struct SuperContextMenuController {
    std::shared_ptr<SuperContextMenuDataSource<A, I>> dataSource{};
    std::optional<qreal> menuWidth{}; // a fixed width instead of the measured one
    bool anchorLeft = false;          // anchor 4 pixels left of the pointer instead of right

    // Shows the entries that fit item (none: the menu was opened on empty
    // space) at the pointer, in global coordinates, inside the window of
    // context. After a choice the data source hears of it with the same
    // item. Returns the menu, whose closed() signal marks its end, or none
    // when no entry fits: then nothing is shown and nothing reported.
    SuperContextMenuPopup* open(QWidget* context, const std::optional<I>& item, QPointF globalPos) const {
        if (!dataSource)
            return nullptr;
        const QFontMetricsF metrics(SuperContextMenuPopup::entryFont(context));
        const SuperContextMenuPlan<A> plan = planContextMenu<A, I>(
            *dataSource, item, [&metrics](const QString& label) { return metrics.horizontalAdvance(label); },
            menuWidth);
        if (plan.entries.isEmpty())
            return nullptr;
        QList<ContextMenuEntryLook> looks;
        looks.reserve(plan.entries.size());
        for (const SuperContextMenuAction<A>& a : plan.entries)
            looks.append({.label = a.label, .icon = a.icon, .isEnabled = a.isEnabled, .color = a.color});
        auto chosen = [source = dataSource, item, entries = plan.entries](int i) {
            chooseContextMenuAction(*source, item, entries[i]);
        };
        return new SuperContextMenuPopup(looks, int(std::ceil(plan.width)),
                                         contextMenuAnchor(globalPos, anchorLeft), std::move(chosen),
                                         context);
    }
};

} // namespace orv

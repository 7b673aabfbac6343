#pragma once

#include <optional>

#include <QHash>
#include <QList>
#include <QSet>

#include "shared/controls/command_bar/super_commandbar_action.h"

namespace orv {

// Decides which actions of a bar keep their label, which shrink to their
// icon and which move into the overflow menu, from the item widths the bar
// measured and the width it offers. It remembers what must survive from one
// run to the next: the largest width measured per key, the keys whose label
// is collapsed, and the label and icon flags each key first came with.
class CommandBarLayout {
public:
    static constexpr double defaultGap = 6;
    static constexpr double minimumGap = 2;
    static constexpr double collapsedWidth = 44;
    static constexpr double unmeasuredWidth = 100;
    static constexpr double overflowButtonReserve = 42;
    // Room kept free at the bar's ends before anything shrinks, and the
    // smaller room that must stay free before a label comes back: the
    // difference keeps a label from flickering at the edge.
    static constexpr double shrinkInset = 32;
    static constexpr double expandInset = 22;

    struct Result {
        // Bar actions (never-overflow groups, then sometimes-overflow
        // groups) followed by the overflow menu's actions.
        QList<SuperCommandbarAction> actions;
        double gap = defaultGap;
        bool collapsedKeysChanged = false;
        // Some label is still collapsed although the bar is within the
        // expansion limit: another run may bring it back.
        bool mayExpandFurther = false;
    };

    // Records the label and icon flags of keys seen for the first time; the
    // layout restores them when it brings a label back.
    void captureBaselines(const QList<SuperCommandbarAction>& actions);

    // Keeps the largest width per key; growth under half a pixel is jitter.
    // Returns whether the recorded width changed.
    bool recordWidth(CommandBarKey key, double width);
    std::optional<double> measuredWidth(CommandBarKey key) const;
    bool isCollapsed(CommandBarKey key) const { return m_collapsed.contains(key); }

    Result run(const QList<SuperCommandbarAction>& actions, double offset, double width);

private:
    using Group = QList<const SuperCommandbarAction*>;

    double widthOrUnmeasured(CommandBarKey key) const;
    double itemWidth(const SuperCommandbarAction& action) const;
    double total(const QList<Group>& groups, double gap) const;
    void collapseLabels(const QList<Group>& barGroups, double& need, double available);
    double expandLabels(const QList<Group>& barGroups, double gap, double reserve, double limit);
    SuperCommandbarAction placedOnBar(const SuperCommandbarAction& action) const;

    QHash<CommandBarKey, double> m_widths;
    QSet<CommandBarKey> m_collapsed;
    QHash<CommandBarKey, bool> m_textBaselines;
    QHash<CommandBarKey, bool> m_iconBaselines;
};

// Whether two published lists draw the same bar: the same keys in the same
// order with the same overflow, label and icon flags.
bool sameCommandBarLayout(const QList<SuperCommandbarAction>& a, const QList<SuperCommandbarAction>& b);

} // namespace orv

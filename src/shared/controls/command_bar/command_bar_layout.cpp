/*
 * Fits a bar's actions into the width it is given. Each run sorts them into groups, then narrows
 * the gaps, collapses labels and moves groups to the overflow menu until the rest fits, and last
 * brings back labels that have room again. Overflow is worked out afresh on each run, while
 * collapsed keys, widths and baselines carry over. A run is often given the list an earlier one
 * produced, so baselines must be captured before the first run.
 */
#include "shared/controls/command_bar/command_bar_layout.h"

#include <algorithm>
#include <cmath>

namespace orv {

// The first flags seen for a key win. A list that has been through a layout may have its label
// hidden, and taking that over would make the collapse permanent.
void CommandBarLayout::captureBaselines(const QList<SuperCommandbarAction>& actions) {
    for (const SuperCommandbarAction& action : actions) {
        if (!m_textBaselines.contains(action.key))
            m_textBaselines.insert(action.key, action.showTextOnCommandbar);
        if (!m_iconBaselines.contains(action.key))
            m_iconBaselines.insert(action.key, action.showIconOnCommandbar);
    }
}

bool CommandBarLayout::recordWidth(CommandBarKey key, double width) {
    const auto it = m_widths.constFind(key);
    if (it == m_widths.cend()) {
        m_widths.insert(key, width);
        return true;
    }
    // The width only grows: after 80, a report of 60 changes nothing and 80.3 is dropped, while
    // 80.5 is stored. A collapsed item reporting its small width can't erase what its label needs.
    const double grown = std::max(width, *it);
    if (std::abs(grown - *it) < 0.5)
        return false;
    m_widths.insert(key, grown);
    return true;
}

std::optional<double> CommandBarLayout::measuredWidth(CommandBarKey key) const {
    const auto it = m_widths.constFind(key);
    return it == m_widths.cend() ? std::nullopt : std::optional<double>(*it);
}

double CommandBarLayout::widthOrUnmeasured(CommandBarKey key) const {
    return m_widths.value(key, unmeasuredWidth);
}

double CommandBarLayout::itemWidth(const SuperCommandbarAction& action) const {
    return m_collapsed.contains(action.key) ? collapsedWidth : widthOrUnmeasured(action.key);
}

double CommandBarLayout::total(const QList<Group>& groups, double gap) const {
    if (groups.isEmpty())
        return 0;
    double sum = 0;
    for (const Group& group : groups) {
        for (const SuperCommandbarAction* action : group)
            sum += itemWidth(*action);
    }
    // Gaps lie between groups, not between the members of one: three groups of 100 with a gap of 6
    // come to 312. The empty case returned above, as it would yield minus one gap here.
    return sum + (groups.size() - 1) * gap;
}

CommandBarLayout::Result CommandBarLayout::run(const QList<SuperCommandbarAction>& actions, double offset,
                                               double width) {
    const QSet<CommandBarKey> collapsedBefore = m_collapsed;

    // From here on actions are handled by pointer into the caller's list, which must stay
    // unchanged until the result has been copied out.
    QList<const SuperCommandbarAction*> sorted;
    sorted.reserve(actions.size());
    for (const SuperCommandbarAction& action : actions)
        sorted.append(&action);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto* a, const auto* b) { return a->order < b->order; });

    // Groups in the order of their first actions; a key is placed once.
    QList<Group> groups;
    QSet<CommandBarKey> placed;
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        const SuperCommandbarAction* first = sorted[i];
        if (placed.contains(first->key))
            continue;
        Group group;
        if (!first->groupId) {
            group.append(first);
        } else {
            // Members need not be adjacent: the rest of the sorted list is searched and they are
            // pulled up to the group's first action.
            for (qsizetype j = i; j < sorted.size(); ++j) {
                if (sorted[j]->groupId == first->groupId && !placed.contains(sorted[j]->key))
                    group.append(sorted[j]);
            }
        }
        for (const SuperCommandbarAction* member : group)
            placed.insert(member->key);
        groups.append(group);
    }

    QList<Group> neverGroups, sometimesGroups, overflowGroups;
    for (const Group& group : groups) {
        switch (group.first()->priority) {
        case CommandBarPriority::neverOverflow:
            neverGroups.append(group);
            break;
        case CommandBarPriority::sometimesOverflow:
            sometimesGroups.append(group);
            break;
        case CommandBarPriority::alwaysOverflow:
            overflowGroups.append(group);
            break;
        }
    }
    QList<Group> barGroups = neverGroups + sometimesGroups;
    // Evaluated anew at each call, because overflowGroups can grow further down: 0 while the menu
    // is empty, 42 once it holds a group.
    const auto reserveFor = [&] { return overflowGroups.isEmpty() ? 0.0 : overflowButtonReserve; };

    double need = total(barGroups, defaultGap) + reserveFor();
    const double available = width - offset - shrinkInset;

    // Narrow the gaps first, spreading the excess over the groups.
    double gap = defaultGap;
    if (need > available && !barGroups.isEmpty()) {
        // Three groups that are 6 too wide get a gap of 6 - 6 / 3 = 4. Their two gaps give back
        // only 4, so the need is counted again and collapsing labels may cover the rest.
        gap = std::clamp(defaultGap - (need - available) / barGroups.size(), minimumGap, defaultGap);
        need = total(barGroups, gap) + reserveFor();
    }

    if (need > available)
        collapseLabels(barGroups, need, available);

    // Then move sometimes-overflow groups off the bar, lightest first.
    std::stable_sort(sometimesGroups.begin(), sometimesGroups.end(),
                     [](const Group& a, const Group& b) { return a.first()->weight < b.first()->weight; });
    for (const Group& group : sometimesGroups) {
        if (need <= available)
            break;
        barGroups.removeOne(group);
        overflowGroups.append(group);
        // The button's 42 counts against the first group moved into an empty menu: at gap 2, a
        // group of one 44 wide icon frees 46 but gains only 4.
        need = total(barGroups, gap) + overflowButtonReserve;
    }

    // At width 500 and offset 0 this is 478, against 468 for available. A label collapsed above
    // returns in the same run if the bar with it stays within 478.
    const double limit = width - offset - expandInset;
    const double fullWidth = expandLabels(barGroups, gap, reserveFor(), limit);

    Result result;
    result.gap = gap;
    for (const Group& group : barGroups) {
        for (const SuperCommandbarAction* action : group)
            result.actions.append(placedOnBar(*action));
    }
    for (const Group& group : overflowGroups) {
        for (const SuperCommandbarAction* action : group) {
            SuperCommandbarAction copy = *action;
            copy.isInOverflowMenu = true;
            result.actions.append(std::move(copy));
        }
    }
    result.collapsedKeysChanged = m_collapsed != collapsedBefore;
    result.mayExpandFurther = !m_collapsed.isEmpty() && fullWidth <= limit;
    return result;
}

// Lowers need in place, lightest action first, and stops as soon as the bar fits. An action
// without an icon is passed over, since it would have nothing left to show.
void CommandBarLayout::collapseLabels(const QList<Group>& barGroups, double& need, double available) {
    QList<const SuperCommandbarAction*> candidates;
    for (const Group& group : barGroups) {
        for (const SuperCommandbarAction* action : group) {
            if (action->showIconOnCommandbar && action->canCollapseToIcon && action->showTextOnCommandbar &&
                !m_collapsed.contains(action->key))
                candidates.append(action);
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto* a, const auto* b) { return a->weight < b->weight; });
    for (const SuperCommandbarAction* action : candidates) {
        if (need <= available)
            break;
        const double saving = widthOrUnmeasured(action->key) - collapsedWidth;
        if (saving > 0) {
            m_collapsed.insert(action->key);
            need -= saving;
        }
    }
}

// Brings labels back while the whole bar stays within the limit: the
// cheapest first, and of equal cost the heavier one. Returns the bar's
// width with the labels brought back.
double CommandBarLayout::expandLabels(const QList<Group>& barGroups, double gap, double reserve,
                                      double limit) {
    double full = total(barGroups, gap) + reserve;
    if (full >= limit || m_collapsed.isEmpty())
        return full;

    QList<const SuperCommandbarAction*> candidates;
    for (const Group& group : barGroups) {
        for (const SuperCommandbarAction* action : group) {
            if (m_collapsed.contains(action->key))
                candidates.append(action);
        }
    }
    const auto cost = [this](const SuperCommandbarAction* action) {
        return std::max(0.0, widthOrUnmeasured(action->key) - collapsedWidth);
    };
    std::stable_sort(candidates.begin(), candidates.end(), [&](const auto* a, const auto* b) {
        if (cost(a) != cost(b))
            return cost(a) < cost(b);
        return a->weight > b->weight;
    });
    for (const SuperCommandbarAction* action : candidates) {
        const double saving = widthOrUnmeasured(action->key) - collapsedWidth;
        // A key collapsed on the estimate of 100 may later measure 40. Its icon slot of 44 is no
        // cheaper, so the label returns without a check against the limit.
        if (saving <= 0) {
            m_collapsed.remove(action->key);
            continue;
        }
        // Counted again because each label already brought back has widened the bar. With 400 used
        // and a limit of 478, a saving of 30 gives 430 and fits; a further 56 would give 486 and
        // stays collapsed.
        const double expanded = total(barGroups, gap) + reserve + saving;
        if (expanded <= limit) {
            m_collapsed.remove(action->key);
            full = expanded;
        }
    }
    return full;
}

SuperCommandbarAction CommandBarLayout::placedOnBar(const SuperCommandbarAction& action) const {
    SuperCommandbarAction copy = action;
    copy.isInOverflowMenu = false;
    if (m_collapsed.contains(action.key)) {
        copy.showTextOnCommandbar = false;
        copy.showIconOnCommandbar = true;
    } else {
        // The incoming flags may still be those of an earlier collapse, so the captured ones are
        // restored.
        copy.showTextOnCommandbar = m_textBaselines.value(action.key, action.showTextOnCommandbar);
        copy.showIconOnCommandbar = m_iconBaselines.value(action.key, action.showIconOnCommandbar);
    }
    return copy;
}

// Lists of different length are unequal. Labels, badges and callbacks are not compared, because a
// layout run passes them through untouched.
bool sameCommandBarLayout(const QList<SuperCommandbarAction>& a, const QList<SuperCommandbarAction>& b) {
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(), [](const auto& x, const auto& y) {
        return x.key == y.key && x.isInOverflowMenu == y.isInOverflowMenu &&
               x.showTextOnCommandbar == y.showTextOnCommandbar &&
               x.showIconOnCommandbar == y.showIconOnCommandbar;
    });
}

} // namespace orv

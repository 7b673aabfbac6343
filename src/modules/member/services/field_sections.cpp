/*
 * Turns a form's cells into reading order and, if there are separators, groups them into titled
 * sections. The cells are copied into the sections first and the sorted list is moved into the
 * result last, so the move has to stay behind the loop.
 */
#include "modules/member/services/field_sections.h"

#include <algorithm>
#include <optional>

namespace orv {

FieldSections FieldSections::of(QList<ResolvedViewFieldModel> cells) {
    // Stable, so that a layout with two cells at one place shows them the
    // same way every time.
    std::stable_sort(cells.begin(), cells.end(),
                     [](const ResolvedViewFieldModel& a, const ResolvedViewFieldModel& b) {
                         if (a.viewField.row != b.viewField.row)
                             return a.viewField.row < b.viewField.row;
                         return a.viewField.column < b.viewField.column;
                     });
    FieldSections out;
    const bool hasSeparator = std::any_of(cells.cbegin(), cells.cend(),
                                          [](const ResolvedViewFieldModel& c) { return c.isSeparator(); });
    out.plain = !hasSeparator;
    if (hasSeparator) {
        QList<ResolvedViewFieldModel> pending;
        std::optional<ResolvedViewFieldModel> title;
        // Closes the section collected so far. Without a title the pending cells are kept, which
        // is how leading cells reach the first section: a, S1, b, S2, c gives S1 with a and b, and
        // S2 with c.
        const auto complete = [&] {
            if (!pending.isEmpty() && title) {
                out.sections.append({*title, std::move(pending)});
                pending = {};
            }
        };
        for (const ResolvedViewFieldModel& cell : std::as_const(cells)) {
            if (!cell.isSeparator()) {
                pending.append(cell);
                continue;
            }
            complete();
            title = cell;
        }
        // No separator follows the last section, so it is closed here.
        complete();
    }
    out.ordered = std::move(cells);
    return out;
}

} // namespace orv

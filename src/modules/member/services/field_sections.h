#pragma once

#include <QList>

#include "modules/member/models/resolved_view_field_model.h"

namespace orv {

// One collapsible section of a stacked form: the separator that titles it
// and the cells that follow it.
struct FieldSection {
    ResolvedViewFieldModel title;
    QList<ResolvedViewFieldModel> cells;
};

// A form stacked for a narrow screen: the cells in reading order (by row,
// then column; cells at the same place keep their order) and, when the form
// has separators, the sections they open.
struct FieldSections {
    // Every given cell in reading order.
    QList<ResolvedViewFieldModel> ordered;
    // Without a separator the form is the plain column of ordered.
    bool plain = true;
    // With separators: cells before the first separator join the first
    // section; a separator followed by another separator or by nothing
    // opens none (a form of separators alone has no section).
    QList<FieldSection> sections;

    bool isPlain() const { return plain; }

    static FieldSections of(QList<ResolvedViewFieldModel> cells);
};

} // namespace orv

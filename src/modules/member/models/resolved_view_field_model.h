#pragma once

#include "core/models/field_model.h"
#include "core/models/view_field_config.h"
#include "core/models/view_field_model.h"

namespace orv {

// A form layout cell joined with the definition of its field.
struct ResolvedViewFieldModel {
    ViewFieldModel viewField;
    FieldModel field;

    // The field's type is "combo" in any letter case.
    bool isCombo() const;
    // A "separator" in any letter case: a section title, no value.
    bool isSeparator() const;
    // The cell's settings, read anew each time (the fragments are tiny).
    ViewFieldConfig config() const;
    // Not marked hidden; empty or unreadable settings count as visible.
    bool isVisible() const { return !config().hidden; }

    friend bool operator==(const ResolvedViewFieldModel&, const ResolvedViewFieldModel&) = default;
};

} // namespace orv

#pragma once

namespace orv {

// Where a field's label stands: as the floating label inside its outline,
// or in a column to its left.
enum class FieldLayoutType { labelInside = 0, labelLeft = 1 };

} // namespace orv

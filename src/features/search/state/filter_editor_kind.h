#pragma once

#include <optional>

#include <QString>

#include "features/search/state/search_input_state.h"

namespace orv {

// Which editor a filter field gets, by its type name lower-cased as it is
// stored (not trimmed: " combo" is no choice list).
enum class FilterEditorKind { text, number, date, choice, toggle, unknown };

class FilterEditorKinds {
public:
    static FilterEditorKind of(const QString& fieldTypeName);
    // The types whose row takes the panel's first focus: the typing ones.
    static bool prefersInitialFocus(const QString& fieldTypeName);

    // What a number row reports for its text: the number for digits with an
    // optional dot as decimal separator, else (a comma, letters, nothing)
    // the empty value, so a search never runs with a number the row no
    // longer shows.
    static SearchFilterValueRef numberValue(const QString& text);
    // 3, 2.5; empty when the value holds no number.
    static QString numberText(const SearchFilterValueRef& value);
    // The trimmed text, or the empty value for blanks.
    static SearchFilterValueRef textValue(const QString& text);
};

} // namespace orv

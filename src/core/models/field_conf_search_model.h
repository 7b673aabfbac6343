#pragma once

namespace orv {

// A field the user chose for searching.
struct FieldConfSearchModel {
    int id = 0;
    int fieldId = 0;
    int userId = 0;

    friend bool operator==(const FieldConfSearchModel&, const FieldConfSearchModel&) = default;
};

} // namespace orv

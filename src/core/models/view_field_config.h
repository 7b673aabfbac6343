#pragma once

namespace orv {

// The settings of a form cell that the client uses.
struct ViewFieldConfig {
    bool hidden = false;

    friend bool operator==(const ViewFieldConfig&, const ViewFieldConfig&) = default;
};

} // namespace orv

#pragma once

#include <QString>

#include "core/utils/color_super_utils.h"

namespace orv {

// The colour of a person's status in the household, by the status text's
// txtSys: "aktiv" green, "andere konfession" blue (blanks around and letter
// case aside), anything else red.
class PersonStateHelper {
public:
    static constexpr Argb active = 0xFF4CAF50;            // green
    static constexpr Argb otherDenomination = 0xFF2196F3; // blue
    static constexpr Argb other = 0xFFF44336;             // red

    static Argb getColor(const QString& statusSys);
};

} // namespace orv

#pragma once

#include <QString>

namespace orv {

class StringSuperUtils {
public:
    // Up to two upper-case letters for an avatar: the first two characters
    // of a single word, else the first characters of the first two words;
    // "?" for a blank name.
    static QString initials(const QString& name);
};

} // namespace orv

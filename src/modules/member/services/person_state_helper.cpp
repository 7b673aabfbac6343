/*
 * Chooses a status colour by comparing trimmed, lower-case text, so " Aktiv " gives active just as
 * "aktiv" does.
 */
#include "modules/member/services/person_state_helper.h"

namespace orv {

Argb PersonStateHelper::getColor(const QString& statusSys) {
    const QString s = statusSys.trimmed().toLower();
    if (s == u"aktiv")
        return active;
    if (s == u"andere konfession")
        return otherDenomination;
    return other;
}

} // namespace orv

/*
 * Maps a stored gender id to one of two values; the first text with that id decides, and later
 * ones with the same id are not looked at.
 */
#include "modules/member/services/person_gender_helper.h"

namespace orv {

PersonGenderHelper personGenderOf(const QString& genderId, const QList<TxtModel>& genders) {
    bool ok = false;
    const int id = genderId.toInt(&ok);
    if (!ok)
        return PersonGenderHelper::men;
    for (const TxtModel& t : genders) {
        if (t.id != id)
            continue;
        return t.txtSys && t.txtSys->toLower() == u"w" ? PersonGenderHelper::woman : PersonGenderHelper::men;
    }
    return PersonGenderHelper::men;
}

} // namespace orv

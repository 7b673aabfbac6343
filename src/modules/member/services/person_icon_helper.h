#pragma once

#include <QDateTime>
#include <QString>

#include "modules/member/services/person_gender_helper.h"

namespace orv {

// The icon of a person (a Material glyph name) by age and gender.
class PersonIconHelper {
public:
    // The birth date of a stored "dd.MM.yyyy" text as midnight in the
    // application zone; 1 January 1900 when the text is not exactly that.
    static QDateTime birthDateOf(const QString& text);

    // Age in calendar years (current year - birth year): 66 and more
    // elderly_woman / elderly, 17 to 65 woman / man, 4 to 16 girl / boy,
    // 2 to 3 child_care, 1 or less (also born later) crib. Without a
    // readable date: woman / man.
    static QString getPersonIcon(const QString& birthDateText, PersonGenderHelper gender, int currentYear);
};

} // namespace orv

/*
 * Picks the icon name for a person from a stored birth date text and a gender. The text is parsed
 * to a date first, and the age is then just the difference of two calendar years.
 */
#include "modules/member/services/person_icon_helper.h"

#include <QDate>

#include "core/time/app_time.h"

namespace orv {

QDateTime PersonIconHelper::birthDateOf(const QString& text) {
    const QDate day = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
    if (!day.isValid())
        return AppTime::dateTime(1900);
    return AppTime::dateTime(day.year(), day.month(), day.day());
}

QString PersonIconHelper::getPersonIcon(const QString& birthDateText, PersonGenderHelper gender,
                                        int currentYear) {
    const bool woman = gender == PersonGenderHelper::woman;
    const int birthYear = birthDateOf(birthDateText).date().year();
    // 1900 is what birthDateOf gives for unreadable text, so a true birth year of 1900 also takes
    // this branch and never reaches the age steps.
    if (birthYear == 1900 || birthYear == 0)
        return woman ? QStringLiteral("woman") : QStringLiteral("man");
    const int age = currentYear - birthYear;
    if (age > 65)
        return woman ? QStringLiteral("elderly_woman") : QStringLiteral("elderly");
    if (age > 16)
        return woman ? QStringLiteral("woman") : QStringLiteral("man");
    if (age > 3)
        return woman ? QStringLiteral("girl") : QStringLiteral("boy");
    if (age >= 2)
        return QStringLiteral("child_care");
    return QStringLiteral("crib");
}

} // namespace orv

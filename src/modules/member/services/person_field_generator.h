#pragma once

#include <QList>
#include <QString>

#include "features/person_search/models/family_model.h"

namespace orv {

// A stored value of one person. Only person values count (not household
// ones): household keys and person keys are separate number series, so a
// household value may carry a key equal to some person's.
class PersonFieldGenerator {
public:
    // Fixed fields every person has: the two name parts, the birth date
    // (dd.MM.yyyy) and the id of the gender text.
    static constexpr int nameFirstPart = 1;
    static constexpr int nameSecondPart = 2;
    static constexpr int birthDate = 3;
    static constexpr int gender = 5;

    // The first stored value of the field for the person, "" when none.
    static QString getFieldValue(const QList<DataModel>& values, int fieldId, int personKey);
    static bool hasField(const QList<DataModel>& values, int fieldId, int personKey);

    // The person's values, in the stored order.
    static QList<DataModel> valuesOf(const QList<DataModel>& values, int personKey);
    // The household's values, in the stored order.
    static QList<DataModel> householdValuesOf(const QList<DataModel>& values, int householdKey);
};

} // namespace orv

/*
 * Looks up stored values by linear scan, keeping person and household entries apart through isHh
 * as well as the key. Single lookups stop at the first match, while the list variants return
 * copies of all matches.
 */
#include "modules/member/services/person_field_generator.h"

#include <algorithm>

namespace orv {

namespace {

// The result points into the given list, so it is valid only while that list lives unchanged.
const DataModel* find(const QList<DataModel>& values, int fieldId, int personKey) {
    const auto it = std::find_if(values.cbegin(), values.cend(), [&](const DataModel& d) {
        return !d.isHh && d.fieldId == fieldId && d.keyId == personKey;
    });
    return it == values.cend() ? nullptr : &*it;
}

QList<DataModel> keyed(const QList<DataModel>& values, bool household, int key) {
    QList<DataModel> out;
    for (const DataModel& d : values) {
        if (d.isHh == household && d.keyId == key)
            out.append(d);
    }
    return out;
}

} // namespace

QString PersonFieldGenerator::getFieldValue(const QList<DataModel>& values, int fieldId, int personKey) {
    const DataModel* d = find(values, fieldId, personKey);
    return d ? d->value : QString();
}

// Tells a stored empty value from a missing one, which getFieldValue() both returns as empty text.
bool PersonFieldGenerator::hasField(const QList<DataModel>& values, int fieldId, int personKey) {
    return find(values, fieldId, personKey) != nullptr;
}

QList<DataModel> PersonFieldGenerator::valuesOf(const QList<DataModel>& values, int personKey) {
    return keyed(values, false, personKey);
}

QList<DataModel> PersonFieldGenerator::householdValuesOf(const QList<DataModel>& values, int householdKey) {
    return keyed(values, true, householdKey);
}

} // namespace orv

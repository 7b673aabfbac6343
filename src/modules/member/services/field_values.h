#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include "features/person_search/models/family_model.h"

namespace orv {

// Field id to stored value.
using FieldValueMap = QHash<int, QString>;

class FieldValues {
public:
    // By field id; a later value of the same field replaces an earlier one.
    static FieldValueMap valueMap(const QList<DataModel>& datas);
    // The value of a field, "" when none is stored.
    static QString valueOf(const FieldValueMap& values, int fieldId) { return values.value(fieldId); }
    // A stored date as dd.MM.yyyy in the application zone; a value that
    // does not read as a date comes back as stored.
    static QString dateText(const QString& value);
};

} // namespace orv

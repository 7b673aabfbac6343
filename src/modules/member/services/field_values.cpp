/*
 * Indexes stored field values by field id and formats stored dates for display.
 */
#include "modules/member/services/field_values.h"

#include "core/time/app_time.h"

namespace orv {

FieldValueMap FieldValues::valueMap(const QList<DataModel>& datas) {
    FieldValueMap values;
    values.reserve(datas.size());
    for (const DataModel& d : datas)
        values.insert(d.fieldId, d.value);
    return values;
}

QString FieldValues::dateText(const QString& value) {
    const std::optional<QDateTime> parsed = AppTime::tryParse(value);
    if (!parsed)
        return value;
    // The zone is applied before the day is taken, because an instant late in the evening in UTC
    // can already be the next day there.
    const QDate day = AppTime::inAppZone(*parsed).date();
    return QStringLiteral("%1.%2.%3")
        .arg(day.day(), 2, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.year());
}

} // namespace orv

/*
 * Gives the live capture's state its JSON members, its text and its hash. The text is made from
 * the JSON members, so both have the same fields, order and value forms, and a field added to
 * toJson appears in both. The hash lists the fields on its own and has to be extended separately.
 */
#include "modules/worktime/state/input_live/worktime_input_live_state.h"

#include <QHashFunctions>
#include <QStringList>

namespace orv {

namespace {

// Converted to UTC first, so the text does not depend on the zone the value carries: 14:05 at
// +02:00 is written as 12:05:00.000Z. None becomes an explicit null, so the member is still
// present.
QJsonValue jsonOf(const std::optional<QDateTime>& value) {
    return value ? QJsonValue(value->toUTC().toString(Qt::ISODateWithMs)) : QJsonValue(QJsonValue::Null);
}
QJsonValue jsonOf(const std::optional<int>& value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}
QJsonValue jsonOf(const std::optional<QString>& value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// A JSON value as the text form shows it: texts unquoted, null as "null".
QString textOf(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        // toJson puts only whole numbers in, ids and microseconds, so a 15-minute break reads
        // 900000000. A fraction would come out as 0, since toInteger falls back to its default for
        // it.
        return QString::number(value.toInteger());
    default:
        return value.toString();
    }
}

// The flag keeps none apart from a present 0.
template <class T> size_t hashOptional(const std::optional<T>& value, size_t seed) {
    return value ? qHashMulti(seed, true, *value) : qHashMulti(seed, false);
}

} // namespace

JsonMembers WorktimeInputLiveState::toJson() const {
    return {
        {QStringLiteral("liveTimerId"), liveTimerId},
        {QStringLiteral("startTimeUtc"), jsonOf(startTimeUtc)},
        {QStringLiteral("breakDuration"), qint64(breakDuration.count())},
        {QStringLiteral("isRunning"), isRunning},
        {QStringLiteral("breakStartTimeUtc"), jsonOf(breakStartTimeUtc)},
        {QStringLiteral("projectStructureId"), jsonOf(projectStructureId)},
        {QStringLiteral("projectSegementId"), jsonOf(projectSegementId)},
        {QStringLiteral("projectArticleId"), jsonOf(projectArticleId)},
        {QStringLiteral("selectedProjectId"), jsonOf(selectedProjectId)},
        {QStringLiteral("displaySelectedProjNames"), jsonOf(displaySelectedProjNames)},
        {QStringLiteral("note"), jsonOf(note)},
    };
}

QString WorktimeInputLiveState::toString() const {
    QStringList fields;
    for (const auto& [name, value] : toJson())
        fields << name + QStringLiteral(": ") + textOf(value);
    return QStringLiteral("WorktimeInputLiveState(") + fields.join(QStringLiteral(", ")) + u')';
}

// The order differs from the declaration, which does not matter as long as it is fixed; what
// counts is that equal states feed in equal values.
size_t qHash(const WorktimeInputLiveState& s, size_t seed) {
    seed = qHashMulti(seed, s.liveTimerId, qint64(s.breakDuration.count()), s.isRunning);
    seed = hashOptional(s.startTimeUtc, seed);
    seed = hashOptional(s.breakStartTimeUtc, seed);
    seed = hashOptional(s.projectStructureId, seed);
    seed = hashOptional(s.projectSegementId, seed);
    seed = hashOptional(s.projectArticleId, seed);
    seed = hashOptional(s.selectedProjectId, seed);
    seed = hashOptional(s.displaySelectedProjNames, seed);
    return hashOptional(s.note, seed);
}

} // namespace orv

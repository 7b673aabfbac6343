/*
 * Makes changed copies of an hour entry and renders it as display text and as keyed JSON members.
 * Both renderings carry an absent time of day through as absent, never as zero.
 */
#include "modules/worktime/models/hour_model.h"

#include <chrono>

namespace orv {

namespace {

// Null keeps a missing time apart from 0, which is midnight. Fractions of a second are cut off,
// not rounded.
QJsonValue secondsOrNull(std::optional<AppDuration> duration) {
    if (!duration)
        return QJsonValue(QJsonValue::Null);
    return QJsonValue(qint64(std::chrono::duration_cast<std::chrono::seconds>(*duration).count()));
}

} // namespace

// Works on a full copy, so fields outside Changes, the id included, carry over. To clear the
// comment, pass an empty string, since an absent one keeps the old text.
HourModel HourModel::copyWith(const Changes& changes) const {
    HourModel copy = *this;
    copy.lunch = changes.lunch.value_or(lunch);
    copy.km = changes.km.value_or(km);
    copy.comment = changes.comment.value_or(comment);
    copy.approval = changes.approval.value_or(approval);
    return copy;
}

std::optional<QString> HourModel::formatDuration(std::optional<AppDuration> duration) {
    if (!duration)
        return std::nullopt;
    // For 25 h 30 min 59 s the totals are 25 hours and 1530 minutes; 25 - 24 leaves 1 hour and
    // 1530 - 1500 leaves 30 minutes, giving "01:30". The minutes subtract the full hour total, not
    // the reduced one.
    const qint64 totalHours = std::chrono::duration_cast<std::chrono::hours>(*duration).count();
    const qint64 totalMinutes = std::chrono::duration_cast<std::chrono::minutes>(*duration).count();
    const qint64 hours = totalHours - 24 * (totalHours / 24);
    const qint64 minutes = totalMinutes - 60 * totalHours;
    return QStringLiteral("%1:%2").arg(hours, 2, 10, QLatin1Char('0')).arg(minutes, 2, 10, QLatin1Char('0'));
}

// The date is written from the stored date-time, so an entry that came with a wire date shows UTC,
// not the application zone.
JsonMembers HourModel::toJson() const {
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("date"), date.dateTime().toString(Qt::ISODateWithMs)},
        {QStringLiteral("projectStructureId"), projectStructureId},
        {QStringLiteral("projectSegmentId"), projectSegmentId},
        {QStringLiteral("projectArticleId"), projectArticleId},
        {QStringLiteral("workHours"), workHours},
        {QStringLiteral("lunch"), lunch},
        {QStringLiteral("km"), km},
        {QStringLiteral("comment"), comment},
        {QStringLiteral("approval"), approval},
        {QStringLiteral("rejected"), rejected},
        {QStringLiteral("status"), status},
        {QStringLiteral("absenceApproval"), absenceApproval},
        {QStringLiteral("startTime"), secondsOrNull(startTime)},
        {QStringLiteral("endTime"), secondsOrNull(endTime)},
        {QStringLiteral("breakTime"), secondsOrNull(breakTime)},
        {QStringLiteral("projectName"), projectName},
        {QStringLiteral("projectStructureName"), projectStructureName},
        {QStringLiteral("projectSegmentName"), projectSegmentName},
        {QStringLiteral("projectArticleName"), projectArticleName},
    };
}

} // namespace orv

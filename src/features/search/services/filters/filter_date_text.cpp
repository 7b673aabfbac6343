#include "features/search/services/filters/filter_date_text.h"

#include <QRegularExpression>

#include "core/time/app_date.h"
#include "core/time/app_time.h"

namespace orv {

QString FilterDateText::format(const std::optional<QDateTime>& date) {
    if (!date || !date->isValid())
        return {};
    return AppDate::calendarDate(*date).toString(QStringLiteral("dd.MM.yyyy"));
}

std::optional<QDateTime> FilterDateText::parse(const QString& text) {
    // QDate::fromString with "dd.MM.yyyy" refuses one-digit parts and with
    // "d.M.yyyy" takes more than the pattern shows; the exact form is
    // checked here and the calendar decides whether the day exists.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const QDate day(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
    if (!day.isValid())
        return std::nullopt;
    return AppDate::dateOnly(AppTime::fromWallClock(QDateTime(day, QTime(0, 0))));
}

QDate FilterDateText::initialPage(const FieldModel& field, const std::optional<QDateTime>& value,
                                  const QDateTime& now) {
    if (value && value->isValid())
        return AppDate::calendarDate(*value);
    const QDate today = AppDate::calendarDate(now);
    const QString sys = field.fieldSys.toLower();
    const QString label = field.fieldLabel.toLower();
    const bool birth = sys.contains(u"geburt") || sys.contains(u"birth") || label.contains(u"geburt") ||
                       label.contains(u"birth");
    if (!birth)
        return today;
    // dateTime rolls a missing 29 February over into 1 March.
    return AppDate::calendarDate(AppTime::dateTime(today.year() - 30, today.month(), today.day()));
}

} // namespace orv

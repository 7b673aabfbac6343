/*
 * Turns the appointments' colour texts into colours and narrows the entries to a span of time.
 * Colour lookups go through a map owned by the data source, so a text is parsed once and later
 * found again.
 */
#include "modules/event/services/calendar/extended_appointment_data_source.h"

#include <QRegularExpression>

#include "core/time/app_date.h"

namespace orv {
namespace {

const QRegularExpression& hexPattern() {
    static const QRegularExpression pattern(QStringLiteral("^#?(?:[0-9a-fA-F]{6}|[0-9a-fA-F]{8})$"));
    return pattern;
}

} // namespace

Argb ExtendedAppointmentDataSource::colorOf(const std::optional<QString>& colorHex) {
    // The pattern is checked before the conversion, so hexToColor gets nothing but six or eight
    // hex digits with an optional "#".
    if (colorHex && hexPattern().match(*colorHex).hasMatch())
        return ColorSuperUtils::hexToColor(*colorHex);
    return argbFromRgb(255, 255, 255);
}

Argb ExtendedAppointmentDataSource::color(int index) const {
    // The raw text is the key: "#ff0000" and "FF0000" take two entries, and a missing text has its
    // own.
    const std::optional<QString>& key = appointments()[index].colorHex;
    const auto found = m_colors.find(key);
    if (found != m_colors.end())
        return found->second;
    return m_colors.emplace(key, colorOf(key)).first->second;
}

QList<CalendarEntry> ExtendedAppointmentDataSource::visibleAppointments(const QDateTime& from,
                                                                        const QDateTime& to) const {
    if (!from.isValid() || !to.isValid() || to < from)
        return {};
    QList<CalendarEntry> result;
    // The lookup works in whole days, so the instants are compared afterwards. For 10:00 to 12:00,
    // an entry from 9:00 to 10:00 drops out, while one starting at 12:00 stays.
    for (const CalendarEntry& e : entriesForDays(AppDate::calendarDate(from), AppDate::calendarDate(to))) {
        // A zero-length entry at the range's start still belongs to it.
        if (e.start <= to && (e.end > from || e.start >= from))
            result.append(e);
    }
    return result;
}

} // namespace orv

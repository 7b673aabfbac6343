#pragma once

#include <map>
#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>

#include "modules/event/services/calendar/calendar_data_source.h"

namespace orv {

// The calendar's data source over the tenant's filtered appointments: the
// colour of each distinct colour text is read once per data source (the
// calendar asks for every entry's colour on every layout).
class ExtendedAppointmentDataSource : public AppointmentListDataSource {
public:
    using AppointmentListDataSource::AppointmentListDataSource;

    // From the cache; filled on first ask.
    Argb color(int index) const override;

    // The colour an appointment's colour text stands for: "#" optional, then
    // six (opaque) or eight (alpha first) hexadecimal digits; anything else,
    // and no text, is white.
    static Argb colorOf(const std::optional<QString>& colorHex);

    // The distinct colour texts read so far.
    int cachedColorCount() const { return int(m_colors.size()); }

    // The entries (series expanded) that lie between two instants.
    QList<CalendarEntry> visibleAppointments(const QDateTime& from, const QDateTime& to) const;

private:
    mutable std::map<std::optional<QString>, Argb> m_colors;
};

} // namespace orv

#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>

#include "core/utils/color_super_utils.h"
#include "modules/event/models/address_model.h"
#include "modules/event/models/appointment_model.h"
#include "modules/event/models/room_model.h"

namespace orv {

class AppLocalizations;

// One occurrence of an appointment: a single appointment, or one of a
// series.
struct UpcomingOccurrence {
    AppointmentModel appointment;
    QDateTime start;
    QDateTime end;
};

// What a row of the upcoming-events card shows.
struct UpcomingEventRow {
    QString title;
    QString dayLabel;
    QString dateTimeText;
    QString location;
    std::optional<Argb> color; // none: the theme's default
    bool recurs = false;
};

// Whether the appointment belongs to a series (a rule, or a series id).
bool appointmentRecurs(const AppointmentModel& appointment);

// The earliest `limit` occurrences that have not ended by `now`: series
// expanded up to 90 days ahead (at most 100 per series), single
// appointments at any distance.
QList<UpcomingOccurrence> buildUpcomingOccurrences(const QList<AppointmentModel>& appointments,
                                                   const QDateTime& now, int limit);

// A colour text: "#" signs dropped, six hexadecimal digits opaque, eight
// with their alpha first; anything else none.
std::optional<Argb> tryParseHexColor(const std::optional<QString>& text);

// The rows of the occurrences, with the room and address names they take
// their location from.
QList<UpcomingEventRow> upcomingEventRows(const QList<UpcomingOccurrence>& occurrences,
                                          const QList<RoomModel>& rooms, const QList<AddressModel>& addresses,
                                          const QDateTime& now, const AppLocalizations& l10n);

} // namespace orv

/*
 * Prepares the rows of the upcoming-events card. buildUpcomingOccurrences() gathers the starts of
 * series and single appointments and keeps the earliest ones, sorted by start. upcomingEventRows()
 * then turns each occurrence into display texts, a location, a colour and a recurrence mark, in
 * the same order. Both rely on appointmentRecurs(), the first to decide whether an appointment is
 * expanded and the second to mark the row.
 */
#include "modules/event/services/upcoming_occurrences.h"

#include <algorithm>
#include <vector>

#include "core/l10n/app_localizations.h"
#include "core/time/app_date.h"
#include "core/time/app_time.h"
#include "features/dashboard/services/dashboard_date_text.h"
#include "modules/event/services/recurrence_expansion.h"

namespace orv {

namespace {

constexpr int kWindowDays = 90;
// Counts the starts kept within the window, so occurrences that are long over do not use it up.
constexpr int kMaxPerSeries = 100;

QString dayLabel(const QDateTime& start, const QDateTime& now, const AppLocalizations& l10n) {
    const qint64 days = AppDate::calendarDayDifference(start, now);
    // Covers negative values as well: an appointment that began yesterday and is still running is
    // shown as today.
    if (days < 1)
        return l10n.pick(u"Heute", u"Today", u"Aujourd’hui", u"Oggi");
    if (days == 1)
        return l10n.pick(u"Morgen", u"Tomorrow", u"Demain", u"Domani");
    return l10n.pick(u"In ", u"In ", u"Dans ", u"Tra ") + QString::number(days) +
           l10n.pick(u" Tagen", u" days", u" jours", u" giorni");
}

// Only the start's date is shown. For an appointment over several days the second time belongs to
// the end's day, which the text does not name.
QString dateTimeText(const UpcomingOccurrence& o, const AppLocalizations& l10n) {
    const QString date = dashboardDateText(o.start, l10n);
    if (o.appointment.fullDay)
        return date + QStringLiteral(" • ") +
               l10n.pick(u"Ganztägig", u"All day", u"Toute la journée", u"Tutto il giorno");
    const auto hm = [](const QDateTime& t) {
        return AppTime::inAppZone(t).toString(QStringLiteral("HH:mm"));
    };
    return date + QStringLiteral(" • ") + hm(o.start) + QStringLiteral(" – ") + hm(o.end);
}

} // namespace

bool appointmentRecurs(const AppointmentModel& appointment) {
    // A series id of 0 counts as none, like an absent one.
    return !appointment.recurrencePattern.value_or(QString()).trimmed().isEmpty() ||
           appointment.recurrenceId.value_or(0) != 0;
}

QList<UpcomingOccurrence> buildUpcomingOccurrences(const QList<AppointmentModel>& appointments,
                                                   const QDateTime& now, int limit) {
    if (limit <= 0)
        return {};
    const QDateTime windowEnd = AppDate::addDays(now, kWindowDays);
    // Only the earliest `limit` are kept while the occurrences come, in a
    // heap that makes the same choice, ties included, as std::partial_sort
    // over all of them would: a series of five years is walked without a
    // list of thousands of copied appointments. An occurrence's end is
    // worked out only for those kept.
    struct Candidate {
        // Points into the caller's list, which must stay unchanged until the results are built at
        // the end. Copies are made only for the occurrences that are returned.
        const AppointmentModel* appointment;
        QDateTime start;
        bool series;
    };
    const auto earlier = [](const Candidate& x, const Candidate& y) { return x.start < y.start; };
    std::vector<Candidate> kept;
    kept.reserve(size_t(limit) + 1);
    bool heap = false;
    const auto offer = [&](Candidate c) {
        // Until the limit is reached everything is kept in order of arrival; the heap is built
        // only when a further candidate comes.
        if (kept.size() < size_t(limit)) {
            kept.push_back(std::move(c));
            return;
        }
        if (!heap) {
            std::make_heap(kept.begin(), kept.end(), earlier);
            heap = true;
        }
        // The front is the latest one kept. A candidate with an equal start is dropped as well, so
        // among ties the one already kept stays.
        if (!earlier(c, kept.front()))
            return;
        // The new one takes the latest one's place.
        kept.push_back(std::move(c));
        // Moves the latest to the back, where it is removed. With a limit of 3 and starts at 9, 10
        // and 12 o'clock, one at 11 pushes out the 12 and leaves 9, 10 and 11.
        std::pop_heap(kept.begin(), kept.end(), earlier);
        kept.pop_back();
    };
    for (const AppointmentModel& a : appointments) {
        // An appointment with a series id but a blank rule also goes this way. The expansion
        // treats it as a single one, yet bounds it by the window's end, unlike the branch below.
        if (appointmentRecurs(a)) {
            for (QDateTime& s : generateOccurrences(a, kMaxPerSeries, windowEnd, now))
                offer({&a, std::move(s), true});
        } else if (a.end >= now) {
            offer({&a, a.start, false});
        }
    }
    // sort_heap() needs a heap, and none exists yet if the limit was never exceeded.
    if (!heap)
        std::make_heap(kept.begin(), kept.end(), earlier);
    std::sort_heap(kept.begin(), kept.end(), earlier);
    QList<UpcomingOccurrence> out;
    out.reserve(qsizetype(kept.size()));
    for (const Candidate& c : kept) {
        const AppointmentModel& a = *c.appointment;
        // A series stores only the period of its first appointment, so each occurrence gets that
        // length added to its own start; a single appointment keeps its stored end.
        out.append({a, c.start, c.series ? c.start.addMSecs(a.start.msecsTo(a.end)) : a.end});
    }
    return out;
}

std::optional<Argb> tryParseHexColor(const std::optional<QString>& text) {
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    QString hex = text->trimmed().remove(u'#');
    // Without an alpha the colour is made opaque: "#3366CC" becomes FF3366CC.
    if (hex.size() == 6)
        hex.prepend(QStringLiteral("FF"));
    if (hex.size() != 8)
        return std::nullopt;
    bool ok = false;
    // Eight hexadecimal digits fill 32 bits exactly, so only a character that is no digit can fail
    // here.
    const uint value = hex.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return Argb(value);
}

QList<UpcomingEventRow> upcomingEventRows(const QList<UpcomingOccurrence>& occurrences,
                                          const QList<RoomModel>& rooms, const QList<AddressModel>& addresses,
                                          const QDateTime& now, const AppLocalizations& l10n) {
    QList<UpcomingEventRow> rows;
    for (const UpcomingOccurrence& o : occurrences) {
        const AppointmentModel& a = o.appointment;
        UpcomingEventRow row;
        row.title = a.name.trimmed();
        if (row.title.isEmpty())
            row.title = l10n.pick(u"Termin", u"Appointment", u"Rendez-vous", u"Appuntamento");
        row.dayLabel = dayLabel(o.start, now, l10n);
        row.dateTimeText = dateTimeText(o, l10n);
        const auto room =
            std::find_if(rooms.cbegin(), rooms.cend(), [&](const RoomModel& r) { return r.id == a.roomId; });
        // An unknown room leaves the location empty. If only the address is missing or unnamed,
        // the room's name stands alone without the separator.
        if (room != rooms.cend()) {
            const auto address = std::find_if(addresses.cbegin(), addresses.cend(),
                                              [&](const AddressModel& ad) { return ad.id == room->adrId; });
            QStringList parts;
            if (address != addresses.cend() && !address->name.trimmed().isEmpty())
                parts.append(address->name.trimmed());
            if (!room->name.trimmed().isEmpty())
                parts.append(room->name.trimmed());
            row.location = parts.join(QStringLiteral(" • "));
        }
        row.color = tryParseHexColor(a.colorHex);
        row.recurs = appointmentRecurs(a);
        rows.append(std::move(row));
    }
    return rows;
}

} // namespace orv

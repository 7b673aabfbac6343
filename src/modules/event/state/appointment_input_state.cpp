/*
 * Copies, prints and hashes the editor's value record. A change set passes through copyWith to
 * give the next state, toString joins the fields through the overloaded text helpers, and qHash
 * runs them through one seed. Equality is defaulted and picks up a new field by itself; the three
 * functions here list the fields by hand and need it added.
 */
#include "modules/event/state/appointment_input_state.h"

#include <QHashFunctions>
#include <QStringList>

namespace orv {

namespace {

QString text(const QString& s) {
    return s;
}
QString text(int v) {
    return QString::number(v);
}
QString text(bool v) {
    return v ? QStringLiteral("true") : QStringLiteral("false");
}
// An invalid date prints as null, the same word as an absent optional.
QString text(const QDateTime& d) {
    return d.isValid() ? d.toString(Qt::ISODateWithMs) : QStringLiteral("null");
}
// Eight hex digits padded with zeros, so the alpha stays readable when it is small: 0x00ff0000
// prints as Color(0x00ff0000).
QString colorText(Argb c) {
    return QStringLiteral("Color(0x%1)").arg(c, 8, 16, QLatin1Char('0'));
}
// The plain overloads must stand above this template: int belongs to no namespace, so a later
// overload for it would not be found when the template is instantiated.
template <class T> QString text(const std::optional<T>& v) {
    return v ? text(*v) : QStringLiteral("null");
}
QString text(const RoomModel& r) {
    // One arg call with all four texts fills the places in a single pass, so a room name
    // containing %3 is left as it is.
    return QStringLiteral("RoomModel(id: %1, name: %2, isReservation: %3, txtIdAppointmentTyp: %4)")
        .arg(text(r.id), r.name, text(r.isReservation), text(r.txtIdAppointmentTyp));
}

} // namespace

AppointmentInputState AppointmentInputState::copyWith(const Changes& c) const {
    AppointmentInputState next = *this;
    if (c.appointmentId)
        next.appointmentId = *c.appointmentId;
    if (c.title)
        next.title = *c.title;
    if (c.startDate)
        next.startDate = *c.startDate;
    if (c.endDate)
        next.endDate = *c.endDate;
    if (c.isAllDay)
        next.isAllDay = *c.isAllDay;
    // This tests the outer optional. Present with nothing inside, it clears the description;
    // absent, it leaves the old text.
    if (c.description)
        next.description = *c.description;
    if (c.color)
        next.color = *c.color;
    if (c.selectedRoomId)
        next.selectedRoomId = *c.selectedRoomId;
    if (c.txtAppointmentTyp)
        next.txtAppointmentTyp = *c.txtAppointmentTyp;
    return next;
}

QString AppointmentInputState::toString() const {
    QStringList rooms;
    for (const RoomModel& r : availableRooms)
        rooms.append(text(r));
    const QStringList fields{
        QStringLiteral("appointmentId: ") + text(appointmentId),
        QStringLiteral("title: ") + title,
        QStringLiteral("startDate: ") + text(startDate),
        QStringLiteral("endDate: ") + text(endDate),
        QStringLiteral("isAllDay: ") + text(isAllDay),
        QStringLiteral("description: ") + text(description),
        QStringLiteral("color: ") + (color ? colorText(*color) : QStringLiteral("null")),
        QStringLiteral("recurrenceRule: ") + text(recurrenceRule),
        QStringLiteral("selectedRoomId: ") + text(selectedRoomId),
        QStringLiteral("availableRooms: [") + rooms.join(QStringLiteral(", ")) + QLatin1Char(']'),
        QStringLiteral("txtAppointmentTyp: ") + text(txtAppointmentTyp),
    };
    return QStringLiteral("AppointmentInputState(") + fields.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// States that compare equal must hash equal, so feed in nothing that operator== does not compare.
size_t qHash(const AppointmentInputState& s, size_t seed) {
    QtPrivate::QHashCombine combine;
    // An absent value feeds in -1. A room id of -1 then hashes like no room, which equality still
    // tells apart.
    const auto opt = [&](size_t h, const auto& v) { return v ? combine(h, *v) : combine(h, -1); };
    seed = combine(seed, s.appointmentId);
    seed = combine(seed, s.title);
    // The instant is hashed because QDateTime compares instants: 12:00 UTC and 13:00 at UTC+1 are
    // equal and must hash alike.
    seed = combine(seed, s.startDate.toMSecsSinceEpoch());
    seed = combine(seed, s.endDate.toMSecsSinceEpoch());
    seed = combine(seed, s.isAllDay);
    seed = opt(seed, s.description);
    seed = opt(seed, s.color);
    seed = opt(seed, s.recurrenceRule);
    seed = opt(seed, s.selectedRoomId);
    // The entries in order; a room's other fields follow its id.
    for (const RoomModel& r : s.availableRooms) {
        seed = combine(seed, r.id);
        // A room's request and reservation entries can share the id, so this value keeps them
        // apart.
        seed = combine(seed, r.txtIdAppointmentTyp);
        seed = combine(seed, r.isReservation);
    }
    seed = opt(seed, s.txtAppointmentTyp);
    return seed;
}

} // namespace orv

/*
 * Translates room assignments in both directions, and turns rooms and addresses of the events
 * module into choices with a display label. The choices are read only: no way back to the wire
 * exists for them. Each label falls back to the record's id, so a choice is never shown without
 * text.
 */
#include "modules/key_management/mappers/key_management_room_key_mapper.h"

#include <QStringList>

#include "modules/key_management/mappers/key_management_key_mappers.h"

namespace orv {

namespace {

QString idLabel(qint64 id) {
    return QStringLiteral("(ID: %1)").arg(id);
}

// Joins the parts that are not blank; the parts keep their own blanks.
QString joinFilled(const QStringList& parts, const QString& separator) {
    QStringList kept;
    for (const QString& part : parts) {
        // Blank parts are dropped before joining, so no separator is left dangling at an end or
        // doubled in the middle.
        if (!part.trimmed().isEmpty())
            kept.append(part);
    }
    return kept.join(separator);
}

} // namespace

// The message's tenant is not read, as the assignment is built without it; toProto() gets the
// tenant from its caller instead.
RoomKeyModel KeyManagementRoomKeyMapper::fromProto(const key_management::ProtoRaumschluessel& p) {
    return RoomKeyModel{.raumschluesselId = p.raumschluessel_id(),
                        .raumId = p.raum_id(),
                        .schluesselId = p.schluessel_id(),
                        .raumschluesselBem = QString::fromStdString(p.raumschluessel_bem()),
                        .ts = keyManagementBytes(p.ts()),
                        .raumschluesselDelete = p.raumschluessel_delete()};
}

key_management::ProtoRaumschluessel KeyManagementRoomKeyMapper::toProto(const RoomKeyModel& m, int tenantId,
                                                                        bool forceIdZero) {
    key_management::ProtoRaumschluessel p;
    // An add sends 0 here, while the room and key set ids below are sent as the model holds them,
    // so both must already be stored ids.
    p.set_raumschluessel_id(forceIdZero ? 0 : qint32(m.raumschluesselId));
    p.set_raum_id(qint32(m.raumId));
    p.set_schluessel_id(qint32(m.schluesselId));
    p.set_pfarrei_id(tenantId);
    p.set_raumschluessel_bem(m.raumschluesselBem.toStdString());
    if (m.ts)
        p.set_ts(m.ts->toStdString());
    p.set_raumschluessel_delete(qint32(m.raumschluesselDelete));
    return p;
}

// The building id is taken from the room's address id, the same id space that fromProtoAddress()
// uses for its choices, so rooms can be matched to a building.
KeyRoomOptionModel KeyManagementRoomKeyMapper::fromProtoRoom(const event::ProtoRoom& room) {
    const QString name = QString::fromStdString(room.name());
    return KeyRoomOptionModel{
        .id = room.id(), .label = name.isEmpty() ? idLabel(room.id()) : name, .buildingId = room.adr_id()};
}

KeyBuildingOptionModel KeyManagementRoomKeyMapper::fromProtoAddress(const event::ProtoAddress& a) {
    // Joined from the inside out, so that a missing part takes its separator with it. With name
    // "Pfarrheim", no street, plz "12345" and location "Musterstadt", place and address are both
    // "12345 Musterstadt" and the label is "Pfarrheim – 12345 Musterstadt".
    const QString place = joinFilled({QString::fromStdString(a.plz()), QString::fromStdString(a.location())},
                                     QStringLiteral(" "));
    const QString address = joinFilled({QString::fromStdString(a.street()), place}, QStringLiteral(", "));
    const QString label = joinFilled({QString::fromStdString(a.name()), address}, QStringLiteral(" \u2013 "));
    return KeyBuildingOptionModel{.id = a.id(), .label = label.isEmpty() ? idLabel(a.id()) : label};
}

} // namespace orv

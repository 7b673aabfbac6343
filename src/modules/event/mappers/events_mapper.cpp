/*
 * Translates events data between protobuf messages and the program's models, field by field and
 * without state. Incoming messages pass through the shared text and time helpers, and a message's
 * optional fields are copied only when present, so the models can tell absent from empty.
 * Appointments and room overlays also have the way back to the wire; addresses, rooms and search
 * summaries are only read. Pushed changes reach four of these functions as plain function
 * pointers, so each must keep taking one message and returning one model.
 */
#include "modules/event/mappers/events_mapper.h"

#include "core/time/app_time.h"

namespace orv {

namespace {

// Protobuf strings hold UTF-8, which fromStdString decodes; toStdString encodes the same way on
// the way out.
QString text(const std::string& s) {
    return QString::fromStdString(s);
}

// An absent or unreadable time reads as the epoch.
QDateTime timeOf(qint64 millis) {
    if (std::optional<QDateTime> t = AppTime::fromProtoMillis(millis))
        return *t;
    // The fallback is dereferenced unchecked, so it relies on fromProtoMillis accepting 0.
    return *AppTime::fromProtoMillis(0);
}

} // namespace

// Only the series fields decide readOnly when the server leaves it out: a recurrence id of 7 locks
// the record, while an id sent as 0 is stored but does not count as a series. A read_only sent as
// false wins even over a recurrence pattern.
AppointmentModel EventsMapper::mapProtoToAppointment(const event::ProtoAppointment& p) {
    AppointmentModel m;
    m.id = p.id();
    m.tenantId = p.tenant_id();
    m.roomId = p.room_id();
    m.name = text(p.name());
    m.fullDay = p.full_day();
    m.txtIdAppointmentTyp = p.txt_id_appointment_typ();
    m.start = timeOf(p.start_time());
    m.end = timeOf(p.end_time());
    // Presence is tested, not content: a description sent as "" becomes a set, empty string, while
    // a missing one stays unset.
    if (p.has_description())
        m.description = text(p.description());
    if (p.has_color_hex())
        m.colorHex = text(p.color_hex());
    if (p.has_recurrence_id())
        m.recurrenceId = p.recurrence_id();
    if (p.has_recrrence_pattern())
        m.recurrencePattern = text(p.recrrence_pattern());
    if (p.has_exception())
        m.exception = text(p.exception());
    if (p.has_user_id())
        m.userId = p.user_id();
    // Without the server's word, anything that carries series data is
    // shown but not changed here.
    if (p.has_read_only())
        m.readOnly = p.read_only();
    else
        m.readOnly = !p.recrrence_pattern().empty() || p.recurrence_id() != 0 || !p.exception().empty();
    return m;
}

// Takes the model as it is: an unsaved appointment goes out with id 0, and nothing here checks
// that the end follows the start.
event::ProtoAppointment EventsMapper::mapAppointmentToProto(const AppointmentModel& m) {
    event::ProtoAppointment p;
    p.set_id(m.id);
    p.set_tenant_id(m.tenantId);
    p.set_room_id(m.roomId);
    p.set_name(m.name.toStdString());
    p.set_full_day(m.fullDay);
    p.set_txt_id_appointment_typ(m.txtIdAppointmentTyp);
    p.set_start_time(AppTime::toProtoMillis(m.start));
    p.set_end_time(AppTime::toProtoMillis(m.end));
    // Setting an optional field marks it present even when its text is empty, so unset members
    // must be skipped to stay absent on the wire.
    if (m.description)
        p.set_description(m.description->toStdString());
    if (m.colorHex)
        p.set_color_hex(m.colorHex->toStdString());
    if (m.recurrenceId)
        p.set_recurrence_id(*m.recurrenceId);
    if (m.recurrencePattern)
        p.set_recrrence_pattern(m.recurrencePattern->toStdString());
    if (m.exception)
        p.set_exception(m.exception->toStdString());
    if (m.userId)
        p.set_user_id(*m.userId);
    return p;
}

RoomModel EventsMapper::mapRoom(const event::ProtoRoom& p) {
    RoomModel m;
    m.id = p.id();
    m.name = text(p.name());
    m.www = p.www();
    m.txtIdRoomtype = p.txt_id_roomtype();
    m.tenantId = p.tenant_id();
    m.adrId = p.adr_id();
    m.userId = p.user_id();
    m.requestColor = text(p.request_color());
    m.reservationColor = text(p.reservation_color());
    // Both charges are messages with a value inside, so a charge of zero differs from none;
    // without the message the model keeps its default.
    if (p.has_lease_rental_charges_intern())
        m.leaseRentalChargesIntern = p.lease_rental_charges_intern().value();
    if (p.has_lease_rental_charges_extern())
        m.leaseRentalChargesExtern = p.lease_rental_charges_extern().value();
    m.textRoomType = text(p.text_room_type());
    return m;
}

AddressModel EventsMapper::mapAddress(const event::ProtoAddress& p) {
    return AddressModel{.id = p.id(), .tenantId = p.tenant_id(), .name = text(p.name())};
}

RoomOverlayModel EventsMapper::mapRoomOverlay(const event::ProtoRoomOverlay& p) {
    RoomOverlayModel m{.id = p.id(), .name = text(p.name()), .tenantId = p.tenant_id(), .items = {}};
    m.items.reserve(p.items_size());
    // Items keep the order of the message, and each brings its own tenant and overlay ids rather
    // than taking them from the overlay.
    for (const event::ProtoRoomOverlayItem& i : p.items()) {
        m.items.append(RoomOverlayItemModel{.id = i.id(),
                                            .roomOverlayId = i.room_overlay_id(),
                                            .tenantId = i.tenant_id(),
                                            .adrId = i.adr_id(),
                                            .roomId = i.room_id()});
    }
    return m;
}

// The reverse of mapRoomOverlay. The items' overlay ids are written as stored and not derived from
// the overlay's id, so the caller must have filled them in.
event::ProtoRoomOverlay EventsMapper::mapRoomOverlayToProto(const RoomOverlayModel& m) {
    event::ProtoRoomOverlay p;
    p.set_id(m.id);
    p.set_name(m.name.toStdString());
    p.set_tenant_id(m.tenantId);
    for (const RoomOverlayItemModel& i : m.items) {
        // add_items appends an item that the message owns; the pointer is only for filling it and
        // must not be deleted.
        event::ProtoRoomOverlayItem* item = p.add_items();
        item->set_id(i.id);
        item->set_room_overlay_id(i.roomOverlayId);
        item->set_tenant_id(i.tenantId);
        item->set_adr_id(i.adrId);
        item->set_room_id(i.roomId);
    }
    return p;
}

AppointmentSummaryModel EventsMapper::fromProtoToSummary(const event::ProtoAppointmentSummary& p) {
    AppointmentSummaryModel m;
    m.appointmentId = p.appointment_id();
    m.title = text(p.title());
    // The start is required in the model, so a missing one becomes the epoch.
    m.start = timeOf(p.has_start_date_ts() ? p.start_date_ts() : 0);
    // The end may stay open: unlike the start it bypasses timeOf, so a missing or unreadable end
    // is left unset instead of turning into the epoch.
    if (p.has_end_date_ts())
        m.end = AppTime::fromProtoMillis(p.end_date_ts());
    return m;
}

} // namespace orv

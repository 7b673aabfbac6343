#pragma once

#include "event.pb.h"
#include "modules/event/models/address_model.h"
#include "modules/event/models/appointment_model.h"
#include "modules/event/models/appointment_summary_model.h"
#include "modules/event/models/room_model.h"
#include "modules/event/models/room_overlay_model.h"

namespace orv {

// Converts between the events records and their wire messages. A field
// the message lacks reads as its default; optional record fields follow
// the wire field's presence both ways.
class EventsMapper {
public:
    static AppointmentModel mapProtoToAppointment(const event::ProtoAppointment& proto);
    // Writes fields 1 to 8 always and the optional ones only when set;
    // readOnly is the server's to decide and never sent.
    static event::ProtoAppointment mapAppointmentToProto(const AppointmentModel& model);
    static RoomModel mapRoom(const event::ProtoRoom& proto);
    static AddressModel mapAddress(const event::ProtoAddress& proto);
    static RoomOverlayModel mapRoomOverlay(const event::ProtoRoomOverlay& proto);
    static event::ProtoRoomOverlay mapRoomOverlayToProto(const RoomOverlayModel& model);
    static AppointmentSummaryModel fromProtoToSummary(const event::ProtoAppointmentSummary& proto);
};

} // namespace orv

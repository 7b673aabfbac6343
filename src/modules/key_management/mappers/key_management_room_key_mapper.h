#pragma once

#include "event.pb.h"
#include "key_management.pb.h"
#include "modules/key_management/models/key_option_models.h"
#include "modules/key_management/models/room_key_model.h"

namespace orv {

// Room assignments between the wire and the module, and the rooms and
// buildings of the events module as the choices of an assignment.
class KeyManagementRoomKeyMapper {
public:
    static RoomKeyModel fromProto(const key_management::ProtoRaumschluessel& proto);
    static key_management::ProtoRaumschluessel toProto(const RoomKeyModel& model, int tenantId,
                                                       bool forceIdZero = false);
    // The room's name, or "(ID: <id>)" when it has none.
    static KeyRoomOptionModel fromProtoRoom(const event::ProtoRoom& room);
    // "<name> – <street>, <plz> <location>" without the blank parts, or
    // "(ID: <id>)" when nothing is left.
    static KeyBuildingOptionModel fromProtoAddress(const event::ProtoAddress& address);
};

} // namespace orv

/*
 * Builds drawer tree nodes from tenants, addresses and rooms. The nodes hold no pointers to each
 * other: each child names its parent by id and kind, and the levels join up through these pairs.
 */
#include "modules/event/mappers/events_treeview_mapper.h"

namespace orv {

// The root: it sets no parent, and its id is what the address nodes refer to.
EventTreeNode EventsTreeviewMapper::mapTenantToTreeNode(int tenantId, const QString& tenantName) {
    return EventTreeNode({.id = tenantId,
                          .title = tenantName,
                          .icon = churchIcon,
                          .iconColor = orange,
                          .type = EventTreeNodeTypes::tenant,
                          .isExpanded = true});
}

// The parent's kind goes with its id because ids may repeat across kinds: address 5 and room 5 are
// different nodes.
EventTreeNode EventsTreeviewMapper::mapAddressToTreeNode(const AddressModel& address) {
    return EventTreeNode({.id = address.id,
                          .parentId = address.tenantId,
                          .parentType = EventTreeNodeTypes::tenant,
                          .title = address.name,
                          .icon = houseIcon,
                          .iconColor = orange,
                          .type = EventTreeNodeTypes::address});
}

// Hangs the room below the address in adrId, so that id must match an address node's id.
EventTreeNode EventsTreeviewMapper::mapRoomToTreeNode(const RoomModel& room) {
    return EventTreeNode({.id = room.id,
                          .parentId = room.adrId,
                          .parentType = EventTreeNodeTypes::address,
                          .title = room.name,
                          .icon = meetingRoomIcon,
                          .iconColor = ColorSuperUtils::hexToColor(room.reservationColor),
                          .type = EventTreeNodeTypes::room});
}

} // namespace orv

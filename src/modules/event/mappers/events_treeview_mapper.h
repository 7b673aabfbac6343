#pragma once

#include <QString>

#include "core/utils/color_super_utils.h"
#include "modules/event/models/address_model.h"
#include "modules/event/models/event_tree_node_types.h"
#include "modules/event/models/room_model.h"
#include "shared/controls/tree/super_tree_node.h"

namespace orv {

using EventTreeNode = SuperTreeNode<EventTreeNodeTypes>;

// The nodes of the events drawer tree: the tenant at the top, its
// addresses below it and each address's rooms below that. Every node is
// selectable and unchecked; only the tenant starts expanded.
class EventsTreeviewMapper {
public:
    // Glyphs of the icon font and the colour of tenant and address nodes.
    static constexpr char32_t churchIcon = 0xeaae;
    static constexpr char32_t houseIcon = 0xea44;
    static constexpr char32_t meetingRoomIcon = 0xeb4f;
    static constexpr Argb orange = 0xFFFF9800;

    static EventTreeNode mapTenantToTreeNode(int tenantId, const QString& tenantName);
    static EventTreeNode mapAddressToTreeNode(const AddressModel& address);
    // The room's reservation colour is its icon colour; white when it does
    // not read as a colour.
    static EventTreeNode mapRoomToTreeNode(const RoomModel& room);
};

} // namespace orv

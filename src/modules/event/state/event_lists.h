#pragma once

#include "core/scope/provider.h"
#include "modules/event/models/address_model.h"
#include "modules/event/models/appointment_model.h"
#include "modules/event/models/event_tree_node_types.h"
#include "modules/event/models/room_model.h"
#include "modules/event/models/room_overlay_model.h"
#include "modules/event/state/id_list_notifier.h"
#include "shared/controls/tree/super_treeview_controller.h"

namespace orv {

// The events module's cache of one tenant: filled at start-up, changed
// after the server confirmed a change and by pushed changes.
class AppointmentNotifier : public IdListNotifier<AppointmentModel> {
public:
    using IdListNotifier::upsert;

    // The room of each entry, in list order: the calendar filter scans this
    // instead of the records, which at 100,000 entries no longer fit in
    // the processor's caches.
    const QList<int>& roomIds() const { return m_roomIds; }

    // What the last published change did, so that a follower can apply a
    // single entry's change instead of going through the whole list.
    struct Change {
        enum Kind { none, whole, replaced, appended };
        Kind kind = whole;
        qsizetype index = -1;   // the replaced or appended entry
        int previousRoomId = 0; // replaced: its room before
    };
    const Change& lastChange() const { return m_change; }

protected:
    void changeBegins() override { m_change = {Change::none}; }
    void listReplaced(const QList<AppointmentModel>& list) override;
    void entryReplaced(qsizetype index, const AppointmentModel& record) override;
    void entryAppended(const AppointmentModel& record) override;

private:
    QList<int> m_roomIds;
    Change m_change;
};

class RoomNotifier : public IdListNotifier<RoomModel> {};

class AddressNotifier : public IdListNotifier<AddressModel> {};

class RoomOverlayNotifier : public IdListNotifier<RoomOverlayModel> {
public:
    void addOverlay(const RoomOverlayModel& overlay) { add(overlay); }
    void updateOverlay(const RoomOverlayModel& overlay) { update(overlay); }
    void removeOverlay(int id) { deleteById(id); }
    void upsertOverlay(const RoomOverlayModel& overlay) { upsert(overlay); }
};

using EventsTreeviewController = SuperTreeviewController<EventTreeNodeTypes>;

// By tenant id; each lives as long as the scope, so a tenant's lists
// survive switching to another tenant until sign-out.
extern const Family<AppointmentNotifier, int> appointmentNotifierProvider;
extern const Family<RoomNotifier, int> roomNotifierProvider;
extern const Family<AddressNotifier, int> addressNotifierProvider;
extern const Family<RoomOverlayNotifier, int> roomOverlayNotifierProvider;
// The drawer tree of a tenant: built by the drawer, changed node by node
// by pushed changes.
extern const Family<EventsTreeviewController, int> eventsDrawerTreeViewControllerProvider;

} // namespace orv

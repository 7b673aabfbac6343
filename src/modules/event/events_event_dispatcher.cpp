#include "modules/event/events_event_dispatcher.h"

#include <QDebug>

#include "core/repository/repo_operation.h"
#include "core/scope/app_scope.h"
#include "event.pb.h"
#include "modules/event/mappers/events_mapper.h"
#include "modules/event/mappers/events_treeview_mapper.h"
#include "modules/event/state/event_lists.h"

namespace orv {

namespace {

enum class Change { upsert, remove, none };

Change changeOf(communicator::ProtoOperation operation) {
    switch (operation) {
    case communicator::CRUD_ADD:
    case communicator::CRUD_UPDATE:
    case communicator::CRUD_COPY:
        return Change::upsert;
    case communicator::CRUD_DELETE:
        return Change::remove;
    default:
        return Change::none;
    }
}

// An address or room: its list and its node in the drawer tree.
// Unpacks the payload as the action's message, maps it and hands it on; a
// payload of another kind is the failure, and nothing is handed on.
template <class Proto, class Model, class Apply>
Status applyPayload(const communicator::ProtoCommand& command, Model (*map)(const Proto&), Apply apply) {
    Result<Proto> payload = unpackPayload<Proto>(command.data());
    if (!payload)
        return Status::fail(payload.failure());
    apply(map(payload.value()));
    return Status::ok({});
}

// The tenant's list when it stands for the server's: loaded, or its load
// on its way. A list never loaded takes no pushes: the tenant's start-up
// loads it whole, and nothing shows it before, so a pushed record would
// only be held there (for a tenant whose events never start, until
// sign-out).
template <class Notifier>
Notifier* heldList(AppScope& scope, const Family<Notifier, int>& family, int tenantId) {
    Notifier* list = scope.existing(family, tenantId);
    return list && (list->isLoaded() || list->isLoading()) ? list : nullptr;
}

template <class Notifier, class Model>
void applyTreeRecord(AppScope& scope, int tenantId, Change change, const Model& record,
                     const Family<Notifier, int>& family, EventTreeNodeTypes type,
                     EventTreeNode (*toNode)(const Model&)) {
    Notifier* held = heldList(scope, family, tenantId);
    if (change == Change::none || !held)
        return;
    Notifier& list = *held;
    EventsTreeviewController& tree = scope.read(eventsDrawerTreeViewControllerProvider, tenantId);
    if (change == Change::remove) {
        list.deleteById(record.id);
        tree.deleteNode(record.id, type);
        return;
    }
    const EventTreeNode node = toNode(record);
    if (list.existsById(record.id)) {
        list.update(record);
        tree.updateNode(node);
    } else {
        list.add(record);
        tree.addNode(node);
    }
}

} // namespace

Status EventsEventDispatcher::handle(communicator::ProtoAction action,
                                     const communicator::ProtoCommand& command) {
    const int tenantId = command.meta().tenant_id();
    if (tenantId == 0) {
        // A developer's note, not an application log entry.
        qDebug().noquote() << "[EventsDispatcher] tenantId fehlt in meta -> ignore event";
        return Status::ok({});
    }
    const Change change = changeOf(command.operation());
    // Every payload is unpacked before anything changes, also one whose
    // operation then changes nothing.
    switch (action) {
    case communicator::EVT_COMMAND_ADDRESS:
        return applyPayload(command, &EventsMapper::mapAddress, [&](const AddressModel& address) {
            applyTreeRecord(m_scope, tenantId, change, address, addressNotifierProvider,
                            EventTreeNodeTypes::address, &EventsTreeviewMapper::mapAddressToTreeNode);
        });
    case communicator::EVT_COMMAND_ROOM:
        return applyPayload(command, &EventsMapper::mapRoom, [&](const RoomModel& room) {
            applyTreeRecord(m_scope, tenantId, change, room, roomNotifierProvider, EventTreeNodeTypes::room,
                            &EventsTreeviewMapper::mapRoomToTreeNode);
        });
    case communicator::EVT_COMMAND_APPOINTMENT:
        return applyPayload(command, &EventsMapper::mapProtoToAppointment, [&](const AppointmentModel& a) {
            AppointmentNotifier* appointments = heldList(m_scope, appointmentNotifierProvider, tenantId);
            if (!appointments)
                return;
            if (change == Change::upsert)
                appointments->upsert(a);
            else if (change == Change::remove)
                appointments->deleteById(a.id);
        });
    case communicator::EVT_COMMAND_ROOM_OVERLAY:
        return applyPayload(command, &EventsMapper::mapRoomOverlay, [&](const RoomOverlayModel& overlay) {
            RoomOverlayNotifier* overlays = heldList(m_scope, roomOverlayNotifierProvider, tenantId);
            if (!overlays)
                return;
            if (change == Change::upsert)
                overlays->upsertOverlay(overlay);
            else if (change == Change::remove)
                overlays->removeOverlay(overlay.id);
        });
    default:
        return Status::ok({});
    }
}

const Provider<EventsEventDispatcher> eventsEventDispatcherProvider{
    QStringLiteral("eventsEventDispatcherProvider"),
    [](AppScope& scope) { return std::make_unique<EventsEventDispatcher>(scope); }};

} // namespace orv

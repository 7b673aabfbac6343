/*
 * Sends pushes through a loopback gateway and checks what reaches the event lists and the drawer
 * tree. A push travels from the scripted server over the client's live stream to the
 * GlobalEventDispatcher, which hands it to the events module's handler; that one changes the lists
 * and tree of the tenant named in the envelope. Arrival is asynchronous, so a test sends its
 * pushes, waits for Fixture::handled() and only then compares. The wait relies on pushes being
 * handled in order. The overlay test calls the handler directly, without a stream.
 */
#include <QtTest>

#include "core/live/global_event_dispatcher.h"
#include "core/scope/app_scope.h"
#include "event.pb.h"
#include "modules/event/event_registration.h"
#include "modules/event/events_event_dispatcher.h"
#include "modules/event/mappers/events_mapper.h"
#include "modules/event/mappers/events_treeview_mapper.h"
#include "modules/event/state/event_lists.h"
#include "support/log_recorder.h"
#include "support/scripted_gateway.h"
#include "support/test_gateway.h"
#include "support/test_main.h"
#include "wire/any_codec.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_events_event_dispatcher {
using communicator::ProtoCommand;

namespace {

constexpr int kTenant = 1;
// Pushes for this tenant only mark how far the client has read.
constexpr int kMarkerTenant = 2;

using Key = SuperNodeKey<EventTreeNodeTypes>;

// This and the two builders below write tenant 1 into the record, even for pushes whose envelope
// names another tenant. The tests use that to show that the envelope decides where a push goes.
event::ProtoAddress address(int id, const std::string& name) {
    event::ProtoAddress a;
    a.set_id(id);
    a.set_tenant_id(kTenant);
    a.set_name(name);
    return a;
}

event::ProtoRoom room(int id, int adrId, const std::string& name) {
    event::ProtoRoom r;
    r.set_id(id);
    r.set_adr_id(adrId);
    r.set_tenant_id(kTenant);
    r.set_name(name);
    // Given without an alpha part; the tree node is expected to carry it as 0xFF3366FF, with the
    // top byte set to opaque.
    r.set_reservation_color("#3366FF");
    return r;
}

event::ProtoAppointment appointment(int id, int roomId) {
    event::ProtoAppointment a;
    a.set_id(id);
    a.set_tenant_id(kTenant);
    a.set_room_id(roomId);
    a.set_name("Termin " + std::to_string(id));
    return a;
}

// The tenant is set in the envelope's meta, apart from the record. The record is packed together
// with its type, so a test can put a payload of the wrong kind under any action.
ProtoCommand push(communicator::ProtoAction action, communicator::ProtoOperation operation, int tenantId,
                  const google::protobuf::Message& record) {
    ProtoCommand c;
    c.set_action(action);
    c.set_operation(operation);
    c.mutable_meta()->set_tenant_id(tenantId);
    *c.mutable_data() = wire::pack(record);
    return c;
}

// A client scope with the events module registered, its live stream open
// on a loopback gateway, and a tenant whose lists and drawer tree hold two
// addresses with a room each and three appointments.
struct Fixture : ScriptedClient<> {
    // Must stand before the references, which are read from it in declaration order.
    AppScope scope;
    AppointmentNotifier& appointments = scope.read(appointmentNotifierProvider, kTenant);
    RoomNotifier& rooms = scope.read(roomNotifierProvider, kTenant);
    AddressNotifier& addresses = scope.read(addressNotifierProvider, kTenant);
    EventsTreeviewController& tree = scope.read(eventsDrawerTreeViewControllerProvider, kTenant);
    // Number of markers sent so far, which is also the size the marker tenant's list must reach.
    int markers = 0;

    Fixture() {
        server.setAnswerHeartbeats(true);
        registerEventsModule(scope);
        GlobalEventDispatcher& router = scope.read(globalEventDispatcherProvider);
        // Installed before the stream is started, so that no push can arrive without a handler.
        client.liveStream.setMessageHandler(
            [&router](communicator::ProtoAction action, const ProtoCommand& c) {
                router.handleMessage(action, c);
            });
        const auto started = awaitCall<Status>(
            [&](QObject* c, Callback<Status> d) { client.liveStream.startLiveStream(true, c, d); });
        // Waits for the server's side of the stream as well, because send() needs a call to push
        // on. qFatal ends the whole run, since no test could work without the stream.
        if (!started.value || !*started.value || !server.waitForLiveCalls(1))
            qFatal("live stream did not open");

        // Setting the lists is what makes this tenant count as loaded; pushes for a tenant without
        // loaded lists are not kept.
        addresses.setList({{.id = 1, .tenantId = kTenant, .name = "Pfarrhaus"},
                           {.id = 2, .tenantId = kTenant, .name = "Kirche"}});
        rooms.setList(
            {EventsMapper::mapRoom(room(10, 1, "Saal")), EventsMapper::mapRoom(room(20, 2, "Chor"))});
        appointments.setList({EventsMapper::mapProtoToAppointment(appointment(1, 10)),
                              EventsMapper::mapProtoToAppointment(appointment(2, 20))});
        // The list now reads 1, 2, 1, with id 1 once in room 10 and once in room 20, so a delete
        // that stops at the first match would be caught.
        appointments.add(EventsMapper::mapProtoToAppointment(appointment(1, 20))); // the same id twice
        // The tree is built from the same records as the lists, so both start out in agreement:
        // room 10 below address 1 and room 20 below address 2.
        QList<EventTreeNode> nodes{EventsTreeviewMapper::mapTenantToTreeNode(kTenant, "Pfarrei St. Anna")};
        for (const AddressModel& a : addresses.state())
            nodes.append(EventsTreeviewMapper::mapAddressToTreeNode(a));
        for (const RoomModel& r : rooms.state())
            nodes.append(EventsTreeviewMapper::mapRoomToTreeNode(r));
        tree.initializeNodes(nodes);
        // An empty list still counts as loaded. Without this line the markers would be dropped
        // like any push for an unloaded tenant, and handled() would run into its timeout.
        scope.read(appointmentNotifierProvider, kMarkerTenant).setList({});
    }

    // The server reports how many live calls took the push, and exactly one is expected here.
    // Returning says nothing about whether the client has handled it yet.
    void send(const ProtoCommand& c) {
        if (server.pushLive(c) != 1)
            qFatal("no live call to push on");
    }
    // Until every push sent so far has been handled: pushes are handled in
    // order, so a marker pushed last has arrived once it is applied.
    bool handled() {
        ++markers;
        // The marker goes to its own tenant, so it does not disturb the lists, tree or signal
        // counts under test. Its running number also makes repeated waits work: the second call in
        // a test waits for two entries.
        send(push(communicator::EVT_COMMAND_APPOINTMENT, communicator::CRUD_ADD, kMarkerTenant,
                  appointment(markers, 0)));
        AppointmentNotifier& marked = scope.read(appointmentNotifierProvider, kMarkerTenant);
        return QTest::qWaitFor([&] { return marked.state().size() == markers; });
    }
    // The key must belong to a node in the tree, as getNode gives null for an unknown one.
    QList<Key> childrenOf(Key key) const { return tree.getNode(key)->children(); }
};

// Order and repeated ids are kept, so 1, 2, 1 can be told from 1, 2.
QList<int> ids(const QList<AppointmentModel>& list) {
    QList<int> out;
    for (const AppointmentModel& a : list)
        out.append(a.id);
    return out;
}

} // namespace

class TestEventsEventDispatcher : public QObject {
    Q_OBJECT

private slots:
    void aPushWithoutTenantIsOnlyNoted() {
        Fixture f;
        LogRecorder log;
        // Has to be announced before the push is sent. Qt Test fails the test if exactly this text
        // does not appear, so the line also proves that the push reached the handler.
        QTest::ignoreMessage(QtDebugMsg, "[EventsDispatcher] tenantId fehlt in meta -> ignore event");
        f.send(push(communicator::EVT_COMMAND_APPOINTMENT, communicator::CRUD_ADD, 0, appointment(7, 10)));
        QVERIFY(f.handled());
        // existing() looks a holder up without creating it; read() would create the very thing
        // whose absence is checked. The record names tenant 1, yet that list stays as it was, so
        // the record's tenant does not stand in for the missing one.
        QCOMPARE(f.scope.existing(appointmentNotifierProvider, 0), nullptr);
        QCOMPARE(ids(f.appointments.state()), (QList<int>{1, 2, 1}));
        // The note is a plain debug message and must not turn up as a log entry.
        QVERIFY2(log.entries.isEmpty(), qPrintable(log.everything()));
    }

    // Lists that were never loaded take no pushes: the start-up loads them
    // whole. A tenant whose events never start (no permission, never
    // opened) holds nothing of what is pushed for it, whether something
    // read its lists or nothing did.
    void aTenantWhoseListsWereNeverLoadedKeepsNothing() {
        Fixture f;
        constexpr int kNeverRead = 3;
        constexpr int kReadOnly = 5;
        // Reading creates the holders but does not load them, which is the second case: they
        // exist, yet must stay empty.
        AppointmentNotifier& readAppointments = f.scope.read(appointmentNotifierProvider, kReadOnly);
        RoomNotifier& readRooms = f.scope.read(roomNotifierProvider, kReadOnly);
        for (int tenant : {kNeverRead, kReadOnly}) {
            for (int id = 100; id < 103; ++id) {
                // An add followed by an update of the same id, since an update that inserts
                // missing entries would fill the list just as an add would.
                f.send(push(communicator::EVT_COMMAND_APPOINTMENT, communicator::CRUD_ADD, tenant,
                            appointment(id, 10)));
                f.send(push(communicator::EVT_COMMAND_APPOINTMENT, communicator::CRUD_UPDATE, tenant,
                            appointment(id, 20)));
            }
            f.send(
                push(communicator::EVT_COMMAND_ADDRESS, communicator::CRUD_ADD, tenant, address(7, "Neu")));
            f.send(push(communicator::EVT_COMMAND_ROOM, communicator::CRUD_ADD, tenant, room(70, 7, "Neu")));
        }
        QVERIFY(f.handled());
        // Not even an empty holder may be left behind for a tenant nobody has read.
        QCOMPARE(f.scope.existing(appointmentNotifierProvider, kNeverRead), nullptr);
        QCOMPARE(f.scope.existing(roomNotifierProvider, kNeverRead), nullptr);
        QCOMPARE(f.scope.existing(addressNotifierProvider, kNeverRead), nullptr);
        QCOMPARE(f.scope.existing(eventsDrawerTreeViewControllerProvider, kNeverRead), nullptr);
        QVERIFY(readAppointments.state().isEmpty());
        QVERIFY(readRooms.state().isEmpty());
        // Reading the lists does not create the tree, and the pushed address and room must not do
        // so either.
        QCOMPARE(f.scope.existing(eventsDrawerTreeViewControllerProvider, kReadOnly), nullptr);
        // The loaded tenant's lists are untouched.
        QCOMPARE(ids(f.appointments.state()), (QList<int>{1, 2, 1}));
        // The pushed records carry tenant 1, so a handler going by the record would have added its
        // rooms here.
        QCOMPARE(f.rooms.state().size(), 2);
    }

    void aCopiedRoomIsAppendedUnderItsAddress() {
        Fixture f;
        // A copy arrives as a complete record with its own id, so it is treated like an add: the
        // list grows from two rooms to three.
        f.send(push(communicator::EVT_COMMAND_ROOM, communicator::CRUD_COPY, kTenant,
                    room(11, 1, "Saal (Kopie)")));
        QVERIFY(f.handled());
        QCOMPARE(f.rooms.state().size(), 3);
        QCOMPARE(f.rooms.state().last().name, QStringLiteral("Saal (Kopie)"));
        // The address id in the record picks the parent node, and the new room goes behind the
        // ones already there.
        QCOMPARE(f.childrenOf({1, EventTreeNodeTypes::address}),
                 (QList<Key>{{10, EventTreeNodeTypes::room}, {11, EventTreeNodeTypes::room}}));
        QCOMPARE(f.tree.getNode({11, EventTreeNodeTypes::room})->iconColor(), 0xFF3366FFu);

        // Deleted again: gone from the list and the tree.
        f.send(push(communicator::EVT_COMMAND_ROOM, communicator::CRUD_DELETE, kTenant, room(11, 0, "")));
        QVERIFY(f.handled());
        QCOMPARE(f.rooms.state().size(), 2);
        QVERIFY(!f.tree.getNode({11, EventTreeNodeTypes::room}));
    }

    void anUpdatedAddressIsRetitledAndKeepsItsRooms() {
        Fixture f;
        f.send(push(communicator::EVT_COMMAND_ADDRESS, communicator::CRUD_UPDATE, kTenant,
                    address(1, "Pfarreizentrum")));
        QVERIFY(f.handled());
        QCOMPARE(f.addresses.state().size(), 2);
        QCOMPARE(f.addresses.state().first().name, QStringLiteral("Pfarreizentrum"));
        // The new title must not come from a fresh node put in place of the old one without its
        // children, so title and children are both compared.
        const auto node = f.tree.getNode({1, EventTreeNodeTypes::address});
        QCOMPARE(node->title(), QStringLiteral("Pfarreizentrum"));
        QCOMPARE(node->children(), (QList<Key>{{10, EventTreeNodeTypes::room}}));
    }

    void aDeleteCarryingOnlyTheIdRemovesEveryEntry() {
        Fixture f;
        // No tenant, room or name is set. The envelope supplies the tenant, and the id must be
        // enough to turn 1, 2, 1 into 2.
        event::ProtoAppointment onlyId;
        onlyId.set_id(1);
        f.send(push(communicator::EVT_COMMAND_APPOINTMENT, communicator::CRUD_DELETE, kTenant, onlyId));
        QVERIFY(f.handled());
        QCOMPARE(ids(f.appointments.state()), QList<int>{2});
    }

    void anUnspecifiedOperationChangesNothing() {
        Fixture f;
        // Attached after the fixture has filled the lists and the tree, so a count of zero covers
        // just the two pushes.
        QSignalSpy listChanged(&f.rooms, &StateHolder::changed);
        QSignalSpy treeChanged(&f.tree, &SuperTreeviewControllerBase::changed);
        // Room 12 is new and address 1 is known, so neither an insert nor a replacement may happen
        // for an unspecified operation.
        f.send(push(communicator::EVT_COMMAND_ROOM, communicator::CRUD_UNSPECIFIED, kTenant,
                    room(12, 1, "Neu")));
        f.send(push(communicator::EVT_COMMAND_ADDRESS, communicator::CRUD_UNSPECIFIED, kTenant,
                    address(1, "X")));
        QVERIFY(f.handled());
        QCOMPARE(listChanged.size(), 0);
        QCOMPARE(treeChanged.size(), 0);
        QCOMPARE(f.addresses.state().first().name, QStringLiteral("Pfarrhaus"));
    }

    // A payload of another kind ends its envelope before anything changed;
    // the router logs it and the next push is applied.
    void aMalformedPushDoesNotStopTheNext() {
        Fixture f;
        LogRecorder log;
        // An address under a room action. Id 30 is used by no room, so any trace of it in the list
        // or tree would come from this push.
        f.send(
            push(communicator::EVT_COMMAND_ROOM, communicator::CRUD_ADD, kTenant, address(30, "kein Raum")));
        f.send(
            push(communicator::EVT_COMMAND_APPOINTMENT, communicator::CRUD_ADD, kTenant, appointment(5, 10)));
        QVERIFY(f.handled());
        QCOMPARE(f.rooms.state().size(), 2);
        QVERIFY(!f.tree.getNode({30, EventTreeNodeTypes::room}));
        // The appointment sent after the refused push is appended as usual, so the stream and the
        // router went on working.
        QCOMPARE(ids(f.appointments.state()), (QList<int>{1, 2, 1, 5}));
        // Exactly one error: the refused push is reported once, and the good push and the marker
        // add none.
        QCOMPARE(log.count(LogLevel::error, QStringLiteral("Push-Nachricht konnte nicht verarbeitet werden")),
                 1);
    }

    // The router does not hand on overlay changes; given one, the handler
    // applies it.
    void anAddedOverlayThatIsListedReplacesIt() {
        AppScope scope;
        RoomOverlayNotifier& overlays = scope.read(roomOverlayNotifierProvider, kTenant);
        // The list is loaded first, and the pushed overlay shares id 4 with its first entry. An
        // add of a listed id must replace that entry in place, leaving two overlays instead of
        // three.
        overlays.setList({{.id = 4, .name = "Alt", .tenantId = kTenant, .items = {}},
                          {.id = 5, .name = "Andere", .tenantId = kTenant, .items = {}}});
        event::ProtoRoomOverlay overlay;
        overlay.set_id(4);
        overlay.set_name("Neu");
        overlay.set_tenant_id(kTenant);
        const Status handled = scope.read(eventsEventDispatcherProvider)
                                   .handle(communicator::EVT_COMMAND_ROOM_OVERLAY,
                                           push(communicator::EVT_COMMAND_ROOM_OVERLAY,
                                                communicator::CRUD_ADD, kTenant, overlay));
        QVERIFY(handled.isOk());
        QCOMPARE(overlays.state().size(), 2);
        QCOMPARE(overlays.state().first().name, QStringLiteral("Neu"));

        // The payload is an appointment, but its id 4 matches a listed overlay. A handler that
        // took the id without checking the type would delete that overlay; instead the status
        // reports the failure and both entries remain.
        const Status refused = scope.read(eventsEventDispatcherProvider)
                                   .handle(communicator::EVT_COMMAND_ROOM_OVERLAY,
                                           push(communicator::EVT_COMMAND_ROOM_OVERLAY,
                                                communicator::CRUD_DELETE, kTenant, appointment(4, 0)));
        QVERIFY(!refused.isOk());
        QCOMPARE(overlays.state().size(), 2);
    }
};

ORV_TEST_GUILESS_MAIN(TestEventsEventDispatcher)

} // namespace tst_events_event_dispatcher

#include "tst_events_event_dispatcher.moc"

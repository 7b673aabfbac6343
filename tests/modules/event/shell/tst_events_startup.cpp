#include <QtTest>

#include "core/errors/error_bus.h"
#include "core/scope/app_scope.h"
#include "events_back_end.h"
#include "modules/event/data/events_repository.h"
#include "modules/event/events_app.h"
#include "modules/event/events_event_dispatcher.h"
#include "modules/event/state/event_lists.h"
#include "modules/event/state/events_drawer_notifier.h"
#include "modules/event/state/events_main_notifier.h"
#include "support/fixed_token_source.h"
#include "support/gateway_client.h"
#include "support/test_main.h"
#include "wire/any_codec.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_events_startup {

namespace {

constexpr int kTenant = 4;
constexpr int kAddresses = communicator::EVT_QUERY_STREAM_ADDRESSES;
constexpr int kRooms = communicator::EVT_QUERY_STREAM_ROOMS;
constexpr int kOverlays = communicator::EVT_QUERY_STREAM_ROOM_OVERLAYS;
constexpr int kAppointments = communicator::EVT_QUERY_STREAM_APPOINTMENTS;
const QList<int> kAll = {kAddresses, kRooms, kOverlays, kAppointments};

class TenantList : public TenantListNotifier {
public:
    explicit TenantList(QList<TenantModel> tenants) {
        setState(AsyncValue<QList<TenantModel>>::data(std::move(tenants)));
    }
};

// A tenant with two addresses, three rooms, an overlay and three
// appointments on the server, and a client scope with empty lists.
struct Fixture {
    EventsBackEnd backEnd;
    TestGateway server;
    FixedTokenSource tokens;
    GatewayClient client{tokens, server.port()};
    TenantList tenants{{{kTenant, "Pfarrei St. Anna"}}};
    AppScope scope;
    QStringList errors;
    int pfarrhaus = 0;
    int saal = 0;
    int probe = 0;
    int konzert = 0;

    Fixture() {
        server.setResponder([this](const RecordedRequest& r) { return backEnd.answer(r); });
        pfarrhaus = backEnd.address(kTenant, "Pfarrhaus");
        const int kirche = backEnd.address(kTenant, "Kirche");
        saal = backEnd.room(kTenant, pfarrhaus, "Saal");
        backEnd.room(kTenant, pfarrhaus, "Stube");
        const int chor = backEnd.room(kTenant, kirche, "Chor");
        backEnd.overlay(kTenant, "Säle", saal);
        const QDateTime monday = AppTime::dateTime(2026, 3, 2, 9);
        probe = backEnd.appointment(kTenant, saal, "Probe", monday);
        backEnd.appointment(kTenant, saal, "Sitzung", monday.addDays(1));
        konzert = backEnd.appointment(kTenant, chor, "Konzert", monday.addDays(2));
        scope.overrideWith(eventsRepositoryProvider,
                           [this](AppScope&) { return std::make_unique<EventsRepository>(client.gateway); });
        scope.overrideWith(eventsDrawerProvider, [this](AppScope& s, const int& tenantId) {
            return std::make_unique<EventsDrawerNotifier>(s, tenantId, tenants);
        });
        ErrorBus& bus = scope.read(errorBusProvider);
        QObject::connect(&bus, &StateHolder::changed, &bus, [this, &bus] {
            if (bus.state())
                errors << bus.state()->message;
        });
    }

    // The start-up's outcome once it is done.
    std::optional<Status> startUp() {
        QObject context;
        std::optional<Status> outcome;
        EventsApp::bootstrap(scope, kTenant, &context, [&outcome](Status s) { outcome = std::move(s); });
        if (!QTest::qWaitFor([&] { return outcome.has_value(); }))
            qWarning("start-up did not finish");
        return outcome;
    }

    // A change the server pushes for the tenant, handed to the events
    // module's handler as the live stream does.
    void push(communicator::ProtoAction action, communicator::ProtoOperation operation,
              const google::protobuf::Message& record) {
        communicator::ProtoCommand c;
        c.set_action(action);
        c.set_operation(operation);
        c.mutable_meta()->set_tenant_id(kTenant);
        *c.mutable_data() = wire::pack(record);
        QVERIFY(scope.read(eventsEventDispatcherProvider).handle(action, c).isOk());
    }

    // A rescheduled rehearsal, a new appointment, a cancelled concert
    // (still in the server's answer when it was read) and a new room.
    void pushChanges() {
        event::ProtoAppointment moved;
        moved.set_id(probe);
        moved.set_tenant_id(kTenant);
        moved.set_room_id(saal);
        moved.set_name("Probe (verlegt)");
        push(communicator::EVT_COMMAND_APPOINTMENT, communicator::CRUD_UPDATE, moved);
        event::ProtoAppointment added;
        added.set_id(9001);
        added.set_tenant_id(kTenant);
        added.set_room_id(saal);
        added.set_name("Neu");
        push(communicator::EVT_COMMAND_APPOINTMENT, communicator::CRUD_ADD, added);
        event::ProtoAppointment cancelled;
        cancelled.set_id(konzert);
        push(communicator::EVT_COMMAND_APPOINTMENT, communicator::CRUD_DELETE, cancelled);
        event::ProtoRoom room;
        room.set_id(8001);
        room.set_tenant_id(kTenant);
        room.set_adr_id(pfarrhaus);
        room.set_name("Keller");
        push(communicator::EVT_COMMAND_ROOM, communicator::CRUD_ADD, room);
    }

    // What the server holds when the start-up asks: the changes pushed
    // before it, and later ones whose pushes this client never got (its
    // live stream was down): the rehearsal moved once more, the new
    // appointment cancelled again, the new room renamed.
    void serverMovesOn() {
        backEnd.store.withRecords([this](devserver::Records& records) {
            std::optional<event::ProtoAppointment> moved =
                records.get<event::ProtoAppointment>(kTenant, "appointment", probe);
            moved->set_name("Probe (Dienstag)");
            records.insert(kTenant, "appointment", *moved);
            records.remove(kTenant, "appointment", konzert);
            event::ProtoRoom room;
            room.set_id(8001);
            room.set_tenant_id(kTenant);
            room.set_adr_id(pfarrhaus);
            room.set_name("Kellerraum");
            records.insert(kTenant, "room", room);
        });
    }

    template <class Holder> QStringList names(const Holder& holder) const {
        QStringList out;
        for (const auto& record : holder.state())
            out << record.name;
        out.sort();
        return out;
    }

    QList<int> queried() const {
        QList<int> out;
        for (int action : kAll)
            for (int i = 0; i < queriesOf(server, action, kTenant); ++i)
                out << action;
        return out;
    }

    bool statesAwaited() {
        EventsMainNotifier* main = scope.existing(eventsMainProvider, kTenant);
        EventsDrawerNotifier* drawer = scope.existing(eventsDrawerProvider, kTenant);
        if (!main || !drawer || !drawer->state().hasValue() || !main->state().hasValue())
            return false;
        // The initial selection: the tenant node, the whole tenant shown.
        const auto selected = scope.read(eventsDrawerTreeViewControllerProvider, kTenant).selectedNode();
        return selected && selected->type() == EventTreeNodeTypes::tenant &&
               main->state().value().showAllTenantAppointments;
    }
};

} // namespace

class TestEventsStartup : public QObject {
    Q_OBJECT

private slots:
    void startUpTable_data() {
        QTest::addColumn<bool>("addressesHeld");
        QTest::addColumn<int>("failing");
        QTest::addColumn<QList<int>>("queried");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<bool>("awaited");
        QTest::addColumn<QList<int>>("sizes"); // addresses, rooms, overlays, appointments

        QTest::newRow("all empty") << false << 0 << kAll << QStringList() << true << QList<int>{2, 3, 1, 3};
        QTest::newRow("addresses held") << true << 0 << QList<int>{kRooms, kOverlays, kAppointments}
                                        << QStringList() << true << QList<int>{1, 3, 1, 3};
        QTest::newRow("addresses fail")
            << false << kAddresses << kAll << QStringList{"Die Adressen konnten nicht geladen werden."}
            << true << QList<int>{0, 3, 1, 3};
        QTest::newRow("rooms fail") << false << kRooms << kAll
                                    << QStringList{"Die Räume konnten nicht geladen werden."} << true
                                    << QList<int>{2, 0, 1, 3};
        QTest::newRow("overlays fail")
            << false << kOverlays << kAll << QStringList{"Die Raum-Overlays konnten nicht geladen werden."}
            << true << QList<int>{2, 3, 0, 3};
        QTest::newRow("appointments fail")
            << false << kAppointments << kAll << QStringList{"Die Termine konnten nicht geladen werden."}
            << false << QList<int>{2, 3, 1, 0};
    }

    void startUpTable() {
        QFETCH(bool, addressesHeld);
        QFETCH(int, failing);
        QFETCH(QList<int>, queried);
        QFETCH(QStringList, errors);
        QFETCH(bool, awaited);
        QFETCH(QList<int>, sizes);
        Fixture f;
        if (addressesHeld)
            f.scope.read(addressNotifierProvider, kTenant)
                .setList({{.id = 99, .tenantId = kTenant, .name = "Alt"}});
        if (failing)
            f.backEnd.setFailing(failing, true);

        const std::optional<Status> outcome = f.startUp();
        QVERIFY(outcome);
        QCOMPARE(outcome->isOk(), failing != kAppointments);
        QCOMPARE(f.queried(), queried);
        QCOMPARE(f.errors, errors);
        QCOMPARE(f.statesAwaited(), awaited);
        if (!awaited) {
            QCOMPARE(f.scope.existing(eventsDrawerProvider, kTenant), nullptr);
            QCOMPARE(f.scope.existing(eventsMainProvider, kTenant), nullptr);
        }
        QCOMPARE((QList<int>{int(f.scope.read(addressNotifierProvider, kTenant).state().size()),
                             int(f.scope.read(roomNotifierProvider, kTenant).state().size()),
                             int(f.scope.read(roomOverlayNotifierProvider, kTenant).state().size()),
                             int(f.scope.read(appointmentNotifierProvider, kTenant).state().size())}),
                 sizes);
    }

    // Pushed changes never stand in for the load, and what arrived after a
    // list's query went out is never laid under its answer. A push that
    // reaches the tenant before a list's query is sent is in that query's
    // answer, which may be newer still (the server moved on, and those
    // later pushes never came): the answer is shown as it is. A push that
    // reaches it while the list's own query runs lies on top of its answer.
    // The rows push while the start-up is at each of its steps (0: before
    // it): a rescheduled rehearsal, a new and a cancelled appointment and a
    // new room.
    void pushesLieOnlyOverAnswersAskedBeforeThem_data() {
        QTest::addColumn<int>("pushWhileAsking");
        QTest::addColumn<QStringList>("rooms");
        QTest::addColumn<QStringList>("appointments");
        const QStringList roomsAsked{"Chor", "Kellerraum", "Saal", "Stube"};
        const QStringList roomsPushed{"Chor", "Keller", "Saal", "Stube"};
        const QStringList appointmentsAsked{"Probe (Dienstag)", "Sitzung"};
        const QStringList appointmentsPushed{"Neu", "Probe (verlegt)", "Sitzung"};
        QTest::newRow("before the start-up") << 0 << roomsAsked << appointmentsAsked;
        QTest::newRow("while the addresses are asked for") << kAddresses << roomsAsked << appointmentsAsked;
        QTest::newRow("while the rooms are asked for") << kRooms << roomsPushed << appointmentsAsked;
        QTest::newRow("while the overlays are asked for") << kOverlays << roomsPushed << appointmentsAsked;
        QTest::newRow("while the appointments are asked for")
            << kAppointments << roomsPushed << appointmentsPushed;
    }

    void pushesLieOnlyOverAnswersAskedBeforeThem() {
        QFETCH(int, pushWhileAsking);
        QFETCH(QStringList, rooms);
        QFETCH(QStringList, appointments);
        Fixture f;
        AddressNotifier& addresses = f.scope.read(addressNotifierProvider, kTenant);
        if (!pushWhileAsking) {
            f.pushChanges();
            f.serverMovesOn();
            QVERIFY(f.startUp()->isOk());
        } else {
            // The step's answer is made when its query arrives and held;
            // meanwhile the server changes, pushes, and moves on.
            f.backEnd.holdNext(pushWhileAsking);
            QObject context;
            std::optional<Status> outcome;
            EventsApp::bootstrap(f.scope, kTenant, &context,
                                 [&outcome](Status s) { outcome = std::move(s); });
            QVERIFY(f.server.waitForHeld(1));
            f.pushChanges();
            f.serverMovesOn();
            f.server.releaseHeld();
            QTRY_VERIFY(outcome.has_value());
            QVERIFY(outcome->isOk());
        }
        QCOMPARE(f.queried(), kAll);
        QCOMPARE(f.names(addresses), (QStringList{"Kirche", "Pfarrhaus"}));
        QCOMPARE(f.names(f.scope.read(roomNotifierProvider, kTenant)), rooms);
        QCOMPARE(f.names(f.scope.read(appointmentNotifierProvider, kTenant)), appointments);
        QCOMPARE(f.scope.read(eventsMainProvider, kTenant).state().value().appointments.size(),
                 appointments.size());
        QVERIFY(f.statesAwaited());

        // Loaded now: a later start-up asks for nothing, and a push is
        // applied as it comes.
        f.server.clearRecords();
        QVERIFY(f.startUp()->isOk());
        QCOMPARE(f.queried(), QList<int>{});
    }

    // A list that brought no answer of the server (out of reach) is shown
    // as any failed list, and the start-up still ends as its failure with
    // that cause, so that it runs again once the server answers: then it
    // asks only for what is still missing.
    void aListWithoutAnswerEndsTheStartUpAsItsFailure_data() {
        QTest::addColumn<int>("unreachable");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("awaited");
        QTest::newRow("rooms") << kRooms << "Die Räume konnten nicht geladen werden." << true;
        QTest::newRow("appointments")
            << kAppointments << "Die Termine konnten nicht geladen werden." << false;
    }
    void aListWithoutAnswerEndsTheStartUpAsItsFailure() {
        QFETCH(int, unreachable);
        QFETCH(QString, text);
        QFETCH(bool, awaited);
        Fixture f;
        f.backEnd.setUnreachable(unreachable, true);
        const std::optional<Status> failed = f.startUp();
        QVERIFY(failed);
        QVERIFY(!failed->isOk());
        QCOMPARE(failed->failure().message, text);
        QVERIFY(failed->failure().cause == FailureCause::transport);
        QCOMPARE(f.errors, QStringList{text});
        QCOMPARE(f.statesAwaited(), awaited);

        f.backEnd.setUnreachable(unreachable, false);
        f.server.clearRecords();
        QVERIFY(f.startUp()->isOk());
        QCOMPARE(f.queried(), QList<int>{unreachable});
        QVERIFY(f.statesAwaited());
        QCOMPARE(f.scope.read(roomNotifierProvider, kTenant).state().size(), 3);
        QCOMPARE(f.scope.read(appointmentNotifierProvider, kTenant).state().size(), 3);
    }

    // Lists that hold records are not asked for again; one that stayed
    // empty is, at every start-up. A failed start-up runs again the same way.
    void aLaterStartUpQueriesOnlyTheListsStillEmpty() {
        Fixture f;
        f.backEnd.setFailing(kAppointments, true);
        QVERIFY(!f.startUp()->isOk());
        f.backEnd.setFailing(kAppointments, false);
        f.server.clearRecords();

        QVERIFY(f.startUp()->isOk());
        QCOMPARE(f.queried(), QList<int>{kAppointments});
        QVERIFY(f.statesAwaited());
        QCOMPARE(f.scope.read(eventsMainProvider, kTenant).state().value().appointments.size(), 3);

        f.server.clearRecords();
        QVERIFY(f.startUp()->isOk());
        QCOMPARE(f.queried(), QList<int>{});

        f.scope.read(roomOverlayNotifierProvider, kTenant).setList({});
        QVERIFY(f.startUp()->isOk());
        QCOMPARE(f.queried(), QList<int>{kOverlays});
        QCOMPARE(f.errors, QStringList{"Die Termine konnten nicht geladen werden."});
    }
};

ORV_TEST_GUILESS_MAIN(TestEventsStartup)

} // namespace tst_events_startup

#include "tst_events_startup.moc"

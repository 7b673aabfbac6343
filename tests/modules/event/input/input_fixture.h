/*
 * Sets up the ground the appointment editor tests stand on: a record store answers requests
 * through a test gateway, and a client scope reads and writes through repositories bound to that
 * gateway. Tests reach the client's cached lists through the notifiers, the store through its
 * records, and the traffic in between through the requests the server recorded. The cached lists
 * are filled by hand and not by a query, so a test can let the store and the cache differ on
 * purpose. Sets of action numbers, read anew for each request, steer failures and delays in the
 * middle of a test.
 */
#pragma once

#include <functional>
#include <set>

#include <QStringList>

#include "core.pb.h"
#include "core/errors/error_bus.h"
#include "core/live/global_event_dispatcher.h"
#include "core/repository/core_repository.h"
#include "core/scope/app_scope.h"
#include "core/time/app_time.h"
#include "devserver/record_store.h"
#include "event.pb.h"
#include "modules/event/data/events_repository.h"
#include "modules/event/event_registration.h"
#include "modules/event/mappers/events_mapper.h"
#include "modules/event/state/appointment_input_notifier.h"
#include "modules/event/state/event_lists.h"
#include "support/repository_fixture.h"
#include "support/test_gateway.h"
#include "wire/any_codec.h"

namespace orv::test {

constexpr int kTenant = 4;
constexpr int kRequestTyp = 41;
constexpr int kReservationTyp = 42;
constexpr int kHall = 10;   // "Saal"
constexpr int kChapel = 20; // "Kapelle"
constexpr int kStored = 7;  // a stored appointment in the hall

// Left-out hours and minutes mean midnight, so at(2025, 3, 9) is 00:00 on 9 March.
inline QDateTime at(int y, int mo, int d, int h = 0, int mi = 0) {
    return AppTime::dateTime(y, mo, d, h, mi);
}

// A room has one colour for requests and one for reservations; the editor tests expect the booking
// to carry the colour that fits its type.
inline event::ProtoRoom protoRoom(int id, const std::string& name, const std::string& request,
                                  const std::string& reservation) {
    event::ProtoRoom r;
    r.set_id(id);
    r.set_tenant_id(kTenant);
    r.set_adr_id(1);
    r.set_name(name);
    r.set_request_color(request);
    r.set_reservation_color(reservation);
    return r;
}

// Fills the recurrence, exception and user fields as well, so that a test of an update can tell
// whether they survive the editor.
inline event::ProtoAppointment protoAppointment(int id, int roomId, const QDateTime& start,
                                                const QDateTime& end) {
    event::ProtoAppointment a;
    a.set_id(id);
    a.set_tenant_id(kTenant);
    a.set_room_id(roomId);
    a.set_name("Chorprobe");
    a.set_start_time(AppTime::toProtoMillis(start));
    a.set_end_time(AppTime::toProtoMillis(end));
    a.set_txt_id_appointment_typ(kReservationTyp);
    a.set_color_hex("#3366FF");
    a.set_recurrence_id(3);
    a.set_recrrence_pattern("FREQ=WEEKLY");
    a.set_exception("2025-03-10");
    a.set_user_id(1001);
    return a;
}

// Pushed changes reach a client's lists through the events module's
// dispatcher on an open live stream.
inline void openEventsLiveStream(AppScope& scope, GatewayClient& client, TestGateway& server) {
    server.setAnswerHeartbeats(true);
    registerEventsModule(scope);
    GlobalEventDispatcher& router = scope.read(globalEventDispatcherProvider);
    // The handler keeps a reference to the dispatcher, so the scope has to live as long as
    // messages can arrive on this client's stream.
    client.liveStream.setMessageHandler(
        [&router](communicator::ProtoAction action, const communicator::ProtoCommand& c) {
            router.handleMessage(action, c);
        });
    const auto started = awaitCall<Status>(
        [&](QObject* c, Callback<Status> d) { client.liveStream.startLiveStream(true, c, d); });
    // Both ends are checked: the client reports a started stream and the server has one live call,
    // so a push sent right after this has a receiver. QVERIFY would only leave this helper, hence
    // the abort.
    if (!started.value || !*started.value || !server.waitForLiveCalls(1))
        qFatal("live stream did not open");
}

// A client scope of one tenant against a record store on a loopback
// gateway: the tenant's appointment-type texts, two rooms and one stored
// appointment, in the store and in the client's cached lists. Actions
// named in held are kept until released, those in broken answer an
// error envelope, those in unreachable fail as a server out of reach.
struct InputFixture : RepositoryFixture<> {
    // As a member it is destroyed before the base class, so the repositories in it go before the
    // client gateway they were built on.
    AppScope scope;
    std::set<int> held;
    std::set<int> broken;
    std::set<int> unreachable;
    QStringList errors; // the error bus, in order

    // Each pair is a system word and the id of its text. A test can pass other pairs to change
    // which appointment types the tenant has.
    explicit InputFixture(std::vector<std::pair<std::string, int>> texts = {
                              {"anfrage", kRequestTyp}, {"reservation", kReservationTyp}}) {
        using namespace devserver;
        store.onQueryStream(communicator::PROF_QUERY_STREAM_TXTS_BY_ART, &txtsOfKind);
        store.onQueryStream(communicator::EVT_QUERY_STREAM_APPOINTMENTS, RecordStore::listOf("appointment"));
        store.onCommand(
            communicator::EVT_COMMAND_APPOINTMENT,
            RecordStore::recordCommand("appointment", event::ProtoAppointment::default_instance()));
        // Broken wins over unreachable, and both return before the store is asked, so a failed
        // command leaves the records unchanged.
        server.setResponder([this](const RecordedRequest& request) -> std::optional<Reply> {
            if (broken.count(request.action()))
                return Reply::errorEnvelope(communicator::SYSTEM_INTERNAL_ERROR, "kaputt");
            if (unreachable.count(request.action()))
                return Reply::failure(grpc::StatusCode::UNAVAILABLE, "failed to connect to all addresses");
            // The store handles the request first and only the reply is held. A held command has
            // therefore already changed the records while the client still waits.
            std::optional<Reply> reply = store.answer(request);
            if (reply && held.count(request.action()))
                reply->hold = true;
            return reply;
        });
        store.withRecords([&](Records& records) {
            // A text of another kind with the same system word comes first.
            core::ProtoTxt other;
            // A lookup by the word "anfrage" alone could pick id 5 instead of 41; only the kind
            // "termin" tells the two apart.
            other.set_id(5);
            other.set_txt_art("raum");
            other.set_txt_sys("anfrage");
            records.insert(kTenant, "txt", other);
            for (const auto& [sys, id] : texts) {
                core::ProtoTxt t;
                t.set_id(id);
                t.set_txt_art("termin");
                t.set_txt_sys(sys);
                records.insert(kTenant, "txt", t);
            }
            event::ProtoAppointment stored =
                protoAppointment(kStored, kHall, at(2025, 3, 3, 18), at(2025, 3, 3, 20));
            records.insert(kTenant, "appointment", stored);
        });
        // The overrides stand before the first read of the scope, so what is built from here on
        // gets repositories on the test gateway.
        scope.overrideWith(eventsRepositoryProvider,
                           [this](AppScope&) { return std::make_unique<EventsRepository>(client.gateway); });
        scope.overrideWith(coreRepositoryProvider,
                           [this](AppScope&) { return std::make_unique<CoreRepository>(client.gateway); });
        rooms().setList({EventsMapper::mapRoom(protoRoom(kHall, "Saal", "#FFB74D", "#E65100")),
                         EventsMapper::mapRoom(protoRoom(kChapel, "Kapelle", "#F48FB1", "#AD1457"))});
        // Has to match the record inserted above, since tests treat both as the same appointment.
        appointments().setList({EventsMapper::mapProtoToAppointment(
            protoAppointment(kStored, kHall, at(2025, 3, 3, 18), at(2025, 3, 3, 20)))});
        ErrorBus& bus = scope.read(errorBusProvider);
        // The signal also fires for a state without an error, which is skipped. Equal messages are
        // appended again, so tests can count repeats.
        QObject::connect(&bus, &StateHolder::changed, &bus, [this, &bus] {
            if (bus.state())
                errors.append(bus.state()->message);
        });
    }

    // Selection texts of the kind the query names.
    static devserver::StoreAnswer txtsOfKind(devserver::Records& records, const devserver::StoreCall& call) {
        // The query carries a text as its pattern, of which only the kind is compared.
        core::ProtoTxt wanted;
        // A payload that can't be unpacked gets the same empty stream as a kind without texts.
        if (wire::unpackInto(call.query->data(), wanted))
            return {Reply::stream({}), {}};
        std::vector<communicator::ProtoQuery> items;
        for (const auto& [id, record] : records.all(call.tenantId, "txt")) {
            core::ProtoTxt txt;
            if (!record.UnpackTo(&txt) || txt.txt_art() != wanted.txt_art())
                continue;
            communicator::ProtoQuery& item = items.emplace_back();
            item.set_action(call.query->action());
            *item.mutable_data() = record;
        }
        return {Reply::stream(std::move(items)), {}};
    }

    AppointmentNotifier& appointments() { return scope.read(appointmentNotifierProvider, kTenant); }
    RoomNotifier& rooms() { return scope.read(roomNotifierProvider, kTenant); }

    // Reads the store and not the cached list, so it shows what the server side really holds.
    std::optional<event::ProtoAppointment> stored(int id) {
        return store.withRecords([&](devserver::Records& r) {
            return r.get<event::ProtoAppointment>(kTenant, "appointment", id);
        });
    }
    // Counts commands as the server received them, in order, whatever the answer was. Call
    // clearRecords() on the server first to look at one action alone.
    std::vector<event::ProtoAppointment> commandsSent() {
        std::vector<event::ProtoAppointment> sent;
        for (const RecordedRequest& r : server.requests()) {
            if (r.action() != communicator::EVT_COMMAND_APPOINTMENT || !r.command)
                continue;
            event::ProtoAppointment a;
            r.command->data().UnpackTo(&a);
            sent.push_back(a);
        }
        return sent;
    }
    // Uses the same filter as commandsSent(), so equal positions in the two lists belong to the
    // same command.
    std::vector<communicator::ProtoOperation> operationsSent() {
        std::vector<communicator::ProtoOperation> ops;
        for (const RecordedRequest& r : server.requests()) {
            if (r.action() == communicator::EVT_COMMAND_APPOINTMENT && r.command)
                ops.push_back(r.command->operation());
        }
        return ops;
    }

    // The editor's holder, loaded (or failed).
    Watch<AppointmentInputNotifier> open(AppointmentInputKey key) {
        Watch<AppointmentInputNotifier> input = scope.watch(appointmentInputNotifierProvider, key);
        // Waiting runs the event loop, which the load needs to finish. A failed load ends the wait
        // too, so callers that need values check hasValue().
        if (!QTest::qWaitFor([&] { return !input->state().isLoading(); }))
            qFatal("the editor state did not load");
        return input;
    }
    Watch<AppointmentInputNotifier> openStored() {
        return open({.appointmentId = kStored, .tenantId = kTenant});
    }

    void openLiveStream() { openEventsLiveStream(scope, client, server); }
};

} // namespace orv::test

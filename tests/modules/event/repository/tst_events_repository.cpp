/*
 * Runs the events repository against the devserver through a real gateway and checks what comes
 * back, what was sent and what was logged. A test registers handlers on the record store, calls
 * the repository through the fixture, which waits for the callback, and then compares the result
 * with the recorded requests or log entries. The handlers must be registered before the call they
 * answer. Failures come in two kinds that run through the tests: errors the server states keep
 * their own text and are not logged, while broken calls and unusable payloads get a German text
 * from the repository and one log entry. The last tests cover the sample data and the provider for
 * detail links.
 */
#include <QtTest>

#include "core/time/app_time.h"
#include "devserver/file_transfers.h"
#include "devserver/record_store.h"
#include "devserver/sample/sample.h"
#include "event.pb.h"
#include "modules/event/data/events_repository.h"
#include "support/log_recorder.h"
#include "support/repository_fixture.h"
#include "support/test_main.h"
#include "wire/any_codec.h"

using namespace orv;
using namespace orv::devserver;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_events_repository {
using communicator::ProtoCommand;
using communicator::ProtoQuery;

namespace {

// The tenant the tests ask as; one record is stored under kTenant + 1 to show that it stays out.
constexpr int kTenant = 1;

// The repository over a real gateway that answers from the devserver's
// record store, with the events handlers a test registers.
struct Fixture : RepositoryFixture<EventsRepository> {
    // A short retry delay keeps the tests with broken calls from waiting long between attempts.
    Fixture() { client.gateway.setTransportRetryDelay(std::chrono::milliseconds(20)); }

    // The repository answers through a callback. awaitOne supplies the context object and the
    // callback, and returns what the callback receives, so the tests read from top to bottom.
    RepoResult<QList<RoomModel>> rooms() {
        return awaitOne<RepoResult<QList<RoomModel>>>(
            [&](QObject* c, auto done) { repository.queryStreamRooms(kTenant, c, done); });
    }
    RepoResult<QList<AppointmentModel>> appointments() {
        return awaitOne<RepoResult<QList<AppointmentModel>>>(
            [&](QObject* c, auto done) { repository.queryStreamAppointments(kTenant, c, done); });
    }
    // The tenant is passed apart from the model, so a default model without a tenant can be sent
    // as well.
    RepoResult<AppointmentModel> commandAppointment(const AppointmentModel& a,
                                                    communicator::ProtoOperation op) {
        return awaitOne<RepoResult<AppointmentModel>>(
            [&](QObject* c, auto done) { repository.commandAppointment(kTenant, a, op, c, done); });
    }
    RepoResult<QString> detailLink(int appointmentId) {
        return awaitOne<RepoResult<QString>>([&](QObject* c, auto done) {
            repository.queryAppointmentDetailLink(kTenant, appointmentId, c, done);
        });
    }
};

// Wraps a message the way the server sends it, as the packed payload of a query. It serves both as
// an item of a stream and as a single answer.
template <class M> ProtoQuery item(const M& message) {
    ProtoQuery q;
    *q.mutable_data() = wire::pack(message);
    return q;
}

// Pass id 0 for a room that the store is to number itself, and a real id for one that goes
// straight into a reply.
event::ProtoRoom room(int id, int adrId) {
    event::ProtoRoom r;
    r.set_id(id);
    r.set_adr_id(adrId);
    r.set_name("Raum " + std::to_string(id));
    return r;
}

// An error set inside a message is a statement by the server. It is not the same as a call that
// fails with a gRPC status.
communicator::ProtoError errorOf(communicator::ProtoErrorCode code, std::string message) {
    communicator::ProtoError e;
    e.set_code(code);
    e.set_message(std::move(message));
    return e;
}

// A handler that answers every call with the same reply.
RecordStore::Handler always(Reply reply) {
    // The reply is captured by value, because the handler outlives the call that created it.
    return [reply](Records&, const StoreCall&) { return StoreAnswer{reply, {}}; };
}

// Other parts may log during the same call. The prefix keeps the counts in the tests to the
// repository's own entries.
QList<DebugLogEntry> entriesFrom(const LogRecorder& log, const QString& sourcePrefix) {
    QList<DebugLogEntry> out;
    for (const DebugLogEntry& e : log.entries) {
        if (e.source.startsWith(sourcePrefix))
            out.append(e);
    }
    return out;
}

// A missing key gives an invalid QVariant, so isValid() on the result tells whether the key was
// logged.
QVariant dataValue(const DebugLogEntry& e, const QString& key) {
    for (const auto& [k, v] : e.data) {
        if (k == key)
            return v;
    }
    return {};
}

} // namespace

class TestEventsRepository : public QObject {
    Q_OBJECT

private slots:
    // Some tests build times with AppTime, which has to be initialised before them.
    void initTestCase() { QVERIFY(AppTime::initialize()); }

    // Every list of the tenant, in the server's order, asked with the
    // action and an empty message of its kind.
    void streamsDeliverTheTenantsRecords() {
        Fixture f;
        // The text names the kind of record in the store and must match the kind used for the
        // inserts below, or the list would come back empty.
        f.store.onQueryStream(communicator::EVT_QUERY_STREAM_ADDRESSES, RecordStore::listOf("address"));
        f.store.onQueryStream(communicator::EVT_QUERY_STREAM_ROOMS, RecordStore::listOf("room"));
        f.store.onQueryStream(communicator::EVT_QUERY_STREAM_ROOM_OVERLAYS,
                              RecordStore::listOf("room_overlay"));
        f.store.onQueryStream(communicator::EVT_QUERY_STREAM_APPOINTMENTS,
                              RecordStore::listOf("appointment"));
        f.store.withRecords([](Records& records) {
            event::ProtoAddress address;
            address.set_name("Pfarrhaus");
            address.set_tenant_id(kTenant);
            records.insert(kTenant, "address", address);
            for (int i = 0; i < 3; ++i) {
                // The rooms go in with id 0; the check further down that the third has id 3 shows
                // that the store numbers them in order.
                event::ProtoRoom r = room(0, 1);
                records.insert(kTenant, "room", r);
            }
            event::ProtoRoomOverlay overlay;
            overlay.set_name("Alles");
            overlay.add_items()->set_adr_id(1);
            records.insert(kTenant, "room_overlay", overlay);
            event::ProtoAppointment a;
            a.set_name("Messe");
            a.set_start_time(1740819600000);
            records.insert(kTenant, "appointment", a);
            // The same appointment under another tenant. The later check for exactly one
            // appointment would fail if tenants were mixed.
            records.insert(kTenant + 1, "appointment", a); // another tenant's
        });

        const auto addresses = awaitOne<RepoResult<QList<AddressModel>>>(
            [&](QObject* c, auto done) { f.repository.queryStreamAddresses(kTenant, c, done); });
        QVERIFY(addresses.isSuccess());
        // The whole model is compared, so fields not named here must have their defaults. The
        // outer parentheses keep the commas in the braces from splitting the macro's arguments.
        QCOMPARE(*addresses.data(),
                 (QList<AddressModel>{{.id = 1, .tenantId = kTenant, .name = "Pfarrhaus"}}));
        const auto rooms = f.rooms();
        QVERIFY(rooms.isSuccess());
        QCOMPARE(rooms.data()->size(), 3);
        QCOMPARE(rooms.data()->at(2).id, 3);
        const auto overlays = awaitOne<RepoResult<QList<RoomOverlayModel>>>(
            [&](QObject* c, auto done) { f.repository.queryStreamRoomOverlays(kTenant, c, done); });
        QVERIFY(overlays.isSuccess());
        // Reads into the nested items, to show that an overlay arrives with its contents and not
        // just its name.
        QCOMPARE(overlays.data()->at(0).items.at(0).adrId, 1);
        const auto appointments = f.appointments();
        QVERIFY(appointments.isSuccess());
        QCOMPARE(appointments.data()->size(), 1);
        QCOMPARE(appointments.data()->at(0).name, QStringLiteral("Messe"));

        const std::vector<RecordedRequest> sent = f.server.requests();
        // Exactly one request for each of the four lists, with no repeats. The cast is there
        // because QCOMPARE wants the same type on both sides.
        QCOMPARE(sent.size(), size_t(4));
        // In the order of the calls above; moving a call means moving its entry here.
        const QList<QPair<int, QString>> expected{
            {communicator::EVT_QUERY_STREAM_ADDRESSES, "event.ProtoAddress"},
            {communicator::EVT_QUERY_STREAM_ROOMS, "event.ProtoRoom"},
            {communicator::EVT_QUERY_STREAM_ROOM_OVERLAYS, "event.ProtoRoomOverlay"},
            {communicator::EVT_QUERY_STREAM_APPOINTMENTS, "event.ProtoAppointment"}};
        for (size_t i = 0; i < sent.size(); ++i) {
            QCOMPARE(sent[i].action(), expected[qsizetype(i)].first);
            // The query has no record to send but still states the kind of message through the
            // type in its payload.
            QCOMPARE(QString::fromStdString(wire::typeNameOfUrl(sent[i].query->data().type_url())),
                     expected[qsizetype(i)].second);
            // A list query asks for no single record, so the id stays 0.
            QCOMPARE(sent[i].query->get_id(), 0);
        }
    }

    // A failure part-way never comes back as a shorter list.
    void aStreamThatFailsGivesNoList_data() {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // The number of entries expected from the repository itself: 0 when the server stated the
        // error, 1 when the repository had to find its own words.
        QTest::addColumn<int>("logged");
        ProtoQuery forbidden;
        *forbidden.mutable_error() = errorOf(communicator::AUTH_FORBIDDEN, "kein Zugriff");
        // Three good rooms arrive before the error and are still discarded; the caller sees the
        // server's code and text.
        QTest::newRow("three rooms, then error 11")
            << Reply::stream({item(room(1, 1)), item(room(2, 1)), item(room(3, 1)), forbidden})
            << int(communicator::AUTH_FORBIDDEN) << "kein Zugriff" << 0;
        // The second item is an address in a stream of rooms. It is not skipped: the whole list
        // fails.
        QTest::newRow("a payload of another kind")
            << Reply::stream({item(room(1, 1)), item(event::ProtoAddress())})
            << int(communicator::SYSTEM_INTERNAL_ERROR) << "Die Räume konnten nicht geladen werden." << 1;
        // The call ends with a gRPC status after one room. The status text "weg" does not reach
        // the user.
        QTest::newRow("the call breaks off")
            << Reply::stream({item(room(1, 1))}).thenFail(grpc::StatusCode::INTERNAL, "weg")
            << int(communicator::SYSTEM_INTERNAL_ERROR) << "Die Räume konnten nicht geladen werden." << 1;
    }
    void aStreamThatFailsGivesNoList() {
        QFETCH(Reply, reply);
        QFETCH(int, code);
        QFETCH(QString, message);
        QFETCH(int, logged);
        Fixture f;
        f.store.onQueryStream(communicator::EVT_QUERY_STREAM_ROOMS, always(reply));
        // Started after the fixture is set up, so the entries recorded come from the call under
        // test.
        LogRecorder log;
        const auto rooms = f.rooms();
        QVERIFY(!rooms.isSuccess());
        // No data at all, rather than an empty list, so a caller cannot mistake the failure for a
        // tenant without rooms.
        QCOMPARE(rooms.data(), std::nullopt);
        QCOMPARE(int(rooms.error()->code()), code);
        QCOMPARE(*rooms.message(), message);
        const QList<DebugLogEntry> own = entriesFrom(log, QStringLiteral("EventsRepository"));
        QCOMPARE(own.size(), logged);
        // For the row that expects no entries the loop has nothing to check; the count above has
        // covered it.
        for (const DebugLogEntry& e : own) {
            QCOMPARE(e.level, LogLevel::error);
            QCOMPARE(e.message, QStringLiteral("Failed stream Rooms"));
            QCOMPARE(e.source, QStringLiteral("EventsRepository/queryStreamRooms()"));
            QCOMPARE(e.sourceType, LogSourceType::client);
        }
    }

    void aForeignAppointmentPayloadIsLoggedOnce() {
        Fixture f;
        f.store.onQueryStream(communicator::EVT_QUERY_STREAM_APPOINTMENTS,
                              always(Reply::stream({item(room(1, 1))})));
        LogRecorder log;
        const auto appointments = f.appointments();
        QCOMPARE(int(appointments.error()->code()), int(communicator::SYSTEM_INTERNAL_ERROR));
        QCOMPARE(*appointments.message(), QStringLiteral("Die Termine konnten nicht geladen werden."));
        const QList<DebugLogEntry> own = entriesFrom(log, QStringLiteral("EventsRepository"));
        QCOMPARE(own.size(), 1);
        QCOMPARE(own[0].source, QStringLiteral("EventsRepository/queryStreamAppointments()"));
        QCOMPARE(own[0].message, QStringLiteral("Failed stream Appointments"));
        // The tenant in the log data lets a reader of the log tell whose list failed.
        QCOMPARE(dataValue(own[0], QStringLiteral("tenantId")), QVariant(kTenant));
        QVERIFY(dataValue(own[0], QStringLiteral("exception")).isValid()); // what went wrong
    }

    void anEmptyStreamIsAnEmptyList() {
        Fixture f;
        f.store.onQueryStream(communicator::EVT_QUERY_STREAM_APPOINTMENTS,
                              RecordStore::listOf("appointment"));
        const auto appointments = f.appointments();
        QVERIFY(appointments.isSuccess());
        // Success with a list of no elements, which is distinct from the missing data of a failed
        // stream.
        QCOMPARE(appointments.data(), std::optional(QList<AppointmentModel>()));
    }

    // Stored by the server, answered with the stored record.
    void aCommandAnswersTheStoredRecord() {
        Fixture f;
        // The default instance tells the handler which message type the command carries.
        f.store.onCommand(
            communicator::EVT_COMMAND_APPOINTMENT,
            RecordStore::recordCommand("appointment", event::ProtoAppointment::default_instance()));
        // The model gets no id here; the 1 checked below is given by the store.
        AppointmentModel a;
        a.tenantId = kTenant;
        a.roomId = 4;
        a.name = QStringLiteral("Taufe");
        a.start = AppTime::dateTime(2025, 3, 1, 10);
        a.end = AppTime::dateTime(2025, 3, 1, 11);
        const auto added = f.commandAppointment(a, communicator::CRUD_ADD);
        QVERIFY(added.isSuccess());
        QCOMPARE(added.data()->id, 1);
        // The start survives the trip to the wire format and back as the same instant.
        QCOMPARE(added.data()->start, a.start);
        // Deletes the answered record, not the local one, since the local one does not have the
        // stored id.
        const auto removed = f.commandAppointment(*added.data(), communicator::CRUD_DELETE);
        QVERIFY(removed.isSuccess());
        // A delete also answers with the record, so the caller learns which one has gone.
        QCOMPARE(removed.data()->id, 1);
        // The last command: under load another call may be recorded after it.
        std::vector<RecordedRequest> sent = f.server.requests();
        // Drops the recorded requests that carry no command, so that back() below is the last
        // command and not some other call.
        std::erase_if(sent, [](const RecordedRequest& r) { return !r.command; });
        // back() on an empty vector is undefined, so this has to come first.
        QVERIFY(!sent.empty());
        QCOMPARE(sent.back().command->operation(), communicator::CRUD_DELETE);
        QCOMPARE(sent.back().action(), int(communicator::EVT_COMMAND_APPOINTMENT));
    }

    void aCommandAnswerWithoutRecordFails_data() {
        QTest::addColumn<bool>("emptyValue"); // else no payload at all
        QTest::newRow("no payload") << false;
        QTest::newRow("a payload with empty bytes") << true;
    }
    void aCommandAnswerWithoutRecordFails() {
        QFETCH(bool, emptyValue);
        Fixture f;
        ProtoCommand answer;
        answer.set_action(communicator::EVT_COMMAND_APPOINTMENT);
        // Names the right type but leaves the bytes empty. Protobuf would parse that as a valid
        // message with default values, so the repository has to recognise the case itself.
        if (emptyValue)
            answer.mutable_data()->set_type_url("type.googleapis.com/event.ProtoAppointment");
        f.store.onCommand(communicator::EVT_COMMAND_APPOINTMENT, always(Reply::answer(answer)));
        // The model can stay empty because the handler gives the same answer whatever is sent.
        const auto result = f.commandAppointment(AppointmentModel{}, communicator::CRUD_DELETE);
        QCOMPARE(int(result.error()->code()), int(communicator::SYSTEM_INTERNAL_ERROR));
        QCOMPARE(*result.message(), QStringLiteral("Keine gültigen Termindaten vom Server erhalten."));
    }

    void aRefusedOverlayCommandCarriesTheServersError() {
        Fixture f;
        // The call itself succeeds and its answer holds the error, as when a name is already
        // taken.
        f.store.onCommand(communicator::EVT_COMMAND_ROOM_OVERLAY,
                          always(Reply::errorEnvelope(communicator::DATA_CONFLICT, "Name schon vergeben")));
        LogRecorder log;
        const auto result = awaitOne<RepoResult<RoomOverlayModel>>([&](QObject* c, auto done) {
            f.repository.commandRoomOverlay(
                kTenant, RoomOverlayModel{.id = 0, .name = "Saal", .tenantId = kTenant, .items = {}},
                communicator::CRUD_ADD, c, done);
        });
        QCOMPARE(int(result.error()->code()), int(communicator::DATA_CONFLICT));
        QCOMPARE(*result.message(), QStringLiteral("Name schon vergeben"));
        // A refusal is an expected answer, so the repository writes nothing to the log.
        QVERIFY(entriesFrom(log, QStringLiteral("EventsRepository")).isEmpty());
    }

    void aBrokenCommandIsLoggedWithItsOperation() {
        Fixture f;
        // Here the call itself fails. The user gets a general sentence in place of the status
        // text.
        f.store.onCommand(communicator::EVT_COMMAND_ROOM_OVERLAY,
                          always(Reply::failure(grpc::StatusCode::INTERNAL, "kaputt")));
        LogRecorder log;
        const auto result = awaitOne<RepoResult<RoomOverlayModel>>([&](QObject* c, auto done) {
            f.repository.commandRoomOverlay(kTenant, RoomOverlayModel{}, communicator::CRUD_UPDATE, c, done);
        });
        QCOMPARE(*result.message(), QStringLiteral("Das Raum-Overlay konnte nicht verarbeitet werden."));
        const QList<DebugLogEntry> own = entriesFrom(log, QStringLiteral("EventsRepository"));
        QCOMPARE(own.size(), 1);
        QCOMPARE(own[0].message, QStringLiteral("Failed command RoomOverlay"));
        QCOMPARE(own[0].source, QStringLiteral("EventsRepository/commandRoomOverlay()"));
        QCOMPARE(dataValue(own[0], QStringLiteral("tenantId")), QVariant(kTenant));
        // The operation is logged as the name of the enum value, not as its number.
        QCOMPARE(dataValue(own[0], QStringLiteral("operation")), QVariant(QStringLiteral("CRUD_UPDATE")));
    }

    // The devserver's sample parish, read as the client reads it.
    void theSampleParishHasItsEvents() {
        Fixture f;
        // Declared before the transfers that use its path. Locals are destroyed in reverse order,
        // so the directory is still there when the transfers go.
        QTemporaryDir files;
        FileTransfers transfers(f.store, files.path());
        installEventSample(f.store, transfers, SampleOptions{});
        const auto addresses = awaitOne<RepoResult<QList<AddressModel>>>(
            [&](QObject* c, auto done) { f.repository.queryStreamAddresses(kTenant, c, done); });
        QCOMPARE(addresses.data()->size(), 3);
        const auto rooms = f.rooms();
        QCOMPARE(rooms.data()->size(), 12);
        // Checked on each room, because one without colours would pass a test that looks at the
        // count alone.
        for (const RoomModel& r : *rooms.data())
            QVERIFY(!r.requestColor.isEmpty() && !r.reservationColor.isEmpty());
        const auto overlays = awaitOne<RepoResult<QList<RoomOverlayModel>>>(
            [&](QObject* c, auto done) { f.repository.queryStreamRoomOverlays(kTenant, c, done); });
        QCOMPARE(overlays.data()->size(), 2);
        const auto appointments = f.appointments();
        QVERIFY(appointments.isSuccess());
        int readOnly = 0, series = 0, fullDay = 0;
        for (const AppointmentModel& a : *appointments.data()) {
            // A bool adds as 0 or 1, so these sums count the appointments that have the flag.
            readOnly += a.readOnly;
            fullDay += a.fullDay;
            // The pattern is optional, and an appointment that has one is a series. The sample's
            // series must have one exception date and stay editable.
            if (a.recurrencePattern) {
                ++series;
                QCOMPARE(a.exceptionDates().size(), 1);
                QVERIFY(!a.readOnly);
            }
        }
        // One of each kind is wanted in the sample; a change to the sample data has to be followed
        // here.
        QCOMPARE(readOnly, 1);
        QCOMPARE(series, 1);
        QCOMPARE(fullDay, 1);
        // The detail query finds a stored appointment by the id in its
        // payload; the sample serves no detail pages, so it has no link.
        QCOMPARE(f.detailLink(appointments.data()->first().id).message(),
                 std::optional(QStringLiteral("Missing appointment detail link")));
        // An id that the sample does not have fails in the lookup with its own code, unlike the
        // appointment above, which is found but has no link.
        QCOMPARE(int(f.detailLink(9999).error()->code()), int(communicator::DATA_NOT_FOUND));
    }

    void aLargeParishHasTheSizesOfOne() {
        // Works on the store directly, without server or repository, since the sizes alone are of
        // interest.
        RecordStore store;
        QTemporaryDir files;
        FileTransfers transfers(store, files.path());
        installEventSample(store, transfers, SampleOptions{.large = true});
        store.withRecords([](Records& records) {
            // On failure QCOMPARE returns from the lambda, not from the test function. The test is
            // still marked as failed, but code added after withRecords would go on running.
            QCOMPARE(records.all(kTenant, "address").size(), size_t(50));
            QCOMPARE(records.all(kTenant, "room").size(), size_t(200));
            QCOMPARE(records.all(kTenant, "appointment").size(), size_t(10000));
        });
    }

    void theDetailLinkAndItsFailures_data() {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("text"); // the link, or the provider's error text
        event::ProtoAppointment withLink;
        withLink.set_id(12);
        withLink.set_detail_link("https://127.0.0.1/termine/12");
        // The id is set but the link is not, so the record is found and the fault lies in the
        // missing link.
        event::ProtoAppointment withoutLink;
        withoutLink.set_id(12);
        QTest::newRow("a link") << Reply::answer(item(withLink)) << true << "https://127.0.0.1/termine/12";
        // The server answers normally and the repository turns the empty link into a failure, so
        // its caller never receives an empty address as a success.
        QTest::newRow("an empty link")
            << Reply::answer(item(withoutLink)) << false << "Missing appointment detail link";
        // An error without a message keeps its empty text; no replacement is put in.
        QTest::newRow("not found, no message")
            << Reply::errorEnvelope(communicator::DATA_NOT_FOUND, "") << false << "";
        QTest::newRow("not found, with message")
            << Reply::errorEnvelope(communicator::DATA_NOT_FOUND, "Termin fehlt") << false << "Termin fehlt";
    }
    void theDetailLinkAndItsFailures() {
        QFETCH(Reply, reply);
        QFETCH(bool, success);
        QFETCH(QString, text);
        Fixture f;
        // Both the direct call and the provider further down are answered by this one handler.
        f.store.onQuery(communicator::EVT_QUERY_APPOINTMENT_DETAIL_LINK, always(reply));
        // First pass: the repository is called directly, which shows the success flag and the
        // request that was sent.
        const auto link = f.detailLink(12);
        QCOMPARE(link.isSuccess(), success);
        // The query carries an appointment as its payload, and that payload is where the server
        // looks for the id.
        QCOMPARE(f.server.requests().back().query->data().type_url(),
                 std::string("type.googleapis.com/event.ProtoAppointment"));

        AppScope scope;
        // Second pass: the provider gets a repository on the fixture's gateway, so it reaches the
        // same handler. The lambda refers to the fixture, which is declared before the scope and
        // therefore outlives it.
        scope.overrideWith(eventsRepositoryProvider,
                           [&](AppScope&) { return std::make_unique<EventsRepository>(f.client.gateway); });
        // The handle is kept in a local variable for as long as the state is read. The key holds
        // both the appointment and the tenant.
        Watch<AppointmentDetailLinkNotifier> watched =
            scope.watch(appointmentDetailLinkProvider,
                        AppointmentDetailLinkKey{.appointmentId = 12, .tenantId = kTenant});
        // The answer arrives through the event loop, which QTRY_VERIFY keeps running until the
        // loading ends or its time limit is reached.
        QTRY_VERIFY(!watched->state().isLoading());
        if (success) {
            QCOMPARE(watched->state().value(), text);
        } else {
            QVERIFY(watched->state().hasError());
            // The text has to reach the user interface unchanged, including the empty one of the
            // row without a message.
            QCOMPARE(watched->state().errorMessage(), text);
        }
    }
};

ORV_TEST_GUILESS_MAIN(TestEventsRepository)

} // namespace tst_events_repository

#include "tst_events_repository.moc"

/*
 * Exercises the record store in two ways: through a gateway that clients call and listen to, and
 * by handing it recorded requests or demo changes with no gateway between. A create, update or
 * delete goes in as a command, comes back in the answer, is pushed to whoever listens and can then
 * be read with the streamed query. The tests compare these views with each other, so a change that
 * reaches only one of them fails. Handlers and push sinks have to be set before the calls that
 * depend on them. Records are kept apart by tenant, and dashboard layouts by user as well.
 */
#include <set>
#include <thread>

#include <QtTest>

#include "core.pb.h"
#include "devserver/file_transfers.h"
#include "devserver/record_store.h"
#include "devserver/sample/sample.h"
#include "event.pb.h"
#include "support/fixed_token_source.h"
#include "support/gateway_client.h"
#include "support/test_jwt.h"
#include "support/test_main.h"
#include "wire/any_codec.h"

using namespace orv;
using namespace orv::devserver;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_record_store {
using communicator::ProtoCommand;
using communicator::ProtoQuery;
using event::ProtoAppointment;

namespace {

// Tests also read kTenant + 1 and expect nothing there, so no test may store appointments under
// that number in the same store.
constexpr int kTenant = 7;

// The store with appointments registered as the events module does, and
// a gateway that answers from it.
struct StoreFixture {
    StoreFixture() {
        // The table of bad input relies on this being the only streamed query registered: its row
        // for EVT_QUERY_STREAM_ROOMS expects SYSTEM_UNAVAILABLE, which registering rooms here
        // would change.
        store.onQueryStream(communicator::EVT_QUERY_STREAM_APPOINTMENTS, RecordStore::listOf("appointment"));
        // The default instance tells the handler which message type to expect. A command that
        // carries a ProtoRoom instead is refused with VALIDATION_FAILED.
        store.onCommand(communicator::EVT_COMMAND_APPOINTMENT,
                        RecordStore::recordCommand("appointment", ProtoAppointment::default_instance()));
        gateway.setAnswerHeartbeats(true);
        store.serve(gateway);
    }

    // Members are destroyed in reverse order, so the gateway goes first and the store outlives it.
    // Swapping the two would leave the gateway answering from a destroyed store.
    RecordStore store;
    TestGateway gateway; // after the store: its calls answer from it
};

// The command itself names no tenant. Callers give it beside the command, as an argument of the
// client or as the tenant-id metadata of a recorded request.
ProtoCommand appointmentCommand(communicator::ProtoOperation operation, const ProtoAppointment& appointment) {
    ProtoCommand command;
    command.set_action(communicator::EVT_COMMAND_APPOINTMENT);
    command.set_operation(operation);
    *command.mutable_data() = wire::pack(appointment);
    return command;
}

// For a create the id is passed as 0 and the store gives the real one. Updates and deletes need
// the id of a stored record.
ProtoAppointment appointment(int id, const std::string& name) {
    ProtoAppointment a;
    a.set_id(id);
    a.set_name(name);
    return a;
}

// unpackInto returns an error text on failure and nothing on success, so the branch runs only when
// the payload doesn't fit. The text is carried on in the failed Result.
Result<ProtoAppointment> unpackAppointment(const google::protobuf::Any& any) {
    ProtoAppointment a;
    if (auto error = wire::unpackInto(any, a))
        return Result<ProtoAppointment>::fail(QString::fromStdString(*error));
    return Result<ProtoAppointment>::ok(a);
}

// The names of the tenant's appointments by id, read with the streamed query.
QMap<int, QString> listed(GatewayClient& client, int tenantId = kTenant) {
    ProtoQuery query;
    query.set_action(communicator::EVT_QUERY_STREAM_APPOINTMENTS);
    const auto answer = client.collect<ProtoAppointment>(
        query, tenantId, [](const ProtoQuery& q) { return unpackAppointment(q.data()); });
    // An empty map is a valid result that tests compare against, so a failed call must not look
    // like one. qFatal ends the whole run instead.
    if (!answer.isOk())
        qFatal("streamed query failed: %s", qPrintable(answer.errorMessage()));
    // Keyed by id, so the order in which records arrive doesn't matter to the comparisons. Two
    // records with the same id would show up as one entry.
    QMap<int, QString> names;
    for (const ProtoAppointment& a : answer.value())
        names.insert(a.id(), QString::fromStdString(a.name()));
    return names;
}

// One message from the live stream, flattened for comparison. The enum values are kept as int,
// which is why the expected values are cast to int as well.
struct Push {
    int action = 0;
    int operation = 0;
    int tenantId = 0;
    ProtoAppointment record;
};

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table for the
// slot it is named after. Each test, and each row of a table, builds its own store, so the
// appointment ids begin at 1 every time.
class TestRecordStore : public QObject {
    Q_OBJECT

private slots:
    // --demo-pushes: a room, then an address of the events tenant changes
    // in the store and goes out as the server's own push; the same record
    // changed again loses the mark.
    void demoChangesOfRoomsAndAddressesArePushed() {
        RecordStore store;
        QTemporaryDir dir;
        FileTransfers files(store, dir.path());
        installEventSample(store, files, {});
        std::vector<ProtoCommand> pushed;
        // Set after the sample is installed, so that only the demo changes are counted, whatever
        // the installation does.
        store.setPushSink([&pushed](const ProtoCommand& c) { pushed.push_back(c); });
        constexpr int kEvents = 1;
        // Gives the first id of a kind and how many records it has. The first record is the one
        // expected to change first, and the number says when its turn comes round again.
        const auto first = [&store](const std::string& kind) {
            return store.withRecords([&](Records& r) {
                return std::pair{r.all(kEvents, kind).begin()->first, int(r.all(kEvents, kind).size())};
            });
        };
        const auto [roomId, rooms] = first("room");
        const auto [addressId, addresses] = first("address");
        // With a single room every turn would fall on it, and the return to the first one further
        // down would prove nothing.
        QVERIFY(rooms > 1 && addresses > 1);
        // The last parameter has no name and is never read. It is there so that M is deduced from
        // the argument, which spares callers the awkward syntax for naming a lambda's template
        // argument.
        const auto stored = [&store]<class M>(const std::string& kind, qint64 id, M) {
            return store.withRecords([&](Records& r) { return r.get<M>(kEvents, kind, id).value(); });
        };
        // The names are copied before the first change, because afterwards the store holds the
        // marked ones.
        const std::string roomName = stored("room", roomId, event::ProtoRoom()).name();
        const std::string addressName = stored("address", addressId, event::ProtoAddress()).name();

        // The step number picks the kind: even steps change a room, odd steps an address.
        changeEventPlaceForDemo(store, 0);
        changeEventPlaceForDemo(store, 1);
        QCOMPARE(pushed.size(), size_t(2));
        QCOMPARE(pushed[0].action(), communicator::EVT_COMMAND_ROOM);
        QCOMPARE(pushed[1].action(), communicator::EVT_COMMAND_ADDRESS);
        for (const ProtoCommand& c : pushed) {
            QCOMPARE(c.operation(), communicator::CRUD_UPDATE);
            QCOMPARE(c.meta().tenant_id(), kEvents);
        }
        event::ProtoRoom room;
        QVERIFY(pushed[0].data().UnpackTo(&room));
        QCOMPARE(room.id(), roomId);
        QCOMPARE(room.name(), roomName + " (geändert)");
        // Comparing the serialized bytes covers every field, so the push has to carry the whole
        // stored record and not just its new name.
        QCOMPARE(stored("room", roomId, event::ProtoRoom()).SerializeAsString(), room.SerializeAsString());
        event::ProtoAddress address;
        QVERIFY(pushed[1].data().UnpackTo(&address));
        QCOMPARE(address.id(), addressId);
        QCOMPARE(address.name(), addressName + " (geändert)");

        // Every room had its turn: the first one is back to its name.
        changeEventPlaceForDemo(store, 2 * rooms);
        // The step 2 * rooms is even and one full round on. With three rooms, steps 0, 2 and 4
        // would take one room each and step 6 the first again. The steps between aren't run here,
        // so the choice has to follow from the number and not from earlier calls.
        QCOMPARE(pushed.size(), size_t(3));
        QVERIFY(pushed[2].data().UnpackTo(&room));
        QCOMPARE(room.id(), roomId);
        QCOMPARE(room.name(), roomName);
    }

    // One client changes, another sees the change pushed on its live stream
    // and both read it back.
    void aChangeIsStoredAnsweredAndPushed() {
        StoreFixture f;
        FixedTokenSource tokens(QStringLiteral("token"));
        GatewayClient writer(tokens, f.gateway.port());
        GatewayClient watcher(tokens, f.gateway.port());
        QList<Push> pushes;
        // Set before the stream starts, so that no push can arrive without a handler.
        watcher.liveStream.setMessageHandler([&](communicator::ProtoAction action, const ProtoCommand& c) {
            pushes.append({action, c.operation(), c.meta().tenant_id(), unpackAppointment(c.data()).value()});
        });
        const auto started = awaitCall<Status>(
            [&](QObject* c, Callback<Status> d) { watcher.liveStream.startLiveStream(true, c, d); });
        QVERIFY(started.value && *started.value);
        // The first create must not run before the gateway holds the watcher's call, or its push
        // could go out with nobody listening.
        QVERIFY(f.gateway.waitForLiveCalls(1));

        // Create: the store gives the id.
        const auto created =
            writer.command(appointmentCommand(communicator::CRUD_ADD, appointment(0, "Taufe")), kTenant);
        QVERIFY2(created.isOk(), qPrintable(created.errorMessage()));
        const ProtoAppointment stored = unpackAppointment(created.value().data()).value();
        QCOMPARE(stored.id(), 1);
        QCOMPARE(listed(writer), (QMap<int, QString>{{1, "Taufe"}}));
        // The same query for the neighbouring tenant is empty, so the record was filed under the
        // tenant of the call.
        QCOMPARE(listed(writer, kTenant + 1), (QMap<int, QString>{}));
        // Pushes arrive on their own, apart from the writer's answer. QTRY_COMPARE keeps the event
        // loop running until the number fits or time runs out, while a plain QCOMPARE could look
        // too early.
        QTRY_COMPARE(pushes.size(), 1);
        QCOMPARE(pushes[0].action, int(communicator::EVT_COMMAND_APPOINTMENT));
        QCOMPARE(pushes[0].operation, int(communicator::CRUD_ADD));
        QCOMPARE(pushes[0].tenantId, kTenant);
        // The push must equal the answer, id included: it carries 1, as given by the store, and
        // not the 0 that the writer sent.
        QCOMPARE(pushes[0].record.SerializeAsString(), stored.SerializeAsString());

        // Update: the same id, the new value.
        const auto updated = writer.command(
            appointmentCommand(communicator::CRUD_UPDATE, appointment(1, "Hochzeit")), kTenant);
        QVERIFY2(updated.isOk(), qPrintable(updated.errorMessage()));
        // Read by the watcher this time, so the new value is seen by a client that didn't write
        // it.
        QCOMPARE(listed(watcher), (QMap<int, QString>{{1, "Hochzeit"}}));
        QTRY_COMPARE(pushes.size(), 2);
        QCOMPARE(pushes[1].operation, int(communicator::CRUD_UPDATE));
        QCOMPARE(pushes[1].record.name(), std::string("Hochzeit"));

        // A second create takes the next id; a delete frees none for reuse.
        const auto second =
            writer.command(appointmentCommand(communicator::CRUD_ADD, appointment(0, "Firmung")), kTenant);
        QVERIFY(second.isOk());
        const auto deleted =
            writer.command(appointmentCommand(communicator::CRUD_DELETE, appointment(2, "")), kTenant);
        QVERIFY2(deleted.isOk(), qPrintable(deleted.errorMessage()));
        // Four pushes so far: create, update, create, delete. That puts the delete at index 3.
        QTRY_COMPARE(pushes.size(), 4);
        QCOMPARE(pushes[3].operation, int(communicator::CRUD_DELETE));
        QCOMPARE(pushes[3].record.id(), 2);
        QCOMPARE(listed(watcher), (QMap<int, QString>{{1, "Hochzeit"}}));
        const auto third =
            writer.command(appointmentCommand(communicator::CRUD_ADD, appointment(0, "Messe")), kTenant);
        // Only id 1 is left at this point, so taking the highest stored id plus one would give 2
        // again. The expected 3 shows that the store counts on past deleted records.
        QCOMPARE(unpackAppointment(third.value().data()).value().id(), 3);
    }

    void badInputGetsTheErrorEnvelopeAndChangesNothing_data() {
        QTest::addColumn<int>("kind"); // 0 query, 1 streamed query, 2 command
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("operation");
        QTest::addColumn<bool>("wrongPayload");
        QTest::addColumn<int>("code");
        QTest::newRow("undeclared number")
            << 2 << 999 << int(communicator::CRUD_ADD) << false << int(communicator::VALIDATION_FAILED);
        // The number is declared but has no handler, hence SYSTEM_UNAVAILABLE. An undeclared
        // number, as in the row above, is a VALIDATION_FAILED. Operation and payload play no part
        // in the query rows.
        QTest::newRow("action nobody serves") << 0 << int(communicator::MEM_QUERY_FAMILY_BY_KEY) << 0 << false
                                              << int(communicator::SYSTEM_UNAVAILABLE);
        QTest::newRow("unserved streamed query") << 1 << int(communicator::EVT_QUERY_STREAM_ROOMS) << 0
                                                 << false << int(communicator::SYSTEM_UNAVAILABLE);
        QTest::newRow("payload of another type")
            << 2 << int(communicator::EVT_COMMAND_APPOINTMENT) << int(communicator::CRUD_ADD) << true
            << int(communicator::VALIDATION_FAILED);
        QTest::newRow("update of a record that is not there")
            << 2 << int(communicator::EVT_COMMAND_APPOINTMENT) << int(communicator::CRUD_UPDATE) << false
            << int(communicator::DATA_NOT_FOUND);
        QTest::newRow("delete of a record that is not there")
            << 2 << int(communicator::EVT_COMMAND_APPOINTMENT) << int(communicator::CRUD_DELETE) << false
            << int(communicator::DATA_NOT_FOUND);
        QTest::newRow("command without an operation") << 2 << int(communicator::EVT_COMMAND_APPOINTMENT) << 0
                                                      << false << int(communicator::VALIDATION_FAILED);
        // The action is registered, but as a streamed query. Sent as a command it counts as
        // invalid input, not as an unavailable service.
        QTest::newRow("a query's number as a command")
            << 2 << int(communicator::EVT_QUERY_STREAM_APPOINTMENTS) << int(communicator::CRUD_ADD) << false
            << int(communicator::VALIDATION_FAILED);
    }

    void badInputGetsTheErrorEnvelopeAndChangesNothing() {
        QFETCH(int, kind);
        QFETCH(int, action);
        QFETCH(int, operation);
        QFETCH(bool, wrongPayload);
        QFETCH(int, code);
        StoreFixture f;
        // Written straight into the records and before the counting sink is set, so this record
        // can't be mistaken for a push of the bad call. It gets id 1.
        f.store.withRecords([](Records& records) {
            ProtoAppointment existing = appointment(0, "Taufe");
            records.insert(kTenant, "appointment", existing);
        });
        int pushed = 0;
        f.store.setPushSink([&](const ProtoCommand&) { ++pushed; });
        FixedTokenSource tokens(QStringLiteral("token"));
        GatewayClient client(tokens, f.gateway.port());

        // Id 42 is not in the store, which holds only id 1. The update and delete rows get their
        // DATA_NOT_FOUND from this.
        ProtoAppointment missing = appointment(42, "Hochzeit");
        event::ProtoRoom room;
        room.set_id(1);
        room.set_name("Saal");
        const google::protobuf::Any payload = wrongPayload ? wire::pack(room) : wire::pack(missing);

        std::optional<communicator::ProtoError> error;
        if (kind == 2) {
            ProtoCommand command;
            // An undeclared number travels as it is: set through the
            // unknown fields, as a newer server's number would arrive.
            if (communicator::ProtoAction_IsValid(action))
                command.set_action(communicator::ProtoAction(action));
            else
                command.mutable_unknown_fields()->AddVarint(ProtoCommand::kActionFieldNumber, action);
            command.set_operation(communicator::ProtoOperation(operation));
            *command.mutable_data() = payload;
            const auto answer = client.command(command, kTenant);
            QVERIFY(answer.isServerError());
            error = answer.serverError();
        } else {
            ProtoQuery query;
            query.set_action(communicator::ProtoAction(action));
            if (kind == 0) {
                const auto answer = client.query(query, kTenant);
                QVERIFY(answer.isServerError());
                error = answer.serverError();
            } else {
                // The item type and the reader are placeholders, since the call is expected to
                // fail before any item counts.
                const auto answer =
                    client.collect<int>(query, kTenant, [](const ProtoQuery&) { return Result<int>::ok(0); });
                QVERIFY(answer.isServerError());
                error = answer.serverError();
            }
        }
        QCOMPARE(int(error->code()), code);
        QVERIFY(!error->message().empty());
        // Checks both halves of "nothing changed": the existing record keeps its name, and no
        // second one was added.
        QCOMPARE(listed(client), (QMap<int, QString>{{1, "Taufe"}}));
        QCOMPARE(pushed, 0);
    }

    // The dashboard layout is kept per tenant and user: a user's saved
    // layout comes back to that user only.
    void theDashboardLayoutIsEachUsersOwn() {
        RecordStore store;
        QTemporaryDir dir;
        FileTransfers files(store, dir.path());
        for (const SampleModule& module : sampleModules())
            if (std::string_view(module.name) == "core")
                module.install(store, files, {});
        // Asks the store directly, so the metadata is put together by hand: the tenant as a number
        // in text, the user as the unique_name claim of a token. With a layout given it saves,
        // without one it queries.
        auto call = [&store](const char* user, int tenant, std::optional<core::ProtoDashboardConfig> saved) {
            RecordedRequest request;
            request.metadata.emplace("tenant-id", std::to_string(tenant));
            request.metadata.emplace(
                "authorization",
                "Bearer " + mintAccessToken(4102444800, "key", {{"unique_name", user}}).toStdString());
            if (saved) {
                request.method = "/communicator.CommunicatorCore/Command";
                ProtoCommand command;
                // No operation is set. This action is answered without one, whereas the
                // appointment command refuses that.
                command.set_action(communicator::PROF_COMMAND_DASHBOARD_CONFIG);
                *command.mutable_data() = wire::pack(*saved);
                request.command = command;
            } else {
                request.method = "/communicator.CommunicatorCore/Query";
                ProtoQuery query;
                query.set_action(communicator::PROF_QUERY_DASHBOARD_CONFIG);
                request.query = query;
            }
            core::ProtoDashboardConfig answered;
            const std::optional<Reply> reply = store.answer(request);
            if (reply && !reply->queries.empty())
                reply->queries.front().data().UnpackTo(&answered);
            if (reply && !reply->commands.empty())
                reply->commands.front().data().UnpackTo(&answered);
            // Returns "none" alike for no reply, an empty reply and a layout without cards. A
            // saved layout therefore needs at least one card to be recognised.
            return answered.cards_size() ? answered.cards(0).card_key() : std::string("none");
        };
        core::ProtoDashboardConfig layout;
        core::ProtoDashboardCardConfig* card = layout.add_cards();
        card->set_card_key("events_upcoming");
        card->set_is_visible(true);
        // The order matters: the first call shows that nothing is stored yet, so the later answers
        // can only come from the save. The last two calls change one part of the key each, first
        // the user, then the tenant.
        QCOMPARE(call("anna", 1, std::nullopt), std::string("none"));
        QCOMPARE(call("anna", 1, layout), std::string("events_upcoming"));
        QCOMPARE(call("anna", 1, std::nullopt), std::string("events_upcoming"));
        QCOMPARE(call("ben", 1, std::nullopt), std::string("none"));
        QCOMPARE(call("anna", 2, std::nullopt), std::string("none"));
    }

    // Many gRPC threads create at once: every id is handed out once, each
    // thread sees its ids grow, and every record and push is there.
    void idsAreUniqueAcrossThreads() {
        constexpr int kThreads = 8;
        constexpr int kPerThread = 1250;
        RecordStore store;
        store.onCommand(communicator::EVT_COMMAND_APPOINTMENT,
                        RecordStore::recordCommand("appointment", ProtoAppointment::default_instance()));
        // Atomic because the sink runs for commands answered on eight threads.
        std::atomic<int> pushes = 0;
        store.setPushSink([&](const ProtoCommand&) { ++pushes; });

        // Sized before the threads start and never resized, so each thread can append to its own
        // inner vector without a lock.
        std::vector<std::vector<int>> ids(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            // The index is captured by value, since the loop changes t while the threads are
            // running.
            threads.emplace_back([&store, &ids, t] {
                RecordedRequest request;
                request.method = "/communicator.CommunicatorEvents/Command";
                request.metadata.emplace("tenant-id", std::to_string(kTenant));
                request.command = appointmentCommand(communicator::CRUD_ADD, appointment(0, "x"));
                for (int i = 0; i < kPerThread; ++i) {
                    const std::optional<Reply> reply = store.answer(request);
                    // A bare return ends only this thread. Its list stays short, and the size
                    // check after the join reports it.
                    if (!reply || reply->commands.empty())
                        return;
                    ids[t].push_back(unpackAppointment(reply->commands.front().data()).value().id());
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();

        std::set<int> all;
        for (const std::vector<int>& own : ids) {
            // Each list must hold 1250 ids, which also catches a thread that gave up early.
            QCOMPARE(int(own.size()), kPerThread);
            // is_sorted accepts equal neighbours, so a repeated id would pass here. The size of
            // the set below catches it.
            QVERIFY(std::is_sorted(own.begin(), own.end()));
            all.insert(own.begin(), own.end());
        }
        // 8 * 1250 makes 10000 different ids. With 1 as the lowest and 10000 as the highest, there
        // can be no gap either.
        QCOMPARE(int(all.size()), kThreads * kPerThread);
        QCOMPARE(*all.begin(), 1);
        QCOMPARE(*all.rbegin(), kThreads * kPerThread);
        QCOMPARE(pushes.load(), kThreads * kPerThread);
        const std::size_t stored =
            store.withRecords([](Records& records) { return records.all(kTenant, "appointment").size(); });
        QCOMPARE(int(stored), kThreads * kPerThread);
    }
};

ORV_TEST_MAIN(TestRecordStore)

} // namespace tst_record_store

#include "tst_record_store.moc"

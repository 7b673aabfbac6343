/*
 * Runs the key management repository against a devserver held in the test and checks both sides:
 * the result a caller gets and the request the server recorded. Each test builds its own fixture,
 * registers handlers or sample data on its store, calls the repository through a wait helper that
 * turns the callback into a return value, and then compares. Small builders make the protobuf
 * envelopes that scripted handlers answer with. Handlers must be registered before the call they
 * are to answer, and application time must be initialized before the first test.
 */
#include <QtTest>

#include "core.pb.h"
#include "core/time/app_time.h"
#include "devserver/file_transfers.h"
#include "devserver/record_store.h"
#include "devserver/sample/sample.h"
#include "event.pb.h"
#include "key_management.pb.h"
#include "modules/key_management/data/key_management_repository.h"
#include "modules/key_management/models/key_distribution_counts.h"
#include "support/log_recorder.h"
#include "support/repository_fixture.h"
#include "support/test_main.h"
#include "wire/action_routing.h"
#include "wire/any_codec.h"

using namespace orv;
using namespace orv::devserver;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_key_repository {
using communicator::ProtoCommand;
using communicator::ProtoQuery;
using key_management::ProtoSchluessel;

namespace {

// The tenant of every call made here. A test that must show the tenant being replaced puts another
// value into its model, as the draft key with tenant 3 does.
constexpr int kTenant = 1;

// The repository over a real gateway that answers from the devserver's
// record store, with the handlers a test registers.
struct Fixture : RepositoryFixture<KeyManagementRepository> {
    // This helper and the three after it share one pattern: awaitOne supplies a context object and
    // a callback, the repository is started with both, and the result handed to the callback
    // becomes the return value. A test can then read top to bottom without its own event loop.
    RepoResult<QList<KeyModel>> keys() {
        return awaitOne<RepoResult<QList<KeyModel>>>(
            [&](QObject* c, auto done) { repository.fetchKeys(kTenant, c, done); });
    }
    RepoResult<QList<KeyDistribution>> distributions() {
        return awaitOne<RepoResult<QList<KeyDistribution>>>(
            [&](QObject* c, auto done) { repository.fetchDistributionsByTenant(kTenant, c, done); });
    }
    RepoResult<KeyReceiptTemplateModel> receiptTemplate() {
        return awaitOne<RepoResult<KeyReceiptTemplateModel>>(
            [&](QObject* c, auto done) { repository.fetchReceiptTemplate(kTenant, c, done); });
    }
    RepoResult<Unit> removeKey(const KeyModel& key) {
        return awaitOne<RepoResult<Unit>>(
            [&](QObject* c, auto done) { repository.removeKey(key, kTenant, c, done); });
    }

    // The one request of an action so far.
    RecordedRequest lastRequest(int action) const {
        // The loop runs to the end without a break, so a later request replaces an earlier one.
        // When action 611 has been sent twice, the second request is returned, and the first must
        // be read before the second call is made.
        std::optional<RecordedRequest> found;
        for (const RecordedRequest& r : server.requests()) {
            if (r.action() == action)
                found = r;
        }
        // QVERIFY returns without a value, so it cannot be used in a function that returns a
        // record. qFatal ends the whole test program instead.
        if (!found)
            qFatal("no request of action %d", action);
        return *found;
    }
};

// Wraps a record as the server would send it: packed into the data field of a query envelope, with
// no error set.
template <class M> ProtoQuery item(const M& message) {
    ProtoQuery q;
    *q.mutable_data() = wire::pack(message);
    return q;
}

// Builds a record from a single number: key(4) has id 4, tenant 1 and the key number "4". Tests
// can then recognize records by id alone.
ProtoSchluessel key(int id) {
    ProtoSchluessel k;
    k.set_schluessel_id(id);
    k.set_pfarrei_id(kTenant);
    k.set_schluessel_nummer(std::to_string(id));
    return k;
}

// The error travels inside an ordinary envelope, so the call itself works at the gRPC level. A
// failure of the call is scripted with Reply::failure instead and takes another path in the
// repository.
ProtoQuery errorItem(communicator::ProtoErrorCode code, std::string message) {
    ProtoQuery q;
    q.mutable_error()->set_code(code);
    q.mutable_error()->set_message(std::move(message));
    return q;
}

// An envelope with data whose Any carries no value.
template <class Envelope> Envelope emptyValue() {
    // Setting the type URL makes the data field present while its value stays empty. That differs
    // from a default envelope, which has no data field, and emptyAnswers expects different results
    // for the two.
    Envelope e;
    e.mutable_data()->set_type_url("type.googleapis.com/key_management.ProtoSchluessel");
    return e;
}

// UnpackTo compares the type name in the Any with M before it parses, so this also checks that the
// repository packed the expected message type.
template <class M> M unpacked(const google::protobuf::Any& any) {
    M message;
    if (!any.UnpackTo(&message))
        qFatal("payload of another type");
    return message;
}

// Builds a handler that ignores the stored records and the call and gives the same reply each
// time. The reply is captured by value because the handler runs after this function has returned.
RecordStore::Handler always(Reply reply) {
    return [reply](Records&, const StoreCall&) { return StoreAnswer{reply, {}}; };
}

// Keeps the order of the list, so a comparison of ids also checks the order of arrival.
QList<qint64> idsOf(const QList<KeyModel>& keys) {
    QList<qint64> ids;
    for (const KeyModel& k : keys)
        ids.append(k.schluesselId);
    return ids;
}

} // namespace

// The tests share no fixture, so a handler, a recorded request or a deleted record in one cannot
// affect another. Q_OBJECT in a source file needs the moc include at the end.
class TestKeyRepository : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this once before the other slots and skips them if it fails. The seed data
    // test later builds a date through AppTime.
    void initTestCase() { QVERIFY(AppTime::initialize()); }

    // How a streamed list ends: records in order with data-less and empty
    // envelopes skipped; "not found" as an empty list even after records;
    // any other error as the server's "Exception: " text.
    void streamEndings_data() {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<QString>("message");
        // The ids are deliberately not ascending: 4 then 2 must come back as 4 then 2, so a sort
        // in the repository would fail this row.
        QTest::newRow("records") << Reply::stream({item(key(4)), item(key(2))}) << true << QList<qint64>{4, 2}
                                 << QString();
        QTest::newRow("data-less and empty envelopes skipped")
            << Reply::stream({item(key(1)), ProtoQuery(), emptyValue<ProtoQuery>(), item(key(3))}) << true
            << QList<qint64>{1, 3} << QString();
        // Two records have already arrived when the error comes. The expected list is empty rather
        // than {1, 2}, and the call still counts as a success.
        QTest::newRow("not found after records is empty")
            << Reply::stream({item(key(1)), item(key(2)), errorItem(communicator::DATA_NOT_FOUND, "keine")})
            << true << QList<qint64>{} << QString();
        // Key 1 arrives before the error but must not reach the caller: a failed result carries no
        // data, not a partial list.
        QTest::newRow("another error")
            << Reply::stream({item(key(1)), errorItem(communicator::AUTH_FORBIDDEN, "Kein Zugriff")}) << false
            << QList<qint64>{} << QStringLiteral("Exception: Kein Zugriff");
        QTest::newRow("nothing at all") << Reply::stream({}) << true << QList<qint64>{} << QString();
    }
    void streamEndings() {
        QFETCH(Reply, reply);
        QFETCH(bool, success);
        QFETCH(QList<qint64>, ids);
        QFETCH(QString, message);
        Fixture f;
        // The handler goes into a fresh fixture for each data row, so one row's reply cannot
        // answer the next.
        f.store.onQueryStream(communicator::KEY_QUERY_STREAM_SCHLUESSEL_BY_TENANT, always(reply));
        const RepoResult<QList<KeyModel>> result = f.keys();
        QCOMPARE(result.isSuccess(), success);
        if (success) {
            QVERIFY(result.data());
            QCOMPARE(idsOf(*result.data()), ids);
        } else {
            QVERIFY(!result.data());
            QCOMPARE(result.message(), message);
            // The error code is fixed here and not a column. A further failing row with a code
            // other than forbidden needs its own column for it.
            QCOMPARE(result.error()->code(), RepoErrorCode::forbidden);
        }
    }

    // A failed call comes back as the module's own marker, not as the
    // gateway's text nor as a server exception; the gateway's text goes to
    // the log.
    void gatewayFailuresComeBackAsTheMarker() {
        Fixture f;
        // The default responder is replaced by an empty one, so the scripted failure set next is
        // what answers the template query.
        f.server.setResponder({});
        f.server.reply(communicator::KEY_QUERY_RECEIPT_TEMPLATE,
                       Reply::failure(grpc::StatusCode::PERMISSION_DENIED, "gesperrt"));
        ProtoQuery same;
        same.set_action(communicator::KEY_QUERY_RECEIPT_TEMPLATE);
        // The same query goes straight through the client first, to learn the text the gateway
        // produces for this failure. The test can then look for that text in the log without
        // spelling it out.
        const GatewayOutcome<ProtoQuery> direct = f.client.query(same, kTenant);
        QVERIFY(direct.isFailure());
        // The recorder is created after the direct call, so the text found in the log has to come
        // from the repository's call.
        LogRecorder log;
        const RepoResult<KeyReceiptTemplateModel> result = f.receiptTemplate();
        QVERIFY(result.isFailure());
        QCOMPARE(result.message(), KeyManagementRepository::kNoValidServerResponse);
        QCOMPARE(result.error()->code(), RepoErrorCode::internal);
        QVERIFY(log.everything().contains(direct.failure().message));
    }

    // A payload that does not decode ends the call there: the client
    // cancels the stream, which would otherwise stay open.
    void undecodablePayloadCancelsTheStream() {
        Fixture f;
        ProtoQuery broken;
        broken.mutable_data()->set_type_url("type.googleapis.com/key_management.ProtoSchluessel");
        // Each 0xff byte has the continuation bit set, so the four bytes start a varint that never
        // ends and protobuf cannot parse them. The type URL is right, so it is the value that
        // fails.
        broken.mutable_data()->set_value(std::string("\xff\xff\xff\xff", 4));
        // The broken record sits between two good ones, and the stream stays open after the last.
        // The server therefore never ends the call itself, and a cancellation can only come from
        // the client.
        f.store.onQueryStream(communicator::KEY_QUERY_STREAM_SCHLUESSEL_BY_TENANT,
                              always(Reply::stream({item(key(1)), broken, item(key(2))}).thenStayOpen()));
        LogRecorder log;
        const RepoResult<QList<KeyModel>> result = f.keys();
        QVERIFY(result.isFailure());
        // Key 1 was decoded before the failure, yet the caller gets no data at all.
        QVERIFY(!result.data());
        QCOMPARE(result.message(), KeyManagementRepository::kNoValidServerResponse);
        QVERIFY(log.everything().contains(QStringLiteral("ProtoSchluessel")));
        const int callId = f.lastRequest(communicator::KEY_QUERY_STREAM_SCHLUESSEL_BY_TENANT).callId;
        QVERIFY(f.server.waitForCancelled(callId));
    }

    // A caller that goes mid-stream hears nothing, and the call is ended.
    void callerGoneMidStream() {
        Fixture f;
        f.store.onQueryStream(communicator::KEY_QUERY_STREAM_AUSGABEN_BY_TENANT,
                              always(Reply::stream({}).thenStayOpen()));
        // Declared outside the inner block because the callback holds a reference to it, and it
        // must still be valid if an answer comes after the caller is gone.
        int answers = 0;
        {
            // The context object is made by hand instead of through awaitOne, since it has to be
            // destroyed while the call is still waiting for an answer.
            QObject caller;
            f.repository.fetchDistributionsByTenant(kTenant, &caller,
                                                    [&](RepoResult<QList<KeyDistribution>>) { ++answers; });
            // Both waits come before the end of the block. Without them the caller could be gone
            // before the server had seen the call, and there would be no open stream to cancel.
            QVERIFY(f.server.waitForRequests(1));
            QTRY_COMPARE(f.server.openCalls(), 1);
        }
        const int callId = f.lastRequest(communicator::KEY_QUERY_STREAM_AUSGABEN_BY_TENANT).callId;
        QVERIFY(f.server.waitForCancelled(callId));
        // The count of answers is checked only after the calls in flight have settled, so a late
        // callback would still be noticed.
        QVERIFY(TestGateway::settle([&] { return f.client.gateway.callsInFlight(); }));
        QCOMPARE(answers, 0);
    }

    // The answer test of unary calls: an empty value is refused except for
    // the template, a missing payload always.
    void emptyAnswers() {
        Fixture f;
        // A removal whose answer has a data field but no value counts as a failure. The predicate
        // below is how a caller can tell this error from others without comparing text.
        f.store.onCommand(communicator::KEY_COMMAND_SCHLUESSEL,
                          always(Reply::answer(emptyValue<ProtoCommand>())));
        const RepoResult<Unit> removed = f.removeKey(KeyModel{.schluesselId = 4});
        QVERIFY(removed.isFailure());
        QCOMPARE(removed.message(), QStringLiteral("EmptyServerResponseException"));
        QVERIFY(KeyManagementRepository::isEmptyServerResponse(*removed.error()));

        // The Any names the key type, not the template type, and its value is empty. The query
        // must still succeed with a default template: tenant 0, optional fields unset and the
        // three switches off.
        f.store.onQuery(communicator::KEY_QUERY_RECEIPT_TEMPLATE,
                        always(Reply::answer(emptyValue<ProtoQuery>())));
        const RepoResult<KeyReceiptTemplateModel> byDefault = f.receiptTemplate();
        QVERIFY(byDefault.isSuccess());
        QCOMPARE(byDefault.data()->pfarreiId, 0);
        QVERIFY(!byDefault.data()->logoBytes && !byDefault.data()->headerText &&
                !byDefault.data()->primaryColor);
        QVERIFY(!byDefault.data()->showAddress && !byDefault.data()->showDepot &&
                !byDefault.data()->showInfo);

        // Registering the same action again replaces the earlier handler, so one fixture can run
        // through the three template answers. This one has no data field at all, which is refused
        // even for the template.
        f.store.onQuery(communicator::KEY_QUERY_RECEIPT_TEMPLATE, always(Reply::answer(ProtoQuery())));
        const RepoResult<KeyReceiptTemplateModel> noData = f.receiptTemplate();
        QCOMPARE(noData.message(), QStringLiteral("EmptyServerResponseException"));

        // A server error keeps its own text behind the "Exception: " prefix and must not be
        // mistaken for an empty answer.
        f.store.onQuery(communicator::KEY_QUERY_RECEIPT_TEMPLATE,
                        always(Reply::errorEnvelope(communicator::VALIDATION_FAILED, "Vorlage fehlt")));
        const RepoResult<KeyReceiptTemplateModel> refused = f.receiptTemplate();
        QCOMPARE(refused.message(), QStringLiteral("Exception: Vorlage fehlt"));
        QVERIFY(!KeyManagementRepository::isEmptyServerResponse(*refused.error()));
    }

    // What each operation sends, answered by the key-management handlers of
    // the devserver: envelopes, payloads, adds with id 0, the active tenant
    // in every payload, and the service each action reaches.
    void requestsOnTheWire() {
        Fixture f;
        QTemporaryDir dir;
        // The sample handlers work with the store and with files in a temporary directory, so both
        // have to exist before the samples are installed.
        FileTransfers files(f.store, dir.path());
        installEventSample(f.store, files, {});
        installKeyManagementSample(f.store, files, {});
        // Reduces a result of any type to whether it succeeded, so that operations with different
        // result types share one helper. The content is dropped because this test reads the
        // recorded requests instead.
        const auto call = [&](auto fn) {
            return awaitOne<bool>([&](QObject* c, Callback<bool> done) {
                fn(c, [done](auto result) { done(result.isSuccess()); });
            });
        };
        // Both the id and the tenant are values that must not be sent: the id 1700000000000 has to
        // become 0 and tenant 3 has to become tenant 1.
        const KeyModel draftKey{
            .schluesselId = 1700000000000, .schluesselNummer = QStringLiteral("N"), .pfarreiId = 3};
        QVERIFY(call([&](QObject* c, auto done) { f.repository.addKey(draftKey, kTenant, c, done); }));
        const auto addedKey = unpacked<ProtoSchluessel>(f.lastRequest(650).command->data());
        QCOMPARE(addedKey.schluessel_id(), 0);
        QCOMPARE(addedKey.pfarrei_id(), kTenant);
        QCOMPARE(f.lastRequest(650).command->operation(), communicator::CRUD_ADD);

        // Whatever id the draft carries locally, the payload must say 0. The room assignment that
        // follows shows the same with a visible number: 55 goes in and 0 goes out.
        KeyDistribution draft = KeyDistribution::newDraft(KeyModel{.schluesselId = 9, .pfarreiId = kTenant});
        QVERIFY(call([&](QObject* c, auto done) { f.repository.addDistribution(draft, kTenant, c, done); }));
        QCOMPARE(unpacked<key_management::ProtoSchluesselausgabe>(f.lastRequest(652).command->data())
                     .schluesselausgabe_id(),
                 0);
        QVERIFY(call([&](QObject* c, auto done) {
            f.repository.addRoomAssignment(
                RoomKeyModel{.raumschluesselId = 55, .raumId = 1, .schluesselId = 9}, kTenant, c, done);
        }));
        QCOMPARE(unpacked<key_management::ProtoRaumschluessel>(f.lastRequest(651).command->data())
                     .raumschluessel_id(),
                 0);
        TxtModel type;
        type.langId = 1;
        type.ident = 9;
        type.txtName = QStringLiteral("Tresor");
        type.txtArt = QStringLiteral("schluesseltyp");
        QVERIFY(call([&](QObject* c, auto done) { f.repository.addType(type, kTenant, c, done); }));
        QCOMPARE(f.lastRequest(655).command->operation(), communicator::CRUD_ADD);

        QVERIFY(call([&](QObject* c, auto done) { f.repository.fetchAllListExcel(kTenant, true, c, done); }));
        // Both list exports use action 611 and the same message. The list of all keys is marked by
        // leaving the key id unset, which is why presence is tested and not a value of 0.
        const auto all = unpacked<key_management::ProtoKeyListPdfRequest>(f.lastRequest(611).query->data());
        QVERIFY(!all.has_schluessel_id());
        QCOMPARE(all.pfarrei_id(), kTenant);
        QVERIFY(all.include_inactive());
        QVERIFY(
            call([&](QObject* c, auto done) { f.repository.fetchListExcel(9, kTenant, false, c, done); }));
        const auto one = unpacked<key_management::ProtoKeyListPdfRequest>(f.lastRequest(611).query->data());
        QCOMPARE(one.schluessel_id(), 9);
        QVERIFY(!one.include_inactive());

        QVERIFY(call([&](QObject* c, auto done) { f.repository.fetchRoomAssignments(2, kTenant, c, done); }));
        // The key id is carried in the envelope's own get_id field, so no payload is unpacked
        // here.
        QCOMPARE(f.lastRequest(603).query->get_id(), 2);
        QVERIFY(call([&](QObject* c, auto done) { f.repository.fetchRooms(kTenant, c, done); }));
        QVERIFY(call([&](QObject* c, auto done) { f.repository.fetchBuildings(kTenant, c, done); }));
        QVERIFY(call([&](QObject* c, auto done) { f.repository.fetchKeys(kTenant, c, done); }));

        KeyReceiptTemplateModel emptyStored; // read from an empty answer: tenant 0
        QVERIFY(call([&](QObject* c, auto done) {
            f.repository.upsertReceiptTemplate(emptyStored, kTenant, c, done);
        }));
        QCOMPARE(unpacked<key_management::ProtoKeyReceiptTemplate>(f.lastRequest(654).command->data())
                     .pfarrei_id(),
                 kTenant);

        // Goes over everything sent so far, so an operation added above is covered without further
        // code. The gRPC method name must contain the service that the routing table gives for the
        // action.
        for (const RecordedRequest& r : f.server.requests()) {
            if (!r.query && !r.command)
                continue; // the live stream a command opens
            const char* service = wire::serviceName(wire::serviceForAction(r.action()));
            QVERIFY2(QString::fromStdString(r.method).contains(QLatin1String(service)), r.method.c_str());
            // A second check that does not depend on the routing table: only actions 200 and 201
            // may reach the Events service, and they must.
            const bool events = r.action() == 200 || r.action() == 201;
            QCOMPARE(QString::fromStdString(r.method).contains(QLatin1String("Events")), events);
        }
    }

    // The seed data serves every key-management action of the tenant.
    void seedDataServesTheModule() {
        Fixture f;
        QTemporaryDir dir;
        FileTransfers files(f.store, dir.path());
        installEventSample(f.store, files, {});
        installKeyManagementSample(f.store, files, {});

        const RepoResult<QList<KeyModel>> keys = f.keys();
        QVERIFY(keys.isSuccess());
        QVERIFY(keys.data()->size() >= 30 && keys.data()->size() <= 50);
        QStringList numbers;
        for (const KeyModel& k : *keys.data())
            numbers.append(k.schluesselNummer);
        // The comparison is case-sensitive, so "A" and "a" must both exist as separate numbers,
        // next to the one-digit "9" and the two-digit "10".
        for (const char* n : {"9", "10", "A", "a"})
            QVERIFY2(numbers.contains(QLatin1String(n)), n);

        const RepoResult<QList<KeyDistribution>> list = f.distributions();
        QVERIFY(list.isSuccess());
        QVERIFY(list.data()->size() >= 500);
        const auto counts = countsByKeyId(*list.data());
        int open = 0, total = 0, linked = 0;
        for (const DistributionCounts& c : counts) {
            open += c.open;
            total += c.total;
        }
        for (const KeyDistribution& d : *list.data())
            linked += d.keyId != 0 ? 1 : 0;
        // Each distribution must be counted exactly once across the keys. One that was left out or
        // counted twice would make the sum differ from the list size.
        QCOMPARE(total, list.data()->size());
        // The strict bounds require at least one open and at least one returned distribution. The
        // return step further down relies on finding an open one.
        QVERIFY(open > 0 && open < total);
        QVERIFY(linked > 0);

        const auto rooms = awaitOne<RepoResult<QList<KeyRoomOptionModel>>>(
            [&](QObject* c, auto done) { f.repository.fetchRooms(kTenant, c, done); });
        QVERIFY(rooms.isSuccess() && !rooms.data()->isEmpty());
        const qint64 firstKey = keys.data()->first().schluesselId;
        const auto assigned = awaitOne<RepoResult<QList<RoomKeyModel>>>(
            [&](QObject* c, auto done) { f.repository.fetchRoomAssignments(firstKey, kTenant, c, done); });
        QVERIFY(assigned.isSuccess() && !assigned.data()->isEmpty());
        // Checks the references between two separate queries: every assignment belongs to the
        // requested key and names a room that the room list contains.
        for (const RoomKeyModel& r : *assigned.data()) {
            QCOMPARE(r.schluesselId, firstKey);
            QVERIFY(std::any_of(rooms.data()->begin(), rooms.data()->end(),
                                [&](const KeyRoomOptionModel& room) { return room.id == r.raumId; }));
        }

        const RepoResult<KeyReceiptTemplateModel> stored = f.receiptTemplate();
        QVERIFY(stored.isSuccess());
        // A PNG file starts with the byte 0x89 followed by "PNG". The hex escape ends at the P,
        // which is not a hex digit.
        QVERIFY(stored.data()->logoBytes && stored.data()->logoBytes->startsWith("\x89PNG"));

        const qint64 firstDistribution = list.data()->first().schluesselausgabeId;
        const auto receipt = awaitOne<RepoResult<KeyFilePayload>>([&](QObject* c, auto done) {
            f.repository.fetchReceiptPdf(firstDistribution, kTenant, c, done);
        });
        QVERIFY(receipt.isSuccess());
        QVERIFY(receipt.data()->bytes.startsWith("%PDF-"));
        QVERIFY(receipt.data()->suggestedFilename.endsWith(QLatin1String(".pdf")));
        const auto sheet = awaitOne<RepoResult<KeyFilePayload>>(
            [&](QObject* c, auto done) { f.repository.fetchAllListExcel(kTenant, true, c, done); });
        QVERIFY(sheet.isSuccess());
        // An xlsx workbook is a ZIP archive, and those start with "PK", 3, 4. Only the signature
        // and the file name are checked, not the sheets.
        QVERIFY(sheet.data()->bytes.startsWith("PK\x03\x04"));
        QVERIFY(sheet.data()->suggestedFilename.endsWith(QLatin1String(".xlsx")));

        // A return is stored and read back closed.
        KeyDistribution open1;
        // Takes the first open distribution of the list fetched above. Its id and key id are the
        // reference for the checks after the return.
        for (const KeyDistribution& d : *list.data()) {
            if (d.isOpen()) {
                open1 = d;
                break;
            }
        }
        const qint64 returnedAt = AppTime::toProtoMillis(AppTime::dateTime(2025, 6, 1, 10));
        const auto returned = awaitOne<RepoResult<KeyDistribution>>([&](QObject* c, auto done) {
            // copyWith changes only the return time, so the record keeps its id and the server
            // updates it instead of adding another.
            f.repository.returnDistribution(open1.copyWith({.schluesselausgabeZurueck = returnedAt}), kTenant,
                                            c, done);
        });
        QVERIFY(returned.isSuccess());
        QCOMPARE(returned.data()->schluesselausgabeZurueck, returnedAt);
        QCOMPARE(returned.data()->schluesselausgabeId, open1.schluesselausgabeId);
        const auto after = f.distributions();
        // The counts from before the return are the baseline, so the list has to be fetched again:
        // a key with 3 open distributions must now show 2.
        QCOMPARE(countsByKeyId(*after.data()).value(open1.schluesselId).open,
                 counts.value(open1.schluesselId).open - 1);

        // A delete answers the stored record, which the repository accepts.
        QVERIFY(f.removeKey(keys.data()->last()).isSuccess());
        // The list fetched at the start still holds the old size, so with 40 keys before, the new
        // fetch must give 39.
        QCOMPARE(f.keys().data()->size(), keys.data()->size() - 1);
    }
};

// Used inside the namespace so that the test class can be named without a qualifier.
ORV_TEST_GUILESS_MAIN(TestKeyRepository)

} // namespace tst_key_repository

#include "tst_key_repository.moc"

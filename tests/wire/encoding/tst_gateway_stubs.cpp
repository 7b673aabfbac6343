// The generated stubs against the test gateway over real loopback gRPC:
// every method path of the contract, its calling style, and what the
// gateway records and can be scripted to answer.

#include <atomic>
#include <memory>

#include <QtTest>

#include <grpcpp/generic/generic_stub.h>
#include <grpcpp/grpcpp.h>

#include "clientlog.grpc.pb.h"
#include "communicator.grpc.pb.h"
#include "core.pb.h"
#include "support/test_gateway.h"
#include "support/test_main.h"
#include "wire/any_codec.h"

using namespace orv;
using namespace std::chrono_literals;

// Its own namespace: the tests of an area are compiled together.
namespace tst_gateway_stubs {
using communicator::ProtoCommand;
using communicator::ProtoQuery;
using test::Reply;
using test::TestGateway;

namespace {

// Full method paths in the form the gateway records them; requestsTo() selects by them.
constexpr char kLive[] = "/communicator.CommunicatorLive/LiveData";
constexpr char kLogs[] = "/clientlog.CommunicatorClientLog/SubmitLogs";

// The deadline counts from this call, so it belongs right before the RPC. dataServices() compares
// these literal values header by header, so a change here has to be made there too.
void addDataMetadata(grpc::ClientContext& context, const std::string& tenant, std::chrono::seconds deadline) {
    context.AddMetadata("authorization", "Bearer token-1");
    context.AddMetadata("tenant-id", tenant);
    context.AddMetadata("correlation-id", "1772356502417000");
    context.AddMetadata("x-release-id", "102");
    context.AddMetadata("x-track", "stable");
    context.set_deadline(std::chrono::system_clock::now() + deadline);
}

std::string fromHex(const char* text) {
    return QByteArray::fromHex(QByteArray(text)).toStdString();
}

// A getId of 0 leaves the field unset. Equal arguments build equal messages, which lets
// dataServices() compare the recorded bytes with a second queryFor(806, 11). The cast takes the
// raw action numbers the tests are written in.
ProtoQuery queryFor(int action, int getId = 0) {
    ProtoQuery q;
    q.set_action(static_cast<communicator::ProtoAction>(action));
    if (getId)
        q.set_get_id(getId);
    q.mutable_meta()->set_tenant_id(7);
    return q;
}

// The id inside the packed payload tells the tests which scripted answer arrived; txtIdOf() reads
// it back.
ProtoQuery txtAnswer(int action, int id) {
    core::ProtoTxt txt;
    txt.set_id(id);
    ProtoQuery q;
    q.set_action(static_cast<communicator::ProtoAction>(action));
    *q.mutable_data() = wire::pack(txt);
    return q;
}

// unpackInto() yields a value that tests true when unpacking fails. Such a payload becomes -1,
// which matches none of the ids the tests script.
int txtIdOf(const ProtoQuery& q) {
    core::ProtoTxt txt;
    return wire::unpackInto(q.data(), txt) ? -1 : txt.id();
}

// The timestamp is fixed, so two calls give equal messages and the live tests can compare what was
// recorded with a newly built heartbeat.
ProtoCommand heartbeat() {
    ProtoCommand c;
    c.mutable_meta()->set_system_action(communicator::SYSTEM_ACTION_HEARTBEAT);
    (*c.mutable_meta()->mutable_fields())["timestamp"] = "2026-03-01T09:15:02.417Z";
    return c;
}

// A unary query through the callback API. Waits for the call's end when
// destroyed, so no callback outlives what it writes to, also when a check
// fails half-way.
struct PendingQuery {
    // Starts the call at once. gRPC uses the context and the answer until the callback has run,
    // and the callback holds this pointer, so the object must stay at its address. All members,
    // code included, are initialised before this body runs.
    template <class Stub> PendingQuery(Stub& stub, ProtoQuery q) : request(std::move(q)) {
        stub.async()->Query(&context, &request, &answer, [this](grpc::Status s) { code = s.error_code(); });
    }
    // The cancel ends a call that the gateway still holds, which could otherwise keep the wait
    // going; on a finished call it has no effect.
    ~PendingQuery() {
        context.TryCancel();
        TestGateway::waitFor([this] { return done(); });
    }
    // Status codes start at 0 for OK, so -1 can only mean that the callback has not run yet.
    bool done() const { return code.load() != -1; }
    bool waitDone() const {
        return TestGateway::waitFor([this] { return done(); });
    }

    grpc::ClientContext context;
    const ProtoQuery request;
    ProtoQuery answer;
    // Atomic because the callback runs on a gRPC thread while the test polls. It is written after
    // the answer is complete, so once done() is true the answer can be read without a lock.
    std::atomic<int> code{-1};
};

// Holds the results by value, so a test can check them after the stub and the contexts of the
// calls are gone.
struct DataOutcome {
    grpc::Status queryStatus;
    ProtoQuery queryAnswer;
    grpc::Status streamStatus;
    std::vector<ProtoQuery> streamed;
    grpc::Status commandStatus;
    ProtoCommand commandAnswer;
};

// Query, QueryStream and Command of one data service, each with its action.
template <class Service>
DataOutcome callDataService(const std::shared_ptr<grpc::Channel>& channel, int queryAction, int streamAction,
                            int commandAction) {
    // The three calls run one after the other, and dataServices() relies on that order when it
    // indexes the recorded requests. Each call has its own context, because a ClientContext must
    // not be used for a second call.
    auto stub = Service::NewStub(channel);
    DataOutcome out;
    {
        grpc::ClientContext context;
        addDataMetadata(context, "7", 30s);
        out.queryStatus = stub->Query(&context, queryFor(queryAction, 11), &out.queryAnswer);
    }
    {
        grpc::ClientContext context;
        addDataMetadata(context, "7", 30s);
        auto reader = stub->QueryStream(&context, queryFor(streamAction));
        ProtoQuery item;
        while (reader->Read(&item))
            out.streamed.push_back(item);
        // Read() returns false both at a normal end and on a failure; only the status from
        // Finish() tells them apart.
        out.streamStatus = reader->Finish();
    }
    {
        grpc::ClientContext context;
        addDataMetadata(context, "7", 30s);
        ProtoCommand command;
        command.set_action(static_cast<communicator::ProtoAction>(commandAction));
        command.set_operation(communicator::CRUD_UPDATE);
        out.commandStatus = stub->Command(&context, command, &out.commandAnswer);
    }
    return out;
}

using DataCaller = DataOutcome (*)(const std::shared_ptr<grpc::Channel>&, int, int, int);

} // namespace

} // namespace tst_gateway_stubs

// The macro has to stand at global scope and before the first use of the type as a test column,
// which is why the namespace is closed here and opened again below.
Q_DECLARE_METATYPE(tst_gateway_stubs::DataCaller)

namespace tst_gateway_stubs {

// Every test function, and every data row, gets a gateway and a channel of its own from init().
// Scripts, recorded requests and call counts therefore start empty, and the tests can compare
// exact counts and indexes.
class tst_GatewayStubs : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dataServices_data();
    void dataServices();
    void unaryOutcomes_data();
    void unaryOutcomes();
    void streamFailsAfterItems();
    void oneShotRepliesComeFirst();
    void responderAndUndeclaredActions();
    void rawBytesBothWays();
    void heldCallWaitsForRelease();
    void heldCallEndsWhenClientGivesUp();
    void liveCallBothWays();
    void liveCallFailsWhenScripted();
    void logUploads();
    void shutdownEndsOpenCalls();

private:
    std::unique_ptr<TestGateway> m_gateway;
    std::shared_ptr<grpc::Channel> m_channel;
};

// Creating the channel does not connect yet; the first call does. The gateway has to exist before
// it, since it supplies the target address.
void tst_GatewayStubs::init() {
    m_gateway = std::make_unique<TestGateway>();
    m_channel = grpc::CreateChannel(m_gateway->target(), grpc::InsecureChannelCredentials());
}

// The client side goes first. The gateway pointer may already be empty here, as after
// shutdownEndsOpenCalls(), and resetting it again does nothing.
void tst_GatewayStubs::cleanup() {
    m_channel.reset();
    m_gateway.reset();
}

// Replies are scripted by action number, not by method, so the three numbers of a row differ to
// give each call its own answer.
void tst_GatewayStubs::dataServices_data() {
    QTest::addColumn<DataCaller>("call");
    QTest::addColumn<QString>("service");
    QTest::addColumn<int>("queryAction");
    QTest::addColumn<int>("streamAction");
    QTest::addColumn<int>("commandAction");

    QTest::newRow("core") << &callDataService<communicator::CommunicatorCore> << "CommunicatorCore" << 806
                          << 801 << 851;
    QTest::newRow("members") << &callDataService<communicator::CommunicatorMembers> << "CommunicatorMembers"
                             << 300 << 305 << 350;
    QTest::newRow("events") << &callDataService<communicator::CommunicatorEvents> << "CommunicatorEvents"
                            << 205 << 254 << 250;
    QTest::newRow("documents")
        << &callDataService<communicator::CommunicatorDocuments> << "CommunicatorDocuments" << 110 << 121
        << 150;
    QTest::newRow("work time")
        << &callDataService<communicator::CommunicatorWorkTime> << "CommunicatorWorkTime" << 408 << 401
        << 450;
}

void tst_GatewayStubs::dataServices() {
    QFETCH(DataCaller, call);
    QFETCH(QString, service);
    QFETCH(int, queryAction);
    QFETCH(int, streamAction);
    QFETCH(int, commandAction);

    m_gateway->reply(queryAction, Reply::answer(txtAnswer(queryAction, 1)));
    m_gateway->reply(streamAction, Reply::stream({txtAnswer(streamAction, 1), txtAnswer(streamAction, 2),
                                                  txtAnswer(streamAction, 3)}));
    ProtoCommand commandAnswer;
    commandAnswer.set_action(static_cast<communicator::ProtoAction>(commandAction));
    commandAnswer.mutable_error()->set_code(communicator::ERROR_NONE);
    m_gateway->reply(commandAction, Reply::answer(commandAnswer));

    // Taken before the first call, as the lower bound for all three recorded deadlines.
    const auto sentAt = std::chrono::system_clock::now();
    const DataOutcome out = call(m_channel, queryAction, streamAction, commandAction);

    QVERIFY2(out.queryStatus.ok(), out.queryStatus.error_message().c_str());
    QCOMPARE(txtIdOf(out.queryAnswer), 1);
    QVERIFY2(out.streamStatus.ok(), out.streamStatus.error_message().c_str());
    QCOMPARE(int(out.streamed.size()), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(txtIdOf(out.streamed[size_t(i)]), i + 1);
    QVERIFY2(out.commandStatus.ok(), out.commandStatus.error_message().c_str());
    // Compared as serialized bytes, so a field added, lost or changed on the way fails the test,
    // not just a wrong action.
    QCOMPARE(out.commandAnswer.SerializeAsString(), commandAnswer.SerializeAsString());

    const auto requests = m_gateway->requests();
    QCOMPARE(int(requests.size()), 3);
    const std::string prefix = "/communicator." + service.toStdString() + "/";
    const std::string methods[] = {prefix + "Query", prefix + "QueryStream", prefix + "Command"};
    const int actions[] = {queryAction, streamAction, commandAction};
    for (int i = 0; i < 3; ++i) {
        const test::RecordedRequest& r = requests[size_t(i)];
        QCOMPARE(QString::fromStdString(r.method), QString::fromStdString(methods[i]));
        QCOMPARE(r.action(), actions[i]);
        // With value_or(""), a missing header shows up as a failed comparison instead of an access
        // to an empty optional.
        QCOMPARE(r.header("authorization").value_or(""), std::string("Bearer token-1"));
        QCOMPARE(r.headerCount("authorization"), 1);
        QCOMPARE(r.header("tenant-id").value_or(""), std::string("7"));
        QCOMPARE(r.header("correlation-id").value_or(""), std::string("1772356502417000"));
        QCOMPARE(r.header("x-release-id").value_or(""), std::string("102"));
        QCOMPARE(r.header("x-track").value_or(""), std::string("stable"));
        QVERIFY(r.deadline);
        // gRPC sends a deadline as the time that remains, so the server's value is not exactly the
        // one the client set. The client sets 30 s; accepted is anything later than 25 s after
        // sentAt and at most 31 s from now.
        QVERIFY(*r.deadline > sentAt + 25s && *r.deadline <= std::chrono::system_clock::now() + 31s);
    }
    // The request arrives as sent, envelope and bytes.
    QVERIFY(requests[0].query);
    QCOMPARE(requests[0].query->get_id(), 11);
    QCOMPARE(requests[0].bytes, queryFor(queryAction, 11).SerializeAsString());
    QVERIFY(requests[2].command);
    QCOMPARE(requests[2].command->operation(), communicator::CRUD_UPDATE);
}

// A status code other than 0 is a failed call. An error code comes with status 0, because that
// error travels inside a normal answer. With both at 0 and nothing scripted, the gateway sends the
// request back.
void tst_GatewayStubs::unaryOutcomes_data() {
    QTest::addColumn<bool>("scripted");
    QTest::addColumn<int>("statusCode");
    QTest::addColumn<QString>("statusMessage");
    QTest::addColumn<int>("errorCode");

    QTest::newRow("unavailable") << true << int(grpc::StatusCode::UNAVAILABLE) << "connection closed" << 0;
    QTest::newRow("unauthenticated") << true << int(grpc::StatusCode::UNAUTHENTICATED) << "token expired"
                                     << 0;
    QTest::newRow("error envelope") << true << 0 << "" << int(communicator::DATA_NOT_FOUND);
    QTest::newRow("unscripted echoes the request") << false << 0 << "" << 0;
}

void tst_GatewayStubs::unaryOutcomes() {
    QFETCH(bool, scripted);
    QFETCH(int, statusCode);
    QFETCH(QString, statusMessage);
    QFETCH(int, errorCode);

    // 806 is the action of the query below and 851 that of the command, so each row covers both
    // message types. For the unscripted row the loop registers nothing.
    for (int action : {806, 851}) {
        if (scripted && errorCode)
            m_gateway->reply(action,
                             Reply::errorEnvelope(communicator::ProtoErrorCode(errorCode), "nicht gefunden"));
        else if (scripted)
            m_gateway->reply(action,
                             Reply::failure(grpc::StatusCode(statusCode), statusMessage.toStdString()));
    }
    auto stub = communicator::CommunicatorCore::NewStub(m_channel);

    grpc::ClientContext queryContext;
    ProtoQuery query = queryFor(806, 4);
    ProtoQuery queryAnswer;
    const grpc::Status queryStatus = stub->Query(&queryContext, query, &queryAnswer);

    grpc::ClientContext commandContext;
    ProtoCommand command;
    command.set_action(communicator::PROF_COMMAND_DASHBOARD_CONFIG);
    command.set_operation(communicator::CRUD_ADD);
    ProtoCommand commandAnswer;
    const grpc::Status commandStatus = stub->Command(&commandContext, command, &commandAnswer);

    // The error envelope row also expects status 0 and an empty message here: for gRPC that call
    // succeeded.
    for (const grpc::Status& status : {queryStatus, commandStatus}) {
        QCOMPARE(int(status.error_code()), statusCode);
        QCOMPARE(QString::fromStdString(status.error_message()), statusMessage);
    }
    // A failed call has no answer to look at, so these rows end here.
    if (statusCode != 0)
        return;
    // The envelope repeats the action of the request and carries an error but no data. The same
    // script therefore gives a query answer for 806 and a command answer for 851.
    if (errorCode) {
        QCOMPARE(int(queryAnswer.error().code()), errorCode);
        QCOMPARE(queryAnswer.action(), communicator::PROF_QUERY_DASHBOARD_CONFIG);
        QCOMPARE(int(commandAnswer.error().code()), errorCode);
        QCOMPARE(commandAnswer.action(), communicator::PROF_COMMAND_DASHBOARD_CONFIG);
        QVERIFY(!queryAnswer.has_data());
    } else {
        QCOMPARE(queryAnswer.SerializeAsString(), query.SerializeAsString());
        QCOMPARE(commandAnswer.SerializeAsString(), command.SerializeAsString());
    }
}

// Three actions for three ways a stream can end: 801 sends two items and then fails, 805 answers
// with an error envelope, and 802 has no script. Items sent before a failure still reach the
// reader, and the failure itself shows only in Finish().
void tst_GatewayStubs::streamFailsAfterItems() {
    m_gateway->reply(801, Reply::stream({txtAnswer(801, 1), txtAnswer(801, 2)})
                              .thenFail(grpc::StatusCode::UNAVAILABLE, "connection closed"));
    m_gateway->reply(805, Reply::errorEnvelope(communicator::AUTH_FORBIDDEN, "verboten"));
    auto stub = communicator::CommunicatorCore::NewStub(m_channel);

    grpc::ClientContext context;
    auto reader = stub->QueryStream(&context, queryFor(801));
    ProtoQuery item;
    std::vector<int> ids;
    while (reader->Read(&item))
        ids.push_back(txtIdOf(item));
    const grpc::Status status = reader->Finish();
    QCOMPARE(ids, std::vector<int>({1, 2}));
    QCOMPARE(status.error_code(), grpc::StatusCode::UNAVAILABLE);
    QCOMPARE(status.error_message(), std::string("connection closed"));

    // An error envelope is the one item of its stream; unscripted streams are empty.
    grpc::ClientContext errorContext;
    auto errorReader = stub->QueryStream(&errorContext, queryFor(805));
    QVERIFY(errorReader->Read(&item));
    QCOMPARE(item.error().code(), communicator::AUTH_FORBIDDEN);
    QVERIFY(!errorReader->Read(&item));
    QVERIFY(errorReader->Finish().ok());

    grpc::ClientContext emptyContext;
    auto emptyReader = stub->QueryStream(&emptyContext, queryFor(802));
    QVERIFY(!emptyReader->Read(&item));
    QVERIFY(emptyReader->Finish().ok());
}

// The standing reply is registered first and still waits until the one-shots are used up. These
// are taken in the order they were added: the first call fails with "first", the second gets 5
// after 20 ms, and the third and fourth both get 9.
void tst_GatewayStubs::oneShotRepliesComeFirst() {
    m_gateway->reply(300, Reply::answer(txtAnswer(300, 9)));
    m_gateway->replyOnce(300, Reply::failure(grpc::StatusCode::UNAVAILABLE, "first"));
    m_gateway->replyOnce(300, Reply::answer(txtAnswer(300, 5)).after(20ms));
    auto stub = communicator::CommunicatorMembers::NewStub(m_channel);

    std::vector<std::string> outcomes;
    for (int i = 0; i < 4; ++i) {
        grpc::ClientContext context;
        ProtoQuery answer;
        const grpc::Status status = stub->Query(&context, queryFor(300), &answer);
        // A failed call adds its message and a good one its id, so a single list shows the order
        // of both.
        outcomes.push_back(status.ok() ? std::to_string(txtIdOf(answer)) : status.error_message());
    }
    QCOMPARE(outcomes, std::vector<std::string>({"first", "5", "9", "9"}));
}

// A responder decides before the scripts; scripts also serve action numbers
// that the enumeration does not declare.
void tst_GatewayStubs::responderAndUndeclaredActions() {
    // An empty optional passes the request on to the scripts. Id 5 is answered with 500 although
    // 806 is scripted as well; id 6 falls through and gets 806.
    m_gateway->setResponder([](const test::RecordedRequest& request) -> std::optional<Reply> {
        if (request.query && request.query->get_id() == 5)
            return Reply::answer(txtAnswer(request.action(), 500));
        return std::nullopt;
    });
    // The script is found by its key 999; the answer itself carries action 0, and the test looks
    // only at its id.
    m_gateway->reply(999, Reply::answer(txtAnswer(0, 999)));
    m_gateway->reply(806, Reply::answer(txtAnswer(806, 806)));
    auto stub = communicator::CommunicatorCore::NewStub(m_channel);

    // A failed call comes back as a negative number, such as -14 for UNAVAILABLE, so a failed
    // comparison shows the status code.
    auto ask = [&](ProtoQuery q) {
        grpc::ClientContext context;
        ProtoQuery answer;
        const grpc::Status status = stub->Query(&context, q, &answer);
        return status.ok() ? txtIdOf(answer) : -int(status.error_code());
    };
    QCOMPARE(ask(queryFor(806, 5)), 500);
    QCOMPARE(ask(queryFor(806, 6)), 806);

    ProtoQuery undeclared;
    // An unknown field with the number of the action field goes out in the same wire form as a set
    // action. This sends 999 without handing the setter a value its enumeration lacks.
    undeclared.mutable_unknown_fields()->AddVarint(ProtoQuery::kActionFieldNumber, 999);
    QCOMPARE(ask(undeclared), 999);
    QCOMPARE(m_gateway->requests().back().action(), 999);
}

void tst_GatewayStubs::rawBytesBothWays() {
    // Raw answers go out as they are; one that does not decode fails the call.
    const std::string truncated = fromHex("0a056162"); // field 1 of 5 bytes, 2 present
    // The valid item comes first, so the test also sees that items ahead of a bad one are still
    // delivered.
    m_gateway->reply(801, Reply::raw({txtAnswer(801, 1).SerializeAsString(), truncated}));
    m_gateway->reply(806, Reply::raw({truncated}));
    auto stub = communicator::CommunicatorCore::NewStub(m_channel);
    grpc::ClientContext streamContext;
    auto reader = stub->QueryStream(&streamContext, queryFor(801));
    ProtoQuery item;
    QVERIFY(reader->Read(&item));
    QCOMPARE(txtIdOf(item), 1);
    // gRPC ends the read side at an item it cannot decode; the status it
    // then reports is the server's own, so a reader cannot tell this from
    // a normal end by the status alone.
    QVERIFY(!reader->Read(&item));
    // Completes the call. Its status is left unchecked for the reason given above.
    reader->Finish();
    grpc::ClientContext context;
    ProtoQuery answer;
    // Unlike the stream, a unary call does report an answer it cannot decode as a failure.
    QVERIFY(!stub->Query(&context, queryFor(806), &answer).ok());

    // Requests are recorded byte for byte, also those that do not decode
    // and those to a method the contract lacks.
    grpc::GenericStub generic(m_channel);
    // The generic stub sends ready-made bytes to any path, which the generated stubs cannot do.
    // The callback writes to locals of this lambda, so the lambda waits for it before it returns;
    // if the first wait runs out, it cancels the call and waits again.
    auto send = [&](const std::string& method, const std::string& bytes) {
        grpc::ClientContext rawContext;
        grpc::Slice slice(bytes);
        grpc::ByteBuffer request(&slice, 1);
        grpc::ByteBuffer response;
        std::atomic<int> code{-1};
        generic.UnaryCall(&rawContext, method, grpc::StubOptions(), &request, &response,
                          [&](grpc::Status s) { code = s.error_code(); });
        if (!TestGateway::waitFor([&] { return code.load() != -1; })) {
            rawContext.TryCancel();
            TestGateway::waitFor([&] { return code.load() != -1; });
        }
        return grpc::StatusCode(code.load());
    };
    // The method exists and its message is broken, which gives INVALID_ARGUMENT; the unknown
    // method below gives UNIMPLEMENTED.
    QCOMPARE(send("/communicator.CommunicatorCore/Query", truncated), grpc::StatusCode::INVALID_ARGUMENT);
    QCOMPARE(send("/communicator.CommunicatorCore/Delete", fromHex("1801")), grpc::StatusCode::UNIMPLEMENTED);

    const auto requests = m_gateway->requests();
    // Requests 0 and 1 are the two stub calls with 801 and 806; 2 and 3 come from send(). The
    // broken one keeps its bytes but has no parsed query.
    QCOMPARE(int(requests.size()), 4);
    QCOMPARE(requests[2].bytes, truncated);
    QVERIFY(!requests[2].query);
    QCOMPARE(requests[3].method, std::string("/communicator.CommunicatorCore/Delete"));
}

// Releasing by action picks out one call: 111 goes free although 110 has been held longer. Without
// an argument releaseHeld() frees what is left. Both forms return how many calls they released.
void tst_GatewayStubs::heldCallWaitsForRelease() {
    m_gateway->reply(110, Reply::answer(txtAnswer(110, 3)).held());
    m_gateway->reply(111, Reply::answer(txtAnswer(111, 4)).held());
    auto stub = communicator::CommunicatorDocuments::NewStub(m_channel);

    // A blocking Query() would never return here, because this same thread has to release the call
    // later.
    PendingQuery first(*stub, queryFor(110));
    // Waiting until the gateway holds the call makes the order certain; without it, a release
    // could come before the call has arrived.
    QVERIFY(m_gateway->waitForHeld(1));
    PendingQuery second(*stub, queryFor(111));
    QVERIFY(m_gateway->waitForHeld(2));
    QVERIFY(!first.done());

    QCOMPARE(m_gateway->releaseHeld(111), 1);
    QVERIFY(second.waitDone());
    QCOMPARE(second.code.load(), int(grpc::StatusCode::OK));
    QCOMPARE(txtIdOf(second.answer), 4);
    QVERIFY(!first.done());
    QCOMPARE(m_gateway->heldCount(), 1);

    QCOMPARE(m_gateway->releaseHeld(), 1);
    QVERIFY(first.waitDone());
    QCOMPARE(first.code.load(), int(grpc::StatusCode::OK));
    QCOMPARE(txtIdOf(first.answer), 3);
}

// The reply is held and never released, so Read() blocks until the client's own 300 ms deadline
// ends the call.
void tst_GatewayStubs::heldCallEndsWhenClientGivesUp() {
    m_gateway->reply(121, Reply::stream({txtAnswer(121, 1)}).held());
    auto stub = communicator::CommunicatorDocuments::NewStub(m_channel);

    grpc::ClientContext context;
    context.set_deadline(std::chrono::system_clock::now() + 300ms);
    auto reader = stub->QueryStream(&context, queryFor(121));
    ProtoQuery item;
    QVERIFY(!reader->Read(&item));
    QCOMPARE(reader->Finish().error_code(), grpc::StatusCode::DEADLINE_EXCEEDED);
    // The server side saw the cancellation and let go of the call.
    QVERIFY(TestGateway::waitFor([&] { return m_gateway->heldCount() == 0; }));
    // The abandoned call is no longer in the gateway's list, so there is nothing left to release.
    QCOMPARE(m_gateway->releaseHeld(), 0);
}

void tst_GatewayStubs::liveCallBothWays() {
    m_gateway->setAnswerHeartbeats(true);
    auto stub = communicator::CommunicatorLive::NewStub(m_channel);
    grpc::ClientContext context;
    context.AddMetadata("authorization", "Bearer token-1");
    context.AddMetadata("is-app-new-started", "1");
    context.AddMetadata("x-release-id", "102");
    auto stream = stub->LiveData(&context);
    // The stream exists on the client before the gateway has necessarily seen the call. Without
    // this wait the push below could find no open call.
    QVERIFY(m_gateway->waitForLiveCalls(1));

    // The client's heartbeat is recorded and answered.
    QVERIFY(stream->Write(heartbeat()));
    ProtoCommand received;
    QVERIFY(stream->Read(&received));
    QCOMPARE(received.meta().system_action(), communicator::SYSTEM_ACTION_HEARTBEAT);
    // The absent action is what sets a heartbeat apart from a pushed change such as the one below.
    QVERIFY(!received.has_action());
    QVERIFY(m_gateway->waitForLiveWrites(1));
    QCOMPARE(m_gateway->liveWrites().front().command.SerializeAsString(), heartbeat().SerializeAsString());

    // A pushed change reaches the client.
    ProtoCommand change;
    change.set_action(communicator::DOC_COMMAND_DOCUMENT_FOLDER);
    change.set_operation(communicator::CRUD_UPDATE);
    change.mutable_meta()->set_tenant_id(7);
    // pushLive() returns the number of open calls it reached: 1 here, and 0 once the call has
    // ended.
    QCOMPARE(m_gateway->pushLive(change), 1);
    QVERIFY(stream->Read(&received));
    QCOMPARE(received.SerializeAsString(), change.SerializeAsString());

    // The test ends the call with a status.
    QCOMPARE(m_gateway->endLive(grpc::Status(grpc::StatusCode::UNAVAILABLE, "bye")), 1);
    QVERIFY(!stream->Read(&received));
    const grpc::Status status = stream->Finish();
    QCOMPARE(status.error_code(), grpc::StatusCode::UNAVAILABLE);
    QCOMPARE(status.error_message(), std::string("bye"));
    // The client can see the end before the gateway has dropped the call, so the test waits before
    // it expects the next push to reach nobody.
    QVERIFY(m_gateway->waitForLiveCalls(0));
    QCOMPARE(m_gateway->pushLive(change), 0);
    // Counts calls ever opened, so it stays at 1 after the call has ended.
    QCOMPARE(m_gateway->liveCallsOpened(), 1);

    const auto opened = m_gateway->requestsTo(kLive);
    QCOMPARE(int(opened.size()), 1);
    QCOMPARE(opened[0].header("is-app-new-started").value_or(""), std::string("1"));
    QCOMPARE(opened[0].header("authorization").value_or(""), std::string("Bearer token-1"));
    // This context was given neither a tenant nor a deadline, so the gateway must not report
    // either. Without a deadline the live call can stay open for as long as both sides want.
    QVERIFY(!opened[0].header("tenant-id"));
    QVERIFY(!opened[0].deadline);
}

// The first live call takes the one-shot failure and the second gets the standing reply, as with
// the scripted queries. The greeting holds just a list of commands; the gateway sends them as soon
// as the call opens, before the client has written anything.
void tst_GatewayStubs::liveCallFailsWhenScripted() {
    m_gateway->replyLiveOnce(Reply::failure(grpc::StatusCode::UNAUTHENTICATED, "token expired"));
    ProtoCommand welcome = heartbeat();
    Reply greeting;
    greeting.commands.push_back(welcome);
    m_gateway->replyLive(greeting);
    auto stub = communicator::CommunicatorLive::NewStub(m_channel);

    grpc::ClientContext failing;
    auto failed = stub->LiveData(&failing);
    ProtoCommand received;
    QVERIFY(!failed->Read(&received));
    QCOMPARE(failed->Finish().error_code(), grpc::StatusCode::UNAUTHENTICATED);

    grpc::ClientContext context;
    auto stream = stub->LiveData(&context);
    QVERIFY(stream->Read(&received));
    QCOMPARE(received.SerializeAsString(), welcome.SerializeAsString());
    // The client half-closes: the server ends the call with OK.
    QVERIFY(stream->WritesDone());
    QVERIFY(!stream->Read(&received));
    QVERIFY(stream->Finish().ok());
    QVERIFY(m_gateway->waitForLiveCalls(0));
    // The call that was refused counts as opened too.
    QCOMPARE(m_gateway->liveCallsOpened(), 2);
}

// Without a script the gateway accepts a batch and reports its number of entries, here 2. A
// one-shot failure applies to the next upload alone, and the one after it succeeds again.
void tst_GatewayStubs::logUploads() {
    auto stub = clientlog::CommunicatorClientLog::NewStub(m_channel);
    clientlog::ClientLogBatch batch;
    batch.set_app_version("1.0.0");
    batch.set_platform("windows");
    batch.add_entries()->set_message("eins");
    batch.add_entries()->set_message("zwei");

    // Every upload sends the same batch under a new context, so the recorded batches can be
    // compared with the one built above.
    auto upload = [&](clientlog::ClientLogAck& ack) {
        grpc::ClientContext context;
        addDataMetadata(context, "0", 10s);
        return stub->SubmitLogs(&context, batch, &ack);
    };
    clientlog::ClientLogAck ack;
    QVERIFY(upload(ack).ok());
    QVERIFY(ack.accepted());
    QCOMPARE(ack.accepted_count(), 2);

    m_gateway->replyLogsOnce(Reply::failure(grpc::StatusCode::UNAVAILABLE, "down"));
    clientlog::ClientLogAck failedAck;
    QCOMPARE(upload(failedAck).error_code(), grpc::StatusCode::UNAVAILABLE);
    QVERIFY(upload(ack).ok());

    const auto batches = m_gateway->logBatches();
    // The failed upload is recorded as well, which makes three batches and three requests for two
    // successes.
    QCOMPARE(int(batches.size()), 3);
    QCOMPARE(batches[0].SerializeAsString(), batch.SerializeAsString());
    const auto calls = m_gateway->requestsTo(kLogs);
    QCOMPARE(int(calls.size()), 3);
    QCOMPARE(calls[0].header("tenant-id").value_or(""), std::string("0"));
    // The deadline was set to 10 s; one second of slack covers the conversion on the way.
    QVERIFY(calls[0].deadline && *calls[0].deadline <= std::chrono::system_clock::now() + 11s);
}

// Destroying the gateway with a live call and a held query open ends both
// for the client; nothing waits forever and nothing leaks.
void tst_GatewayStubs::shutdownEndsOpenCalls() {
    m_gateway->reply(806, Reply::answer(txtAnswer(806, 1)).held());
    auto live = communicator::CommunicatorLive::NewStub(m_channel);
    auto core = communicator::CommunicatorCore::NewStub(m_channel);

    grpc::ClientContext liveContext;
    auto stream = live->LiveData(&liveContext);
    QVERIFY(m_gateway->waitForLiveCalls(1));

    // Declared last and so destroyed first: its call is over before the stub and the live stream
    // go away.
    PendingQuery query(*core, queryFor(806));
    QVERIFY(m_gateway->waitForHeld(1));

    // Reset here and not in cleanup(), because both calls have to be open at this moment. The
    // channel stays alive, so the client side can still report how they ended.
    m_gateway.reset();

    ProtoCommand received;
    QVERIFY(!stream->Read(&received));
    QCOMPARE(stream->Finish().error_code(), grpc::StatusCode::UNAVAILABLE);
    // The code stays at -1 until the callback has run, so the wait has to come before the
    // comparison.
    QVERIFY(query.waitDone());
    QCOMPARE(query.code.load(), int(grpc::StatusCode::UNAVAILABLE));
}

ORV_TEST_GUILESS_MAIN(tst_GatewayStubs)

} // namespace tst_gateway_stubs

#include "tst_gateway_stubs.moc"

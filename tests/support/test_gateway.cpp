#include "support/test_gateway.h"

#include <algorithm>
#include <set>
#include <utility>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QtGlobal>

#include <grpcpp/generic/async_generic_service.h>

namespace orv::test {

namespace {

enum class CallKind { Query, QueryStream, Command, Live, Logs, Unknown };

constexpr char kLivePath[] = "/communicator.CommunicatorLive/LiveData";
constexpr char kLogsPath[] = "/clientlog.CommunicatorClientLog/SubmitLogs";
constexpr char kDataPrefix[] = "/communicator.";

// Sorts a call by its full method path. For "/communicator.CommunicatorCore/Query" the prefix
// takes 14 characters, the next slash is at 30, the service between them is in the set, and
// "Query" follows. The live path begins with the same prefix, but its service is not in the set,
// so it has to be matched before.
CallKind kindOf(const std::string& method) {
    if (method == kLivePath)
        return CallKind::Live;
    if (method == kLogsPath)
        return CallKind::Logs;
    static const std::set<std::string> dataServices{"CommunicatorCore", "CommunicatorMembers",
                                                    "CommunicatorEvents", "CommunicatorDocuments",
                                                    "CommunicatorWorkTime"};
    const std::string prefix = kDataPrefix;
    if (method.rfind(prefix, 0) != 0)
        return CallKind::Unknown;
    const auto slash = method.find('/', prefix.size());
    if (slash == std::string::npos ||
        !dataServices.count(method.substr(prefix.size(), slash - prefix.size())))
        return CallKind::Unknown;
    const std::string name = method.substr(slash + 1);
    if (name == "Query")
        return CallKind::Query;
    if (name == "QueryStream")
        return CallKind::QueryStream;
    if (name == "Command")
        return CallKind::Command;
    return CallKind::Unknown;
}

std::string bytesOf(const grpc::ByteBuffer& buffer) {
    std::vector<grpc::Slice> slices;
    std::string bytes;
    if (!buffer.Dump(&slices).ok())
        return bytes;
    // A message may arrive split over several slices; joined in order they give the serialized
    // bytes.
    for (const grpc::Slice& s : slices)
        bytes.append(reinterpret_cast<const char*>(s.begin()), s.size());
    return bytes;
}

grpc::ByteBuffer bufferOf(const std::string& bytes) {
    // The slice copies the bytes, so the string may go away while the write is still under way.
    grpc::Slice slice(bytes);
    return grpc::ByteBuffer(&slice, 1);
}

// Decodes into a fresh message; leaves nothing behind when the bytes are bad.
template <class M> bool decodeInto(std::optional<M>& message, const std::string& bytes) {
    if (message.emplace().ParseFromString(bytes))
        return true;
    message.reset();
    return false;
}

// The number in an enum field, also when the enumeration does not declare
// it and decoding kept it as unknown data (the last occurrence wins).
int enumNumber(const google::protobuf::Message& message, int tag) {
    const google::protobuf::Reflection* reflection = message.GetReflection();
    const google::protobuf::FieldDescriptor* field = message.GetDescriptor()->FindFieldByNumber(tag);
    if (field && reflection->HasField(message, field))
        return reflection->GetEnumValue(message, field);
    const google::protobuf::UnknownFieldSet& unknown = reflection->GetUnknownFields(message);
    // Searching from the back returns the last occurrence: with undeclared values 5 and then 7 on
    // the wire, the result is 7. The varint check skips entries with the same number but another
    // wire type.
    for (int i = unknown.field_count() - 1; i >= 0; --i) {
        const google::protobuf::UnknownField& f = unknown.field(i);
        if (f.number() == tag && f.type() == google::protobuf::UnknownField::TYPE_VARINT)
            return static_cast<int>(f.varint());
    }
    return 0;
}

} // namespace

// ---- Reply ----

Reply Reply::answer(communicator::ProtoQuery envelope) {
    Reply r;
    r.queries.push_back(std::move(envelope));
    return r;
}

Reply Reply::answer(communicator::ProtoCommand envelope) {
    Reply r;
    r.commands.push_back(std::move(envelope));
    return r;
}

Reply Reply::stream(std::vector<communicator::ProtoQuery> envelopes) {
    Reply r;
    r.queries = std::move(envelopes);
    return r;
}

// The error travels inside a normal answer message, unlike failure(), which ends the call with a
// gRPC status. The action is left unset here; answerLocked copies it from the request.
Reply Reply::errorEnvelope(communicator::ProtoErrorCode code, std::string message) {
    Reply r;
    r.protoError.emplace();
    r.protoError->set_code(code);
    r.protoError->set_message(std::move(message));
    return r;
}

Reply Reply::failure(grpc::StatusCode code, std::string message) {
    Reply r;
    r.status = grpc::Status(code, std::move(message));
    return r;
}

Reply Reply::logAck(clientlog::ClientLogAck ack) {
    Reply r;
    r.ack = std::move(ack);
    return r;
}

Reply Reply::raw(std::vector<std::string> bytes) {
    Reply r;
    r.rawAnswers = std::move(bytes);
    return r;
}

// Replaces the final status and keeps the messages already in the reply. Streams write those
// messages before they fail, whereas a unary call with a failing status sends none of them.
Reply& Reply::thenFail(grpc::StatusCode code, std::string message) {
    status = grpc::Status(code, std::move(message));
    return *this;
}

Reply& Reply::after(std::chrono::milliseconds wait) {
    delay = wait;
    return *this;
}

// The call waits until releaseHeld() answers it. A reply that is both held and delayed is only
// held, since startReplyLocked checks the hold first.
Reply& Reply::held() {
    hold = true;
    return *this;
}

// Matters to QueryStream calls only: unary calls always finish, and a live call stays open by
// itself unless its reply carries a failing status.
Reply& Reply::thenStayOpen() {
    stayOpen = true;
    return *this;
}

// ---- RecordedRequest ----

int RecordedRequest::action() const {
    if (query)
        return enumNumber(*query, communicator::ProtoQuery::kActionFieldNumber);
    if (command)
        return enumNumber(*command, communicator::ProtoCommand::kActionFieldNumber);
    // Log batches, live calls and requests that could not be decoded all count as action 0.
    return 0;
}

std::optional<std::string> RecordedRequest::header(const std::string& key) const {
    const auto it = metadata.find(key);
    if (it == metadata.end())
        return std::nullopt;
    return it->second;
}

int RecordedRequest::headerCount(const std::string& key) const {
    return static_cast<int>(metadata.count(key));
}

// ---- One call ----
//
// Every call, whatever its method, is served as a generic bidirectional
// stream: read the request (or, for the live call, every message), then
// write the answers one at a time and finish once they are written. All
// members marked Locked run under the gateway's mutex. gRPC never runs our
// reactions inline from StartWrite or Finish, so calling those under the
// mutex cannot deadlock; a call stays alive until OnDone, which only comes
// after Finish.
class TestGateway::Call final : public grpc::ServerGenericBidiReactor {
public:
    Call(TestGateway& gateway, grpc::GenericCallbackServerContext* context);

    // A call whose final status is chosen no longer counts as open, even while queued messages are
    // still being written.
    bool isOpenLiveLocked() const { return m_kind == CallKind::Live && !m_finishStatus; }
    int actionLocked() const { return m_request.action(); }

    void answerLocked();
    bool pushLocked(std::string bytes);
    void finishLocked(const grpc::Status& status);
    void abortLocked(const grpc::Status& status);

    void OnReadDone(bool ok) override;
    void OnWriteDone(bool ok) override;
    void OnCancel() override;
    void OnDone() override;

private:
    void onRequest(bool ok);
    void onLiveMessage(bool ok);
    void pumpLocked();
    void startReplyLocked(Reply reply);
    grpc::Status mismatchLocked() const;

    TestGateway& m_gateway;
    const CallKind m_kind;
    int m_id = 0;
    grpc::ByteBuffer m_in;
    // gRPC reads from this buffer until OnWriteDone, so it must be a member and must not be
    // replaced while m_writing is set.
    grpc::ByteBuffer m_out;
    std::deque<std::string> m_outbox;
    bool m_writing = false;
    bool m_finished = false;
    // Set once the end is decided, while m_finished says that Finish has been called. Between the
    // two the outbox drains, and pushLocked refuses new messages.
    std::optional<grpc::Status> m_finishStatus;
    RecordedRequest m_request;
    Reply m_reply;
};

// Takes down the call's metadata, registers the call under a fresh id and starts it. Data and log
// calls are recorded later, once their request has been read; unknown and live calls are recorded
// here, as neither waits for a request message.
TestGateway::Call::Call(TestGateway& gateway, grpc::GenericCallbackServerContext* context)
    : m_gateway(gateway), m_kind(kindOf(context->method())) {
    m_request.method = context->method();
    m_request.peer = context->peer();
    // The metadata refers to memory of the context and is not null-terminated, so each key and
    // value is copied with its explicit length.
    for (const auto& [key, value] : context->client_metadata())
        m_request.metadata.emplace(std::string(key.data(), key.size()),
                                   std::string(value.data(), value.size()));
    // The maximum time point means that the client set no deadline; the field then stays empty.
    if (context->deadline() != Clock::time_point::max())
        m_request.deadline = context->deadline();
    m_request.receivedAt = Clock::now();

    std::lock_guard lock(m_gateway.m_mutex);
    m_id = m_gateway.m_nextCallId++;
    m_request.callId = m_id;
    m_gateway.m_calls[m_id] = this;
    // A call that registers after the destructor has gone through m_calls would be missed by its
    // abort loop, so it ends itself here.
    if (m_gateway.m_shuttingDown) {
        finishLocked(grpc::Status(grpc::StatusCode::UNAVAILABLE, "test gateway is shutting down"));
        return;
    }
    switch (m_kind) {
    case CallKind::Unknown:
        m_gateway.m_requests.push_back(m_request);
        finishLocked(grpc::Status(grpc::StatusCode::UNIMPLEMENTED,
                                  "test gateway: unknown method " + m_request.method));
        return;
    case CallKind::Live:
        m_gateway.m_requests.push_back(m_request);
        ++m_gateway.m_liveOpened;
        StartRead(&m_in);
        // A live call gets its scripted reply on opening, without waiting for a message from the
        // client. With nothing scripted it just stays open and reads.
        if (std::optional<Reply> reply = take(m_gateway.m_liveSlot))
            startReplyLocked(std::move(*reply));
        return;
    default:
        StartRead(&m_in);
        return;
    }
}

void TestGateway::Call::OnReadDone(bool ok) {
    if (m_kind == CallKind::Live)
        onLiveMessage(ok);
    else
        onRequest(ok);
}

// Handles the single request message of a data or log call: decodes it outside the lock, records
// it, then picks a reply. The responder goes first, then the one-time replies, then the standing
// one; an empty Reply is used when none of them gives an answer.
void TestGateway::Call::onRequest(bool ok) {
    // The client ended its side without sending a message. Such a call is finished with an error
    // and does not appear in the records.
    if (!ok) {
        std::lock_guard lock(m_gateway.m_mutex);
        finishLocked(grpc::Status(grpc::StatusCode::INVALID_ARGUMENT, "test gateway: no request message"));
        return;
    }
    RecordedRequest request;
    {
        std::lock_guard lock(m_gateway.m_mutex);
        request = m_request;
    }
    request.bytes = bytesOf(m_in);
    bool parsed = false;
    if (m_kind == CallKind::Query || m_kind == CallKind::QueryStream)
        parsed = decodeInto(request.query, request.bytes);
    else if (m_kind == CallKind::Command)
        parsed = decodeInto(request.command, request.bytes);
    else if (m_kind == CallKind::Logs)
        parsed = decodeInto(request.logBatch, request.bytes);

    // Must be called with the gateway's mutex held, as it changes the slots. It runs only after
    // decoding, because the slot is chosen by the action in the request.
    Responder responder;
    const auto takeScripted = [&] {
        return take(m_kind == CallKind::Logs ? m_gateway.m_logSlot
                                             : m_gateway.m_actionSlots[request.action()]);
    };
    {
        std::lock_guard lock(m_gateway.m_mutex);
        m_request = request;
        m_gateway.m_requests.push_back(request);
        // An undecodable request is already recorded at this point, with its raw bytes but no
        // message, and it uses up no scripted reply.
        if (!parsed) {
            finishLocked(
                grpc::Status(grpc::StatusCode::INVALID_ARGUMENT, "test gateway: undecodable request"));
            return;
        }
        responder = m_gateway.m_responder;
        // Recorded and scripted in one step: a test that clears records
        // and scripts together never sees a call recorded under the old
        // script but answered by the new one.
        if (!responder) {
            startReplyLocked(takeScripted().value_or(Reply{}));
            return;
        }
    }
    // User code runs without our lock: it may script the gateway itself.
    std::optional<Reply> reply = responder(request);

    std::lock_guard lock(m_gateway.m_mutex);
    // The responder may decline a request by returning nothing; the scripts then decide. They are
    // read after it has run, so a reply it scripted for this very action is already used.
    if (!reply)
        reply = takeScripted();
    startReplyLocked(reply.value_or(Reply{}));
}

// Decides when the chosen reply is sent: on release, after a delay, or now. All three ways end in
// answerLocked.
void TestGateway::Call::startReplyLocked(Reply reply) {
    m_reply = std::move(reply);
    // Live and log calls report action 0, so without this check they could use up a loss that was
    // meant for a data call with action 0.
    if (m_kind != CallKind::Live && m_kind != CallKind::Logs) {
        auto lost = m_gateway.m_loseAnswers.find(m_request.action());
        if (lost != m_gateway.m_loseAnswers.end() && lost->second > 0) {
            --lost->second;
            // Chosen (and carried out) already; only the answer goes.
            m_reply.status = grpc::Status(grpc::StatusCode::UNAVAILABLE, "test gateway: answer lost");
        }
    }
    if (m_finishStatus)
        return; // cancelled while the reply was being chosen
    if (m_reply.hold) {
        m_gateway.m_held.push_back(m_id);
    } else if (m_reply.delay.count() > 0) {
        // The task carries the id and not the call, which may be cancelled and deleted before the
        // delay is over. Looking the id up under the mutex then finds nothing, and the task does
        // nothing.
        TestGateway* gateway = &m_gateway;
        const int id = m_id;
        m_gateway.schedule(m_reply.delay, [gateway, id] {
            std::lock_guard lock(gateway->m_mutex);
            if (Call* call = gateway->findLocked(id))
                call->answerLocked();
        });
    } else {
        answerLocked();
    }
}

grpc::Status TestGateway::Call::mismatchLocked() const {
    return grpc::Status(grpc::StatusCode::INTERNAL, "test gateway: the reply scripted for action " +
                                                        std::to_string(actionLocked()) +
                                                        " has no answer for " + m_request.method);
}

// Turns the reply into messages and a final status, according to the kind of call. It does nothing
// when the call is already ending, so a late timer or release has no effect. Raw bytes take
// precedence over envelopes, except on live calls, which send both.
void TestGateway::Call::answerLocked() {
    if (m_finishStatus)
        return;
    const Reply& r = m_reply;
    const bool unary = m_kind != CallKind::QueryStream && m_kind != CallKind::Live;
    // A unary call ends with either a message or an error, so a failing status leaves out the
    // scripted messages.
    if (unary && !r.status.ok())
        return finishLocked(r.status);
    if (!r.rawAnswers.empty() && m_kind != CallKind::Live) {
        for (const std::string& bytes : r.rawAnswers) {
            pushLocked(bytes);
            // A unary call may send only one message; further raw answers are ignored.
            if (unary)
                break;
        }
        if (r.stayOpen && !unary)
            return;
        return finishLocked(r.status);
    }
    switch (m_kind) {
    case CallKind::Query:
    case CallKind::QueryStream:
        if (r.protoError) {
            communicator::ProtoQuery e;
            // The error envelope repeats the action of the request. The query is present here,
            // because onRequest ends undecodable requests before a reply is started.
            e.set_action(m_request.query->action());
            *e.mutable_error() = *r.protoError;
            pushLocked(e.SerializeAsString());
        } else if (!r.queries.empty()) {
            for (const communicator::ProtoQuery& q : r.queries) {
                pushLocked(q.SerializeAsString());
                if (unary)
                    break;
            }
        } else if (r.scriptsAnswer()) {
            // Something was scripted, but nothing that a query can send, such as a command
            // envelope. The call fails with a message naming the action instead of echoing the
            // request, which would hide the mistake in the test.
            return finishLocked(mismatchLocked());
        } else if (unary) {
            pushLocked(m_request.bytes); // unscripted: the request comes back
        }
        if (r.stayOpen && !unary)
            return;
        return finishLocked(r.status);
    case CallKind::Command:
        if (r.protoError) {
            communicator::ProtoCommand e;
            e.set_action(m_request.command->action());
            *e.mutable_error() = *r.protoError;
            pushLocked(e.SerializeAsString());
        } else if (!r.commands.empty()) {
            pushLocked(r.commands.front().SerializeAsString());
        } else if (r.scriptsAnswer()) {
            return finishLocked(mismatchLocked());
        } else {
            pushLocked(m_request.bytes);
        }
        // A failing status has already returned above, so a command that gets this far ends with
        // OK.
        return finishLocked(grpc::Status::OK);
    case CallKind::Logs: {
        if (!r.queries.empty() || !r.commands.empty() || r.protoError)
            return finishLocked(mismatchLocked());
        clientlog::ClientLogAck ack;
        if (r.ack) {
            ack = *r.ack;
        } else {
            // The default acknowledgement accepts the whole batch: one with 3 entries is answered
            // with 3 accepted and 0 dropped.
            ack.set_accepted(true);
            ack.set_accepted_count(m_request.logBatch->entries_size());
            ack.set_dropped_count(0);
        }
        pushLocked(ack.SerializeAsString());
        return finishLocked(grpc::Status::OK);
    }
    case CallKind::Live:
        for (const std::string& bytes : r.rawAnswers)
            pushLocked(bytes);
        for (const communicator::ProtoCommand& c : r.commands)
            pushLocked(c.SerializeAsString());
        // An OK status does not end a live call; it stays open for later pushes until the client,
        // endLive() or the destructor ends it.
        if (!r.status.ok())
            finishLocked(r.status);
        return;
    case CallKind::Unknown:
        return;
    }
}

// Records each message of a live call and asks for the next one. Only one read is outstanding at a
// time, so m_in is free to be reused once its message has been parsed.
void TestGateway::Call::onLiveMessage(bool ok) {
    if (!ok) {
        // The client half-closed or the call ended: nothing more to read.
        std::lock_guard lock(m_gateway.m_mutex);
        finishLocked(grpc::Status::OK);
        return;
    }
    communicator::ProtoCommand command;
    const bool parsed = command.ParseFromString(bytesOf(m_in));
    std::lock_guard lock(m_gateway.m_mutex);
    if (!parsed) {
        finishLocked(
            grpc::Status(grpc::StatusCode::INVALID_ARGUMENT, "test gateway: undecodable live message"));
        return;
    }
    m_gateway.m_liveWrites.push_back({m_id, command});
    if (m_gateway.m_answerHeartbeats && command.has_meta() &&
        command.meta().system_action() == communicator::SYSTEM_ACTION_HEARTBEAT) {
        communicator::ProtoCommand heartbeat;
        heartbeat.mutable_meta()->set_system_action(communicator::SYSTEM_ACTION_HEARTBEAT);
        pushLocked(heartbeat.SerializeAsString());
    }
    // A call that is ending is not read any further; the next read would only delay nothing of use
    // to the test.
    if (!m_finishStatus)
        StartRead(&m_in);
}

// Queues a message and returns true if the call still takes any. True does not mean that the
// client has received it.
bool TestGateway::Call::pushLocked(std::string bytes) {
    if (m_finishStatus)
        return false;
    m_outbox.push_back(std::move(bytes));
    pumpLocked();
    return true;
}

// The first status wins, and later calls leave it unchanged. Messages queued before are still
// written, because pumpLocked empties the outbox before it finishes.
void TestGateway::Call::finishLocked(const grpc::Status& status) {
    if (!m_finishStatus)
        m_finishStatus = status;
    pumpLocked();
}

// Unlike finishLocked, this drops queued messages and replaces a status that was chosen but not
// yet sent. A write in flight still has to complete, and OnWriteDone then leads to Finish.
void TestGateway::Call::abortLocked(const grpc::Status& status) {
    m_outbox.clear();
    if (!m_finished)
        m_finishStatus = status;
    pumpLocked();
}

// One write in flight at a time; Finish only once every queued write is done.
void TestGateway::Call::pumpLocked() {
    if (m_finished || m_writing)
        return;
    if (!m_outbox.empty()) {
        // Say A, B and C are pushed under one lock. A starts at once with nothing behind it and
        // has no hint; B is written with the hint, as C still waits; C goes without one, which
        // flushes both.
        m_out = bufferOf(m_outbox.front());
        m_outbox.pop_front();
        m_writing = true;
        // Writes with more queued behind them may wait for the next one:
        // gRPC sends them together instead of one frame per message.
        StartWrite(&m_out, m_outbox.empty() ? grpc::WriteOptions() : grpc::WriteOptions().set_buffer_hint());
        return;
    }
    if (m_finishStatus) {
        m_finished = true;
        Finish(*m_finishStatus);
    }
}

void TestGateway::Call::OnWriteDone(bool ok) {
    std::lock_guard lock(m_gateway.m_mutex);
    // Has to be cleared first: pumpLocked returns at once while a write counts as in flight, and
    // the call would never continue.
    m_writing = false;
    if (!ok)
        abortLocked(grpc::Status(grpc::StatusCode::CANCELLED, "test gateway: write failed"));
    else
        pumpLocked();
}

void TestGateway::Call::OnCancel() {
    std::lock_guard lock(m_gateway.m_mutex);
    // Calls that end because the gateway is closing are not recorded as cancelled by the client.
    if (!m_gateway.m_shuttingDown)
        m_gateway.m_cancelled.push_back(m_id);
    std::erase(m_gateway.m_held, m_id);
    abortLocked(grpc::Status(grpc::StatusCode::CANCELLED, "test gateway: call cancelled"));
}

void TestGateway::Call::OnDone() {
    {
        std::lock_guard lock(m_gateway.m_mutex);
        // Removed under the mutex before the object is deleted, so findLocked and the loops over
        // m_calls cannot reach a deleted call.
        m_gateway.m_calls.erase(m_id);
        std::erase(m_gateway.m_held, m_id);
    }
    m_gateway.m_callsDone.notify_all();
    delete this;
}

// ---- Service ----

class TestGateway::Service final : public grpc::CallbackGenericService {
public:
    explicit Service(TestGateway& gateway) : m_gateway(gateway) {}

    grpc::ServerGenericBidiReactor* CreateReactor(grpc::GenericCallbackServerContext* context) override {
        return new Call(m_gateway, context); // deletes itself in OnDone
    }

private:
    TestGateway& m_gateway;
};

// ---- TestGateway ----

TestGateway::TestGateway(int port) {
    // The timer and the service exist before the server starts, because a call may arrive, and
    // need a delayed reply, as soon as it listens. With port 0 the system picks a free port, and
    // m_port receives the number.
    m_timer = std::thread(&TestGateway::runTimer, this);
    m_service = std::make_unique<Service>(*this);
    grpc::ServerBuilder builder;
    const std::string address = "127.0.0.1:" + std::to_string(port);
    builder.AddListeningPort(address, grpc::InsecureServerCredentials(), &m_port);
    // gRPC shares a port with other servers by default (SO_REUSEPORT).
    if (port != 0)
        builder.AddChannelArgument(GRPC_ARG_ALLOW_REUSEPORT, 0);
    builder.RegisterCallbackGenericService(m_service.get());
    m_server = builder.BuildAndStart();
    if (!m_server || m_port == 0)
        qFatal("test gateway: cannot listen on %s", address.c_str());
}

// Shuts down in a fixed order. Open calls are aborted first, so that held or open-ended ones do
// not keep the server waiting; then the server stops and the calls get time to reach OnDone. Next
// the timer thread is joined, dropping tasks not yet due. The service goes last, as the server
// uses it.
TestGateway::~TestGateway() {
    {
        std::lock_guard lock(m_mutex);
        m_shuttingDown = true;
        m_held.clear();
        for (const auto& [id, call] : m_calls)
            call->abortLocked(grpc::Status(grpc::StatusCode::UNAVAILABLE, "test gateway shut down"));
    }
    m_server->Shutdown(Clock::now() + std::chrono::seconds(2));
    {
        std::unique_lock lock(m_mutex);
        m_callsDone.wait_for(lock, std::chrono::seconds(10), [this] { return m_calls.empty(); });
    }
    {
        std::lock_guard lock(m_timerMutex);
        m_timerStop = true;
    }
    m_timerWake.notify_all();
    m_timer.join();
    m_server.reset();
    m_service.reset();
}

std::string TestGateway::target() const {
    return "127.0.0.1:" + std::to_string(m_port);
}

// One-time replies are used up in order before the standing one, which is copied and so remains.
// After replyOnce(7, A), replyOnce(7, B) and reply(7, S), calls with action 7 get A, B, S, S.
// Empty when nothing is scripted. The caller holds the mutex.
std::optional<Reply> TestGateway::take(Slot& slot) {
    if (!slot.once.empty()) {
        Reply r = std::move(slot.once.front());
        slot.once.pop_front();
        return r;
    }
    return slot.standing;
}

TestGateway::Call* TestGateway::findLocked(int callId) const {
    const auto it = m_calls.find(callId);
    return it == m_calls.end() ? nullptr : it->second;
}

void TestGateway::reply(int action, Reply reply) {
    std::lock_guard lock(m_mutex);
    m_actionSlots[action].standing = std::move(reply);
}

void TestGateway::replyOnce(int action, Reply reply) {
    std::lock_guard lock(m_mutex);
    m_actionSlots[action].once.push_back(std::move(reply));
}

void TestGateway::replyLogs(Reply reply) {
    std::lock_guard lock(m_mutex);
    m_logSlot.standing = std::move(reply);
}

void TestGateway::replyLogsOnce(Reply reply) {
    std::lock_guard lock(m_mutex);
    m_logSlot.once.push_back(std::move(reply));
}

// Applies to live calls opened from now on; pushLive() reaches those already open.
void TestGateway::replyLive(Reply reply) {
    std::lock_guard lock(m_mutex);
    m_liveSlot.standing = std::move(reply);
}

void TestGateway::replyLiveOnce(Reply reply) {
    std::lock_guard lock(m_mutex);
    m_liveSlot.once.push_back(std::move(reply));
}

// Leaves the responder, the pending lost answers and the heartbeat setting as they are.
void TestGateway::clearReplies() {
    std::lock_guard lock(m_mutex);
    m_actionSlots.clear();
    m_logSlot = {};
    m_liveSlot = {};
}

void TestGateway::setResponder(Responder responder) {
    std::lock_guard lock(m_mutex);
    m_responder = std::move(responder);
}

// Counts up, so two calls for the same action make its next two answers fail. The request is still
// recorded and its scripted reply used up.
void TestGateway::loseAnswerOnce(int action) {
    std::lock_guard lock(m_mutex);
    ++m_loseAnswers[action];
}

void TestGateway::setAnswerHeartbeats(bool on) {
    std::lock_guard lock(m_mutex);
    m_answerHeartbeats = on;
}

int TestGateway::heldCount() const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_held.size());
}

int TestGateway::releaseHeld() {
    std::lock_guard lock(m_mutex);
    const std::vector<int> held = std::exchange(m_held, {});
    for (int id : held) {
        if (Call* call = findLocked(id))
            call->answerLocked();
    }
    return static_cast<int>(held.size());
}

// Releases only the held calls with this action; the others stay held in their old order. Held
// live and log calls match action 0.
int TestGateway::releaseHeld(int action) {
    std::lock_guard lock(m_mutex);
    int released = 0;
    std::vector<int> kept;
    for (int id : m_held) {
        Call* call = findLocked(id);
        if (call && call->actionLocked() == action) {
            call->answerLocked();
            ++released;
        } else {
            kept.push_back(id);
        }
    }
    m_held = std::move(kept);
    return released;
}

int TestGateway::openLiveCalls() const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(std::count_if(
        m_calls.begin(), m_calls.end(), [](const auto& entry) { return entry.second->isOpenLiveLocked(); }));
}

int TestGateway::liveCallsOpened() const {
    std::lock_guard lock(m_mutex);
    return m_liveOpened;
}

// Returns how many open live calls accepted the message, which is 0 when none is open.
int TestGateway::pushLive(const communicator::ProtoCommand& command) {
    const std::string bytes = command.SerializeAsString();
    std::lock_guard lock(m_mutex);
    int reached = 0;
    for (const auto& [id, call] : m_calls) {
        if (call->isOpenLiveLocked() && call->pushLocked(bytes))
            ++reached;
    }
    return reached;
}

int TestGateway::endLive(const grpc::Status& status) {
    std::lock_guard lock(m_mutex);
    int ended = 0;
    // Finishing a call does not change m_calls during this loop: entries are removed in OnDone,
    // which needs the mutex held here.
    for (const auto& [id, call] : m_calls) {
        if (call->isOpenLiveLocked()) {
            call->finishLocked(status);
            ++ended;
        }
    }
    return ended;
}

std::vector<LiveWrite> TestGateway::liveWrites() const {
    std::lock_guard lock(m_mutex);
    return m_liveWrites;
}

std::vector<int> TestGateway::cancelledCalls() const {
    std::lock_guard lock(m_mutex);
    return m_cancelled;
}

bool TestGateway::waitForCancelled(int callId, int timeoutMs) const {
    return waitFor(
        [&] {
            const std::vector<int> cancelled = cancelledCalls();
            return std::find(cancelled.begin(), cancelled.end(), callId) != cancelled.end();
        },
        timeoutMs);
}

int TestGateway::openCalls() const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_calls.size());
}

std::vector<RecordedRequest> TestGateway::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::vector<RecordedRequest> TestGateway::requestsTo(const std::string& method) const {
    std::lock_guard lock(m_mutex);
    std::vector<RecordedRequest> matching;
    std::copy_if(m_requests.begin(), m_requests.end(), std::back_inserter(matching),
                 [&](const RecordedRequest& r) { return r.method == method; });
    return matching;
}

std::vector<clientlog::ClientLogBatch> TestGateway::logBatches() const {
    std::lock_guard lock(m_mutex);
    std::vector<clientlog::ClientLogBatch> batches;
    for (const RecordedRequest& r : m_requests) {
        if (r.logBatch)
            batches.push_back(*r.logBatch);
    }
    return batches;
}

int TestGateway::requestCount() const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_requests.size());
}

void TestGateway::clearRecords() {
    std::lock_guard lock(m_mutex);
    m_requests.clear();
    m_liveWrites.clear();
    m_cancelled.clear();
}

// Reads and clears under one lock, so a request arriving between requests() and clearRecords()
// cannot get lost.
std::vector<RecordedRequest> TestGateway::takeRecords() {
    std::lock_guard lock(m_mutex);
    m_liveWrites.clear();
    m_cancelled.clear();
    return std::exchange(m_requests, {});
}

// Checks the condition about every 2 ms and runs the Qt event loop in between, so clients on the
// same thread can make progress. Must be called without the mutex, which the conditions take
// themselves. One last check after the deadline catches a change made during the final wait.
bool TestGateway::waitFor(const std::function<bool()>& condition, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        QTest::qWait(2);
    }
    return true;
}

bool TestGateway::settle(const std::function<int()>& callsInFlight, int timeoutMs) {
    const bool ended = waitFor([&] { return callsInFlight() == 0; }, timeoutMs);
    // A call posts its answer before it counts as ended.
    QCoreApplication::processEvents();
    return ended;
}

bool TestGateway::waitForRequests(int count, int timeoutMs) const {
    return waitFor([&] { return requestCount() >= count; }, timeoutMs);
}

bool TestGateway::waitForLiveCalls(int open, int timeoutMs) const {
    // Compares for equality, unlike the other waits, so it can also wait for live calls to close:
    // with 0 it returns once none is open.
    return waitFor([&] { return openLiveCalls() == open; }, timeoutMs);
}

bool TestGateway::waitForLiveWrites(int count, int timeoutMs) const {
    return waitFor([&] { return static_cast<int>(liveWrites().size()) >= count; }, timeoutMs);
}

bool TestGateway::waitForHeld(int count, int timeoutMs) const {
    return waitFor([&] { return heldCount() >= count; }, timeoutMs);
}

void TestGateway::schedule(std::chrono::milliseconds delay, std::function<void()> task) {
    {
        std::lock_guard lock(m_timerMutex);
        m_timerTasks.emplace(std::chrono::steady_clock::now() + delay, std::move(task));
    }
    // The new task may be due before the one the thread is waiting for, so the thread has to wake
    // and look again.
    m_timerWake.notify_all();
}

// Runs tasks in the order they are due and checks everything anew after each wake-up. If it sleeps
// for a task due in 50 ms and one due in 5 ms is added, it wakes, finds the new one in front and
// waits for that.
void TestGateway::runTimer() {
    std::unique_lock lock(m_timerMutex);
    while (!m_timerStop) {
        if (m_timerTasks.empty()) {
            m_timerWake.wait(lock);
            continue;
        }
        const auto next = m_timerTasks.begin();
        if (next->first > std::chrono::steady_clock::now()) {
            m_timerWake.wait_until(lock, next->first);
            continue;
        }
        std::function<void()> task = std::move(next->second);
        m_timerTasks.erase(next);
        // Tasks take the gateway's mutex, and schedule() is called with that mutex held and then
        // takes this one. Running a task with the timer's lock held could therefore deadlock.
        lock.unlock();
        task();
        lock.lock();
    }
}

} // namespace orv::test

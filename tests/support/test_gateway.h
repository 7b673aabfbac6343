#pragma once

// A gateway server for tests: a real gRPC server on a loopback port that
// serves every method of the gateway contract
//
//   /communicator.Communicator{Core,Members,Events,Documents,WorkTime}/
//       Query, QueryStream, Command
//   /communicator.CommunicatorLive/LiveData
//   /clientlog.CommunicatorClientLog/SubmitLogs
//
// and answers as the test scripts it. It records every request with its
// method path, bytes, decoded envelope, metadata and deadline.
//
// Threads: gRPC runs the handlers on its own threads. Every accessor and
// scripting call is safe from the test thread; accessors return snapshots.
// The wait helpers process Qt events while they poll, so code under test
// that delivers on the UI thread keeps running.
//
// Answers (see Reply):
// - unary Query and Command: the first scripted envelope, or an error
//   envelope, or a gRPC status; unscripted calls get their own request back;
// - QueryStream: every scripted envelope in order, then the final status
//   (OK unless thenFail() set one); unscripted streams end at once with OK;
// - SubmitLogs: the scripted acknowledgement or status; by default an
//   acknowledgement that accepts every entry;
// - LiveData: stays open until the test ends it; the test pushes envelopes
//   and sees what the client writes. A scripted Reply for live calls can
//   push envelopes at once or fail the call when it opens. A client that
//   half-closes its side gets the call ended with OK.
// Any reply may wait (after()) or be held until the test releases it
// (held()); a client that cancels or runs past its deadline frees a held
// call, and every call the client cancelled is recorded (cancelledCalls()).
// A stream may stay open after its items (thenStayOpen()) until the client
// cancels it. Unknown methods are recorded and answered with UNIMPLEMENTED.
// Destroying the gateway ends every open call with UNAVAILABLE.
//
// Scripts are looked up by the envelope's action number (also a number the
// enumeration does not declare): first the one-shot replies queued with
// replyOnce(), oldest first, then the standing reply set with reply().

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <grpcpp/grpcpp.h>

#include "clientlog.pb.h"
#include "communicator.pb.h"

namespace orv::test {

using Clock = std::chrono::system_clock;
using Metadata = std::multimap<std::string, std::string>;

// What the gateway does with one call.
struct Reply {
    // Answers of Query (the first) and QueryStream (all, in order).
    std::vector<communicator::ProtoQuery> queries;
    // Answer of Command (the first); envelopes pushed when a live call opens.
    std::vector<communicator::ProtoCommand> commands;
    // When set, the answer is an envelope of the request's kind with the
    // request's action and this error (a stream sends it as its one item).
    std::optional<communicator::ProtoError> protoError;
    // The acknowledgement of SubmitLogs.
    std::optional<clientlog::ClientLogAck> ack;
    // Bytes sent as they are in place of envelopes (the first for a unary
    // call, all for a stream): for answers that do not decode.
    std::vector<std::string> rawAnswers;
    // The call's final status. A unary call that fails sends no answer; a
    // stream fails after its items.
    grpc::Status status;
    // Wait this long before answering.
    std::chrono::milliseconds delay{0};
    // Keep the call open until the test calls releaseHeld().
    bool hold = false;
    // A stream sends its items and then neither ends nor fails: it stays
    // open until the client cancels it or the gateway goes.
    bool stayOpen = false;

    static Reply answer(communicator::ProtoQuery envelope);
    static Reply answer(communicator::ProtoCommand envelope);
    static Reply stream(std::vector<communicator::ProtoQuery> envelopes);
    static Reply errorEnvelope(communicator::ProtoErrorCode code, std::string message);
    static Reply failure(grpc::StatusCode code, std::string message);
    static Reply logAck(clientlog::ClientLogAck ack);
    static Reply raw(std::vector<std::string> bytes);

    Reply& thenFail(grpc::StatusCode code, std::string message);
    Reply& after(std::chrono::milliseconds wait);
    Reply& held();
    Reply& thenStayOpen();

    bool scriptsAnswer() const {
        return !queries.empty() || !commands.empty() || protoError || ack || !rawAnswers.empty();
    }
};

// One request the gateway received. For a live call this is its opening
// (no bytes); what the client writes on it is in liveWrites().
struct RecordedRequest {
    int callId = 0;
    std::string method;
    Metadata metadata;
    // The client's address and port: calls on one connection share it.
    std::string peer;
    std::optional<Clock::time_point> deadline; // absent when the call has none
    Clock::time_point receivedAt;
    std::string bytes; // the request message exactly as received
    std::optional<communicator::ProtoQuery> query;
    std::optional<communicator::ProtoCommand> command;
    std::optional<clientlog::ClientLogBatch> logBatch;

    // The envelope's action number, also an undeclared one; 0 when none.
    int action() const;
    // The first value of a metadata key, or nothing.
    std::optional<std::string> header(const std::string& key) const;
    int headerCount(const std::string& key) const;
};

// An envelope that a client wrote on a live call.
struct LiveWrite {
    int callId = 0;
    communicator::ProtoCommand command;
};

class TestGateway {
public:
    // Starts the server on 127.0.0.1, on the given port or, with 0, on one
    // chosen by the system. A fixed port is taken exclusively: a second
    // server on it fails instead of sharing its connections.
    explicit TestGateway(int port = 0);
    // Ends every open call and shuts the server down.
    ~TestGateway();

    TestGateway(const TestGateway&) = delete;
    TestGateway& operator=(const TestGateway&) = delete;

    int port() const { return m_port; }
    std::string target() const; // "127.0.0.1:<port>"

    // Scripting, by action number.
    void reply(int action, Reply reply);
    void replyOnce(int action, Reply reply);
    void replyLogs(Reply reply);
    void replyLogsOnce(Reply reply);
    void replyLive(Reply reply);
    void replyLiveOnce(Reply reply);
    void clearReplies();

    // Computes the reply of a data or log call before the scripts are
    // consulted; nothing lets the scripts decide. Runs on a gRPC thread
    // without any lock held and must not block (a devserver answers from
    // its sample data here).
    using Responder = std::function<std::optional<Reply>(const RecordedRequest&)>;
    void setResponder(Responder responder);

    // The next data call of the action is carried out as usual (its reply
    // is chosen, so a responder applies it to its records) and then loses
    // its answer: the client sees the call fail with UNAVAILABLE. Stands
    // for a connection that drops after the server did its work.
    void loseAnswerOnce(int action);

    // Answers every heartbeat that a client writes on a live call with a
    // heartbeat of the server.
    void setAnswerHeartbeats(bool on);

    // Held calls: answered with their reply when released.
    int heldCount() const;
    int releaseHeld();           // all; returns how many
    int releaseHeld(int action); // those of one action number

    // Live calls.
    int openLiveCalls() const;
    int liveCallsOpened() const;                                // ever
    int pushLive(const communicator::ProtoCommand& command);    // to every open live call; returns how many
    int endLive(const grpc::Status& status = grpc::Status::OK); // ends every open live call
    std::vector<LiveWrite> liveWrites() const;

    // The ids of the calls that the client cancelled (or that ran past
    // their deadline) while they were open, in the order it happened.
    std::vector<int> cancelledCalls() const;
    bool waitForCancelled(int callId, int timeoutMs = 10000) const;
    // Calls still open, of any kind.
    int openCalls() const;

    // Records.
    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requestsTo(const std::string& method) const;
    std::vector<clientlog::ClientLogBatch> logBatches() const;
    int requestCount() const;
    void clearRecords();
    // The requests so far, and clears every record in the same step.
    std::vector<RecordedRequest> takeRecords();

    // Polls until the condition holds, processing Qt events meanwhile.
    static bool waitFor(const std::function<bool()>& condition, int timeoutMs = 10000);
    // Polls until the client's count of calls in flight is 0, then runs the
    // Qt event queue once: every answer of those calls has by then been
    // delivered or dropped.
    static bool settle(const std::function<int()>& callsInFlight, int timeoutMs = 10000);
    bool waitForRequests(int count, int timeoutMs = 10000) const;
    bool waitForLiveCalls(int open, int timeoutMs = 10000) const;
    bool waitForLiveWrites(int count, int timeoutMs = 10000) const;
    bool waitForHeld(int count, int timeoutMs = 10000) const;

private:
    class Call;
    class Service;
    struct Slot {
        std::deque<Reply> once;
        std::optional<Reply> standing;
    };
    friend class Call;

    static std::optional<Reply> take(Slot& slot);
    Call* findLocked(int callId) const;
    void schedule(std::chrono::milliseconds delay, std::function<void()> task);
    void runTimer();

    mutable std::mutex m_mutex;
    std::condition_variable m_callsDone;
    std::map<int, Call*> m_calls; // alive until the call's OnDone
    std::vector<int> m_held;
    std::map<int, Slot> m_actionSlots;
    Slot m_logSlot;
    Slot m_liveSlot;
    Responder m_responder;
    std::map<int, int> m_loseAnswers; // by action: how many more
    bool m_answerHeartbeats = false;
    bool m_shuttingDown = false;
    int m_nextCallId = 1;
    int m_liveOpened = 0;
    std::vector<RecordedRequest> m_requests;
    std::vector<LiveWrite> m_liveWrites;
    std::vector<int> m_cancelled;

    // Delayed answers run on one timer thread.
    std::mutex m_timerMutex;
    std::condition_variable m_timerWake;
    std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> m_timerTasks;
    bool m_timerStop = false;
    std::thread m_timer;

    std::unique_ptr<Service> m_service;
    std::unique_ptr<grpc::Server> m_server;
    int m_port = 0;
};

} // namespace orv::test

// Test data columns of replies.
Q_DECLARE_METATYPE(orv::test::Reply)

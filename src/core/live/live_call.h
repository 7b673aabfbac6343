#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include <QObject>
#include <QPointer>

#include <grpcpp/alarm.h>
#include <grpcpp/client_context.h>
#include <grpcpp/support/byte_buffer.h>
#include <grpcpp/support/client_callback.h>

#include "communicator.pb.h"
#include "core/grpc/call_options.h"
#include "core/grpc/grpc_calls.h"
#include "core/grpc/service_stub.h"

namespace orv {

// The bidirectional live call: envelopes written by the client go out one
// at a time in order, envelopes of the server come back on the UI thread.
// An envelope that does not decode is reported and skipped; the call goes
// on. The reactor deletes itself when gRPC is done with it and holds what
// gRPC still uses (its stub and channel) until then; the UI side holds a
// LiveCall::Handle.
class LiveCall : public grpc::ClientBidiReactor<grpc::ByteBuffer, grpc::ByteBuffer> {
public:
    struct Handlers {
        std::function<void(communicator::ProtoCommand)> onEnvelope;
        std::function<void()> onUndecodable;
        std::function<void(grpc::Status)> onDone;
        // Once, when the first envelope of the client went out: the call
        // has its connection (a call that waits for the server is not up
        // before).
        std::function<void()> onUp = {};
    };

    class Handle;

    // Opens the call; handlers run on the UI thread while owner lives.
    static std::shared_ptr<Handle> open(const std::shared_ptr<CallTracker>& tracker, QPointer<QObject> owner,
                                        const CallOptions& options, const ServiceStub& service,
                                        Handlers handlers);

    void OnReadDone(bool ok) override;
    void OnWriteDone(bool ok) override;
    void OnDone(const grpc::Status& status) override;

private:
    struct Shared;
    LiveCall(std::shared_ptr<CallTracker> tracker, QPointer<QObject> owner, Handlers handlers,
             std::shared_ptr<Shared> shared);
    void writeNextLocked();
    void releaseHoldLocked();
    void cancelAfterLocked(std::chrono::milliseconds grace);
    static void scheduleBeatLocked(const std::shared_ptr<Shared>& shared);

    std::shared_ptr<CallTracker> m_tracker;
    QPointer<QObject> m_owner;
    Handlers m_handlers;
    std::shared_ptr<Shared> m_shared;
    std::shared_ptr<grpc::GenericStub> m_stub; // keeps the channel until the call ends
    grpc::ClientContext m_context;
    grpc::ByteBuffer m_read;
    grpc::ByteBuffer m_writing;
    CallTracker::CallId m_id = 0;
    std::unique_ptr<grpc::Alarm> m_closeAlarm;
    bool m_upReported = false; // gRPC's threads, under the shared mutex
};

// The UI thread's hold on a live call. Safe after the call ended; nothing
// here waits for the network.
class LiveCall::Handle {
public:
    // Queues an envelope; false when the call has ended or is closing.
    bool send(const communicator::ProtoCommand& command);
    // Queues a last envelope and half-closes, then lets the call end on
    // its own: the server ends it, or it is cancelled after grace. No
    // handler runs afterwards (the inactive notice at sign-out).
    void finish(const communicator::ProtoCommand& last, std::chrono::milliseconds grace);
    // From now on, every interval an envelope made by beat is queued,
    // until the call ends or closes. The beats are timed and written on
    // gRPC's threads, so a UI thread busy building a view does not hold
    // them; beat must be safe to call there.
    void keepBeating(std::chrono::milliseconds interval, std::function<communicator::ProtoCommand()> beat);
    // Ends the call; no handler runs afterwards.
    void cancel();
    bool isOpen() const;

private:
    friend class LiveCall;
    std::shared_ptr<Shared> m_shared;
    std::shared_ptr<CallTracker> m_tracker;
    std::shared_ptr<bool> m_silenced = std::make_shared<bool>(false); // UI thread only
};

} // namespace orv

#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include <QObject>
#include <QPointer>

#include <grpcpp/client_context.h>
#include <grpcpp/support/client_callback.h>
#include <grpcpp/support/status.h>

#include <google/protobuf/message.h>
#include <grpcpp/support/byte_buffer.h>

#include "core/grpc/call_options.h"
#include "core/grpc/service_stub.h"
#include "core/utils/callback.h"

namespace orv {

// A gRPC status that ended a call.
struct StatusError {
    int code = 0;
    std::string message;

    static StatusError from(const grpc::Status& s) { return {int(s.error_code()), s.error_message()}; }
};

// Keeps track of the calls in flight of one owner, so the owner can cancel
// them all and wait until gRPC has let go of them before it goes away.
// Thread-safe: gRPC threads end calls, the UI thread adds and cancels.
class CallTracker {
public:
    // False when the tracker is closed: the call must not start.
    bool add(grpc::ClientContext* context);
    // Ends a call in two steps: detach() before its context is destroyed (no
    // cancel may reach it then), finished() after everything of the call is
    // gone (whoever waits may then tear down the channel).
    void detach(grpc::ClientContext* context);
    void finished();
    // Cancels one call if it is still in flight.
    void cancel(grpc::ClientContext* context);
    // Refuses new calls, cancels all and waits (bounded) until none is left.
    void closeAndWait(std::chrono::milliseconds limit);
    int inFlight() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    std::set<grpc::ClientContext*> m_active;
    int m_calls = 0; // added and not yet finished
    bool m_closed = false;
};

// Message bytes for the generic stub, and back. Decoding fails on bytes
// that are not a valid encoding of the expected message.
grpc::ByteBuffer toByteBuffer(const google::protobuf::Message& message);
bool fromByteBuffer(const grpc::ByteBuffer& buffer, google::protobuf::Message* message);
grpc::Status invalidAnswerStatus(const google::protobuf::Message& expected);

// One unary attempt of method on the service: the context is set up from
// the options, the decoded answer comes back on the UI thread while owner
// lives.
template <class Req, class Resp>
void startUnaryCall(const std::shared_ptr<CallTracker>& tracker, QPointer<QObject> owner,
                    const CallOptions& options, const ServiceStub& service, const char* method,
                    const Req& request, std::function<void(grpc::Status, Resp)> done) {
    struct Call {
        grpc::ClientContext context;
        grpc::ByteBuffer request;
        grpc::ByteBuffer response;
    };
    auto* call = new Call;
    call->request = toByteBuffer(request);
    options.applyTo(call->context);
    if (!tracker->add(&call->context)) {
        delete call;
        postToUi(owner, [done = std::move(done)] {
            done(grpc::Status(grpc::StatusCode::CANCELLED, "closed"), Resp());
        });
        return;
    }
    service.generic().UnaryCall(&call->context, service.methodPath(method), grpc::StubOptions(),
                                &call->request, &call->response,
                                [tracker, owner, call, done = std::move(done)](grpc::Status status) mutable {
                                    Resp response;
                                    if (status.ok() && !fromByteBuffer(call->response, &response))
                                        status = invalidAnswerStatus(response);
                                    postToUi(owner, [done = std::move(done), status = std::move(status),
                                                     response = std::move(response)]() mutable {
                                        done(status, std::move(response));
                                    });
                                    tracker->detach(&call->context);
                                    delete call;
                                    tracker->finished();
                                });
}

// Cancels a running streamed call; harmless after it ended.
class StreamHandle {
public:
    StreamHandle() = default;
    StreamHandle(std::shared_ptr<CallTracker> tracker, grpc::ClientContext* context,
                 std::shared_ptr<bool> cancelled)
        : m_tracker(std::move(tracker)), m_context(context), m_cancelled(std::move(cancelled)) {}

    void cancel();
    bool isValid() const { return m_tracker != nullptr; }

private:
    std::shared_ptr<CallTracker> m_tracker;
    grpc::ClientContext* m_context = nullptr;
    std::shared_ptr<bool> m_cancelled; // read and written on the UI thread only
};

// One server-streamed attempt: one request, then answers until the server
// ends the call. Items and the end arrive on the UI thread in order while
// owner lives; after cancel() nothing more is delivered. An answer that
// does not decode ends the call as failed.
template <class Req, class Resp>
class StreamCall : public grpc::ClientBidiReactor<grpc::ByteBuffer, grpc::ByteBuffer> {
public:
    using ItemFn = std::function<void(Resp)>;
    using DoneFn = std::function<void(grpc::Status)>;

    static StreamHandle start(const std::shared_ptr<CallTracker>& tracker, QPointer<QObject> owner,
                              const CallOptions& options, const ServiceStub& service, const char* method,
                              const Req& request, ItemFn onItem, DoneFn onDone) {
        auto* call = new StreamCall(tracker, std::move(owner), std::move(onItem), std::move(onDone));
        call->m_request = toByteBuffer(request);
        options.applyTo(call->m_context);
        if (!tracker->add(&call->m_context)) {
            postToUi(call->m_owner, [onDone = call->m_onDone] {
                onDone(grpc::Status(grpc::StatusCode::CANCELLED, "closed"));
            });
            delete call;
            return {};
        }
        StreamHandle handle(tracker, &call->m_context, call->m_cancelled);
        service.generic().PrepareBidiStreamingCall(&call->m_context, service.methodPath(method),
                                                   grpc::StubOptions(), call);
        call->StartWriteLast(&call->m_request, grpc::WriteOptions());
        call->StartRead(&call->m_item);
        call->StartCall();
        return handle;
    }

    void OnReadDone(bool ok) override {
        if (!ok)
            return;
        Resp decoded;
        if (!fromByteBuffer(m_item, &decoded)) {
            m_failure = invalidAnswerStatus(decoded);
            m_context.TryCancel();
            return;
        }
        postToUi(m_owner, [onItem = m_onItem, cancelled = m_cancelled, item = std::move(decoded)]() mutable {
            if (!*cancelled)
                onItem(std::move(item));
        });
        m_item.Clear();
        StartRead(&m_item);
    }

    void OnDone(const grpc::Status& status) override {
        grpc::Status outcome = m_failure.ok() ? status : m_failure;
        postToUi(m_owner, [onDone = std::move(m_onDone), cancelled = m_cancelled, outcome] {
            if (!*cancelled)
                onDone(outcome);
        });
        auto tracker = m_tracker;
        tracker->detach(&m_context);
        delete this;
        tracker->finished();
    }

private:
    StreamCall(std::shared_ptr<CallTracker> tracker, QPointer<QObject> owner, ItemFn onItem, DoneFn onDone)
        : m_tracker(std::move(tracker)), m_owner(std::move(owner)), m_onItem(std::move(onItem)),
          m_onDone(std::move(onDone)), m_cancelled(std::make_shared<bool>(false)) {}

    std::shared_ptr<CallTracker> m_tracker;
    QPointer<QObject> m_owner;
    ItemFn m_onItem;
    DoneFn m_onDone;
    std::shared_ptr<bool> m_cancelled;
    grpc::ClientContext m_context;
    grpc::ByteBuffer m_request;
    grpc::ByteBuffer m_item;
    grpc::Status m_failure; // OK unless an answer did not decode
};

} // namespace orv
